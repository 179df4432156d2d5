#include "app/story_view.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "app/game_root.h"
#include "engine/core/scene_object.h"
#include "engine/headless/script_driver.h"
#include "engine/ui/image.h"
#include "framework/ui/ui_listener.h"
#include "engine/audio/audio_source.h"
#include "framework/ui/ui_manager.h"
#include "game/config/tag_const.h"
#include "game/service/audio_svc.h"
#include "game/sys/plot_sys.h"
#include "game/sys/script_sys.h"
#include "game/ui/plot_wnd.h"
#include "game/ui/type_writing_wnd.h"

namespace GameData::Scripts {
namespace {

using NoltFramework::UIFram::UIListener;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::UIFram::WndBase;

/// The window of that kind when it is on screen, else null.
template <class T = WndBase>
T* Shown(UIWndType type) {
  WndBase* wnd = UIManager::Instance()->FindWnd(type);
  if (!wnd || !wnd->GetSceneObject()->ActiveInHierarchy()) return nullptr;
  return dynamic_cast<T*>(wnd);
}

/// The text control at path under a window when it is on screen.
const engine::Text* TextAt(const WndBase* wnd, const char* path) {
  const engine::SceneObject* node = wnd->GetSceneObject()->Find(path);
  const engine::Text* text = node ? node->GetComponent<engine::Text>() : nullptr;
  return text && text->IsActiveAndEnabled() ? text : nullptr;
}

ShownText Shown(const engine::Text* text) {
  if (!text) return {};
  return {text->Runs(), text->color};
}

bool Active(const WndBase* wnd, const char* path) {
  const engine::SceneObject* node = wnd->GetSceneObject()->Find(path);
  return node && node->ActiveInHierarchy();
}

/// A scene-space number as the driver reads it.
std::string Number(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

/// Whether a fade of the mask blocks taps now.
bool MaskBlocks() {
  GameRoot* root = GameRoot::Instance();
  const engine::Image* mask = root ? root->imgMask.Get() : nullptr;
  return mask && mask->raycastTarget;
}

void ReadIntro(const UIWnd::TypeWritingWnd& intro, StoryView& view) {
  view.intro = true;
  view.book = intro.IsBook();
  view.typed = Shown(TextAt(&intro, "txtPlot"));
  const engine::Text* title = TextAt(&intro, "txtPlot/txtBottomTitle");
  if (title && title->Alpha() > 0) view.bookTitle = title->VisibleText();
  // A book waits for the player once all of it shows; a date card goes on by itself.
  if (!view.book || !intro.IsAllFinish()) {
    view.busy = true;
    return;
  }
  view.actions.push_back({StoryAction::Kind::Tap, view.bookTitle, "tap TypeWritingWnd/txtPlot"});
}

/// The driver line that draws a closed ring of ink, radius kInkRing, around a point of the scene.
std::string InkRing(engine::Vec3 centre) {
  constexpr float kInkRing = 125;
  constexpr float kPi = 3.14159265f;
  std::string line = "draw";
  auto point = [&](int degrees) {
    const float a = static_cast<float>(degrees) * kPi / 180;
    line += " " + Number(std::round(centre.x + kInkRing * std::cos(a))) + " " +
            Number(std::round(centre.y + kInkRing * std::sin(a)));
  };
  // Every 15 degrees, closed a little past its start so no shot slips through the seam.
  for (int degrees = 0; degrees < 360; degrees += 15) point(degrees);
  point(367);
  return line;
}

/// The scene objects that react to the pointer: tap targets, tappable characters, dragged ones,
/// and, while the ink line stands and a barrage fires, its targets a ring of ink can shield.
void ReadScene(const UIWnd::PlotWnd& wnd, StoryView& view) {
  const engine::SceneObject* scene = wnd.SceneTrs();
  if (!scene) return;
  const engine::SceneObject* target = nullptr;
  bool ink = false;
  for (const engine::SceneObject* child : scene->Children()) {
    if (!child->ActiveInHierarchy()) continue;
    if (child->Name() == Sys::ScriptSys::POINT_TARGET) target = child;
    ink = ink || child->Name() == Sys::ScriptSys::LINE_RENDER;
  }
  for (const engine::SceneObject* child : scene->Children()) {
    const UIListener* listener = child->GetComponent<UIListener>();
    if (!child->ActiveInHierarchy() || !listener) continue;
    const std::string path = "PlotWnd/Scene/SceneTrs/" + child->Name();
    if (listener->onClickDown) view.actions.push_back({StoryAction::Kind::PressTarget, child->Name(), "tap " + path});
    if (listener->onDrag && target) {
      const engine::Vec3 at = target->LocalPosition();
      view.actions.push_back({StoryAction::Kind::Drag, child->Name(),
                              "drag " + child->Name() + " " + Number(at.x) + " " + Number(at.y)});
    }
  }
  // The barrage is on while its timers fire (ScriptSys.tidList).
  const Sys::ScriptSys* scripts = Sys::ScriptSys::Instance();
  if (!ink || !scripts || scripts->tidList.empty()) return;
  for (const engine::SceneObject* child : scene->Children()) {
    if (child->ActiveInHierarchy() && child->Tag() == Config::TagConst::Target) {
      view.actions.push_back({StoryAction::Kind::Draw, child->Name(), InkRing(child->LocalPosition())});
    }
  }
}

void ReadStory(const UIWnd::PlotWnd& wnd, StoryView& view) {
  view.story = true;
  if (const engine::Text* name = TextAt(&wnd, "TopInfo/txtScenceName")) view.sceneName = name->VisibleText();
  if (const engine::Text* date = TextAt(&wnd, "TopInfo/txtDate")) view.sceneDate = date->VisibleText();
  if (Active(&wnd, "btnDialogue")) view.dialogue = Shown(TextAt(&wnd, "btnDialogue/dialog/textDialog"));
  if (Active(&wnd, "btnNarrator")) view.narration = Shown(TextAt(&wnd, "btnNarrator/narrator/txtNarrator"));
  for (const auto& [button, text] : wnd.VisibleChoices()) {
    view.choices.push_back(text);
    view.actions.push_back({StoryAction::Kind::Choose, text, "tap PlotWnd/btnDialogue/Option/" + button});
  }
  // The narration box lies over the dialogue box: while it shows, it takes the tap.
  if (Active(&wnd, "btnNarrator")) {
    view.actions.push_back({StoryAction::Kind::Tap, "", "tap PlotWnd/btnNarrator"});
  } else if (wnd.DialogueTakesTaps()) {
    view.actions.push_back({StoryAction::Kind::Tap, "", "tap PlotWnd/btnDialogue"});
  }
  ReadScene(wnd, view);
  if (view.soundOn && Active(&wnd, "TopInfo/txtSet")) {
    view.actions.push_back({StoryAction::Kind::MuteSound, "",
                            "tap PlotWnd/TopInfo/txtSet\ndrag SetWnd/WndBg/Sound/Audio/Slider -500 0\n"
                            "tap SetWnd/WndBg/txtClose"});
  }
}

/// What the view is, for telling whether it still changes.
std::string Signature(const StoryView& view) {
  std::ostringstream s;
  s << view.busy << view.startMenu << view.intro << view.typed.Plain() << "|" << view.bookTitle << "|"
    << view.dialogue.Plain() << "|" << view.narration.Plain() << "|" << view.actions.size();
  for (const std::string& c : view.choices) s << "|" << c;
  if (const Sys::PlotSys* plot = Sys::PlotSys::Instance()) s << "|" << plot->CurrentPlotId();
  return s.str();
}

}  // namespace

bool RunAction(engine::ScriptDriver& driver, const StoryAction& action) {
  std::istringstream lines(action.command);
  std::string line;
  bool done = true;
  while (std::getline(lines, line)) done = driver.RunLine(line) && done;
  return done;
}

bool ScreenWatch::Waits(const StoryView& view) {
  std::string signature = Signature(view);
  settled_ = !view.busy && signature == last_ ? settled_ + 1 : 0;
  last_ = std::move(signature);
  return settled_ >= kSettleFrames && !view.actions.empty();
}

std::string ShownText::Plain() const {
  std::string plain;
  for (const engine::TextRun& run : runs) plain += run.text;
  return plain;
}

StoryView ReadStoryView() {
  StoryView view;
  const Service::AudioSvc* audio = Service::AudioSvc::Instance();
  const engine::AudioSource* ui = audio ? audio->uiAudio.Get() : nullptr;
  view.soundOn = ui && ui->Volume() > 0;
  if (const WndBase* tip = Shown(UIWndType::TipWnd)) {
    if (const engine::Text* text = TextAt(tip, "txtTip")) view.tip = text->VisibleText();
  }
  if (const auto* intro = Shown<UIWnd::TypeWritingWnd>(UIWndType::TypeWritingWnd)) ReadIntro(*intro, view);
  if (const auto* story = Shown<UIWnd::PlotWnd>(UIWndType::PlotWnd)) ReadStory(*story, view);
  if (const WndBase* menu = Shown(UIWndType::StartMenuWnd)) {
    view.startMenu = true;
    const engine::Text* start = TextAt(menu, "btnStart/Text");
    const engine::Text* load = TextAt(menu, "btnLoad/Text");
    view.actions.push_back({StoryAction::Kind::Start, start ? start->VisibleText() : "", "tap StartMenuWnd/btnStart"});
    view.actions.push_back({StoryAction::Kind::OpenSaves, load ? load->VisibleText() : "", "tap StartMenuWnd/btnLoad"});
  }
  if (MaskBlocks()) view.busy = true;
  if (view.busy) view.actions.clear();
  return view;
}

}  // namespace GameData::Scripts
