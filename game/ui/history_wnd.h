#pragma once
// The history window (记录): the lines shown so far in this play, newest at the bottom, each
// with its speaker in the speaker's colour, the narrations, the book pages and the choices taken.
// The wheel, Up and Down, PageUp and PageDown and the ▲ ▼ buttons scroll it; the wheel down or
// Down at the newest line, Escape, L, 关闭 and a press around the panel close it. A press on an
// entry of the current chapter goes back to it as the rollback does (the way back reaches the
// last Model::Rollback::kMaxSteps places; an entry farther back, or before a set piece, says so
// in a tip). The story's time stands while it is open; its texts grow with the text size.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "framework/ui/wnd_base.h"
#include "game/model/story_state.h"

namespace GameData::Scripts::UIWnd {

class HistoryWnd : public NoltFramework::UIFram::WndBase {
  NOLT_COMPONENT("HistoryWnd")

 public:
  /// Rows the window can show at once (the most entries one screen holds at the smallest text).
  static constexpr size_t kRows = 14;
  /// The tip of an entry the way back does not reach.

  void InitWnd(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Scrolls to the newest entry.
  void OnShow(const NoltFramework::UIFram::ParaList& paraList) override;
  bool OnKey(const std::string& key) override;
  bool IsModal() const override { return true; }

  /// Scrolls by entries: positive towards older ones.
  void Scroll(int entries);
  /// Goes back to the entry shown in row k; closes the window when it could.
  void ClickRow(size_t row);
  void ClickTxtClose();

  /// The entries on screen, oldest first: their index in the story's history and their text.
  std::vector<std::pair<size_t, std::string>> ShownEntries() const;
  /// The entry's text as the window shows it (colour tags included).
  static std::string EntryText(const Model::HistoryEntry& entry);

 private:
  /// Lays the rows out from the bottom, newest entry last, from bottom_ upward.
  void Layout();

  engine::Ref<engine::SceneObject> list;
  engine::Ref<engine::Text> txtEmpty;
  engine::Ref<engine::Text> txtPosition;
  std::vector<engine::Ref<engine::Text>> rows;
  /// One past the index of the newest entry shown.
  size_t bottom_ = 0;
  /// The entry each row shows (rows past shownRows_ show none).
  std::vector<size_t> rowEntry_;
  size_t shownRows_ = 0;
  /// Pixels dragged on the list not yet turned into a scroll.
  float dragged_ = 0;
  int designedFontSize_ = 34;
};

}  // namespace GameData::Scripts::UIWnd
