#pragma once
// The desktop front end as the game's main sees it: a window that runs the game, and a picture of
// the screen drawn without one. It is a module of its own (nolt-desktop.so), loaded the first
// time it is asked for, so that a headless run, the terminal and --help never load the window's
// libraries; a build without modules (the web build) links it in instead.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/runtime/runtime.h"

namespace engine {

/// The module's file: beside the executable in a build tree, in lib/nolt-story/ of an install
/// (beside its bin/).
inline constexpr const char* kDesktopModuleFile = "nolt-desktop.so";

struct DesktopOptions {
  int width = 1280;
  int height = 720;
  /// Opens fullscreen on the desktop's resolution (width and height are then the windowed size).
  bool fullscreen = false;
  /// Window title, given by the game.
  std::string title;
  /// Window icon (a PNG), relative to the working directory; empty: none. A missing icon is only
  /// a warning.
  std::string iconPath;
  int framesPerSecond = 60;
};

/// An open window and the runtime it drives.
class DesktopWindow {
 public:
  virtual ~DesktopWindow() = default;
  virtual Runtime& GetRuntime() = 0;
  /// Runs frames until the window is closed or maxFrames frames ran (0: no limit); returns the
  /// process exit code, 0.
  virtual int Run(int64_t maxFrames) = 0;
};

class DesktopFrontEnd {
 public:
  virtual ~DesktopFrontEnd() = default;
  /// Opens the window and starts a runtime with the sound device and the system clipboard; null
  /// with *problem saying what is missing when there is no display to open it on.
  virtual std::unique_ptr<DesktopWindow> OpenWindow(const DesktopOptions& options, std::string* problem) = 0;
  /// Draws the running scene once (SDL's software renderer, no display needed) and writes it to
  /// file as a PNG; false with the reason in *error.
  virtual bool WriteScreenshot(const std::string& file, std::string* error) = 0;
};

/// The desktop front end, loaded on the first call and kept for the rest of the run; null, with
/// *problem naming the module and why it does not load, when it cannot be. Main thread only.
DesktopFrontEnd* LoadDesktopFrontEnd(std::string* problem);

}  // namespace engine

/// The module's entry, which LoadDesktopFrontEnd looks up: the front end, made on the first call.
extern "C" engine::DesktopFrontEnd* NoltDesktopFrontEnd();
