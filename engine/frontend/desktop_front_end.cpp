/*
 * Hands the game its desktop front end in one of two ways. A linked build calls the entry
 * directly; otherwise the module is searched for near the executable, opened and asked for its
 * entry by name. A place without the file leads to the next one, but a file that is there and
 * fails to load ends the search with its reason.
 */
#include "engine/frontend/desktop_front_end.h"

#ifndef NOLT_DESKTOP_LINKED
#include <dlfcn.h>

#include <filesystem>
#include <vector>
#endif

namespace engine {

#ifdef NOLT_DESKTOP_LINKED

DesktopFrontEnd* LoadDesktopFrontEnd(std::string*) { return NoltDesktopFrontEnd(); }

#else

namespace {

namespace fs = std::filesystem;

/// Where the module may be: beside the running executable, then in ../lib/nolt-story/ from it.
std::vector<fs::path> ModulePlaces() {
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path folder = executable.parent_path();
  // An executable /opt/g/bin/game gives /opt/g/bin/nolt-desktop.so, then
  // /opt/g/lib/nolt-story/nolt-desktop.so.
  return {folder / kDesktopModuleFile, folder.parent_path() / "lib" / "nolt-story" / kDesktopModuleFile};
}

}  // namespace

DesktopFrontEnd* LoadDesktopFrontEnd(std::string* problem) {
  // Only a loaded front end is remembered: after a failure this stays null and the next call
  // searches again.
  static DesktopFrontEnd* loaded = nullptr;
  if (loaded) return loaded;
  std::string looked;
  for (const fs::path& place : ModulePlaces()) {
    std::error_code ec;
    if (!fs::is_regular_file(place, ec)) {
      looked += (looked.empty() ? "" : ", ") + place.string();
      continue;
    }
    // The module stays loaded to the end of the run: the window and its libraries live in it.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      // dlerror clears its message when read, so it is called once and the result kept.
      const char* why = dlerror();
      *problem = "the desktop front end " + place.string() + " does not load (" + (why ? why : "no reason given") + ")";
      return nullptr;
    }
    auto* entry = reinterpret_cast<DesktopFrontEnd* (*)()>(dlsym(module, "NoltDesktopFrontEnd"));
    if (!entry) {
      *problem = "the desktop front end " + place.string() + " is not one (it has no NoltDesktopFrontEnd)";
      dlclose(module);
      return nullptr;
    }
    loaded = entry();
    return loaded;
  }
  *problem = std::string("the desktop front end (") + kDesktopModuleFile + ") is not installed; looked for " +
             (looked.empty() ? "it beside the executable" : looked);
  return nullptr;
}

#endif

}  // namespace engine
