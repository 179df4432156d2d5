#pragma once
// The story system: owns the story model (Story over PlayerData's StoryState) and plays what it
// says on the views. It loads the plot data at boot, starts a new game, takes the player's
// inputs from the windows and the scene (taps, choices, presses, drags, hits), lets the model's
// time pass each frame, and plays the beats each step returns in order: the story window's
// boxes and top bar (through the StoryWindowView it registered), the chapter intro and date
// cards (TypeWritingWnd), the stage (ScriptSys), sounds (AudioSvc) and fades (GameShell). A
// fade into the dark or a date card holds the beats after it until it is over. Main thread only.
//
// Bad data never stops the game: a chapter that the plot data lacks or an intro without its book
// returns the game to the start menu and is a content fault (ContentFaults: the tip "读取
// PlotData 失败：" with what is missing); so is plot data that does not read or holds no chapter,
// at boot and again on Start. A chapter id without a number logs an error and counts as chapter
// 0 (which no plot data has); a plot id repeated in a chapter logs an error and keeps the first
// item.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/asset/asset_system.h"
#include "engine/core/object.h"
#include "engine/record/record.h"
#include "engine/routine/routine.h"
#include "framework/ui/wnd_base.h"
#include "framework/util/singleton.h"
#include "game/model/plot_data.h"
#include "game/model/rollback.h"
#include "game/model/save_data.h"
#include "game/model/story.h"
#include "game/model/story_save.h"
#include "game/service/audio_svc.h"
#include "game/service/read_lines_store.h"
#include "game/service/res_svc.h"
#include "game/service/timer_svc.h"
#include "game/sys/reading_modes.h"
#include "game/sys/story_views.h"

namespace GameData::Scripts::Sys {

class PlotSys : public NoltFramework::Util::MonoSingleton<PlotSys> {
  NOLT_COMPONENT("PlotSys")

 public:
  PlotSys();
  ~PlotSys() override;
  static constexpr const char* kFullName = "GameData.Scripts.Sys.PlotSys";
  /// The choice index that stands for the hidden choice.
  static constexpr int32_t kHiddenChoice = Model::Story::kHiddenChoice;
  /// Seconds a chapter's or an ending's card stays once typed (a date card goes on sooner).
  static constexpr float kTitleCardSeconds = 1.8f;

  engine::Ref<Service::ResSvc> resSvc;
  engine::Ref<Service::AudioSvc> audioSvc;
  engine::Ref<Service::TimerSvc> timerSvc;
  /// The story window, once it registered (RegisterStoryWindow).
  engine::Ref<NoltFramework::UIFram::WndBase> plotWnd;
  /// The chapter a developer-mode game starts in (the scene's field "currentChapterId"; a bare
  /// number or "c" + number).
  std::string startChapterId = "1";
  /// Told the id of every item the story shows, once its gate has let it through (and of the
  /// chapter's book when the intro opens it); for tools that follow the story. Empty: nobody.
  std::function<void(const std::string& plotId)> onPlotShown;

  /// Takes the three services, registers the story and intro windows, and starts loading the plot
  /// data. Once, at boot. The binary table (release mode) is read on the load worker while the
  /// start menu comes up, and taken once read (its faults then told), or at its first use before
  /// that; the XML (developer mode), or a table no bundle holds, is loaded at once.
  void InitSys();
  /// UIManager.Register of PlotWnd and TypeWritingWnd with their default templates.
  void RegisterWnd();
  /// Loads PlayerData.plotData: the XML file in developer mode (checked by the story's rules as
  /// the live reload checks it: the first error is told in a tip), the binary table in release
  /// mode, then logs "加载剧情数据...". Returns it (null when it could not be read: the reader logs
  /// why, and the tip "读取 PlotData 失败：" + the file + whether it is missing or unreadable tells
  /// the player; plot data without a chapter is told the same way).
  std::shared_ptr<Model::PlotData> ImportPlotData();
  /// A new game: fresh switches and properties, chapter 1 (developer mode: the scene's chapter),
  /// then the chapter intro in book mode.
  void StartGame();
  /// Indexes the current chapter again; false (logged, the index empty) when the plot data lacks it.
  bool LoadChapterData();
  /// Plays in language from now on (Service::StoryLanguage): the interface at once, the story's
  /// plot data in it at once (every id stays, so the state stands); the line on screen is shown
  /// again in it, or, while a fade, a card or a page holds the beats, from the next line on, with
  /// a tip saying so. The lines of the history keep the language they were read in.
  void SwitchLanguage(const std::string& language);
  /// Enters the next chapter and opens its intro; back to the start menu (a content fault) when
  /// there is none.
  void LoadNextChapter();
  /// The current chapter's number; 0 (logged) when its id does not end in one.
  int32_t GetChapterNum() const;
  /// The integer after the last "c" of a chapter id; nothing when that is not a decimal number.
  static std::optional<int32_t> ChapterNumOf(std::string_view chapterId) { return Model::Story::ChapterNumOf(chapterId); }
  /// The chapter id a plot id belongs to ("c3-p10" → "3").
  static std::string ChapterIdOf(const std::string& plotId) { return Model::Story::ChapterIdOf(plotId); }
  /// The chapter at that position (from 1) of the plot data, loading the plot data first when it
  /// is not loaded; null (logged) when there is none.
  const Model::Chapter* GetChapter(int32_t chapterNum);
  /// The chapter intro in date-card mode, typing content.
  void LoadTypeWritingInfo(const std::string& content);
  /// Whether a saved slot fits the current story: its chapter exists and a line of it can be
  /// shown (its own, or the nearest earlier one when the author removed it). When not, *problem
  /// says why.
  bool CanLoadGame(const Model::Archive& archive, std::string* problem);
  /// Makes a saved slot the story's state (with its extras from the companion file, when there
  /// were any), shows the story window and LoadScene. No item's gain, script or set piece runs
  /// again. False (logged, nothing changed) when CanLoadGame refuses.
  bool LoadGame(const Model::Archive& archive, const Model::StoryExtras* extras = nullptr);
  /// The second half of LoadGame: the scene, the stage and the saved item drawn again from the
  /// state. The slot's volumes stay in it: the player's preferences own the volumes.
  void LoadScene(const Model::Archive& archive);

  // --- The story --------------------------------------------------------------------------------
  Model::Story& Story() { return *story_; }
  const Model::Story& Story() const { return *story_; }
  const Model::StoryState& State() const { return story_->State(); }
  /// "c" + chapter number once a chapter is entered.
  const std::string& CurrentChapterId() const { return State().chapterId; }
  /// The item shown or about to be shown, or "end", or an id beginning with "next-".
  const std::string& CurrentPlotId() const { return State().plotId; }
  /// The dialogue the player last tapped past (under an option: the one shown with the choices).
  const std::string& LastDialoguePlotId() const { return State().lastDialoguePlotId; }
  /// The current chapter's item with that id, or null.
  const Model::PlotItem* FindPlot(const std::string& plotId) const { return story_->Find(plotId); }
  /// The item CurrentPlotId names, or null.
  const Model::PlotItem* CurrentPlot() const { return story_->Current(); }
  /// Arrives at plotId of the current chapter (the story window shows it, with its gate and
  /// effects), as a jump of the story does.
  void GoTo(const std::string& plotId);
  /// Arrives at the current plot id (PlotWnd.LoadPlot).
  void Enter();
  /// Stands the story at plotId of the current chapter without arriving there: nothing of the
  /// item runs (a reload of the story keeps the switches and properties being tested).
  void StandAt(const std::string& plotId) { story_->State().plotId = plotId; }

  // --- The player's inputs, from the windows and the scene ------------------------------------
  /// A tap on the dialogue box: the autosave (slot 0) first, then on when a line shows and the box
  /// takes taps.
  void TapDialogue();
  /// A tap on the narration box, or on the finished book page.
  void TapNarration();
  void TapBook();
  /// Takes the choice at list index (0–2), or the hidden choice for kHiddenChoice.
  void Choose(int32_t index);
  /// A hidden-event target was pressed.
  void TriggerHideEvent();
  /// A press on the stage actor with that id; a set piece's grab and drop of one; a barrage
  /// shot reaching the actor named so.
  void PressActor(int32_t actorId);
  void GrabActor(int32_t actorId);
  void DropActor(int32_t actorId, bool onTarget);
  void HitActor(std::string_view name);
  /// The developer skip.
  void SkipPlot();
  /// Runs a scene script, or the set piece of a script method name, on the story's stage.
  void RunScript(const std::string& script);
  void RunSetPiece(const std::string& methodName);
  /// The card the intro typed is done: the beats after it play, the story window shown again first
  /// unless they open a book page or go back to the start menu.
  void IntroFinished();
  /// The player goes on from what is shown (a tap or a key on the story, the mouse wheel): the
  /// reading modes stop, then the dialogue, narration or book page waiting takes the tap.
  void PlayerAdvance();

  // --- Reading: the way back, the modes, the lines read -------------------------------------
  /// Steps back to the place before (a line, a narration, a book page, an option) with the whole
  /// state as it was when that place was first shown; false, nothing changed, when there is none
  /// to go back to, during a set piece, or while a fade or a date card plays.
  bool RollBack();
  /// Steps forward again along the path rolled back; false when there is none.
  bool RollForward();
  /// Back to where the history entry at index was shown (see Model::Rollback::BackTo).
  bool ReturnTo(size_t historyIndex);
  const Model::Rollback& Rollback() const { return rollback_; }
  /// Auto-advance and the skip of read lines.
  ReadingModes& Modes() { return modes_; }
  const ReadingModes& Modes() const { return modes_; }
  /// The lines read in every play; null before InitSys.
  Service::ReadLinesStore* ReadLines() { return readLines_.get(); }
  /// Whether the line, narration or book page shown was read before.
  bool CurrentIsRead() const;
  /// Beats wait on a fade or a date card.
  bool Busy() const { return held_ || !queue_.empty(); }

  // --- The views ------------------------------------------------------------------------------
  /// The story window registers itself when it is made.
  void RegisterStoryWindow(NoltFramework::UIFram::WndBase* window);
  /// Shows the current item again, without its gate, sound, set events or scripts (a reload of
  /// the story).
  void RedrawPlot();
  /// Plays the beats on the views (see the file comment).
  void Play(Model::Beats beats);

  /// The story cannot go on (the caller has logged why): closes every window, shows the start
  /// menu and clears the fade mask if it covers the screen.
  static void ReturnToStartMenu();

  /// The field the scene sets: currentChapterId (startChapterId).
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  /// The model's time passes with the engine's.
  void Update() override;

 private:
  /// Before each step: the model steps the game's plot data (it may have been replaced) and knows
  /// whether the sound effects are off (a set piece reads it).
  void Prepare();
  /// Plays one beat; false when the beats after it must wait.
  bool PlayOne(const Model::Beat& beat);
  void Drain();
  /// The fade that held the beats is over.
  void Resume();
  /// The story window, shown if it is not on screen; null when it cannot be.
  StoryWindowView* StoryWindow();
  /// Shows the chapter intro; back to the start menu, as a content fault, when it does not open.
  void ShowIntro(const NoltFramework::UIFram::ParaList& paraList);
  /// Takes the plot data once the background read of it is over, unless a use took it before.
  engine::Routine TakePlotDataWhenRead(std::shared_ptr<engine::BackgroundTask> read);
  /// A tap on the dialogue, narration or book page the story waits on; nothing at a choice.
  void TapWhatWaits();
  /// Marks what is shown read when it is a line, a narration or a book page.
  void MarkRead();
  /// Redraws the state a rollback made: the scene, the stage and the place, as a load does.
  void ShowRestored();
  /// What the reading modes see this frame.
  ReadingModes::Scene ModeScene() const;

  std::unique_ptr<Model::Story> story_;
  std::deque<Model::Beat> queue_;
  /// A fade or a date card holds the queue.
  bool held_ = false;
  bool draining_ = false;
  /// The tip of the last failed ImportPlotData.
  std::string plotDataFault_;
  /// The plot table is being read in the background and ImportPlotData has not taken it yet.
  bool plotDataInBackground_ = false;
  Model::Rollback rollback_;
  ReadingModes modes_;
  std::unique_ptr<Service::ReadLinesStore> readLines_;
};

}  // namespace GameData::Scripts::Sys
