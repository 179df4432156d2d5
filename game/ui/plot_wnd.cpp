// The story window's input: the player's taps and choices, the developer keys, and the story's
// stepping names, all forwarded to PlotSys.
#include "game/ui/plot_wnd.h"

#include <string>

#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/service/game_shell.h"
#include "game/sys/plot_sys.h"
#include "game/sys/script_sys.h"

namespace GameData::Scripts::UIWnd {
namespace {

using NoltFramework::Util::NoltLog;
using Sys::PlotSys;

/// The story system, or null with the line that says the story cannot step.
PlotSys* Story() {
  PlotSys* plot = PlotSys::Instance();
  if (!plot) NoltLog::LogError("PlotWnd: the scene has no PlotSys; there is no story to step through");
  return plot;
}

}  // namespace

void PlotWnd::LoadPlot() {
  if (PlotSys* plot = Story()) plot->Enter();
}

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
  if (PlotSys* plot = Story()) plot->TapDialogue();
}

void PlotWnd::ClickBtnNarrator() {
  if (PlotSys* plot = Story()) plot->TapNarration();
}

void PlotWnd::OnClickBtnSelect(int32_t index) {
  if (PlotSys* plot = Story()) plot->Choose(index);
}

void PlotWnd::ClickTxtSet() {
  NoltFramework::UIFram::UIManager::Instance()->ShowWnd(NoltFramework::UIFram::UIWndType::SetWnd, true);
}

void PlotWnd::OnUpdate() {
  WndBase::OnUpdate();
  engine::Runtime& runtime = engine::Runtime::Get();
  const engine::Input& input = runtime.GetInput();
  // The skip passes items without their set-events and sounds, and the next autosave keeps what
  // it left: it is a developer's aid, and a player's stray right click does nothing.
  if (input.GetPointerDown(engine::PointerButton::Secondary) && GameShell::EditorTestOn()) {
    NoltLog::LogWarn("跳过剧情...");
    SkipPlot();
  }
  if (input.GetKey("c")) {
    const PlotSys* plot = PlotSys::Instance();
    const Model::PlotItem* item = plot ? plot->CurrentPlot() : nullptr;
    if (item) runtime.GetPlatform().SetClipboardText(item->ToString());
  }
}

void PlotWnd::ClickBtnNpc() {
  engine::SceneObject* scene = uiSceneTrs.Get();
  std::string text;
  if (scene) {
    for (const engine::SceneObject* child : scene->Children()) {
      const engine::Vec3 local = child->LocalPosition();
      const engine::Vec2 at = child->HasLayout() ? child->Layout().anchoredPosition : engine::Vec2{local.x, local.y};
      text += "|" + child->Name() + "," + std::to_string(static_cast<int32_t>(at.x)) + "," +
              std::to_string(static_cast<int32_t>(at.y));
      if (child->Name() == Sys::ScriptSys::POINT_TARGET) {
        const engine::Vec2 size = child->RectSize();
        text += "," + std::to_string(static_cast<int32_t>(size.x)) + "," + std::to_string(static_cast<int32_t>(size.y));
      }
    }
  }
  if (!text.empty()) text = "ins:" + text.substr(1);
  engine::Runtime::Get().GetPlatform().SetClipboardText(text);
}

}  // namespace GameData::Scripts::UIWnd
