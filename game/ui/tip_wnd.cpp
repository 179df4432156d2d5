#include "game/ui/tip_wnd.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/runtime/runtime.h"
#include "engine/scene/scene_file.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "framework/ui/ui_manager.h"
#include "game/model/text_fit.h"

namespace GameData::Scripts::UIWnd {

using NoltFramework::UIFram::ParaList;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;

namespace {

constexpr float kSlideSeconds = 0.3f;
constexpr float kFadeSeconds = 0.1f;
constexpr float kSlideDistance = 70;
/// The widest a tip grows (every screen shape shows 1350 units of the canvas), and the room its
/// text leaves at the sides.
constexpr float kWidestTip = 1340, kTipPadding = 80;
constexpr float kBackgroundAlpha = 0.4f;
// How often a tip alone on screen looks whether another window came.
constexpr float kAloneRecheckSeconds = 0.25f;

/// The plain tip: TipWnd.prefab's layout, wider for the long lines of broken content, and a dark
/// background of its own colour instead of the template's image, which may be as unreadable as the
/// template.
const nlohmann::ordered_json& PlainTipTemplate() {
  // Parsed on the first call and shared by later ones. The layout has to offer what InitWnd looks
  // up: an Image on the root object and a Text below it.
  static const nlohmann::ordered_json tip = nlohmann::ordered_json::parse(R"({
    "name": "TipWnd", "layer": 5,
    "layout": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
               "sizeDelta": [1400, 100], "anchoredPosition": [0, 0]},
    "components": [
      {"type": "Image", "fields": {"color": {"r": 0, "g": 0, "b": 0, "a": 1}, "raycastTarget": false}},
      {"type": "TipWnd"}
    ],
    "children": [{
      "name": "txtTip", "layer": 5,
      "layout": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0],
                 "anchoredPosition": [0, 0]},
      "components": [{"type": "Text", "fields": {"text": "", "fontSize": 36, "alignment": "MiddleCenter",
        "wrapping": false, "color": {"r": 1, "g": 1, "b": 1, "a": 1}, "raycastTarget": false}}]
    }]
  })");
  return tip;
}

}  // namespace

bool TipWnd::ShowNotice(const std::string& text) {
  UIManager* ui = UIManager::Instance();
  engine::SceneObject* root = ui->WndRoot();
  // Both the normal and the plain tip need this root, so without it nothing is tried.
  if (!root) return false;
  if (ui->ShowWnd(UIWndType::TipWnd, true, {text})) return true;
  // The window manager takes a window placed under the window root by its kind's name.
  if (!engine::InstantiateTemplate(engine::Runtime::Get().GetWorld(), PlainTipTemplate(), root, "the plain tip")) {
    return false;
  }
  // This attempt differs from the first in that an object named TipWnd now stands under the root
  // for the manager to take.
  return ui->ShowWnd(UIWndType::TipWnd, true, {text}) != nullptr;
}

void TipWnd::InitWnd(const ParaList& paraList) {
  WndBase::InitWnd(paraList);
  bgImg = GetSceneObject()->GetComponent<engine::Image>();
  txtTip = GetSceneObject()->GetComponentInChildren<engine::Text>(true);
  if (engine::Image* bg = bgImg.Get()) bg->SetAlpha(0);
  if (engine::Text* txt = txtTip.Get()) txt->SetAlpha(0);
  if (GetSceneObject()->HasLayout()) designed_ = GetSceneObject()->Layout().sizeDelta;
}

void TipWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  ShowTip(paraList.empty() ? std::string() : NoltFramework::UIFram::ParaToText(paraList.front()));
}

void TipWnd::StopRunningTip() {
  engine::StopRoutine(dealyId_);
  dealyId_ = 0;
  // A tip that is still sliding in has no routine yet, so stopping the routine is not enough. Its
  // tweens sit on three targets (position on the object, alpha on image and text), and each target
  // is cleared by itself.
  engine::KillTweensOf(GetSceneObject());
  engine::KillTweensOf(bgImg.Get());
  engine::KillTweensOf(txtTip.Get());
}

void TipWnd::ShowTip(const std::string& text) {
  SetText(txtTip.Get(), text);
  FitToText(text);
  StopRunningTip();
  engine::SceneObject* node = GetSceneObject();
  node->SetLocalPosition({0, -kSlideDistance, 0});
  // A tip moves in real time: it also shows over a window that stops the game's time.
  engine::DoLocalMoveY(node, 0, kSlideSeconds).SetUnscaled().OnComplete([this] {
    dealyId_ = engine::StartRoutine(this, Dealy());
  });
  engine::DoFade(bgImg.Get(), kBackgroundAlpha, kFadeSeconds).SetUnscaled();
  engine::DoFade(txtTip.Get(), 1, kFadeSeconds).SetUnscaled();
}

void TipWnd::FitToText(const std::string& text) {
  engine::SceneObject* node = GetSceneObject();
  engine::Text* txt = txtTip.Get();
  if (!txt || !node->HasLayout()) return;
  // Judged as the story's boxes are (Model::TextHeight: full-width glyphs, ASCII half as wide),
  // so the tip holds its text in any font: its designed width while the text fits in one line,
  // the widest every screen shape shows when it does not, and more lines below that.
  const float widest = std::max(designed_.x, kWidestTip);
  const float oneLine = Model::TextHeight("x", widest, txt->fontSize);
  float width = designed_.x;
  if (Model::TextHeight(text, designed_.x - kTipPadding, txt->fontSize) > oneLine) width = widest;
  const float lines = Model::TextHeight(text, width - kTipPadding, txt->fontSize);
  txt->wrapping = true;
  node->Layout().sizeDelta = {width, std::max(designed_.y, designed_.y - oneLine + lines)};
}

bool TipWnd::AloneOnScreen() const {
  for (NoltFramework::UIFram::WndBase* wnd : UIManager::Instance()->OpenWindows()) {
    // A window that is listed as open but inactive in the hierarchy does not count as visible.
    if (wnd != this && wnd->GetSceneObject()->ActiveInHierarchy()) return false;
  }
  return true;
}

engine::Routine TipWnd::Dealy() {
  co_await engine::WaitRealSeconds(kShowSeconds);
  while (AloneOnScreen()) co_await engine::WaitRealSeconds(kAloneRecheckSeconds);
  engine::DoLocalMoveY(GetSceneObject(), kSlideDistance, kSlideSeconds).SetUnscaled();
  engine::DoFade(bgImg.Get(), 0, kFadeSeconds).SetUnscaled();
  engine::DoFade(txtTip.Get(), 0, kFadeSeconds).SetUnscaled();
  dealyId_ = 0;
  UIManager::Instance()->HideWnd(Name());
}

}  // namespace GameData::Scripts::UIWnd
