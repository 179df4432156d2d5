#pragma once
// The desktop front end: a resizable window with the GPU's renderer (or SDL's software one where
// OpenGL would draw on the CPU, redrawing only what changed), the frame loop at a fixed rate on
// the engine clock (with the system wall clock), and SDL's mouse, touch, key and window events
// turned into the engine's input and screen size.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/frontend/desktop_front_end.h"
#include "engine/runtime/runtime.h"

union SDL_Event;
struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class CanvasRenderer;

class DesktopApp {
 public:
  /// Opens the window and starts a runtime with the sound device and the system clipboard;
  /// null with *problem saying what is missing when there is no display to open it on.
  static std::unique_ptr<DesktopApp> Open(const DesktopOptions& options, std::string* problem);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  Runtime& GetRuntime() { return *runtime_; }
  /// The renderer that draws the canvases, for its drawing hooks.
  CanvasRenderer& Canvases() { return *canvases_; }

  /// Runs frames until the window is closed, Quit is called, or maxFrames frames ran (0: no
  /// limit); returns the process exit code, 0. In the browser the page runs the frames, and
  /// this never returns.
  int Run(int64_t maxFrames = 0);
  /// Ends Run after the current frame.
  void Quit() { quit_ = true; }

 private:
  DesktopApp(const DesktopOptions& options, SDL_Window* window, SDL_Renderer* renderer);
  /// Runs the next frame once it is due at the frame rate: waits for it when wait is set, else
  /// returns at once when it is not due yet. False once the run is over.
  bool PacedFrame(bool wait);
  void PumpEvents();
  /// Feeds one event to the input; false when it must wait for the next frame (a second change
  /// of the same pointer button within one frame).
  bool Handle(const SDL_Event& event);
  bool ChangeButton(int button, bool down);
  void HandleFinger(const SDL_Event& event);
  void ReleaseEverything();
  void SyncScreenSize();
  /// Window coordinates (origin top-left) to screen pixels (origin bottom-left).
  Vec2 ToScreen(float windowX, float windowY) const;

  DesktopOptions options_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<CanvasRenderer> canvases_;
  std::vector<SDL_Event> pending_;  // events waiting for a later frame
  std::set<std::string> heldKeys_;
  unsigned changedButtons_ = 0;  // pointer buttons pressed or released this frame, one bit each
  std::set<std::string> changedKeys_;  // keys pressed or released this frame
  int64_t primaryFinger_ = -1;   // the touch that drives the primary pointer
  bool quit_ = false;
  int64_t maxFrames_ = 0;  // of the current Run; 0: no limit
  int64_t frames_ = 0;     // run so far
  double next_ = 0;        // when the next frame is due, in SDL's performance counter
};

}  // namespace engine
