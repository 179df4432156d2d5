/*
 * Drives the story on screen. Taps, choices and the frame clock step story_, which answers with a
 * list of beats; Play queues them, Drain takes them in order, and PlayOne shows each through the
 * windows, the sound and the stage. A beat that has to finish first, such as a fade to dark or a
 * title card, sets held_, and the queue rests until Resume. Prepare points the model at the plot
 * data in use, so it comes before steps that may meet replaced data. Loading and rolling back
 * change the story state first and then redraw from it.
 */
#include "game/sys/plot_sys.h"

#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/core/clock.h"
#include "engine/core/utf8.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/configer_manager.h"
#include "framework/resource/serialize_opt.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/model/interface_text.h"
#include "game/model/plot_check.h"
#include "game/model/story_edition.h"
#include "game/service/content_faults.h"
#include "game/service/game_shell.h"
#include "game/service/preferences.h"
#include "game/service/story_language.h"
#include "game/sys/player_data.h"
#include "game/sys/save_and_load_sys.h"
#include "game/sys/script_sys.h"

namespace GameData::Scripts::Sys {
namespace {

using Model::PlayerData;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;

// Inherits the call operators of several lambdas, so std::visit in PlayOne picks the one for the
// beat's type. A beat type that no lambda accepts does not compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets the braces in PlayOne work out the lambda types, which have no names that could be written
// out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

// The model works on the state kept in PlayerData, which is how LoadGame can assign to
// player->story and have story_ go on from there.
PlotSys::PlotSys() : story_(std::make_unique<Model::Story>(PlayerData::Instance()->story)) {}
PlotSys::~PlotSys() = default;

const engine::rec::TypeDesc& PlotSys::Describe() {
  // The recorded field name differs from the member: "currentChapterId" fills startChapterId.
  // Renaming the string would cut the member off from data recorded under it.
  static const engine::rec::TypeDesc& d =
      engine::rec::RecordBuilder<PlotSys>("PlotSys").Field("currentChapterId", &PlotSys::startChapterId).Build();
  return d;
}

void PlotSys::InitSys() {
  resSvc = Service::ResSvc::Instance();
  audioSvc = Service::AudioSvc::Instance();
  timerSvc = Service::TimerSvc::Instance();
  RegisterWnd();
  readLines_ = std::make_unique<Service::ReadLinesStore>(engine::Runtime::Get().GetPlatform().PersistentDataPath());
  if (!GameShell::EditorTestOn()) {
    std::shared_ptr<engine::BackgroundTask> read =
        NoltFramework::ResFram::Manager::ConfigerManager::Instance()->LoadDataInBackground<Model::PlotData>(
            Config::PathDefine::BYTE_PATH);
    // True only when there is a task and the routine waiting for it has started (a non-zero id).
    // If either fails, InitSys goes on to read the plot data directly.
    plotDataInBackground_ = read && engine::StartRoutine(this, TakePlotDataWhenRead(read)) != 0;
    if (plotDataInBackground_) return;
  }
  ImportPlotData();
}

// ImportPlotData clears plotDataInBackground_, so if StartGame or another caller imports before
// the read ends, this routine imports nothing when it wakes.
engine::Routine PlotSys::TakePlotDataWhenRead(std::shared_ptr<engine::BackgroundTask> read) {
  co_await engine::WaitFor(std::move(read));
  // Plot data set meanwhile by other means (a reload of the edited story) stands.
  if (plotDataInBackground_ && !PlayerData::Instance()->plotData) ImportPlotData();
  plotDataInBackground_ = false;
}

void PlotSys::RegisterWnd() {
  UIManager::Instance()->Register(UIWndType::PlotWnd);
  UIManager::Instance()->Register(UIWndType::TypeWritingWnd);
}

// Reads the plot data from the project's XML or the bundles, puts it in the current language and
// reports what is wrong with it. It can return null, so callers must check.
std::shared_ptr<Model::PlotData> PlotSys::ImportPlotData() {
  plotDataInBackground_ = false;
  PlayerData* player = PlayerData::Instance();
  std::string problem;
  if (GameShell::EditorTestOn()) {
    std::string file = engine::Runtime::Get().GetPlatform().ProjectFile(Config::PathDefine::XML_PATH);
    player->plotData = NoltFramework::ResFram::ConifigFrame::SerializeOpt::XmlDeserialize<Model::PlotData>(file);
    // The XML reader gives no reason with its result, so the file itself is asked for one. The
    // answer is used only when plotData is null.
    problem = Service::ContentFaults::FileProblem(file);
  } else {
    std::string why;
    player->plotData = NoltFramework::ResFram::Manager::ConfigerManager::Instance()->LoadData<Model::PlotData>(
        Config::PathDefine::BYTE_PATH, &why);
    problem = Service::ContentFaults::TableProblem(why);
  }
  // Apply needs the data as read, because it keeps it as the source for later language changes.
  // From here on plotData may be an edition; a null passes through to the check below.
  player->plotData = Service::StoryLanguage::Instance()->Apply(std::move(player->plotData));
  // The player learns through the tip that the story cannot start, and why, before pressing Start.
  const std::string source = GameShell::EditorTestOn() ? Config::PathDefine::XML_PATH : Config::PathDefine::BYTE_PATH;
  if (!player->plotData) {
    // Stored as well as reported, so StartGame can give the same reason again when the player
    // presses Start.
    plotDataFault_ = Model::UiText("fault.plot_data", {source, problem});
    Service::ContentFaults::Report(plotDataFault_);
  } else if (player->plotData->ChapterList.empty()) {
    Service::ContentFaults::Report(Model::UiText("fault.plot_empty", {source}));
  } else if (GameShell::EditorTestOn()) {
    // The author's plot data is held to the story's rules as a reload of it is: the first error
    // is told, and the story runs as it is (an author may be mid-edit).
    for (const Model::PlotFinding& f : Model::CheckPlotData(*player->plotData)) {
      if (!f.error) continue;
      const std::string where = f.chapter + (f.plotId.empty() ? "" : " " + f.plotId);
      NoltLog::LogError("PlotSys: " + source + " breaks the story's rules at " + where + ": " + f.message);
      UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {Model::UiText("tip.plot_rules", {where, f.message})});
      break;
    }
  }
  NoltLog::Log("加载剧情数据...");
  return player->plotData;
}

void PlotSys::Prepare() {
  PlayerData* player = PlayerData::Instance();
  // The pointers are compared so that the model is given plot data only when the object was
  // replaced, as by an import or a change of language.
  if (story_->Data() != player->plotData.get()) story_->SetPlotData(player->plotData);
  const Service::AudioSvc* audio = audioSvc.Get();
  const engine::AudioSource* ui = audio ? audio->uiAudio.Get() : nullptr;
  // Effects count as muted only when there is an interface audio source and its volume is 0 or
  // less; without an audio service they count as not muted.
  story_->SetEffectsMuted(ui && ui->Volume() <= 0);
}

void PlotSys::StartGame() {
  PlayerData* player = PlayerData::Instance();
  if (!player->plotData) ImportPlotData();
  Prepare();
  // A normal game begins at chapter 1. In developer mode the number at the end of startChapterId
  // decides, so an id ending in chapter number 3 starts there, and an id without one gives 0.
  int32_t chapter = 1;
  if (GameShell::EditorTestOn()) {
    const std::optional<int32_t> scene = ChapterNumOf(startChapterId);
    if (!scene) NoltLog::LogError("PlotSys: the chapter id \"" + startChapterId + "\" does not end in a chapter number");
    chapter = scene.value_or(0);
  }
  // What is left of an earlier game goes before the new one steps. A held_ still true would keep
  // the new beats waiting for a Resume that belongs to the old ones.
  queue_.clear();
  held_ = false;
  rollback_.Clear();
  modes_.PlayerStepped();
  Model::Beats beats = story_->NewGame(player->characters.get(), chapter);
  // Without plot data the player hears why the story cannot start rather than bounce back to the
  // menu without a word.
  if (!player->plotData) {
    ReturnToStartMenu();
    Service::ContentFaults::Report(plotDataFault_);
    return;
  }
  Play(std::move(beats));
}

bool PlotSys::LoadChapterData() {
  Prepare();
  return story_->IndexChapter();
}

void PlotSys::SwitchLanguage(const std::string& language) {
  Service::StoryLanguage* languages = Service::StoryLanguage::Instance();
  if (language == languages->Current()) return;
  languages->Choose(language);
  // Choose refuses a text that is no language tag and leaves the current language alone; then
  // nothing else may change either.
  if (languages->Current() != language) return;
  languages->ApplyInterface();
  PlayerData* player = PlayerData::Instance();
  if (!player->plotData) return;  // still being read: it is put in the language when it comes
  // Holds the old edition alive past the next assignment, because SceneInEdition needs both the
  // old and the new data to carry the scene's texts over.
  const std::shared_ptr<Model::PlotData> was = player->plotData;
  player->plotData = languages->Reapply();
  // The scene's place and date on the top bar are texts the state keeps: they change language too.
  if (player->plotData) Model::SceneInEdition(story_->State().scene, *was, *player->plotData);
  const NoltFramework::UIFram::WndBase* wnd = plotWnd.Get();
  // Redrawing makes sense only with a chapter loaded and the story window on screen; otherwise the
  // new language shows when the story is next drawn.
  if (story_->Chapter().empty() || !wnd || !wnd->GetSceneObject()->ActiveInHierarchy()) return;
  if (!LoadChapterData()) return;
  // Beats still waiting, for instance behind a title card, are left to play in their order; a
  // redraw now would mix with them, so a tip is shown instead.
  if (held_ || !queue_.empty()) {
    UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {Model::UiText("tip.language_next")});
    return;
  }
  ShowRestored();
}

void PlotSys::LoadNextChapter() {
  Prepare();
  Play(story_->NextChapter());
}

int32_t PlotSys::GetChapterNum() const {
  std::optional<int32_t> value = ChapterNumOf(CurrentChapterId());
  if (!value) {
    NoltLog::LogError("PlotSys: the chapter id \"" + CurrentChapterId() + "\" does not end in a chapter number");
    return 0;
  }
  return *value;
}

const Model::Chapter* PlotSys::GetChapter(int32_t chapterNum) {
  PlayerData* player = PlayerData::Instance();
  if (!player->plotData) ImportPlotData();
  return Model::Story::ChapterAt(player->plotData.get(), chapterNum);
}

void PlotSys::LoadTypeWritingInfo(const std::string& content) { ShowIntro({content}); }

// A trial run of LoadGame's first step: the restored story is thrown away, so the running game
// keeps its state, and problem receives the reason for a refusal.
bool PlotSys::CanLoadGame(const Model::Archive& archive, std::string* problem) {
  PlayerData* player = PlayerData::Instance();
  if (!player->plotData) ImportPlotData();
  return Model::RestoreStory(archive, nullptr, player->plotData.get(), problem).has_value();
}

bool PlotSys::LoadGame(const Model::Archive& archive, const Model::StoryExtras* extras) {
  PlayerData* player = PlayerData::Instance();
  if (!player->plotData) ImportPlotData();
  std::string problem;
  // Restored into a separate object first, so a slot that is refused leaves the running story as
  // it was.
  std::optional<Model::RestoredStory> restored = Model::RestoreStory(archive, extras, player->plotData.get(), &problem);
  if (!restored) {
    NoltLog::LogError("PlotSys: the slot was not loaded: it " + problem);
    return false;
  }
  // The model must have the current plot data before the state is replaced, since IndexChapter
  // then looks up the restored chapter in it.
  Prepare();
  player->story = std::move(restored->state);
  story_->IndexChapter();
  queue_.clear();
  held_ = false;
  rollback_.Clear();
  modes_.PlayerStepped();
  // Asked for before any beat plays, so a window that cannot be shown fails the load and leads
  // back to the menu. The state has been replaced by then.
  if (!StoryWindow()) {
    NoltLog::LogError("PlotSys: the story window cannot be shown; the slot's scene is not restored");
    ReturnToStartMenu();
    return false;
  }
  LoadScene(archive);
  // A non-empty movedFrom means the saved line was not found and the restore settled on another
  // one; the load still succeeds, with a warning and a tip.
  if (!restored->movedFrom.empty()) {
    NoltLog::LogWarn("PlotSys: the slot's line " + restored->movedFrom + " is no longer in the story; it goes on from " +
                     CurrentPlotId());
    UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {Model::UiText("tip.line_moved")});
  }
  return true;
}

void PlotSys::LoadScene(const Model::Archive&) { ShowRestored(); }

void PlotSys::ShowRestored() {
  // Restored goes first because it sets the scene, music and stage as a whole; the beats from
  // Present then put the current line on top of them.
  Model::Beats beats{Model::beat::Restored{}};
  for (Model::Beat& beat : story_->Present()) beats.push_back(std::move(beat));
  Play(std::move(beats));
}

void PlotSys::GoTo(const std::string& plotId) {
  Prepare();
  story_->State().plotId = plotId;
  Play(story_->Enter());
}

void PlotSys::Enter() {
  Prepare();
  Play(story_->Enter());
}

void PlotSys::TapDialogue() {
  // The autosave comes before the step, so it holds the line being left and not the next one. It
  // also runs when the story turns out not to be waiting for a dialogue tap.
  if (SaveAndLoadSys* saves = SaveAndLoadSys::Instance()) {
    saves->Autosave();
  } else {
    NoltLog::LogError("PlotWnd: the scene has no SaveAndLoadSys; the autosave was skipped");
  }
  if (story_->WaitingFor() != Model::Waiting::Dialogue) return;
  Prepare();
  // Must precede Tap: MarkRead uses the chapter and line in the state, and after the step these
  // may name the next line.
  MarkRead();
  Play(story_->Tap());
}

void PlotSys::TapNarration() {
  if (story_->WaitingFor() != Model::Waiting::Narration) return;
  Prepare();
  MarkRead();
  Play(story_->Tap());
}

void PlotSys::TapBook() {
  if (story_->WaitingFor() != Model::Waiting::Book) return;
  Prepare();
  MarkRead();
  Play(story_->Tap());
}

// For taps made by the player: modes_ is told of the step. Update calls TapWhatWaits directly, so
// steps made by the modes themselves are not taken for the player's.
void PlotSys::PlayerAdvance() {
  modes_.PlayerStepped();
  TapWhatWaits();
}

void PlotSys::TapWhatWaits() {
  switch (story_->WaitingFor()) {
    case Model::Waiting::Dialogue: TapDialogue(); break;
    case Model::Waiting::Narration: TapNarration(); break;
    case Model::Waiting::Book: TapBook(); break;
    // A choice cannot be tapped past; it needs the index given to Choose.
    case Model::Waiting::Choice:
    case Model::Waiting::Nothing: break;
  }
}

void PlotSys::MarkRead() {
  const Model::Waiting waiting = story_->WaitingFor();
  if (!readLines_ || waiting == Model::Waiting::Choice || waiting == Model::Waiting::Nothing) return;
  readLines_->Mark(State().chapterId, State().plotId);
}

bool PlotSys::CurrentIsRead() const {
  return readLines_ && readLines_->IsRead(State().chapterId, State().plotId);
}

bool PlotSys::RollBack() {
  if (Busy()) return false;
  Prepare();
  // Back changes the story state itself. Only once it has succeeded are the modes told and the
  // scene redrawn, and the autosave comes last so that it holds the line returned to.
  if (!rollback_.Back(*story_)) return false;
  modes_.PlayerStepped();
  ShowRestored();
  if (SaveAndLoadSys* saves = SaveAndLoadSys::Instance()) saves->Autosave();
  return true;
}

bool PlotSys::RollForward() {
  if (Busy()) return false;
  Prepare();
  if (!rollback_.Forward(*story_)) return false;
  ShowRestored();
  if (SaveAndLoadSys* saves = SaveAndLoadSys::Instance()) saves->Autosave();
  return true;
}

bool PlotSys::ReturnTo(size_t historyIndex) {
  if (Busy()) return false;
  Prepare();
  const std::string before = State().chapterId + "/" + State().plotId;
  if (!rollback_.BackTo(*story_, historyIndex)) return false;
  modes_.PlayerStepped();
  // Going back to the place already shown still counts as success, but needs neither a redraw nor
  // an autosave.
  if (State().chapterId + "/" + State().plotId != before) {
    ShowRestored();
    if (SaveAndLoadSys* saves = SaveAndLoadSys::Instance()) saves->Autosave();
  }
  return true;
}

// Collects what ReadingModes needs to decide whether to step in this frame; it changes nothing in
// the story.
ReadingModes::Scene PlotSys::ModeScene() const {
  ReadingModes::Scene scene;
  scene.waiting = story_->WaitingFor();
  scene.place = State().chapterId + "/" + State().plotId;
  scene.busy = Busy();
  scene.setPiece = story_->SetPieceInProgress();
  scene.read = CurrentIsRead();
  const auto* view = dynamic_cast<const StoryWindowView*>(plotWnd.Get());
  const bool windowShown = plotWnd && plotWnd->GetSceneObject()->ActiveInHierarchy();
  // Only dialogue can be blocked for a time: with 0.5 blocked seconds left a dialogue takes no
  // taps, while a narration in the same state does.
  scene.takesTaps = scene.waiting != Model::Waiting::Dialogue || State().blockedSeconds <= 0;
  // A line counts as typed out when there is no view or its window is hidden, so the modes do not
  // wait for typing that nobody can see.
  scene.typed = !view || !windowShown || view->LineTyped();
  if (const Model::PlotItem* item = story_->Current()) {
    // Counted in characters rather than bytes: four Chinese characters take 12 bytes in UTF-8. If
    // an item has both a dialogue and a narration, the narration's count stands.
    if (item->Dialog) scene.characters = engine::utf8::Count(item->Dialog->Content());
    if (item->Narrator) scene.characters = engine::utf8::Count(item->Narrator->Content());
  }
  if (const Service::PrefsSvc* prefs = Service::PrefsSvc::Instance()) scene.autoDelay = prefs->Get().AutoDelay;
  // Ctrl is ignored while a modal window is up, so holding it there does not move the story behind
  // the window.
  scene.ctrlHeld = engine::Runtime::Get().GetInput().GetKey("ctrl") && !UIManager::Instance()->ModalShown();
  return scene;
}

void PlotSys::Choose(int32_t index) {
  Prepare();
  Play(story_->Choose(index));
}

void PlotSys::TriggerHideEvent() {
  Prepare();
  Play(story_->Hidden());
}

void PlotSys::PressActor(int32_t actorId) {
  Prepare();
  Play(story_->Press(actorId));
}

void PlotSys::GrabActor(int32_t actorId) { Play(story_->Grab(actorId)); }

void PlotSys::DropActor(int32_t actorId, bool onTarget) {
  Prepare();
  Play(story_->Drop(actorId, onTarget));
}

void PlotSys::HitActor(std::string_view name) { Play(story_->Hit(name)); }

void PlotSys::SkipPlot() {
  Prepare();
  Play(story_->Skip());
}

void PlotSys::RunScript(const std::string& script) {
  Prepare();
  Play(story_->Script(script));
}

void PlotSys::RunSetPiece(const std::string& methodName) {
  Prepare();
  Play(story_->SetPiece(methodName));
}

void PlotSys::Update() {
  const engine::Clock& clock = engine::Runtime::Get().GetClock();
  const float dt = clock.DeltaTime();
  Model::Beats beats = story_->Update(dt);
  // An empty list skips Play, which would otherwise call rollback_.Note on every idle frame.
  if (!beats.empty()) Play(std::move(beats));
  // With neither mode on and Ctrl up, the modes have nothing to do this frame.
  const bool ctrl = engine::Runtime::Get().GetInput().GetKey("ctrl");
  // The cheap tests come first so that ModeScene is gathered only when a mode or Ctrl may need it.
  // The model's own beats have been played by now, so the modes see the scene after them.
  if ((modes_.Auto() || modes_.SkipToggled() || ctrl) && modes_.Update(dt, ModeScene())) TapWhatWaits();
  if (readLines_) readLines_->SaveIfDue();
}

void PlotSys::RegisterStoryWindow(NoltFramework::UIFram::WndBase* window) { plotWnd = window; }

// Drops the waiting beats and shows the current line afresh. Unlike ShowRestored it sends no
// Restored beat, so that beat's reset of music, sounds and stage does not happen.
void PlotSys::RedrawPlot() {
  Prepare();
  queue_.clear();
  held_ = false;
  Play(story_->Present());
}

void PlotSys::ReturnToStartMenu() {
  UIManager::Instance()->ShowWndAndCloseOtherWnd(UIWndType::StartMenuWnd, true);
  GameShell* root = GameShell::Current();
  // A fade to dark may have left the mask up, which would cover the menu; it is lifted over half a
  // second.
  if (root && root->IsMaskShown()) root->DurationShowWnd(0.5f);
}

// --- Playing the beats ---------------------------------------------------------------------------

void PlotSys::Play(Model::Beats beats) {
  // New beats join at the end: with A and B waiting, a step that yields C plays as A, B, C.
  for (Model::Beat& beat : beats) queue_.push_back(std::move(beat));
  Drain();
  // Noted even when the queue is held, because the step has already moved the story's state and
  // only its showing is delayed.
  rollback_.Note(*story_);
}

void PlotSys::Drain() {
  // A view that steps the story from inside a beat (a fade with no mask to wait for) adds to the
  // queue; the outer loop plays it in order.
  if (draining_) return;
  draining_ = true;
  while (!held_ && !queue_.empty()) {
    // Moved out and popped before it plays, since PlayOne can add to the queue or clear it, and a
    // reference to the front would not survive that.
    Model::Beat beat = std::move(queue_.front());
    queue_.pop_front();
    if (!PlayOne(beat)) held_ = true;
  }
  draining_ = false;
}

void PlotSys::IntroFinished() {
  // After a chapter's card comes its book page, after an ending's the start menu: the story
  // window shows only when the story goes on in it.
  const bool inStory = queue_.empty() || (!std::holds_alternative<Model::beat::Book>(queue_.front()) &&
                                          !std::holds_alternative<Model::beat::Menu>(queue_.front()));
  // The window is brought up before Resume, so the beats that follow the card find it on screen.
  if (inStory) StoryWindow();
  Resume();
}

void PlotSys::Resume() {
  held_ = false;
  Drain();
}

// Returns the story window, showing it first if it is hidden. The result is null when there is no
// window or when it is not a StoryWindowView, so each caller tests it.
StoryWindowView* PlotSys::StoryWindow() {
  NoltFramework::UIFram::WndBase* wnd = plotWnd.Get();
  if (!wnd || !wnd->GetSceneObject()->ActiveInHierarchy()) {
    UIManager::Instance()->ShowWndAndHideOtherWnd(UIWndType::PlotWnd, true);
    // Fetched again because showing the window may have made it and registered it through
    // RegisterStoryWindow.
    wnd = plotWnd.Get();
    if (!wnd) {
      ReturnToStartMenu();
      Service::ContentFaults::ReportWindow(UIWndType::PlotWnd);
      // Without this the remaining beats would each ask for the window again and repeat the
      // report.
      queue_.clear();
      return nullptr;
    }
  }
  return dynamic_cast<StoryWindowView*>(wnd);
}

void PlotSys::ShowIntro(const NoltFramework::UIFram::ParaList& paraList) {
  if (!UIManager::Instance()->ShowWndAndHideOtherWnd(UIWndType::TypeWritingWnd, true, paraList)) {
    // The beats behind a card that cannot be shown are dropped, and the player goes back to the
    // menu with a report.
    queue_.clear();
    ReturnToStartMenu();
    Service::ContentFaults::ReportWindow(UIWndType::TypeWritingWnd);
  }
}

// Shows one beat. True lets Drain go on with the next at once; false holds the queue until Resume
// is called, by the end of a fade or by IntroFinished.
bool PlotSys::PlayOne(const Model::Beat& beat) {
  namespace beat_ = Model::beat;
  Service::AudioSvc* audio = audioSvc.Get();
  ScriptSys* stage = ScriptSys::Instance();
  return std::visit(
      Overloaded{
          [&](const beat_::Shown& b) {
            if (onPlotShown) onPlotShown(b.plotId);
            return true;
          },
          [&](const beat_::FadeIn& b) {
            if (GameShell* root = GameShell::Current()) root->DurationShowWnd(b.seconds);
            return true;
          },
          [&](const beat_::FadeOut& b) {
            GameShell* root = GameShell::Current();
            // With no shell there is no fade and no callback to call Resume, so the queue must not
            // be held.
            if (!root) return true;
            // The callback keeps an engine::Ref and tests it when the fade ends, because this
            // component may be gone by then.
            root->DurationHideWnd(
                [self = engine::Ref<PlotSys>(this)] {
                  if (PlotSys* sys = self.Get()) sys->Resume();
                },
                b.seconds);
            return false;
          },
          [&](const beat_::Sound& b) {
            // Without audio only a sound that names a path is logged; the stop requests carry
            // nothing worth a line.
            if (!audio) {
              if (!b.path.empty()) NoltLog::LogError("PlotWnd: no AudioSvc; " + b.path + " is not played");
              return true;
            }
            switch (b.op) {
              case Model::SoundOp::StopInterface: audio->StopUIAudio(); break;
              case Model::SoundOp::StopLoop: audio->StopLoopUIAudio(); break;
              case Model::SoundOp::OneShot: audio->PlayUIAudio(b.path, false); break;
              case Model::SoundOp::Loop: audio->PlayUIAudio(b.path, true); break;
              case Model::SoundOp::Music: audio->PlayBgmMusic(b.path, true); break;
            }
            return true;
          },
          [&](const beat_::Line& b) {
            if (StoryWindowView* view = StoryWindow()) view->ShowLine(*b.item, b.takesTaps);
            return true;
          },
          [&](const beat_::Narration& b) {
            if (StoryWindowView* view = StoryWindow()) view->ShowNarration(*b.item);
            return true;
          },
          [&](const beat_::Choices& b) {
            if (StoryWindowView* view = StoryWindow()) view->ShowChoices(*b.item, b.offered);
            return true;
          },
          [&](const beat_::SceneChange& b) {
            if (StoryWindowView* view = StoryWindow()) view->ShowScene(b.scene);
            if (stage) stage->SyncStage(State());
            return true;
          },
          [&](const beat_::Card& b) {
            if (b.kind == Model::beat::Card::Kind::Date) {
              ShowIntro({b.text});
              return false;
            }
            // A chapter's or an ending's card comes out of the dark the fade left, and stays a
            // while to be read.
            ShowIntro({b.text, kTitleCardSeconds});
            if (GameShell* root = GameShell::Current(); root && root->IsMaskShown()) root->DurationShowWnd(0.5f);
            return false;
          },
          [&](const beat_::Book&) {
            // Uses the same window as a card but does not hold the queue: the story itself waits
            // for the page, as Waiting::Book, until TapBook.
            ShowIntro({});
            return true;
          },
          [&](const beat_::StageChange&) {
            if (stage) stage->SyncStage(State());
            return true;
          },
          [&](const beat_::Effect& b) {
            if (stage) stage->ScriptEffect(b.name);
            return true;
          },
          [&](const beat_::TakesTaps& b) {
            // Takes the window as it is instead of calling StoryWindow, so a change in taps does
            // not bring up a hidden window.
            NoltFramework::UIFram::WndBase* wnd = plotWnd.Get();
            if (auto* view = dynamic_cast<StoryWindowView*>(wnd)) view->SetDialogueTakesTaps(b.takes);
            return true;
          },
          [&](const beat_::Menu& b) {
            // An ended story goes to the menu without touching the mask; the other way,
            // ReturnToStartMenu also lifts it.
            if (b.ended) {
              UIManager::Instance()->ShowWndAndCloseOtherWnd(UIWndType::StartMenuWnd, true);
            } else {
              ReturnToStartMenu();
            }
            return true;
          },
          [&](const beat_::EffectsBack& b) {
            if (audio) audio->RestoreUiAudioVolume();
            UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {b.tip});
            return true;
          },
          [&](const beat_::Fault& b) {
            Service::ContentFaults::Report(b.tip);
            return true;
          },
          [&](const beat_::Restored&) {
            const Model::StoryState& state = State();
            if (StoryWindowView* view = StoryWindow()) view->ShowScene(state.scene);
            if (audio) {
              // An empty name means silence, so the music is stopped outright; otherwise the track
              // of the scene just left would play on. The looping sound below follows the same
              // rule.
              if (state.scene.bgm.empty()) {
                audio->StopBGMusic();
              } else {
                audio->PlayBgmMusic(state.scene.bgm, true);
              }
              // One-shot sounds are stopped and not played again, as the restored scene names only
              // its music and its loop.
              audio->StopUIAudio();
              if (state.scene.loopUi.empty()) {
                audio->StopLoopUIAudio();
              } else {
                audio->PlayUIAudio(state.scene.loopUi, true);
              }
            }
            // The stage is rebuilt rather than synced, because the state may have jumped and what
            // stands there may belong to another scene.
            if (stage) stage->RebuildStage(State());
            return true;
          },
      },
      beat);
}

}  // namespace GameData::Scripts::Sys
