// Cost of drawing one 1920 × 1080 frame with SDL's software renderer: a full-screen background,
// a dialogue box with a portrait, a speaker line and a dialogue text (about 60 Chinese characters)
// and three buttons; once with every text unchanged, once with the dialogue text changing each
// frame (as while it is typed); and what a dialogue line of many thousand characters costs in
// time and memory. The images come from the project's Assets/, wherever it runs.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "engine/asset/asset_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/sdl/canvas_renderer.h"
#include "engine/sdl/glyph_atlas.h"
#include "engine/sdl/offscreen.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

using namespace engine;

// Each character here, punctuation included, takes three bytes in UTF-8: 56 characters, 168 bytes.
// The typing benchmark cuts the string in steps of three bytes, so a one-byte character such as an
// ASCII letter or space would make it split characters.
const std::string kDialogue =
    "雨停了，我们该出发了。山路还很长，天黑之前一定要赶到城门，"
    "不然守卫就不放人进去了。你把灯收好，跟紧我，别回头看。";

class DialogueScene {
 public:
  // Builds the whole scene and steps it once, so the benchmarks can draw it without running
  // further frames in their timed loops.
  DialogueScene() {
    Log::SetStderrEnabled(false);
    runtime_.GetPlatform().SetScreenSize(1920, 1080);
    SceneObject* eye = world_.CreateObject("UICamera");
    eye->SetLocalPosition({0, 0, -100});
    auto* camera = eye->AddComponent<Camera>();
    root_ = world_.CreateObject("UIRoot");
    root_->AddComponent<CanvasScaler>();
    root_->AddComponent<Canvas>()->worldCamera = camera;

    SceneObject* bg = AddImage("bg", {0, 0}, {0, 0}, "Location/森林.png", ImageType::Simple, root_);
    // Anchors at opposite corners of the root with a zero size delta stretch the background over
    // the whole root.
    bg->Layout().anchorMin = {0, 0};
    bg->Layout().anchorMax = {1, 1};
    SceneObject* box = AddImage("btnDialogue", {0, -370}, {1600, 300}, "UI/DialogBox.png", ImageType::Sliced, root_);
    box->AddComponent<Button>();
    // The portrait and both texts are children of the box, so their positions are relative to it
    // and not to the root.
    AddImage("imgProfileLeft", {-640, 120}, {300, 450}, "Npc/危.png", ImageType::Simple, box);
    AddText("txtName", {-640, -120}, {300, 60}, "危", box);
    dialogue_ = AddText("textDialog", {130, -10}, {1200, 220}, "<color=#9A9A9A>危：</color>" + kDialogue, box);
    for (int i = 0; i < 3; ++i) {
      // The buttons are stacked downwards 140 apart, at y 300, 160 and 20.
      SceneObject* button = AddImage("btnSelect" + std::to_string(i + 1), {600, 300 - 140.0f * i}, {480, 110},
                                     "UI/Button.png", ImageType::Sliced, root_);
      button->AddComponent<Button>();
      AddText("Text", {0, 0}, {480, 110}, "选项" + std::to_string(i + 1), button)->alignment = TextAnchor::MiddleCenter;
    }
    runtime_.Frame(1.0f / 60);
  }

  // An image that fails to load doesn't stop the constructor, so callers must check this before
  // they measure.
  bool Ok() const { return missing_.empty(); }
  const std::string& Missing() const { return missing_; }
  Text* Dialogue() { return dialogue_; }

 private:
  SceneObject* AddImage(const std::string& name, Vec2 pos, Vec2 size, const std::string& sprite, ImageType type,
                        SceneObject* parent) {
    SceneObject* so = world_.CreateObject(name, parent);
    so->AddLayout().anchoredPosition = pos;
    so->Layout().sizeDelta = size;
    auto* image = so->AddComponent<Image>();
    image->sprite = runtime_.Assets().LoadFromFile<Sprite>(std::string(NOLT_SOURCE_DIR) + "/Assets/GameData/Images/" + sprite);
    image->type = type;
    // A later failure overwrites an earlier one, so Missing() names the last image that did not
    // load.
    if (!image->sprite) missing_ = sprite;
    return so;
  }
  Text* AddText(const std::string& name, Vec2 pos, Vec2 size, const std::string& content, SceneObject* parent) {
    SceneObject* so = world_.CreateObject(name, parent);
    so->AddLayout().anchoredPosition = pos;
    so->Layout().sizeDelta = size;
    auto* text = so->AddComponent<Text>();
    text->SetText(content);
    text->fontSize = 44;
    return text;
  }

  Runtime runtime_;
  // Bound to the runtime's world, so it must stay declared after runtime_: members are initialized
  // in the order of declaration.
  World& world_ = runtime_.GetWorld();
  SceneObject* root_ = nullptr;
  Text* dialogue_ = nullptr;
  std::string missing_;
};

void BM_RenderDialogueFrame(benchmark::State& state) {
  DialogueScene scene;
  if (!scene.Ok()) {
    // SkipWithError does not leave the function, so the return below is needed to avoid setting up
    // the renderer for an incomplete scene.
    state.SkipWithError(("missing " NOLT_SOURCE_DIR "/Assets/GameData/Images/" + scene.Missing()).c_str());
    return;
  }
  OffscreenRenderer renderer;
  // One untimed render takes the first-draw costs out of the measured loop. Nothing in the scene
  // changes after it.
  renderer.Render();
  for (auto _ : state) benchmark::DoNotOptimize(renderer.Render());
}
BENCHMARK(BM_RenderDialogueFrame)->Unit(benchmark::kMillisecond);

void BM_RenderDialogueFrameWhileTyping(benchmark::State& state) {
  DialogueScene scene;
  if (!scene.Ok()) {
    state.SkipWithError(("missing " NOLT_SOURCE_DIR "/Assets/GameData/Images/" + scene.Missing()).c_str());
    return;
  }
  OffscreenRenderer renderer;
  renderer.Render();
  size_t shown = 0;
  for (auto _ : state) {
    // One more character each frame (three bytes each), starting over at the end.
    shown = shown + 3 > kDialogue.size() ? 3 : shown + 3;
    scene.Dialogue()->SetText("<color=#9A9A9A>危：</color>" + kDialogue.substr(0, shown));
    benchmark::DoNotOptimize(renderer.Render());
  }
  state.counters["layouts"] = static_cast<double>(renderer.Canvases()->TextLayoutCount());
}
BENCHMARK(BM_RenderDialogueFrameWhileTyping)->Unit(benchmark::kMillisecond);

// The process's resident memory in MB.
double ResidentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// A dialogue line of state.range(0) characters, drawn once (laid out, its glyphs put in the
// atlas); the counters say what the process grew by.
void BM_RenderLongDialogueLine(benchmark::State& state) {
  DialogueScene scene;
  if (!scene.Ok()) {
    state.SkipWithError(("missing " NOLT_SOURCE_DIR "/Assets/GameData/Images/" + scene.Missing()).c_str());
    return;
  }
  std::string line;
  for (size_t at = 0; line.size() < static_cast<size_t>(state.range(0)) * 3; at = (at + 3) % kDialogue.size()) {
    line += kDialogue.substr(at, 3);
  }
  OffscreenRenderer renderer;
  renderer.Render();
  const double before = ResidentMb();
  int n = 0;
  for (auto _ : state) {
    // A new text each time: laid out and drawn again.
    scene.Dialogue()->SetText(line + std::to_string(n++));
    benchmark::DoNotOptimize(renderer.Render());
  }
  state.counters["rss_growth_mb"] = ResidentMb() - before;
  state.counters["atlas_mb"] = static_cast<double>(renderer.Canvases()->Glyphs().Bytes()) / (1 << 20);
}
BENCHMARK(BM_RenderLongDialogueLine)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
