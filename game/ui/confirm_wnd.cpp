/*
 * Asks a yes-or-no question: Ask sends the message and the yes action through ShowWnd's parameter
 * list, OnShow unpacks them, and the buttons, the mask and the keys all end in Answer.
 */
#include "game/ui/confirm_wnd.h"

#include <any>
#include <utility>

#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"

namespace GameData::Scripts::UIWnd {
namespace {

using NoltFramework::UIFram::ParaList;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;

}  // namespace

void ConfirmWnd::Ask(const std::string& message, std::function<void()> onYes) {
  if (!UIManager::Instance()->ShowWnd(UIWndType::ConfirmWnd, true, {message, std::move(onYes)})) {
    NoltLog::LogError("ConfirmWnd: the question \"" + message + "\" cannot be shown; the answer is no");
  }
}

void ConfirmWnd::InitWnd(const ParaList& paraList) {
  WndBase::InitWnd(paraList);
  txtMessage = GetText("WndBg/txtMessage");
  OnClick(GetBtn("WndBg/btnYes"), [this](const std::any&) { Answer(true); });
  OnClick(GetBtn("WndBg/btnNo"), [this](const std::any&) { Answer(false); });
  OnClickDown(GetGo("imgFullMask"), [this](const std::any&) { Answer(false); });
}

void ConfirmWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  message_ = paraList.empty() ? std::string() : NoltFramework::UIFram::ParaToText(paraList[0]);
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the
  // parameter must hold exactly std::function<void()>; anything else leaves yes without an action.
  const auto* action = paraList.size() > 1 ? std::any_cast<std::function<void()>>(&paraList[1]) : nullptr;
  onYes_ = action ? *action : std::function<void()>();
  SetText(txtMessage.Get(), message_);
  ClearFocus();
}

bool ConfirmWnd::OnKey(const std::string& key) {
  if (key == "escape") {
    Answer(false);
    return true;
  }
  // With a control focused, Return goes on to WndBase instead of meaning yes.
  if (key == "return" && !Focused()) {
    Answer(true);
    return true;
  }
  return WndBase::OnKey(key);
}

void ConfirmWnd::Answer(bool yes) {
  // The action may open windows of its own (a load shows the story): the question goes first.
  std::function<void()> action = std::move(onYes_);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly and a second
  // Answer finds nothing to run.
  onYes_ = nullptr;
  UIManager::Instance()->HideWnd(UIWndType::ConfirmWnd);
  if (yes && action) action();
}

}  // namespace GameData::Scripts::UIWnd
