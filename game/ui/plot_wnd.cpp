// The story window's input: the player's taps, choices and keys, the developer keys, and the
// story's stepping names, all forwarded to PlotSys.
#include "game/ui/plot_wnd.h"

#include <string>

#include "engine/core/clock.h"
#include "engine/core/utf8.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/service/game_shell.h"
#include "game/service/preferences.h"
#include "game/sys/plot_sys.h"
#include "game/sys/script_sys.h"

namespace GameData::Scripts::UIWnd {
namespace {

using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;
using Sys::PlotSys;

/// The top bar's tint of a mode that is on.
constexpr engine::Color kModeOnColor{1.0f, 0.72f, 0.36f, 1};
constexpr engine::Color kModeOffColor{0.96f, 0.91f, 0.8f, 1};

}  // namespace

// Logs when there is no PlotSys, so callers only test for null. OnUpdate asks PlotSys directly
// instead, as this message would otherwise repeat each frame.
PlotSys* PlotWnd::Story() {
  PlotSys* plot = PlotSys::Instance();
  if (!plot) NoltLog::LogError("PlotWnd: the scene has no PlotSys; there is no story to step through");
  return plot;
}

void PlotWnd::LoadPlot() {
  if (PlotSys* plot = Story()) plot->Enter();
}

// A missing ScriptSys and an unknown name both end as an empty method, so one check and one error
// line cover the two cases.
void PlotWnd::ScriptMethod(const std::string& methodName, const std::string& script) {
  Sys::ScriptSys* scripts = Sys::ScriptSys::Instance();
  Sys::ScriptSys::Method method = scripts ? scripts->GetMethod(methodName) : nullptr;
  if (!method) {
    NoltLog::LogError("加载场景动画和事件错误：调用 " + methodName + "为空...");
    return;
  }
  method(script);
}

void PlotWnd::SkipPlot() {
  if (PlotSys* plot = Story()) plot->SkipPlot();
}

void PlotWnd::TriggerHideEvent() {
  if (PlotSys* plot = Story()) plot->TriggerHideEvent();
}

void PlotWnd::ClickBtnDialogue() {
  // A press during typing only completes the line; the story, and the modes' notice of a player's
  // step, wait for the next one.
  if (FinishTyping()) return;
  if (PlotSys* plot = Story()) {
    plot->Modes().PlayerStepped();
    plot->TapDialogue();
  }
}

void PlotWnd::ClickBtnNarrator() {
  if (FinishTyping()) return;
  if (PlotSys* plot = Story()) {
    plot->Modes().PlayerStepped();
    plot->TapNarration();
  }
}

// The index is the choice's own index as PlotSys knows it, not its place among the choices on
// offer; OnKey converts a digit before calling this.
void PlotWnd::OnClickBtnSelect(int32_t index) {
  if (PlotSys* plot = Story()) plot->Choose(index);
}

void PlotWnd::ClickTxtSet() { UIManager::Instance()->ShowWnd(UIWndType::SetWnd, true); }

void PlotWnd::ClickTxtHistory() { UIManager::Instance()->ShowWnd(UIWndType::HistoryWnd, true); }

void PlotWnd::ClickTxtAuto() {
  if (PlotSys* plot = Story()) plot->Modes().SetAuto(!plot->Modes().Auto());
}

void PlotWnd::ClickTxtSkip() {
  // Flips the toggle itself, whereas the label's tint in OnUpdate follows Skipping().
  if (PlotSys* plot = Story()) plot->Modes().SetSkip(!plot->Modes().SkipToggled());
}

// The order of the tests matters: a hidden interface takes any key first, then a busy story
// swallows its own keys, then focus gets Up, Down and Return, and only then do the story's keys
// act. False means the window has no use for the key.
bool PlotWnd::OnKey(const std::string& key) {
  // The key that brings the interface back does nothing else, so it cannot also advance a line the
  // player has not seen again.
  if (interfaceHidden_) {
    SetInterfaceHidden(false);
    return true;
  }
  PlotSys* plot = Story();
  if (!plot) return false;
  // While a fade or a date card holds the story, what shows is not yet what the story waits on:
  // the story's keys wait, as taps do behind the fade mask.
  const bool storyKey = key == "return" || key == "space" || key == "wheeldown" || key == "pageup" ||
                        key == "backspace" || key == "pagedown" || (key.size() == 1 && key[0] >= '1' && key[0] <= '9');
  // Reported as handled, so the key is dropped and not saved up. Keys outside the list, such as
  // Escape or L, still work while the story is busy.
  if (storyKey && plot->Busy()) return true;
  // Must stand before the next test, or Return would advance the story even with a control
  // focused.
  if (key == "up" || key == "down" || (key == "return" && Focused())) return WndBase::OnKey(key);
  if (key == "return" || key == "space" || key == "wheeldown") {
    // As with a tap, a press that completes the typing is used up by it.
    if (!FinishTyping()) plot->PlayerAdvance();
    return true;
  }
  if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') {
    const std::vector<Model::OfferedChoice> offered = plot->Story().OfferedChoices();
    // The digit counts the choices on offer from 1, so "2" gives k = 1 and picks the second entry,
    // whose own index is then passed on. A digit past the end is left unhandled.
    const auto k = static_cast<size_t>(key[0] - '1');
    if (k >= offered.size()) return false;
    OnClickBtnSelect(offered[k].index);
    return true;
  }
  if (key == "escape") {
    ClickTxtSet();
  } else if (key == "l" || key == "wheelup") {
    ClickTxtHistory();
  } else if (key == "pageup" || key == "backspace") {
    // Having nowhere to go is only logged; the key still counts as handled.
    if (!plot->RollBack()) NoltLog::Log("PlotWnd: there is no line to roll back to here");
  } else if (key == "pagedown") {
    if (!plot->RollForward()) NoltLog::Log("PlotWnd: there is no line to roll forward to");
  } else if (key == "a") {
    ClickTxtAuto();
  } else if (key == "tab") {
    ClickTxtSkip();
  } else if (key == "h" || key == "middle") {
    SetInterfaceHidden(true);
  } else if (key == "c") {
    if (const Model::PlotItem* item = plot->CurrentPlot()) {
      engine::Runtime::Get().GetPlatform().SetClipboardText(item->ToString());
    }
  } else {
    return false;
  }
  return true;
}

void PlotWnd::OnUpdate() {
  WndBase::OnUpdate();
  engine::Runtime& runtime = engine::Runtime::Get();
  const engine::Input& input = runtime.GetInput();
  // The skip passes items without their set-events and sounds, and the next autosave keeps what
  // it left: it is a developer's aid, and a player's stray right click does nothing.
  if (input.GetPointerDown(engine::PointerButton::Secondary) && GameShell::EditorTestOn() &&
      UIManager::Instance()->KeyWindow() == this) {
    NoltLog::LogWarn("跳过剧情...");
    SkipPlot();
  }
  const Service::PrefsSvc* prefs = Service::PrefsSvc::Instance();
  // Compared on each update, so a new text size reaches the window while it is open.
  if (prefs && prefs->Get().TextSize != textSize_) ApplyTextSize();
  if (engine::Text* text = typing_.Get()) {
    // typed_ keeps fractions between frames, so slow speeds still progress: 30 characters a second
    // at 60 frames a second adds 0.5 per frame, one character every second frame.
    typed_ += Service::CharactersPerSecond(prefs ? prefs->Get().TextSpeed : Service::TypingSpeed::Instant) *
              runtime.GetClock().DeltaTime();
    // The length is counted in characters, not bytes, to match visibleCharacters; a Chinese
    // character takes three bytes in UTF-8 but is one step of typing. Without preferences there is
    // no speed to type at, so the line is completed.
    if (prefs == nullptr || typed_ >= static_cast<float>(engine::utf8::Count(text->VisibleText()))) {
      FinishTyping();
    } else {
      text->visibleCharacters = static_cast<int>(typed_);
    }
  }
  if (const PlotSys* plot = PlotSys::Instance()) {
    if (engine::Text* autoLabel = txtAuto.Get()) autoLabel->color = plot->Modes().Auto() ? kModeOnColor : kModeOffColor;
    if (engine::Text* skipLabel = txtSkip.Get()) {
      skipLabel->color = plot->Modes().Skipping() ? kModeOnColor : kModeOffColor;
    }
  }
}

void PlotWnd::StartTyping(engine::Text* text) {
  // Completes the previous text first, since dropping it halfway would leave it cut off.
  FinishTyping();
  if (!text) return;
  const Service::PrefsSvc* prefs = Service::PrefsSvc::Instance();
  const bool typed = prefs && Service::CharactersPerSecond(prefs->Get().TextSpeed) > 0;
  // The skip of read lines shows them whole: it would outrun any typing.
  const PlotSys* plot = PlotSys::Instance();
  if (!typed || (plot && plot->Modes().Skipping())) {
    // A negative count shows the whole text, and typing_ stays empty, so LineTyped is true at
    // once.
    text->visibleCharacters = -1;
    return;
  }
  typing_ = text;
  typed_ = 0;
  // Starts with nothing visible; OnUpdate reveals the text from here.
  text->visibleCharacters = 0;
}

// Shows the rest of the text being typed and stops the typing. The result tells the caller whether
// there was anything left to reveal, which is how a tap or key knows that it has been used up.
bool PlotWnd::FinishTyping() {
  engine::Text* text = typing_.Get();
  typing_.Reset();
  if (!text || text->visibleCharacters < 0) return false;
  text->visibleCharacters = -1;
  return true;
}

// Also true when no text is being typed.
bool PlotWnd::LineTyped() const {
  const engine::Text* text = typing_.Get();
  return !text || text->visibleCharacters < 0;
}

void PlotWnd::SetInterfaceHidden(bool hidden) {
  // Hiding twice would clear the list below and find the controls already inactive, so nothing
  // would be recorded and they would not come back.
  if (hidden == interfaceHidden_) return;
  interfaceHidden_ = hidden;
  if (hidden) {
    hiddenControls_.clear();
    for (engine::SceneObject* control : {btnDialogue ? btnDialogue->GetSceneObject() : nullptr,
                                         btnNarrator ? btnNarrator->GetSceneObject() : nullptr, topInfo.Get(),
                                         btnNpc ? btnNpc->GetSceneObject() : nullptr}) {
      // Only controls that are active now are recorded, so showing the interface again does not
      // reveal one that was already hidden.
      if (!control || !control->ActiveSelf()) continue;
      control->SetActive(false);
      hiddenControls_.emplace_back(control);
    }
    ClearFocus();
  } else {
    for (const engine::Ref<engine::SceneObject>& control : hiddenControls_) {
      if (engine::SceneObject* so = control.Get()) so->SetActive(true);
    }
    hiddenControls_.clear();
  }
  if (engine::SceneObject* blocker = imgUnhide.Get()) {
    blocker->SetActive(hidden);
    if (hidden) blocker->SetAsLastSibling();
  }
}

// Lists the choices before the top bar. A control counts only while it is active in the hierarchy
// and its object has an interactable Button, so choices not on screen are left out.
std::vector<engine::SceneObject*> PlotWnd::Focusables() const {
  std::vector<engine::SceneObject*> found;
  auto add = [&](const engine::Component* control) {
    if (!control) return;
    engine::SceneObject* so = control->GetSceneObject();
    const auto* button = so->GetComponent<engine::Button>();
    if (so->ActiveInHierarchy() && button && button->interactable) found.push_back(so);
  };
  add(btnSelect1.Get());
  add(btnSelect2.Get());
  add(btnSelect3.Get());
  add(txtHistory.Get());
  add(txtAuto.Get());
  add(txtSkip.Get());
  add(txtSet.Get());
  return found;
}

// Copies the scene's children to the clipboard as one line of names and positions. A child Lamp at
// (12.7, -3.2) and a child Door at (40, 8) give "ins:Lamp,12,-3|Door,40,8"; the casts cut
// fractions towards zero.
void PlotWnd::ClickBtnNpc() {
  engine::SceneObject* scene = uiSceneTrs.Get();
  std::string text;
  if (scene) {
    for (const engine::SceneObject* child : scene->Children()) {
      const engine::Vec3 local = child->LocalPosition();
      // Children with a layout are placed by their anchored position, the others by their local x
      // and y.
      const engine::Vec2 at = child->HasLayout() ? child->Layout().anchoredPosition : engine::Vec2{local.x, local.y};
      text += "|" + child->Name() + "," + std::to_string(static_cast<int32_t>(at.x)) + "," +
              std::to_string(static_cast<int32_t>(at.y));
      // The point target alone also gets its width and height, so its record has five fields
      // instead of three.
      if (child->Name() == Sys::ScriptSys::POINT_TARGET) {
        const engine::Vec2 size = child->RectSize();
        text += "," + std::to_string(static_cast<int32_t>(size.x)) + "," + std::to_string(static_cast<int32_t>(size.y));
      }
    }
  }
  // Each record starts with a bar, so substr(1) removes the first one before the prefix is added.
  if (!text.empty()) text = "ins:" + text.substr(1);
  engine::Runtime::Get().GetPlatform().SetClipboardText(text);
}

}  // namespace GameData::Scripts::UIWnd
