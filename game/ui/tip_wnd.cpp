#include "game/ui/tip_wnd.h"

#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "framework/ui/ui_manager.h"

namespace GameData::Scripts::UIWnd {

using NoltFramework::UIFram::ParaList;
using NoltFramework::UIFram::UIManager;

namespace {

constexpr float kSlideSeconds = 0.3f;
constexpr float kFadeSeconds = 0.1f;
constexpr float kSlideDistance = 70;
constexpr float kBackgroundAlpha = 0.4f;

}  // namespace

void TipWnd::InitWnd(const ParaList& paraList) {
  WndBase::InitWnd(paraList);
  bgImg = GetSceneObject()->GetComponent<engine::Image>();
  txtTip = GetSceneObject()->GetComponentInChildren<engine::Text>(true);
  if (engine::Image* bg = bgImg.Get()) bg->SetAlpha(0);
  if (engine::Text* txt = txtTip.Get()) txt->SetAlpha(0);
}

void TipWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  ShowTip(paraList.empty() ? std::string() : NoltFramework::UIFram::ParaToText(paraList.front()));
}

void TipWnd::StopRunningTip() {
  engine::StopRoutine(dealyId_);
  dealyId_ = 0;
  engine::KillTweensOf(GetSceneObject());
  engine::KillTweensOf(bgImg.Get());
  engine::KillTweensOf(txtTip.Get());
}

void TipWnd::ShowTip(const std::string& text) {
  SetText(txtTip.Get(), text);
  StopRunningTip();
  engine::SceneObject* node = GetSceneObject();
  node->SetLocalPosition({0, -kSlideDistance, 0});
  engine::DoLocalMoveY(node, 0, kSlideSeconds).OnComplete([this] { dealyId_ = engine::StartRoutine(this, Dealy()); });
  engine::DoFade(bgImg.Get(), kBackgroundAlpha, kFadeSeconds);
  engine::DoFade(txtTip.Get(), 1, kFadeSeconds);
}

engine::Routine TipWnd::Dealy() {
  co_await engine::WaitSeconds(kShowSeconds);
  engine::DoLocalMoveY(GetSceneObject(), kSlideDistance, kSlideSeconds);
  engine::DoFade(bgImg.Get(), 0, kFadeSeconds);
  engine::DoFade(txtTip.Get(), 0, kFadeSeconds);
  dealyId_ = 0;
  UIManager::Instance()->HideWnd(Name());
}

}  // namespace GameData::Scripts::UIWnd
