// Measures the desktop window's frames on the game's own content: what each frame costs the
// process in CPU (all its threads, the renderer's included) and the main thread, at the start
// menu, through the fade to the chapter's book page, while the page types, while its hint blinks,
// through the fade into the story and on its first line. Run it on a display (run.sh starts a
// virtual one and pins it to two cores); SDL_RENDER_DRIVER picks a renderer other than the
// window's own choice.
//   window-frames [--size WIDTHxHEIGHT] [--json] [--shots DIR]   (DIR: a picture at each phase's end)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_components.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene_file.h"
#include "engine/sdl/canvas_renderer.h"
#include "engine/sdl/desktop_app.h"
#include "engine/sdl/offscreen.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"

namespace {

using namespace engine;

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

SceneObject* FindNamed(const std::vector<SceneObject*>& nodes, const std::string& name) {
  for (SceneObject* node : nodes) {
    if (node->Name() == name) return node;
    if (SceneObject* found = FindNamed(node->Children(), name)) return found;
  }
  return nullptr;
}

// One stretch of play: the CPU of each frame that drew (frames with nothing new cost next to
// nothing and are counted apart).
struct Phase {
  std::string name;
  int frames = 0;
  std::vector<double> process, main;  // ms, frames that drew
  double idleProcess = 0;             // ms over the frames that did not
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

class Bench {
 public:
  Bench(DesktopApp& app, std::string shots) : app_(app), shots_(std::move(shots)) {}

  // Runs frames at 60 a second; each frame's process CPU is taken from its start to the next's,
  // so work the renderer's threads finish after the frame counts too.
  Phase Run(const std::string& name, int frames) {
    Phase phase{name, frames, {}, {}, 0};
    const CanvasRenderer& canvases = app_.Canvases();
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
      const double process0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID), main0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
      const int64_t skipped = canvases.SkippedFrameCount();
      app_.Run(1);
      const double main = CpuMs(CLOCK_THREAD_CPUTIME_ID) - main0;
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
      const double process = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
      if (canvases.SkippedFrameCount() == skipped) {
        phase.main.push_back(main);
        phase.process.push_back(process);
      } else {
        phase.idleProcess += process;
      }
    }
    if (!shots_.empty()) WriteScreenshot(shots_ + "/" + std::to_string(++shot_) + " " + name + ".png");
    return phase;
  }

  // Presses and lets go on the middle of a control, a frame each.
  bool Tap(const std::string& window, const std::string& path) {
    SceneObject* root = FindNamed(app_.GetRuntime().GetWorld().Roots(), window);
    SceneObject* control = root ? root->Find(path) : nullptr;
    Canvas* canvas = control ? Canvas::Of(control) : nullptr;
    Camera* camera = canvas ? canvas->worldCamera.Get() : nullptr;
    if (!camera || !control->HasLayout()) {
      std::cerr << "window-frames: no control " << window << "/" << path << "\n";
      return false;
    }
    const Rect r = control->LocalRect();
    const Vec3 screen = camera->WorldToScreenPoint(control->TransformPoint({r.x + r.width / 2, r.y + r.height / 2, 0}));
    Input& input = app_.GetRuntime().GetInput();
    input.MovePointer({screen.x, screen.y});
    input.PressPointer(PointerButton::Primary);
    app_.Run(1);
    input.ReleasePointer(PointerButton::Primary);
    app_.Run(1);
    return true;
  }

 private:
  DesktopApp& app_;
  std::string shots_;
  int shot_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  DesktopOptions options;
  options.title = "window-frames";
  bool json = false;
  std::string shots;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) == 2) continue;
    if (arg == "--shots" && i + 1 < argc) {
      shots = std::filesystem::absolute(argv[++i]).string();
      continue;
    }
    if (arg == "--json") {
      json = true;
      continue;
    }
    std::cerr << "usage: window-frames [--size WIDTHxHEIGHT] [--json] [--shots DIR]\n";
    return 2;
  }
  std::filesystem::current_path(NOLT_SOURCE_DIR);
  const std::filesystem::path persistent = std::filesystem::temp_directory_path() / ("window-frames-" + std::to_string(getpid()));
  Log::SetStderrEnabled(false);
  GameData::Scripts::RegisterGameComponents();
  std::string problem;
  auto app = DesktopApp::Open(options, &problem);
  if (!app) {
    std::cerr << "window-frames: no window (" << problem << "); run it with bench/window-frames/run.sh\n";
    return 3;
  }
  Platform& platform = app->GetRuntime().GetPlatform();
  platform.SetDataPath((std::filesystem::current_path() / "Assets").string());
  platform.SetPackagedDataPath(NOLT_PACKAGED_DIR);
  platform.SetPersistentDataPath(persistent.string());
  if (!LoadSceneFile(app->GetRuntime().GetWorld(), "Assets/GameData/Scenes/Game.scene")) {
    std::cerr << "window-frames: the game's scene does not load (build first: make build)\n";
    return 1;
  }
  Bench bench(*app, shots);
  std::vector<Phase> phases;
  // The start menu's button fades the screen out (2 s) and the book page in (0.5 s); the page
  // types; its hint blinks once skipped; a tap fades the story in (1 s); its first line waits.
  phases.push_back(bench.Run("start menu", 120));
  if (!bench.Tap("StartMenuWnd", "btnStart")) return 1;
  phases.push_back(bench.Run("fade to the book page", 150));
  phases.push_back(bench.Run("book page typing", 240));
  if (!bench.Tap("TypeWritingWnd", "btnSkip")) return 1;
  phases.push_back(bench.Run("book page, hint blinking", 120));
  if (!bench.Tap("TypeWritingWnd", "txtPlot")) return 1;
  phases.push_back(bench.Run("fade into the story", 60));
  phases.push_back(bench.Run("the story's first line", 240));
  std::filesystem::remove_all(persistent);

  const std::string renderer = app->Canvases().BackendName();
  if (!json) {
    std::printf("renderer %s, window %dx%d; CPU ms of the frames that drew\n", renderer.c_str(), options.width,
                options.height);
    std::printf("%-26s %6s %6s %9s %9s %9s %9s %9s\n", "phase", "frames", "drawn", "proc p50", "proc p90", "main p50",
                "main p90", "idle/frm");
  }
  for (const Phase& p : phases) {
    const double p50 = Percentile(p.process, 0.5), p90 = Percentile(p.process, 0.9);
    const double m50 = Percentile(p.main, 0.5), m90 = Percentile(p.main, 0.9);
    const size_t drawn = p.process.size();
    const double idle = p.frames > static_cast<int>(drawn) ? p.idleProcess / (p.frames - static_cast<double>(drawn)) : 0;
    if (json) {
      std::printf(
          "{\"renderer\":\"%s\",\"width\":%d,\"height\":%d,\"phase\":\"%s\",\"frames\":%d,\"drawn\":%zu,"
          "\"process_p50_ms\":%.3f,\"process_p90_ms\":%.3f,\"main_p50_ms\":%.3f,\"main_p90_ms\":%.3f,"
          "\"idle_process_ms\":%.3f}\n",
          renderer.c_str(), options.width, options.height, p.name.c_str(), p.frames, drawn, p50, p90, m50, m90, idle);
    } else {
      std::printf("%-26s %6d %6zu %9.2f %9.2f %9.2f %9.2f %9.2f\n", p.name.c_str(), p.frames, drawn, p50, p90, m50,
                  m90, idle);
    }
  }
  return 0;
}
