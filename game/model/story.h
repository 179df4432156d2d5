#pragma once
// The story model: steps a StoryState through the plot data. Every entry point — a new game,
// arriving at an item, a tap, a choice, a hidden event, a press on the stage, a set piece's
// drop or hit, time passing — changes the state at once and returns the beats the views must
// show, in order: a line, a narration, choices, a scene change, a date card, a book page, stage
// changes, sounds, fades, the way back to the start menu. The gate, the set events, the scene
// scripts, the set pieces' rules, the chapter index, the redirects and the depth guard live here;
// it runs with no scene, no window and no renderer, so the game, the terminal front end, the
// tools and the tests all step the same story.
//
// Bad data never crashes a step: an id that names no item of the chapter, an item without the
// payload of its kind, or steps nested deeper than kMaxStepDepth (a cycle of redirects) log one
// error line and send the player back to the start menu (a Menu beat).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "game/model/characters.h"
#include "game/model/plot_data.h"
#include "game/model/story_state.h"

namespace GameData::Scripts::Model {

/// One chapter's items by PlotId. It points into the plot data it was made from and holds that
/// plot data, so a replaced plot data never leaves it dangling, and entering a chapter copies no
/// item.
class ChapterIndex {
 public:
  ChapterIndex() = default;
  /// Over the items of chapter chapterNum, which the plot data holds and keeps unchanged; a
  /// repeated id logs an error and keeps the first item.
  ChapterIndex(std::shared_ptr<const PlotData> source, const Chapter& chapter, int32_t chapterNum);
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear();
  /// The item with that id, or null.
  const PlotItem* Find(std::string_view plotId) const;
  /// A handle on an item of this index that keeps the plot data alive.
  std::shared_ptr<const PlotItem> Hold(const PlotItem* item) const { return {source_, item}; }

 private:
  std::shared_ptr<const PlotData> source_;
  std::unordered_map<std::string_view, const PlotItem*> items_;  // keys: the items' own ids
};

/// A choice the option offers now: its position in the option's list and its text.
struct OfferedChoice {
  int32_t index = 0;
  std::string text;
  bool operator==(const OfferedChoice&) const = default;
};

/// What the views do with the interface sounds and the music.
enum class SoundOp {
  StopInterface,  ///< a new item ends (fades out) the one-shot that still plays
  OneShot,        ///< plays path once on the interface channel
  Loop,           ///< plays path in a loop on the loop channel until a StopLoop
  StopLoop,       ///< the loop ends
  Music,          ///< plays path in a loop on the music channel
};

namespace beat {
/// The item was shown (its gate let it through); tools count coverage by it.
struct Shown {
  std::string chapterId;
  std::string plotId;
};
/// The fade mask fades back over seconds (an item's Show).
struct FadeIn {
  float seconds = 0;
};
/// The fade mask covers the screen over seconds; the beats after it wait until it has.
struct FadeOut {
  float seconds = 0;
};
struct Sound {
  SoundOp op = SoundOp::StopInterface;
  std::string path;
};
/// A dialogue line in the dialogue box (the narration box and the choices put away).
struct Line {
  std::shared_ptr<const PlotItem> item;
  bool takesTaps = true;  ///< the box takes taps (a set piece may block it for a while)
};
/// A narration in the narration box, over the dialogue box (the choices put away).
struct Narration {
  std::shared_ptr<const PlotItem> item;
};
/// The choices the option offers, under the line shown; the dialogue box takes no taps.
struct Choices {
  std::shared_ptr<const PlotItem> item;
  std::vector<OfferedChoice> offered;
};
/// A new scene: background, place and date as the state's scene now says; the boxes and the
/// stage are cleared.
struct SceneChange {
  SceneState scene;
};
/// A card typed in the middle of the dark screen — a scene's date and place, a chapter's number
/// and title, the name of the ending reached; the beats after it wait until it is done.
struct Card {
  enum class Kind { Date, Chapter, Ending } kind = Kind::Date;
  std::string text;
};
/// The chapter intro opens on its book page and waits for a tap.
struct Book {
  std::shared_ptr<const PlotItem> item;
};
/// The stage changed: the views bring the scene's objects in line with the state's stage.
struct StageChange {};
/// An effect ("EF_" + name) plays once in the scene.
struct Effect {
  std::string name;
};
/// The dialogue box takes taps again (or not).
struct TakesTaps {
  bool takes = true;
};
/// Back to the start menu; ended: the story came to its end (not a fault).
struct Menu {
  bool ended = false;
};
/// The sound effects the player turned off come back on at the volume they had, told by a tip
/// (after the muted greeting, before the story's next sound).
struct EffectsBack {
  std::string tip;
};
/// Content the story needs is missing: the player is told by a tip (the views report it).
struct Fault {
  std::string tip;
};
/// The state was replaced (a load): the views redraw the scene and the stage from it whole.
struct Restored {};
}  // namespace beat

using Beat = std::variant<beat::Shown, beat::FadeIn, beat::FadeOut, beat::Sound, beat::Line, beat::Narration,
                          beat::Choices, beat::SceneChange, beat::Card, beat::Book, beat::StageChange,
                          beat::Effect, beat::TakesTaps, beat::Menu, beat::EffectsBack, beat::Fault,
                          beat::Restored>;
using Beats = std::vector<Beat>;

/// What the story waits for.
enum class Waiting {
  Nothing,    ///< no item is shown (the start menu, a fault)
  Book,       ///< the chapter intro's book page: a tap goes on
  Dialogue,   ///< a dialogue line: a tap goes on (while the box takes taps)
  Narration,  ///< a narration: a tap goes on
  Choice,     ///< an option: a choice (or its hidden one) goes on
};

class Story {
 public:
  /// The choice index that stands for the hidden choice (the EventType value SpecialHide).
  static constexpr int32_t kHiddenChoice = static_cast<int32_t>(EventType::SpecialHide);
  /// Deepest nesting of steps (redirects, scenes moving on) before the story is taken as looping.
  static constexpr int kMaxStepDepth = 256;
  /// Seconds of the fade into the next chapter.
  static constexpr float kChapterFadeSeconds = 2;
  /// The barrage, tuned so that a player who draws a reasonable line in the first second or two
  /// shields its target: 慕 takes aim for kBarrageAimSeconds (no shot flies), then fires at each
  /// target five times a second for kBarrageFireSeconds, and the dialogue box takes taps again
  /// when she stops. Her shots (BulletCtro) fly past everyone but their own target on curves
  /// that keep near the straight way to it, so every shot at 兵 crosses a stretch about 125 units
  /// across in front of him, and the first reaches him at about 3 s: a line of 180 units drawn
  /// across his way by 2 s anywhere in the 300 units before him, its middle up to 40 units off
  /// his way, stops them all (by 2.5 s in the last 200). No line, and 兵 is hit.
  static constexpr float kBarrageAimSeconds = 1;
  static constexpr float kBarrageFireSeconds = 3;
  /// Seconds the barrage keeps the dialogue box from taking taps: while 慕 aims and fires.
  static constexpr float kBarrageBlockSeconds = kBarrageAimSeconds + kBarrageFireSeconds;
  /// The switch that names the ending reached: each ending's branch sets it (SwitchValue, the
  /// ending's name) before the story reaches "end"; a story that reaches "end" without it stops
  /// short of an ending.
  static constexpr const char* kEndingSwitch = "结局";  // untranslated: a switch id

  /// Steps state (which it does not own) through the plot data it is given.
  explicit Story(StoryState& state);

  /// The plot data (null before any); replacing it indexes the current chapter again.
  void SetPlotData(std::shared_ptr<const PlotData> data);
  const PlotData* Data() const { return data_.get(); }
  StoryState& State() { return state_; }
  const StoryState& State() const { return state_; }
  /// Whether the player has turned the sound effects off (a set piece reads it).
  void SetEffectsMuted(bool muted) { effectsMuted_ = muted; }
  bool EffectsMuted() const { return effectsMuted_; }

  // --- Starting -----------------------------------------------------------------------------
  /// A new game: no switches, every character name and property id of the table at 0, and the
  /// intro of chapter chapterNum (its book "c" + N + "-p1").
  Beats NewGame(const Characters* table, int32_t chapterNum);
  /// Enters the chapter after the state's and opens its intro (an id "next-…" arrives here after
  /// its fade); back to the start menu, as a content fault, when the plot data has no such chapter.
  Beats NextChapter();
  /// Indexes the state's chapter again (after its plot data or chapter id changed); false (logged)
  /// when the plot data has no such chapter.
  bool IndexChapter();
  /// Arrives at the state's plot id: "end" back to the start menu, "next-…" into the next
  /// chapter, anything else shows that item (its fade, gate, sound, set events, scripts and set
  /// piece, then its display). lastDialoguePlotId (only from a load) names the line to show
  /// under an option.
  Beats Enter(const std::optional<std::string>& lastDialoguePlotId = std::nullopt);
  /// Shows the current item again without its gate, sound, set events or scripts (a load, a
  /// reload of the story): an option under the last line tapped past, a line, a narration.
  Beats Present() const;

  // --- The player -----------------------------------------------------------------------------
  /// A tap on what shows: a book page, a dialogue line (when its box takes taps; the line is then
  /// the last dialogue, the tap targets go) or a narration, leaving it after its Hide fade.
  Beats Tap();
  /// The choice at list index (0–2), or the hidden choice for kHiddenChoice: its set events, then
  /// its next item. Nothing (logged) when no option shows or it does not offer that choice.
  Beats Choose(int32_t index);
  /// A hidden-event target was pressed: the current line's hidden event, or the option's hidden
  /// choice; otherwise only a log line that there is none.
  Beats Hidden();
  /// A press on a stage actor: a tap target fires the hidden event and leaves the stage; a
  /// tappable character jumps the story.
  Beats Press(int32_t actorId);
  /// A set piece's drag takes hold of the actor (a run waits while it is held).
  Beats Grab(int32_t actorId);
  /// The dragged actor was let go, on the set piece's target or not (a miss is heard, and the
  /// actor goes back to where it stood, or runs again from its start).
  Beats Drop(int32_t actorId, bool onTarget);
  /// A barrage shot reached the actor named so: it sets the actor's hit switch
  /// (Stage::kHitSwitchPrefix + name), and a shot on 兵 the barrage's switch too.
  Beats Hit(std::string_view actorName);
  /// The developer skip: walks forward without showing or applying items, up to the last item
  /// before a scene, an option or the end, and shows that one.
  Beats Skip();
  /// Time passes: rings go off, moves end (and release their actors), a blocked box takes taps.
  Beats Update(float seconds);
  /// Runs a scene script on the stage, as an item's Script runs (the script method "Script").
  Beats Script(const std::string& script);
  /// Runs the set piece of a script method name ("Script_c3_RepairTheDoor"), as an item's
  /// ScriptId does; an error line when no set piece has that name.
  Beats SetPiece(const std::string& methodName);

  // --- Reading ------------------------------------------------------------------------------
  const ChapterIndex& Chapter() const { return index_; }
  /// The current chapter's item with that id, or null.
  const PlotItem* Find(std::string_view plotId) const { return index_.Find(plotId); }
  /// The item the state's plot id names, or null.
  const PlotItem* Current() const { return Find(state_.plotId); }
  Waiting WaitingFor() const;
  /// The choices the current option offers, in list order (none when no option shows).
  std::vector<OfferedChoice> OfferedChoices() const;
  /// Whether the current option has a hidden choice, or the current line a hidden event.
  bool HasHiddenEvent() const;
  /// Whether a set piece is in progress (the barrage fires, a box is blocked, an actor is
  /// dragged by a set piece or runs).
  bool SetPieceInProgress() const;
  /// The actor with that id, or null.
  const StageActor* Actor(int32_t actorId) const;
  /// How many entries this story has dropped from the front of the state's history to keep it
  /// within its bounds (StoryState::kHistoryLimit; what a rollback needs to find its place in it).
  uint64_t HistoryDropped() const { return historyDropped_; }

  /// The integer after the last "c" of a chapter id ("c12" → 12, "3" → 3); nothing when that is
  /// not a decimal number.
  static std::optional<int32_t> ChapterNumOf(std::string_view chapterId);
  /// The chapter id a plot id belongs to: its first "-"-separated piece without its first
  /// character ("c3-p10" → "3").
  static std::string ChapterIdOf(const std::string& plotId);
  /// The chapter at that position (from 1) of the plot data, or null (logged).
  static const Model::Chapter* ChapterAt(const PlotData* data, int32_t chapterNum);

 private:

  std::optional<std::string> SkipStep(const PlotItem& item, Beats& beats, int depth);
  void RunScript(const std::string& script, Beats& beats);
  void RunSetPiece(const std::string& methodName, Beats& beats);
  void ApplySetEvents(const SetEvents& events);
  void Sounds(const PlotItem& item, Beats& beats);
  void EndMutedGreeting(Beats& beats);
  void OpenNextChapter(Beats& beats);
  void OpenIntro(Beats& beats);
  /// The story reached "end": the card of the ending named in kEndingSwitch, if any, then the
  /// start menu.
  void End(Beats& beats);
  void Arrive(Beats& beats, int depth, const std::optional<std::string>& lastDialoguePlotId = std::nullopt);
  void Leave(const PlotItem& item, Beats& beats);
  void Abandon(const std::string& reason, Beats& beats);
  void Record(HistoryKind kind, const PlotItem& item, std::string speaker, std::string text);
  void Display(const PlotItem& item, Beats& beats, const std::optional<std::string>& lastDialoguePlotId) const;
  StageActor* MutableActor(int32_t actorId);
  StageActor* ActorNamed(std::string_view name);
  StageActor& AddActor(std::string name, engine::Vec2 position);
  void RemoveActor(int32_t actorId);
  void StartMove(StageActor& actor, engine::Vec2 to, float seconds, bool release);
  std::string Missing(std::initializer_list<const char*> names);
  void Skipped(const std::string& command, const std::string& item, const std::string& reason) const;

  StoryState& state_;
  std::shared_ptr<const PlotData> data_;
  ChapterIndex index_;
  bool effectsMuted_ = false;
  uint64_t historyDropped_ = 0;
  /// The script command being run, for the skip warnings.
  std::string running_;
};

/// A new game's switches and properties: no switches; every character name and every property id
/// the character table lists at 0, in table order (without a table an error line and no
/// properties).
void ResetEvents(StoryState& state, const Characters* table);
/// Adds the signed decimal amount (white space allowed; empty counts 0) to the property and logs
/// "属性事件：" + key + " => " + value; a missing key logs "不存在该属性事件：" + key and starts at
/// 0. False with an error line, nothing changed, for an amount that is not a 32-bit integer or
/// before the first new game or load. The sum wraps as 32-bit arithmetic does.
bool AddProperty(StoryState& state, const std::string& key, std::string_view value);
/// Stores value only when the switch is not set yet. True when it stored; false when the switch
/// had a value, or (with an error line) before the first new game or load.
bool SetSwitch(StoryState& state, const std::string& key, const std::string& value);

}  // namespace GameData::Scripts::Model
