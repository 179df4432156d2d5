// The desktop front end behind the interface the game's main calls (engine/frontend): the SDL
// window and the offscreen screenshot.
#include "engine/frontend/desktop_front_end.h"
#include "engine/sdl/desktop_app.h"
#include "engine/sdl/offscreen.h"

namespace engine {
namespace {

class SdlWindow final : public DesktopWindow {
 public:
  explicit SdlWindow(std::unique_ptr<DesktopApp> app) : app_(std::move(app)) {}
  Runtime& GetRuntime() override { return app_->GetRuntime(); }
  int Run(int64_t maxFrames) override { return app_->Run(maxFrames); }

 private:
  std::unique_ptr<DesktopApp> app_;
};

class SdlFrontEnd final : public DesktopFrontEnd {
 public:
  std::unique_ptr<DesktopWindow> OpenWindow(const DesktopOptions& options, std::string* problem) override {
    std::unique_ptr<DesktopApp> app = DesktopApp::Open(options, problem);
    if (!app) return nullptr;
    return std::make_unique<SdlWindow>(std::move(app));
  }
  bool WriteScreenshot(const std::string& file, std::string* error) override {
    return engine::WriteScreenshot(file, error);
  }
};

}  // namespace
}  // namespace engine

extern "C" engine::DesktopFrontEnd* NoltDesktopFrontEnd() {
  static engine::SdlFrontEnd frontEnd;
  return &frontEnd;
}
