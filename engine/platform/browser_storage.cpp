#include "engine/platform/browser_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/core/log.h"

extern "C" {

/// Called by the sync when it fails (its reason is on the console).
EMSCRIPTEN_KEEPALIVE void nolt_browser_storage_failed() {
  engine::Log::Error("The browser's storage could not be written (the console says why); the last save is kept "
                     "only while this page stays open");
}

}  // extern "C"

// One sync at a time: one asked for while another runs starts when that one ends, so the last
// state always reaches the store.
EM_JS(void, nolt_sync_browser_storage, (), {
  if (typeof IDBFS === 'undefined') return;
  var sync = Module['noltStorageSync'] || (Module['noltStorageSync'] = {running: false, again: false});
  if (sync.running) {
    sync.again = true;
    return;
  }
  sync.running = true;
  var run = function() {
    FS.syncfs(false, function(error) {
      if (error) {
        err('IndexedDB: ' + (error.message || error));
        _nolt_browser_storage_failed();
      }
      if (sync.again) {
        sync.again = false;
        run();
      } else {
        sync.running = false;
      }
    });
  };
  run();
});

namespace engine {

void SyncBrowserStorage() { nolt_sync_browser_storage(); }

}  // namespace engine

#else

namespace engine {

void SyncBrowserStorage() {}

}  // namespace engine

#endif
