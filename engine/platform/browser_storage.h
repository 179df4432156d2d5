#pragma once
// In the browser the persistent folder lives in the browser's own store (IndexedDB, through
// emscripten's IDBFS, mounted and read back by the page before the game starts), and a file
// written there reaches the store only when the file system is synced. Elsewhere the files on
// disk are the store, and this does nothing.

namespace engine {

/// Starts copying the changes of the browser's persistent folder to its store, in the background
/// (a sync asked for while one runs follows it), so a tab closed right after a save keeps it; a
/// failure is logged. WriteFileAtomic calls it after every replace. Outside the browser, nothing.
void SyncBrowserStorage();

}  // namespace engine
