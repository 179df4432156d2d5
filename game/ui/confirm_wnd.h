#pragma once
// A question before something a player could lose (overwriting a filled slot, loading over a
// running story): a message, 确定 and 取消. Return answers yes (unless the focus is on 取消),
// Escape no, and so does a press around the panel. The story's time stands while it asks.
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "framework/ui/wnd_base.h"

namespace GameData::Scripts::UIWnd {

class ConfirmWnd : public NoltFramework::UIFram::WndBase {
  NOLT_COMPONENT("ConfirmWnd")

 public:
  /// Asks message over every window; onYes runs once when the player agrees, nothing when not.
  /// When the window cannot be shown the answer is no (logged).
  static void Ask(const std::string& message, std::function<void()> onYes);

  void InitWnd(const NoltFramework::UIFram::ParaList& paraList) override;
  /// paraList: the message (a string), then the function to run on yes.
  void OnShow(const NoltFramework::UIFram::ParaList& paraList) override;
  bool OnKey(const std::string& key) override;
  bool IsModal() const override { return true; }

  /// The player's answer: the window closes, then on yes the action runs.
  void Answer(bool yes);
  const std::string& Message() const { return message_; }

 private:
  engine::Ref<engine::Text> txtMessage;
  std::string message_;
  std::function<void()> onYes_;
};

}  // namespace GameData::Scripts::UIWnd
