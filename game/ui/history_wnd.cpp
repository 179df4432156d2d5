/*
 * Shows the story's history in a fixed set of text rows filled from the bottom up. PlotSys holds
 * the entries; the window keeps bottom_, and Layout derives from it the row texts, their heights,
 * rowEntry_ and shownRows_. Keys, buttons and drags move bottom_ through Scroll, which lays the
 * rows out again. A click goes the other way: rowEntry_ turns the row into a history index, and
 * PlotSys returns the story to it. InitWnd has to collect the rows before a layout can show
 * anything.
 */
#include "game/ui/history_wnd.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdio>

#include "engine/ui/canvas.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/model/interface_text.h"
#include "game/model/story.h"
#include "game/model/text_fit.h"
#include "game/service/preferences.h"
#include "game/service/story_language.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"

namespace GameData::Scripts::UIWnd {
namespace {

using Model::HistoryEntry;
using Model::HistoryKind;
using NoltFramework::UIFram::ParaList;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;

/// Canvas units between two entries.
constexpr float kEntryGap = 18;
/// A speaker's name without a colour of its own, a narration's and a choice's colours.
constexpr const char* kSpeakerColour = "#E8D9B8";
constexpr const char* kNarrationColour = "#C9C0AE";
constexpr const char* kChoiceColour = "#F0B46A";

/// The speaker's colour from the character table, lightened to read on the dark panel. A name the
/// table lacks (a translation's) finds its character by the portrait the line shows.
std::string SpeakerColour(const HistoryEntry& entry) {
  const Model::PlayerData* player = Model::PlayerData::Instance();
  const Model::CharacterInfo* info = player->charactersDic.Find(entry.speaker);
  const Sys::PlotSys* plot = Sys::PlotSys::Instance();
  // The plot item is looked up only when the name is not in the table. For a known name item stays
  // null, and the loop below changes nothing.
  const Model::PlotItem* item = plot && !info ? plot->FindPlot(entry.plotId) : nullptr;
  // The loop does not stop at a match, so if several characters share the portrait, the last one
  // in the table's order gives the colour.
  for (const auto& [name, character] : player->charactersDic) {
    if (item && item->Dialog && character.Narrow == item->Dialog->PicPath) info = &character;
  }
  unsigned rgb = 0;
  // Reads the first six characters as hex RRGGBB and ignores what follows. A missing character, a
  // shorter string or text that does not start as hex gets the default colour.
  if (!info || info->Color.size() < 6 || std::sscanf(info->Color.substr(0, 6).c_str(), "%6x", &rgb) != 1) {
    return kSpeakerColour;
  }
  // Moves a channel 45% of the way to 255: 0 becomes 115, 128 becomes 185 and 255 stays, so the
  // result still fits two hex digits.
  auto lighten = [](unsigned channel) { return static_cast<unsigned>(std::lround(channel + (255 - channel) * 0.45)); };
  // Room for the hash sign, six digits and the terminating zero.
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", lighten((rgb >> 16) & 0xFF), lighten((rgb >> 8) & 0xFF),
                lighten(rgb & 0xFF));
  return hex;
}

}  // namespace

std::string HistoryWnd::EntryText(const HistoryEntry& entry) {
  // The gap and the book marks come from the story language in use now, not from the entry, so old
  // entries follow a change of language at the next layout.
  const Model::Typography& typography = Service::StoryLanguage::Instance()->Typography();
  const std::string gap(typography.entryGap);
  switch (entry.kind) {
    case HistoryKind::Line:
      return "<color=" + SpeakerColour(entry) + ">" + entry.speaker + "</color>" + gap + entry.text;
    case HistoryKind::Narration:
      return std::string("<color=") + kNarrationColour + ">" + entry.text + "</color>";
    case HistoryKind::Book:
      return "<color=" + std::string(kSpeakerColour) + ">" + std::string(typography.bookOpen) + entry.speaker +
             std::string(typography.bookClose) + "</color>" + gap + entry.text;
    case HistoryKind::Choice:
      return std::string("<color=") + kChoiceColour + ">▶ " + entry.text + "</color>";
  }
  // Reached only by a kind outside the four cases above; its text is then shown without colour.
  return entry.text;
}

void HistoryWnd::InitWnd(const ParaList& paraList) {
  WndBase::InitWnd(paraList);
  list = GetGo("WndBg/List");
  txtEmpty = GetText("WndBg/txtEmpty");
  txtPosition = GetText("WndBg/txtPosition");
  rows.clear();
  for (size_t k = 0; k < kRows; ++k) {
    engine::Text* row = GetText("WndBg/List/Row" + std::to_string(k));
    // A missing row is stored as an empty reference, so that positions in rows keep matching the
    // row numbers; Layout stops at the first empty one.
    rows.emplace_back(row);
    OnClick(row ? row->GetSceneObject() : nullptr, [this, k](const std::any&) { ClickRow(k); });
  }
  // Taken before Layout writes scaled sizes into the rows, so that scaling starts from the
  // designed size.
  if (!rows.empty() && rows.front()) designedFontSize_ = rows.front()->fontSize;
  OnClick(GetBtn("WndBg/txtClose"), [this](const std::any&) { ClickTxtClose(); });
  OnClickDown(GetGo("imgFullMask"), [this](const std::any&) { ClickTxtClose(); });
  OnClick(GetBtn("WndBg/btnOlder"), [this](const std::any&) { Scroll(3); });
  OnClick(GetBtn("WndBg/btnNewer"), [this](const std::any&) { Scroll(-3); });
  // A finger drawn up the list shows older entries, as a page is pushed.
  OnDrag(list.Get(), [this](engine::PointerEventData& data) {
    constexpr float kPixelsPerEntry = 60;
    dragged_ += data.delta.y;
    // One large movement can be worth several entries, and the rest is kept for the next event:
    // -130 scrolls twice and leaves -10.
    while (dragged_ <= -kPixelsPerEntry) {
      Scroll(1);
      dragged_ += kPixelsPerEntry;
    }
    while (dragged_ >= kPixelsPerEntry) {
      Scroll(-1);
      dragged_ -= kPixelsPerEntry;
    }
  });
}

void HistoryWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  const Sys::PlotSys* plot = Sys::PlotSys::Instance();
  bottom_ = plot ? plot->State().history.size() : 0;
  // Drops what an earlier drag left over, so it does not count towards the first drag now.
  dragged_ = 0;
  Layout();
}

bool HistoryWnd::OnKey(const std::string& key) {
  if (key == "escape" || key == "l") {
    ClickTxtClose();
  } else if (key == "up" || key == "wheelup") {
    Scroll(1);
  } else if (key == "down" || key == "wheeldown") {
    const Sys::PlotSys* plot = Sys::PlotSys::Instance();
    // Already at the newest entry, or with no story at all, a further step down closes the window.
    if (!plot || bottom_ >= plot->State().history.size()) {
      ClickTxtClose();
    } else {
      Scroll(-1);
    }
  } else if (key == "pageup") {
    // A page is the number of rows the last layout showed, and at least one entry.
    Scroll(static_cast<int>(std::max<size_t>(1, shownRows_)));
  } else if (key == "pagedown") {
    Scroll(-static_cast<int>(std::max<size_t>(1, shownRows_)));
  } else {
    return WndBase::OnKey(key);
  }
  return true;
}

void HistoryWnd::Scroll(int entries) {
  const Sys::PlotSys* plot = Sys::PlotSys::Instance();
  const size_t size = plot ? plot->State().history.size() : 0;
  // Computed as a signed number, because a step past the oldest entry would wrap around in size_t.
  const auto moved = static_cast<long long>(bottom_) - entries;
  // The lower bound is 1 so that the oldest entry stays in view, or 0 for an empty history, which
  // keeps the bounds in order as clamp requires. With 5 entries and bottom_ at 2, Scroll(3) gives
  // -1, which becomes 1.
  bottom_ = static_cast<size_t>(std::clamp<long long>(moved, std::min<long long>(1, static_cast<long long>(size)),
                                                      static_cast<long long>(size)));
  Layout();
}

void HistoryWnd::Layout() {
  const Sys::PlotSys* plot = Sys::PlotSys::Instance();
  const std::vector<HistoryEntry> none;
  const std::vector<HistoryEntry>& history = plot ? plot->State().history : none;
  // Keeps the index valid should the history have become shorter since the last layout.
  bottom_ = std::min(bottom_, history.size());
  const Service::PrefsSvc* prefs = Service::PrefsSvc::Instance();
  const int32_t percent = prefs ? prefs->Get().TextSize : 100;
  // Scales from the designed size, not the row's current one, so repeated layouts do not compound:
  // 34 at 125% is 42.5 and rounds to 43.
  const int fontSize = static_cast<int>(std::lround(designedFontSize_ * percent / 100.0));
  // Comes before the list's size is read, since the text heights and the test for a full list both
  // depend on it.
  engine::Canvas::RefreshAll();
  const engine::Vec2 area = list ? list->RectSize() : engine::Vec2{};
  rowEntry_.assign(rows.size(), 0);
  shownRows_ = 0;
  float y = 0;
  // Newest at the bottom: rows are filled from bottom_ upward until the list is full.
  for (size_t index = bottom_; index > 0 && shownRows_ < rows.size(); --index) {
    engine::Text* row = rows[shownRows_].Get();
    if (!row) break;
    row->fontSize = fontSize;
    row->SetText(EntryText(history[index - 1]));
    const float height = Model::TextHeight(row->GetText(), area.x, fontSize);
    // The newest entry always shows, whatever its length; older ones only whole.
    if (shownRows_ > 0 && y + height > area.y) break;
    engine::SceneObject* so = row->GetSceneObject();
    so->SetActive(true);
    so->Layout().sizeDelta.y = height;
    so->Layout().anchoredPosition.y = y;
    // y is the offset of the next row from the bottom. Heights of 40 and 60 put the rows at 0 and
    // 58, and a third would start at 136.
    y += height + kEntryGap;
    rowEntry_[shownRows_] = index - 1;
    ++shownRows_;
  }
  // This also hides a row that was filled and then found too tall, because shownRows_ was not
  // advanced for it.
  for (size_t k = shownRows_; k < rows.size(); ++k) {
    if (engine::Text* row = rows[k].Get()) row->GetSceneObject()->SetActive(false);
  }
  SetActive(txtEmpty.Get(), history.empty());
  SetText(txtPosition.Get(), history.empty() ? std::string() : std::to_string(bottom_) + " / " +
                                                                    std::to_string(history.size()));
}

void HistoryWnd::ClickRow(size_t row) {
  // Rows past shownRows_ have no entry behind them.
  if (row >= shownRows_) return;
  Sys::PlotSys* plot = Sys::PlotSys::Instance();
  if (!plot) return;
  const size_t index = rowEntry_[row];
  const HistoryEntry& entry = plot->State().history[index];
  // ChapterIdOf gives the id without the leading "c" that the state's chapterId carries, so it is
  // added for the comparison. An entry of another chapter gets the tip without an attempt to
  // return.
  if ("c" + Model::Story::ChapterIdOf(entry.plotId) != plot->State().chapterId) {
    UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {Model::UiText("tip.too_far")});
    return;
  }
  // On failure the window stays open under the tip, so the player can pick a nearer entry.
  if (!plot->ReturnTo(index)) {
    NoltLog::Log("HistoryWnd: the way back does not reach " + entry.plotId);
    UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {Model::UiText("tip.too_far")});
    return;
  }
  ClickTxtClose();
}

void HistoryWnd::ClickTxtClose() { UIManager::Instance()->HideWnd(UIWndType::HistoryWnd); }

std::vector<std::pair<size_t, std::string>> HistoryWnd::ShownEntries() const {
  std::vector<std::pair<size_t, std::string>> shown;
  // Row 0 holds the newest entry, so counting down gives the oldest first. The test compares
  // before it decrements, which lets the unsigned index end cleanly at 0.
  for (size_t k = shownRows_; k-- > 0;) {
    const engine::Text* row = rows[k].Get();
    shown.emplace_back(rowEntry_[k], row ? row->GetText() : "");
  }
  return shown;
}

}  // namespace GameData::Scripts::UIWnd
