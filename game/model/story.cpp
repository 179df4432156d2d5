/*
 * Runs the plot as a state machine over a StoryState owned by the caller. Each player act or time
 * step changes that state and returns a list of beats, in order, that tell a view what to show or
 * play. Arrive is the centre: it takes the item named by the state's plot id through its gate,
 * sounds, events, script and set piece, then displays it or moves on to another. Scripts and set
 * pieces change the stage, and its targets lead back into the plot through Press and Drop. Plot
 * data must be set before a game is started, or the chapter cannot open.
 */
#include "game/model/story.h"

#include <algorithm>
#include <utility>

#include "framework/util/nolt_log.h"
#include "game/model/interface_text.h"
#include "game/model/scene_script.h"
#include "game/model/shown_text.h"
#include "game/model/stage.h"
#include "game/model/story_gate.h"
#include "game/model/text_util.h"

namespace GameData::Scripts::Model {
namespace {

using NoltFramework::Util::NoltLog;
using NoltFramework::Util::TextUtil;

/// The tip for a chapter the story goes to but the plot data lacks (or holds without items).
std::string MissingChapterTip(int32_t number) { return UiText("tip.no_chapter", {std::to_string(number)}); }

/// The missing-payload error: the item cannot be shown.
std::string NoPayload(const PlotItem& item, const char* kind) {
  return "Story: the " + std::string(kind) + " item " + item.PlotId + " has no " + kind +
         " payload; back to the start menu";
}

/// The option's choices that have buttons, from the first.
constexpr size_t kChoiceButtons = 3;

/// Where the set pieces put their targets and their characters.
constexpr engine::Vec2 kDoorTargetSize{202, 274}, kDoorTargetAt{347, 137};
// Where Drop leaves a character caught on the door target; the chase uses kChaseCaught instead.
constexpr engine::Vec2 kDoorHeld{509, 56};
constexpr engine::Vec2 kChaseTargetSize{100, 100}, kChaseTargetAt{516, 400};
constexpr engine::Vec2 kChaseEnd{950, 407}, kChaseCaught{561, 350};
// Length of the run, and so the time the player has to catch the character before the move
// releases it from the stage.
constexpr float kChaseSeconds = 4;

/// Warns that a set piece cannot run without its characters; true when all stand.
bool CastStands(const std::string& missing, const char* setPiece) {
  // Takes the text built by Missing, where empty means that everyone needed is present.
  if (missing.empty()) return true;
  NoltLog::LogWarn(std::string("ScriptSys: the set piece ") + setPiece + " needs " + missing +
                   " in the scene; it does nothing");
  return false;
}

}  // namespace

// --- The chapter index ---------------------------------------------------------------------------

ChapterIndex::ChapterIndex(std::shared_ptr<const PlotData> source, const Model::Chapter& chapter, int32_t chapterNum)
    : source_(std::move(source)) {
  items_.reserve(chapter.PlotItemList.size());
  for (const PlotItem& item : chapter.PlotItemList) {
    // The map stores pointers into the chapter's own list, so the chapter must belong to source;
    // keeping source_ keeps those pointers valid. emplace leaves an existing entry alone, which is
    // how the first item with a repeated id wins.
    if (!items_.emplace(item.PlotId, &item).second) {
      NoltLog::LogError("PlotSys: chapter " + std::to_string(chapterNum) + " repeats the plot id " + item.PlotId +
                        "; its first item is kept");
    }
  }
}

void ChapterIndex::clear() {
  // The pointers go before the data they point into is let go.
  items_.clear();
  source_.reset();
}

const PlotItem* ChapterIndex::Find(std::string_view plotId) const {
  auto it = items_.find(plotId);
  return it == items_.end() ? nullptr : it->second;
}

// --- The state's rules ---------------------------------------------------------------------------

void ResetEvents(StoryState& state, const Characters* table) {
  state.switches.Clear();
  state.properties.Clear();
  // Set before the table is checked, so a game without a character table still accepts switches
  // and properties.
  state.started = true;
  if (!table) {
    NoltLog::LogError("PlayerData.InitPlayerData: no character table is loaded; the new game starts without properties");
    return;
  }
  for (const Character& character : table->characterList) {
    // A character's name is a property key of its own, next to the ids in its list; each starts at
    // 0.
    state.properties.Set(character.Name, 0);
    for (const Property& property : character.characterInfo.propertyList) state.properties.Set(property.Id, 0);
  }
}

// Adds to a property, where an empty value counts as 0. An unknown key is logged but still
// created, starting from 0, so the call returns true; false means that no game is started or the
// amount could not be read.
bool AddProperty(StoryState& state, const std::string& key, std::string_view value) {
  if (!state.started) {
    NoltLog::LogError("PlayerData.AddProperty: no properties before a new game or a load; " + key + " is unchanged");
    return false;
  }
  std::optional<int32_t> amount = value.empty() ? 0 : TextUtil::ParseInt32(value);
  if (!amount) {
    NoltLog::LogError("PlayerData.AddProperty: the amount \"" + std::string(value) + "\" for " + key +
                      " is not a 32-bit integer; the property is unchanged");
    return false;
  }
  int32_t* current = state.properties.Find(key);
  if (!current) NoltLog::LogError("不存在该属性事件：" + key);
  const int32_t held = current ? *current : 0;
  // The sum is made in unsigned arithmetic because signed overflow is undefined in C++. It wraps
  // instead: 2147483647 plus 1 becomes -2147483648.
  state.properties.Set(key, static_cast<int32_t>(static_cast<uint32_t>(held) + static_cast<uint32_t>(*amount)));
  NoltLog::Log("属性事件：" + key + " => " + std::string(value));
  return true;
}

bool SetSwitch(StoryState& state, const std::string& key, const std::string& value) {
  if (!state.started) {
    NoltLog::LogError("PlayerData.SetSwitchEvent: no switches before a new game or a load; " + key + " is not set");
    return false;
  }
  return state.switches.TryAdd(key, value);
}

// --- Chapters --------------------------------------------------------------------------------------

Story::Story(StoryState& state) : state_(state) {}

// Replacing the data drops the old index, then indexes the state's current chapter again if a game
// is under way. Before that there is no chapter to look up, and NewGame does the indexing.
void Story::SetPlotData(std::shared_ptr<const PlotData> data) {
  data_ = std::move(data);
  index_.clear();
  if (data_ && state_.started) IndexChapter();
}

// Reads what follows the last "c": "c12" gives 12. Text without a "c" is parsed whole, so "12"
// gives 12 too.
std::optional<int32_t> Story::ChapterNumOf(std::string_view chapterId) {
  const size_t lastC = chapterId.rfind('c');
  if (lastC != std::string_view::npos) chapterId.remove_prefix(lastC + 1);
  return TextUtil::ParseInt32(chapterId);
}

// Takes the part before the first "-" and drops its first character, so "c3-p12" gives "3".
// IndexChapter puts the "c" back when such an id reaches the state.
std::string Story::ChapterIdOf(const std::string& plotId) {
  const std::string piece = plotId.substr(0, plotId.find('-'));
  return piece.empty() ? "" : piece.substr(1);
}

const Chapter* Story::ChapterAt(const PlotData* data, int32_t chapterNum) {
  if (!data) {
    NoltLog::LogError("PlotSys: no plot data is loaded; chapter " + std::to_string(chapterNum) + " cannot be read");
    return nullptr;
  }
  // Chapters count from 1 while the list counts from 0; testing for less than 1 first keeps the
  // cast to size_t from turning a negative number into a huge one.
  if (chapterNum < 1 || static_cast<size_t>(chapterNum) > data->ChapterList.size()) {
    NoltLog::LogError("PlotSys: the plot data has no chapter " + std::to_string(chapterNum) + " (it has " +
                      std::to_string(data->ChapterList.size()) + ")");
    return nullptr;
  }
  return &data->ChapterList[static_cast<size_t>(chapterNum) - 1];
}

// Rebuilds the index for the state's chapter and returns whether it holds any item, so a missing
// chapter and an empty one look the same to callers. It also normalises the chapter id: "3"
// becomes "c3".
bool Story::IndexChapter() {
  if (!state_.chapterId.starts_with("c")) state_.chapterId = "c" + state_.chapterId;
  index_.clear();
  std::optional<int32_t> number = ChapterNumOf(state_.chapterId);
  if (!number) {
    NoltLog::LogError("PlotSys: the chapter id \"" + state_.chapterId + "\" does not end in a chapter number");
    // Chapter 0 does not exist, so ChapterAt returns null and the index stays empty.
    number = 0;
  }
  if (const Model::Chapter* chapter = ChapterAt(data_.get(), *number)) index_ = ChapterIndex(data_, *chapter, *number);
  return !index_.empty();
}

Beats Story::NewGame(const Characters* table, int32_t chapterNum) {
  Beats beats;
  // The whole state is replaced first; ResetEvents then fills in the properties and marks the game
  // as started, and would be undone if it ran earlier.
  state_ = StoryState{};
  ResetEvents(state_, table);
  state_.chapterId = "c" + std::to_string(chapterNum);
  if (!IndexChapter()) {
    // The menu beat goes before the fault in each of these failures, so the tip comes after the
    // return to the menu.
    beats.push_back(beat::Menu{});
    beats.push_back(beat::Fault{MissingChapterTip(chapterNum)});
    return beats;
  }
  OpenIntro(beats);
  return beats;
}

// --- Arriving at an item -----------------------------------------------------------------------

Beats Story::NextChapter() {
  Beats beats;
  OpenNextChapter(beats);
  return beats;
}

void Story::OpenNextChapter(Beats& beats) {
  // An unreadable chapter id counts as 0, so the story then goes to chapter 1.
  const int32_t next = ChapterNumOf(state_.chapterId).value_or(0) + 1;
  state_.chapterId = "c" + std::to_string(next);
  state_.stage.clear();
  if (!IndexChapter()) {
    beats.push_back(beat::Menu{});
    beats.push_back(beat::Fault{MissingChapterTip(next)});
    return;
  }
  OpenIntro(beats);
}

// A chapter opens on its item "p1", for example "c3-p1", which must carry a book. The page is
// shown directly rather than through Arrive, so a gate, sound, event or script on that item does
// not run.
void Story::OpenIntro(Beats& beats) {
  state_.plotId = state_.chapterId + "-p1";
  const PlotItem* book = Current();
  if (!book || !book->Book) {
    NoltLog::LogError("TypeWritingWnd: " + state_.plotId + " is not a book item of " + state_.chapterId +
                      "; the chapter cannot open");
    beats.push_back(beat::Menu{});
    beats.push_back(beat::Fault{UiText("tip.no_book", {state_.plotId})});
    return;
  }
  beats.push_back(beat::Shown{state_.chapterId, state_.plotId});
  Record(HistoryKind::Book, *book, book->Book->BookName, TextUtil::Trim(book->Book->Content()));
  // A chapter with a title opens on its card, then its book page.
  const std::optional<int32_t> number = ChapterNumOf(state_.chapterId);
  const Model::Chapter* chapter = number ? ChapterAt(data_.get(), *number) : nullptr;
  if (chapter && !TextUtil::Trim(chapter->Title).empty()) {
    beats.push_back(beat::Card{beat::Card::Kind::Chapter, ChapterCardText(*number, TextUtil::Trim(chapter->Title))});
  }
  beats.push_back(beat::Book{index_.Hold(book)});
}

// The card is added when the ending switch has a value, and before the menu beat, so it is seen
// first. Without plot data the raw switch value stands in for the ending's name. The true in Menu
// sets a finished story apart from the menus that follow a failure.
void Story::End(Beats& beats) {
  NoltLog::LogWarn("游戏结束");
  if (const std::string* ending = state_.switches.Find(kEndingSwitch); ending && !ending->empty()) {
    beats.push_back(beat::Card{beat::Card::Kind::Ending, EndingCardText(data_ ? data_->EndingName(*ending) : *ending)});
  }
  beats.push_back(beat::Menu{true});
}

// Runs the current item with all its effects. The dialogue id matters when that item is itself an
// option; it is not passed on if Arrive moves to another item.
Beats Story::Enter(const std::optional<std::string>& lastDialoguePlotId) {
  Beats beats;
  Arrive(beats, 0, lastDialoguePlotId);
  return beats;
}

void Story::Abandon(const std::string& reason, Beats& beats) {
  NoltLog::LogError(reason);
  beats.push_back(beat::Menu{});
}

// Recursive: a gate that redirects and a scene both set a new plot id and arrive again one level
// deeper. The special ids "end" and "next-…" are handled before the lookup, because they name no
// item.
void Story::Arrive(Beats& beats, int depth, const std::optional<std::string>& lastDialoguePlotId) {
  const std::string id = state_.plotId;
  if (id == "end") {
    End(beats);
    return;
  }
  if (id.starts_with("next-")) {
    NoltLog::Log("此章节结束，加载下一章节");
    beats.push_back(beat::FadeOut{kChapterFadeSeconds});
    OpenNextChapter(beats);
    return;
  }
  const PlotItem* item = Find(id);
  if (!item) {
    Abandon("Story: the plot id \"" + id + "\" names no item of " + state_.chapterId + "; back to the start menu",
            beats);
    return;
  }
  // Plot ids that lead back to each other through gates or scenes would otherwise recurse without
  // end.
  if (depth >= kMaxStepDepth) {
    Abandon("Story: " + std::to_string(kMaxStepDepth) + " steps nested at " + id +
                " (the plot ids run in a circle); back to the start menu",
            beats);
    return;
  }
  // The plot data outlives this step even if a script's effects replace the index.
  const std::shared_ptr<const PlotItem> held = index_.Hold(item);

  if (item->Show != 0) beats.push_back(beat::FadeIn{item->Show});
  // The gate is asked before anything else of the item happens, so an item that redirects plays no
  // sound, sets no event and runs no script. Its fade-in has already been added.
  if (std::optional<std::string> elsewhere = WalkGate(*item, StepGateRule, state_)) {
    state_.plotId = *elsewhere;
    Arrive(beats, depth + 1);
    return;
  }
  beats.push_back(beat::Shown{state_.chapterId, item->PlotId});
  Sounds(*item, beats);
  // Events of type SpecialHide wait for the player to find them; Hidden applies them then. The
  // others are applied before the script, so its "pro" amounts are added on top of them.
  if (item->SetEvents && item->SetEvents->Type != EventType::SpecialHide) ApplySetEvents(*item->SetEvents);
  if (!item->Script.empty()) RunScript(TextUtil::Trim(item->Script), beats);
  // In chapter "c3" a ScriptId of "RepairTheDoor" makes "Script_c3_RepairTheDoor". The chapter is
  // part of the name, so the same ScriptId finds no set piece in another chapter.
  if (!item->ScriptId.empty()) RunSetPiece("Script_" + state_.chapterId + "_" + item->ScriptId, beats);

  switch (item->PlotType) {
    case PlotType::Dialog:
      if (!item->Dialog) return Abandon(NoPayload(*item, "Dialog"), beats);
      Record(HistoryKind::Line, *item, item->Dialog->Name, item->Dialog->Content());
      break;
    case PlotType::Narrator:
      if (!item->Narrator) return Abandon(NoPayload(*item, "Narrator"), beats);
      Record(HistoryKind::Narration, *item, "", NarrationText(*item->Narrator));
      break;
    case PlotType::Option:
      if (!item->Option) return Abandon(NoPayload(*item, "Option"), beats);
      break;
    case PlotType::Scene: {
      if (!item->Scene) return Abandon(NoPayload(*item, "Scene"), beats);
      const Model::Scene& scene = *item->Scene;
      // The stage is emptied after the item's own script has run, so actors meant for the new
      // scene have to come from a later item.
      state_.stage.clear();
      state_.scene.bg = scene.BgPath;
      state_.scene.place = scene.SceneName;
      // A scene without a date keeps the previous one in the state and shows no date card.
      if (!scene.Date.empty()) state_.scene.date = scene.Date;
      beats.push_back(beat::SceneChange{state_.scene});
      // A scene does not wait for a tap: the plot id moves on, the card is queued after the scene
      // change, and the next item is entered within the same call.
      state_.plotId = item->NextPlotId;
      if (!scene.Date.empty()) beats.push_back(beat::Card{beat::Card::Kind::Date, scene.Date + "\n\n" + scene.SceneName});
      Arrive(beats, depth + 1);
      return;
    }
    case PlotType::Book:
      return;
  }
  Display(*item, beats, lastDialoguePlotId);
}

// Adds the beats that show an item and changes no state, which lets Present use it again. Callers
// check the payload first.
void Story::Display(const PlotItem& item, Beats& beats, const std::optional<std::string>& lastDialoguePlotId) const {
  switch (item.PlotType) {
    case PlotType::Dialog:
      // While a barrage blocks taps the line is shown as not taking them; Update sends TakesTaps
      // when the block runs out.
      beats.push_back(beat::Line{index_.Hold(&item), state_.blockedSeconds <= 0});
      break;
    case PlotType::Narrator:
      beats.push_back(beat::Narration{index_.Hold(&item)});
      break;
    case PlotType::Option:
      // Choices stand beside the line that led to them, so when an option is shown afresh that
      // line is brought back first, taking no taps. An id that no longer names a dialogue is
      // passed over.
      if (lastDialoguePlotId) {
        const PlotItem* line = Find(*lastDialoguePlotId);
        if (line && line->Dialog) beats.push_back(beat::Line{index_.Hold(line), false});
      }
      beats.push_back(beat::Choices{index_.Hold(&item), OfferedChoices()});
      break;
    case PlotType::Scene:
    case PlotType::Book:
      break;
  }
}

// Shows the current item again without running its gate, sounds, events or script, so calling it
// twice does not apply anything twice. A missing item or payload gives no beats.
Beats Story::Present() const {
  Beats beats;
  const PlotItem* item = Current();
  if (!item) return beats;
  switch (item->PlotType) {
    case PlotType::Dialog:
      if (item->Dialog) Display(*item, beats, std::nullopt);
      break;
    case PlotType::Narrator:
      if (item->Narrator) Display(*item, beats, std::nullopt);
      break;
    case PlotType::Option:
      if (item->Option) Display(*item, beats, state_.lastDialoguePlotId);
      break;
    case PlotType::Book:
      if (item->Book) beats.push_back(beat::Book{index_.Hold(item)});
      break;
    case PlotType::Scene:
      break;
  }
  return beats;
}

void Story::Sounds(const PlotItem& item, Beats& beats) {
  // A one-shot still playing ends with its item; a loop has a channel of its own and goes on.
  beats.push_back(beat::Sound{SoundOp::StopInterface, ""});
  // Handled before the empty-path test below, because an item that stops the loop need not name a
  // sound.
  if (item.AudioType == AudioType::StopLoopUi) {
    state_.scene.loopUi.clear();
    beats.push_back(beat::Sound{SoundOp::StopLoop, ""});
  }
  if (item.AudioPath.empty()) return;
  // Called ahead of the sound beats, so effects are back on before the sound is asked for. Music
  // does not trigger it.
  if (item.AudioType == AudioType::Ui || item.AudioType == AudioType::LoopUi) EndMutedGreeting(beats);
  switch (item.AudioType) {
    case AudioType::Ui:
      beats.push_back(beat::Sound{SoundOp::OneShot, item.AudioPath});
      break;
    case AudioType::LoopUi:
      // Loops and music are remembered in the scene state, while a one-shot is not, since it ends
      // with its item.
      state_.scene.loopUi = item.AudioPath;
      beats.push_back(beat::Sound{SoundOp::Loop, item.AudioPath});
      break;
    case AudioType::Bgm:
      state_.scene.bgm = item.AudioPath;
      beats.push_back(beat::Sound{SoundOp::Music, item.AudioPath});
      break;
    case AudioType::StopLoopUi:
      break;
  }
}

void Story::ApplySetEvents(const SetEvents& events) {
  for (const SetEvent& event : events.SetEventList) {
    // A property event adds its value to the amount held; events of any other type set a switch.
    if (event.EventType == EventType::Property) {
      AddProperty(state_, event.Id, event.Value);
    } else {
      SetSwitch(state_, event.Id, event.Value);
    }
  }
}

void Story::Record(HistoryKind kind, const PlotItem& item, std::string speaker, std::string text) {
  auto& history = state_.history;
  history.push_back({kind, item.PlotId, std::move(speaker), std::move(text)});
  // Trimming waits until the history is kHistoryTrim entries over its limit and then cuts that
  // many at once, leaving kHistoryLimit. This avoids shifting the whole list on each new entry.
  // historyDropped_ keeps the total removed.
  if (history.size() >= StoryState::kHistoryLimit + StoryState::kHistoryTrim) {
    history.erase(history.begin(), history.begin() + StoryState::kHistoryTrim);
    historyDropped_ += StoryState::kHistoryTrim;
  }
}

// --- The player --------------------------------------------------------------------------------

Waiting Story::WaitingFor() const {
  const PlotItem* item = Current();
  if (!item) return Waiting::Nothing;
  switch (item->PlotType) {
    case PlotType::Book: return Waiting::Book;
    case PlotType::Dialog: return Waiting::Dialogue;
    case PlotType::Narrator: return Waiting::Narration;
    case PlotType::Option: return Waiting::Choice;
    case PlotType::Scene: break;
  }
  return Waiting::Nothing;
}

void Story::Leave(const PlotItem& item, Beats& beats) {
  // The old item's fade-out is queued before Arrive can add the next item's fade-in.
  if (item.Hide != 0) beats.push_back(beat::FadeOut{item.Hide});
  state_.plotId = item.NextPlotId;
  Arrive(beats, 0);
}

Beats Story::Tap() {
  Beats beats;
  const PlotItem* item = Current();
  if (!item) {
    Abandon("Story: a tap left \"" + state_.plotId + "\", which names no item; back to the start menu", beats);
    return beats;
  }
  // Keeps the item alive through this call, since arriving elsewhere may replace the index it came
  // from.
  const std::shared_ptr<const PlotItem> held = index_.Hold(item);
  switch (item->PlotType) {
    case PlotType::Book:
      state_.plotId = item->NextPlotId;
      if (state_.plotId == "end") {
        End(beats);
        break;
      }
      Arrive(beats, 0);
      break;
    case PlotType::Dialog: {
      if (state_.blockedSeconds > 0) break;
      // Saved before the plot id changes, so an option that follows can show this line again when
      // it is presented.
      state_.lastDialoguePlotId = state_.plotId;
      const size_t before = state_.stage.size();
      // Targets left untouched go when the player taps on. The test is on part of the name, so
      // "PointTarget" matches.
      std::erase_if(state_.stage, [](const StageActor& a) { return a.name.find("Target") != std::string::npos; });
      if (state_.stage.size() != before) beats.push_back(beat::StageChange{});
      Leave(*item, beats);
      break;
    }
    case PlotType::Narrator:
      Leave(*item, beats);
      break;
    case PlotType::Option:
    case PlotType::Scene:
      break;
  }
  return beats;
}

// The index given with each choice is its place in the full list, not among those offered. If the
// second of three is gated off, the offered indices are 0 and 2, which is what Choose expects
// back.
std::vector<OfferedChoice> Story::OfferedChoices() const {
  std::vector<OfferedChoice> offered;
  const PlotItem* item = Current();
  if (!item || item->PlotType != PlotType::Option || !item->Option) return offered;
  const auto& list = item->Option->SelectList;
  for (size_t k = 0; k < list.size(); ++k) {
    const Select& choice = list[k];
    // Skipped before the button limit is tested, so a hidden choice in fourth place is not logged
    // as an error.
    if (choice.Type == EventType::SpecialHide) continue;
    if (k >= kChoiceButtons) {
      NoltLog::LogError("PlotWnd: the option " + item->PlotId + " has a visible choice at position " +
                        std::to_string(k + 1) + "; only the first three have buttons");
      continue;
    }
    if (ChoiceOffered(choice, state_)) offered.push_back({static_cast<int32_t>(k), choice.Content()});
  }
  return offered;
}

// Checks the index again rather than relying on the buttons shown. A choice that is not offered is
// logged and changes nothing, leaving the option waiting.
Beats Story::Choose(int32_t index) {
  Beats beats;
  const PlotItem* item = Current();
  if (!item || !item->Option) {
    NoltLog::LogError("Story: a choice was taken while no option is shown; it is ignored");
    return beats;
  }
  const std::shared_ptr<const PlotItem> held = index_.Hold(item);
  const auto& list = item->Option->SelectList;
  const Select* picked = nullptr;
  if (index == kHiddenChoice) {
    // The hidden choice has to be the last in the list; one placed earlier is not found here or by
    // HasHiddenEvent.
    if (!list.empty() && list.back().Type == EventType::SpecialHide) picked = &list.back();
  } else if (index >= 0 && static_cast<size_t>(index) < std::min<size_t>(list.size(), kChoiceButtons)) {
    const Select& choice = list[static_cast<size_t>(index)];
    // The gate was already logged when the choices were offered, so this second look is quiet.
    if (choice.Type != EventType::SpecialHide && ChoiceOffered(choice, state_, GateLog::Quiet)) picked = &choice;
  }
  if (!picked) {
    NoltLog::LogError("Story: the option " + item->PlotId + " does not offer the choice " + std::to_string(index) +
                      "; it is ignored");
    return beats;
  }
  Record(HistoryKind::Choice, *item, "", picked->Content());
  state_.plotId = picked->NextPlotId;
  // Applied before Arrive, so that the gate of the next item already sees the switches and
  // properties this choice sets.
  if (picked->SetEvents) ApplySetEvents(*picked->SetEvents);
  Arrive(beats, 0);
  return beats;
}

bool Story::HasHiddenEvent() const {
  const PlotItem* item = Current();
  if (!item) return false;
  if (item->PlotType == PlotType::Dialog) return item->SetEvents && item->SetEvents->Type == EventType::SpecialHide;
  return item->PlotType == PlotType::Option && item->Option && !item->Option->SelectList.empty() &&
         item->Option->SelectList.back().Type == EventType::SpecialHide;
}

// Carries out what the player found: a dialogue applies the events that Arrive held back and goes
// to the next item, and an option takes its hidden last choice. It does not pass through Leave, so
// the item's fade-out is not played.
Beats Story::Hidden() {
  Beats beats;
  const PlotItem* item = Current();
  if (!item) {
    NoltLog::LogWarn("PlotWnd: a hidden-event target was pressed while no plot item is shown");
    return beats;
  }
  const std::shared_ptr<const PlotItem> held = index_.Hold(item);
  switch (item->PlotType) {
    case PlotType::Dialog:
      if (item->SetEvents && item->SetEvents->Type == EventType::SpecialHide) {
        ApplySetEvents(*item->SetEvents);
        state_.plotId = item->NextPlotId;
        Arrive(beats, 0);
        NoltLog::LogWarn("触发隐藏事件...");
      }
      break;
    case PlotType::Option:
      if (HasHiddenEvent()) {
        NoltLog::LogWarn("触发隐藏事件...");
        beats = Choose(kHiddenChoice);
      }
      break;
    case PlotType::Book:
    case PlotType::Scene:
    case PlotType::Narrator:
      NoltLog::Log("该 Plot 没有隐藏事件...");
      break;
  }
  return beats;
}

// --- The stage -------------------------------------------------------------------------------------

const StageActor* Story::Actor(int32_t actorId) const {
  for (const StageActor& actor : state_.stage) {
    if (actor.id == actorId) return &actor;
  }
  return nullptr;
}

// The const_cast removes only the const that Actor adds; the stage itself is not const.
StageActor* Story::MutableActor(int32_t actorId) { return const_cast<StageActor*>(Actor(actorId)); }

StageActor* Story::ActorNamed(std::string_view name) {
  for (StageActor& actor : state_.stage) {
    if (actor.name == name) return &actor;
  }
  return nullptr;
}

// Ids come from a counter in the state, so they tell actors apart even when two share a name. Use
// the returned reference before another actor is added or removed.
StageActor& Story::AddActor(std::string name, engine::Vec2 position) {
  StageActor& actor = state_.stage.emplace_back();
  actor.id = state_.nextActorId++;
  actor.name = std::move(name);
  actor.position = position;
  return actor;
}

void Story::RemoveActor(int32_t actorId) {
  std::erase_if(state_.stage, [actorId](const StageActor& a) { return a.id == actorId; });
}

// The model's position jumps to the destination at once; moveFrom and the countdown are what
// describe the travel. A second move therefore starts from the first one's destination, even if
// that was not reached yet. The serial changes with each move, so two moves with equal values can
// be told apart.
void Story::StartMove(StageActor& actor, engine::Vec2 to, float seconds, bool release) {
  actor.moveFrom = actor.position;
  actor.position = to;
  actor.moveDuration = seconds;
  actor.moveSeconds = seconds;
  actor.releaseAfterMove = release;
  ++actor.moveSerial;
  // A releasing move of no length removes the actor here, so callers must not touch the reference
  // after this call.
  if (seconds <= 0 && release) RemoveActor(actor.id);
}

bool Story::SetPieceInProgress() const {
  if (state_.barrage || state_.blockedSeconds > 0) return true;
  // An actor that can be dragged counts while it is running or in the player's hand. The door's
  // character stands still, so it counts only while held.
  return std::any_of(state_.stage.begin(), state_.stage.end(), [](const StageActor& a) {
    return a.drag != ActorDrag::None && a.pointer && (a.moveSeconds > 0 || a.held);
  });
}

Beats Story::Press(int32_t actorId) {
  Beats beats;
  const StageActor* actor = Actor(actorId);
  if (!actor) return beats;
  switch (actor->press) {
    case ActorPress::HiddenEvent:
      beats = Hidden();
      // Removed by id after the event, because Hidden may have arrived at a new scene and emptied
      // the stage; an id that is gone is simply not found.
      RemoveActor(actorId);
      beats.push_back(beat::StageChange{});
      break;
    case ActorPress::Jump: {
      state_.plotId = actor->jumpTo;
      Arrive(beats, 0);
      // Looked up again, since Arrive may have removed the actor or moved its storage. Clearing
      // the press keeps the same actor from jumping twice.
      if (StageActor* still = MutableActor(actorId)) still->press = ActorPress::None;
      beats.push_back(beat::StageChange{});
      break;
    }
    case ActorPress::None:
      break;
  }
  return beats;
}

Beats Story::Grab(int32_t actorId) {
  StageActor* actor = MutableActor(actorId);
  // While held is set, Update neither counts the move down nor releases the actor.
  if (actor && actor->drag != ActorDrag::None && actor->pointer) actor->held = true;
  return {};
}

Beats Story::Drop(int32_t actorId, bool onTarget) {
  Beats beats;
  StageActor* actor = MutableActor(actorId);
  if (!actor || actor->drag == ActorDrag::None || !actor->pointer) return beats;
  actor->held = false;
  const StageActor* target = ActorNamed(Stage::kPointTarget);
  // The view's word is not enough: the target must still stand on the stage, otherwise the drop
  // counts as a miss.
  const bool caught = onTarget && target;
  if (caught) {
    const int32_t targetId = target->id;
    actor->pointer = false;
    actor->position = actor->drag == ActorDrag::Door ? kDoorHeld : kChaseCaught;
    actor->moveSeconds = 0;
    // With the countdown at 0 and nothing held, the next Update would otherwise remove the
    // character that was just caught.
    actor->releaseAfterMove = false;
    RemoveActor(targetId);
    beats.push_back(beat::StageChange{});
    // Comes last because it can move the story on and change the stage; the actor and target
    // pointers are not used after it.
    Beats hidden = Hidden();
    beats.insert(beats.end(), std::make_move_iterator(hidden.begin()), std::make_move_iterator(hidden.end()));
    return beats;
  }
  // A miss is seen and heard: the door's character goes back where the scene script stood it (the
  // model's place never followed the pointer); a chase starts its run over from where it began.
  beats.push_back(beat::Sound{SoundOp::OneShot, Stage::kMissedDropSound});
  if (actor->drag == ActorDrag::Chase) {
    // moveFrom and position still hold the start and end of the run, so filling the countdown up
    // again, from 0.5 back to 4 seconds say, is enough to repeat it.
    actor->moveSeconds = actor->moveDuration;
    ++actor->moveSerial;
  }
  beats.push_back(beat::StageChange{});
  return beats;
}

// A hit on "危" sets "c3-中弹-危"; a hit on "兵" sets its own such switch and kOutbreakSwitch as well.
Beats Story::Hit(std::string_view actorName) {
  if (actorName == Stage::kBarrageSoldier) SetSwitch(state_, Stage::kOutbreakSwitch, "false");
  SetSwitch(state_, Stage::kHitSwitchPrefix + std::string(actorName), "true");
  return {};
}

// Advances the tap block, ring timers and moves by the time passed. Countdowns are clamped to 0,
// and a stage beat is added only when a ring or move ends or an actor leaves, not at each step.
Beats Story::Update(float seconds) {
  Beats beats;
  if (seconds <= 0) return beats;
  if (state_.blockedSeconds > 0) {
    state_.blockedSeconds -= seconds;
    if (state_.blockedSeconds <= 0) {
      state_.blockedSeconds = 0;
      if (WaitingFor() == Waiting::Dialogue) beats.push_back(beat::TakesTaps{true});
    }
  }
  bool changed = false;
  for (StageActor& actor : state_.stage) {
    // Zero means that no timer is set, so such a ring stays on until something else changes it.
    if (actor.ringSeconds > 0) {
      actor.ringSeconds -= seconds;
      if (actor.ringSeconds <= 0) {
        actor.ringSeconds = 0;
        actor.ring = false;
        changed = true;
      }
    }
    if (actor.moveSeconds > 0 && !actor.held) {
      actor.moveSeconds -= seconds;
      if (actor.moveSeconds <= 0) {
        actor.moveSeconds = 0;
        changed = true;
      }
    }
  }
  const size_t before = state_.stage.size();
  // Done after the loop, so no actor is erased while the stage is being walked. A move that ends
  // in this step and releases its actor is removed in the same step.
  std::erase_if(state_.stage, [](const StageActor& a) { return a.releaseAfterMove && a.moveSeconds <= 0 && !a.held; });
  if (changed || state_.stage.size() != before) beats.push_back(beat::StageChange{});
  return beats;
}

// --- Scene scripts ---------------------------------------------------------------------------------

Beats Story::Script(const std::string& script) {
  Beats beats;
  RunScript(script, beats);
  return beats;
}

Beats Story::SetPiece(const std::string& methodName) {
  Beats beats;
  RunSetPiece(methodName, beats);
  return beats;
}

void Story::Skipped(const std::string& command, const std::string& item, const std::string& reason) const {
  const std::string plotId = state_.plotId.empty() ? "no plot item" : state_.plotId;
  // During a script the running command's own text is preferred, as it is what the author wrote.
  const std::string& text = running_.empty() ? command : running_;
  NoltLog::LogWarn("ScriptSys: skipped \"" + item + "\" of the command \"" + text + "\" (" + plotId + "): " + reason);
}

// Runs the commands in text order, and a malformed item is logged and skipped while the rest go
// on. Stage changes are gathered into one beat at the end, so effect beats come before it.
void Story::RunScript(const std::string& script, Beats& beats) {
  const std::vector<SceneScript::Command> commands = SceneScript::Parse(script);
  if (commands.empty()) return;
  bool staged = false;
  auto standing = [this](const std::string& command, const std::string& item, const std::string& name) {
    StageActor* actor = ActorNamed(name);
    if (!actor) Skipped(command, item, "no object named \"" + name + "\" stands in the scene");
    return actor;
  };
  for (const SceneScript::Command& command : commands) {
    running_ = command.text;
    const std::string& arg = command.argument;
    switch (command.kind) {
      case SceneScript::Kind::Ins:
        for (const std::string& item : SceneScript::Items(arg)) {
          SceneScript::Parsed<SceneScript::InsItem> parsed = SceneScript::ParseIns(item);
          if (!parsed.value) {
            Skipped("ins:" + arg, item, parsed.error);
            continue;
          }
          const SceneScript::InsItem& ins = *parsed.value;
          const std::string name = SceneScript::ObjectName(ins.name);
          // An actor already standing keeps its place and ring, so repeating an "ins" makes no
          // duplicate.
          if (ActorNamed(name)) continue;
          // A line drawing has no coordinates in the script, so it stands at the zero position.
          StageActor& actor = AddActor(name, ins.name == Stage::kLineRender ? engine::Vec2{} : ins.position);
          if (ins.name == Stage::kPointTarget) actor.size = ins.size;
          // The mark is read from the name as written, because ObjectName has already dropped it
          // from the actor's name: "兵+" stands as "兵" with its ring on.
          actor.ring = Stage::HasRing(name) && ins.name.find('+') != std::string::npos;
          staged = true;
        }
        break;
      case SceneScript::Kind::InsAround:
        for (const std::string& item : SceneScript::Items(arg)) {
          SceneScript::Parsed<SceneScript::AroundItem> parsed = SceneScript::ParseAround(item);
          if (!parsed.value) {
            Skipped("ins-ar:" + arg, item, parsed.error);
            continue;
          }
          StageActor* actor = standing("ins-ar:" + arg, item, parsed.value->name);
          if (!actor) continue;
          if (!Stage::HasRing(actor->name)) {
            Skipped("ins-ar:" + arg, item, "\"" + actor->name + "\" has no orbit ring");
            continue;
          }
          actor->ring = true;
          actor->ringSeconds = parsed.value->seconds ? static_cast<float>(*parsed.value->seconds) : 0;
          // A ring of 0 seconds goes off at the next moment, as a timer of no length does.
          if (parsed.value->seconds && *parsed.value->seconds == 0) actor->ringSeconds = 1e-6f;
          staged = true;
        }
        break;
      case SceneScript::Kind::Rel:
        for (const std::string& item : SceneScript::Items(arg)) {
          // The word "tid" is not an actor's name here but the signal that ends the barrage.
          // Releasing an actor that does not stand is passed over without a warning.
          if (item != "tid") {
            if (StageActor* actor = ActorNamed(item)) {
              RemoveActor(actor->id);
              staged = true;
            }
            continue;
          }
          // The barrage ends: 兵 is an ordinary character again (the others keep their tag).
          state_.barrage = false;
          if (StageActor* soldier = ActorNamed(Stage::kBarrageSoldier)) soldier->tag = "Npc";
          staged = true;
        }
        break;
      case SceneScript::Kind::Move:
      case SceneScript::Kind::MoveRelease: {
        const bool release = command.kind == SceneScript::Kind::MoveRelease;
        const std::string text = (release ? "mr:" : "move:") + arg;
        for (const std::string& item : SceneScript::Items(arg)) {
          SceneScript::Parsed<SceneScript::MoveItem> parsed = SceneScript::ParseMove(item);
          if (!parsed.value) {
            Skipped(text, item, parsed.error);
            continue;
          }
          StageActor* actor = standing(text, item, parsed.value->name);
          if (!actor) continue;
          StartMove(*actor, parsed.value->position, parsed.value->seconds, release);
          staged = true;
        }
        break;
      }
      case SceneScript::Kind::Point: {
        SceneScript::Parsed<SceneScript::PointItem> parsed = SceneScript::ParsePoint(arg);
        if (!parsed.value) {
          Skipped("point:" + arg, arg, parsed.error);
          break;
        }
        StageActor& target = AddActor(Stage::kPointTarget, parsed.value->position);
        target.size = parsed.value->size;
        // This is what makes the target lead to Hidden when pressed; a PointTarget made by "ins"
        // is given no press.
        target.press = ActorPress::HiddenEvent;
        staged = true;
        break;
      }
      case SceneScript::Kind::InsUIListener:
        for (const std::string& name : SceneScript::Items(arg)) {
          StageActor* actor = standing(command.type + ":" + arg, name, name);
          if (!actor) continue;
          actor->press = ActorPress::Jump;
          // The command type becomes part of the plot id: "insUIListener:危" jumps to
          // "insUIListener-危" when "危" is pressed.
          actor->jumpTo = command.type + "-" + name;
          staged = true;
        }
        break;
      case SceneScript::Kind::RelUIListener:
        for (StageActor& actor : state_.stage) {
          actor.press = ActorPress::None;
          actor.drag = ActorDrag::None;
        }
        staged = true;
        break;
      case SceneScript::Kind::Pro:
        for (const std::string& item : SceneScript::Items(arg)) {
          SceneScript::Parsed<SceneScript::PropertyItem> parsed = SceneScript::ParseProperty(item);
          if (!parsed.value) {
            Skipped("pro:" + arg, item, parsed.error);
            continue;
          }
          AddProperty(state_, parsed.value->id, std::to_string(parsed.value->amount));
        }
        break;
      case SceneScript::Kind::Ef:
        if (arg.empty()) {
          Skipped("ef:", arg, "names no effect");
        } else {
          beats.push_back(beat::Effect{arg});
        }
        break;
      case SceneScript::Kind::Unknown:
        break;
    }
  }
  // Left set, this would make a later warning name a command that is no longer running.
  running_.clear();
  if (staged) beats.push_back(beat::StageChange{});
}

std::string Story::Missing(std::initializer_list<const char*> names) {
  std::string missing;
  for (const char* name : names) {
    if (ActorNamed(name)) continue;
    if (!missing.empty()) missing += "、";
    missing += name;
  }
  return missing;
}

void Story::RunSetPiece(const std::string& methodName, Beats& beats) {
  const std::optional<Stage::SetPiece> piece = Stage::SetPieceNamed(methodName);
  if (!piece) {
    NoltLog::LogError("加载场景动画和事件错误：调用 " + methodName + "为空...");
    return;
  }
  auto target = [this](engine::Vec2 size, engine::Vec2 at) -> StageActor& {
    // A target that already stands is used as it is, with its own size and place, so an author can
    // set it by script beforehand.
    if (StageActor* standing = ActorNamed(Stage::kPointTarget)) return *standing;
    StageActor& made = AddActor(Stage::kPointTarget, at);
    made.size = size;
    return made;
  };
  switch (*piece) {
    case Stage::SetPiece::RepairTheDoor: {
      // Must come first: the lookups below are dereferenced without a null test.
      if (!CastStands(Missing({"危"}), "Script_c3_RepairTheDoor")) return;  // untranslated: cast names
      target(kDoorTargetSize, kDoorTargetAt);
      ActorNamed("危")->drag = ActorDrag::Door;  // untranslated: a cast name
      beats.push_back(beat::StageChange{});
      return;
    }
    case Stage::SetPiece::FjmOutbreakByYsg: {
      if (!CastStands(Missing({"慕", "兵", "危", "巡", "逻", "营"}), "Script_c3_FjmOutbreakByYsg")) return;  // untranslated: cast names
      state_.blockedSeconds = kBarrageBlockSeconds;
      beats.push_back(beat::TakesTaps{false});
      // Hits are aimed at the targets' tag; "慕", who must also stand, is not in this list and
      // keeps its own.
      for (const std::string& name : SceneScript::Items(Stage::kBarrageTargets)) {
        if (StageActor* actor = ActorNamed(name)) actor->tag = "Target";
      }
      state_.barrage = true;
      beats.push_back(beat::StageChange{});
      return;
    }
    case Stage::SetPiece::WyaRunEastByFyf: {
      if (!CastStands(Missing({"危"}), "Script_c4_WyaRunEastByFyf")) return;  // untranslated: cast names
      // The target is made before the reference to "危" is taken, as adding an actor may move the
      // others in memory.
      target(kChaseTargetSize, kChaseTargetAt);
      StageActor& wei = *ActorNamed("危");  // untranslated: a cast name
      wei.drag = ActorDrag::Chase;
      wei.held = false;
      // The last argument releases the character at the end of the run, so one that is not caught
      // leaves the stage.
      StartMove(wei, kChaseEnd, kChaseSeconds, true);
      beats.push_back(beat::StageChange{});
      return;
    }
    case Stage::SetPiece::SayHelloToQiro:
      if (!effectsMuted_ || state_.switches.ContainsKey(Stage::kMutedHelloSwitch)) return;
      SetSwitch(state_, Stage::kMutedHelloSwitch, "true");
      return;
  }
}

// The muted greeting asks for silence for Qiro's sake alone: once it has happened, the first
// sound the story plays with the effects still off turns them back on first, at the player's own
// volume, with a tip, so the ending's bells are heard. Once only (its switch remembers it, in
// saves too): effects turned off again after the tip, or without the greeting, stay off.
void Story::EndMutedGreeting(Beats& beats) {
  const OrderedDic<std::string>& switches = state_.switches;
  if (!effectsMuted_ || !switches.ContainsKey(Stage::kMutedHelloSwitch) || switches.ContainsKey(Stage::kEffectsBackSwitch)) {
    return;
  }
  SetSwitch(state_, Stage::kEffectsBackSwitch, "true");
  // Cleared at once, so that further sounds in this same call see the effects as on.
  effectsMuted_ = false;
  beats.push_back(beat::EffectsBack{UiText("tip.effects_back")});
}

// --- The developer skip ------------------------------------------------------------------------------

Beats Story::Skip() {
  Beats beats;
  // Walks along next ids without arriving at the items passed, so their sounds, events and scripts
  // do not run. The bound stops ids that run in a circle.
  for (int walked = 0; walked < kMaxStepDepth; ++walked) {
    const PlotItem* item = Current();
    if (!item || item->PlotType == PlotType::Option) {
      NoltLog::LogWarn("PlotWnd: the skip has nothing to walk from " + state_.plotId);
      return beats;
    }
    std::optional<std::string> next = SkipStep(*item, beats, walked);
    if (!next) return beats;
    state_.plotId = *next;
  }
  Abandon("Story: the skip walked " + std::to_string(kMaxStepDepth) +
              " items without reaching a scene, an option or the end; back to the start menu",
          beats);
  return beats;
}

std::optional<std::string> Story::SkipStep(const PlotItem& item, Beats& beats, int depth) {
  // The end of the walk: the current item is shown, with its gate and effects. A next id that
  // names no item ("end", "next-…") ends it too.
  const PlotItem* next = Find(item.NextPlotId);
  if (!next || next->PlotType == PlotType::Scene || next->PlotType == PlotType::Option) {
    // The steps already walked are passed as the depth, so walking and arriving share one limit.
    Arrive(beats, depth);
    return std::nullopt;
  }
  if (!item.GetEvents) return item.NextPlotId;
  // When no event decides, the skip stops here showing nothing new; the next tap goes on from here.
  return WalkGate(item, SkipGateRule, state_);
}

}  // namespace GameData::Scripts::Model
