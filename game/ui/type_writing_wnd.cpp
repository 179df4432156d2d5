/*
 * Types a chapter's book page or a scene's card with a repeating timer task, then hands control to
 * PlotSys. OnShow clears what an earlier showing left and picks the mode, StartWriting starts the
 * task, and Writing uncovers text until FinishMainPlotWriting ends it. A card then goes on through
 * a one-shot timer, while a book page waits for a pointer, a key or the skip button to reach
 * ShowContentFinish. Callbacks hold a Ref to the window, because they can fire after it is gone.
 */
#include "game/ui/type_writing_wnd.h"

#include <string>

#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/model/interface_text.h"
#include "game/model/shown_text.h"
#include "game/service/audio_svc.h"
#include "game/service/timer_svc.h"
#include "game/service/content_faults.h"
#include "game/service/game_shell.h"
#include "game/service/story_language.h"
#include "game/sys/plot_sys.h"
#include "game/ui/text_fades.h"

namespace GameData::Scripts::UIWnd {
namespace {

using NoltFramework::UIFram::ParaList;
using NoltFramework::Util::NoltLog;
using Sys::PlotSys;

// This is a state and not a press: it stays true on every frame while the button or a finger is
// down.
bool PrimaryPointerHeld() {
  const engine::Input& input = engine::Runtime::Get().GetInput();
  return input.GetPointer(engine::PointerButton::Primary) || !input.Touches().empty();
}

}  // namespace

void TypeWritingWnd::InitWnd(const ParaList& paraList) {
  WndBase::InitWnd(paraList);
  btnSkip = GetBtn("btnSkip");
  txtTip = GetText("txtTip");
  txtContent = GetText("txtPlot");
  // The template's size is kept here because OnShow overwrites fontSize for cards; scaling the
  // current size would compound, 40 to 60 to 90.
  if (engine::Text* content = txtContent.Get()) designedFontSize_ = content->fontSize;
  txtBookName = GetText("txtPlot/txtBottomTitle");
  OnClickDown(btnSkip.Get(), [this](engine::PointerEventData&) { BtnSkipClick(); });
}

void TypeWritingWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  tipBling_.Kill();
  titleFade_.Kill();
  if (Service::TimerSvc* timer = timerSvc.Get()) {
    // startMainPlotWrite still tells whether the previous showing was cut off while typing, so
    // this must come before the reset below.
    if (startMainPlotWrite) timer->DelTimeTask(writingTid);
    // A date card's hand-over that is still due belongs to the card this one replaces.
    if (finishTid >= 0) timer->DelTimeTask(finishTid);
  }
  finishTid = -1;
  isAllFinish = false;
  startMainPlotWrite = false;
  currentPos = 0;
  SetText(txtContent.Get(), "");
  if (engine::Text* content = txtContent.Get()) content->visibleCharacters = -1;
  // Only the text component is switched off; its object may be active and blinking while OnUpdate
  // has yet to enable the text.
  if (engine::Text* tip = txtTip.Get()) tip->SetEnabled(false);

  if (!paraList.empty()) {
    isBook = false;
    charSeconds_ = Model::kCardCharSeconds;
    stepSeconds_ = Model::kCardCharSeconds * Model::kLatinTypingShare;
    if (engine::Text* content = txtContent.Get()) content->alignment = engine::TextAnchor::MiddleCenter;
    SetActive(txtTip.Get(), false);
    SetActive(btnSkip.Get(), false);
    SetActive(txtBookName.Get(), false);
    words = NoltFramework::UIFram::ParaToText(paraList[0]);
    // any_cast matches the exact type, so a hold passed as a double or an int counts as not given.
    const auto* hold = paraList.size() > 1 ? std::any_cast<float>(&paraList[1]) : nullptr;
    holdSeconds_ = hold && *hold > 0 ? *hold : kTitleHoldSeconds;
    // A chapter's or an ending's card (one given its own time) is set larger than a date.
    if (engine::Text* content = txtContent.Get()) {
      // Integer arithmetic: 40 becomes 60, and 25 becomes 37. A hold of 0 still enlarges the card,
      // although its time falls back to the default.
      content->fontSize = hold ? designedFontSize_ * 3 / 2 : designedFontSize_;
    }
  } else {
    isBook = true;
    if (engine::Text* content = txtContent.Get()) {
      content->alignment = engine::TextAnchor::UpperLeft;
      content->fontSize = designedFontSize_;
    }
    if (GameShell* root = GameShell::Current()) root->DurationShowWnd(0.5f);
    charSeconds_ = stepSeconds_ = Model::kBookCharSeconds;
    SetActive(btnSkip.Get(), true);
    SetActive(txtBookName.Get(), true);
    SetActive(txtTip.Get(), true);
    const PlotSys* plot = PlotSys::Instance();
    const Model::PlotItem* item = plot ? plot->CurrentPlot() : nullptr;
    // Returning before StartWriting leaves no typing task behind, and isAllFinish stays false, so
    // OnUpdate turns no page.
    if (!item || !item->Book) {
      const std::string missing = plot ? plot->CurrentPlotId() : "";
      NoltLog::LogError("TypeWritingWnd: \"" + missing + "\" is not a book item; the chapter cannot open");
      PlotSys::ReturnToStartMenu();
      Service::ContentFaults::Report(Model::UiText("tip.no_book", {missing}));
      return;
    }
    if (engine::Text* title = txtBookName.Get()) {
      title->SetAlpha(0);
      title->SetText(Model::BookTitle(*item->Book, Service::StoryLanguage::Instance()->Typography()));
    }
    tipBling_ = TextFades::TextBling(txtTip.Get());
    words = Model::BookText(*item->Book);
  }
  StartWriting();
}

void TypeWritingWnd::StartWriting() {
  startMainPlotWrite = true;
  plain_ = Model::PlainText(words);
  plainLength_ = Model::TypingLength(plain_);
  typed_ = 0;
  SetText(txtContent.Get(), words);
  if (engine::Text* content = txtContent.Get()) content->visibleCharacters = 0;
  Service::TimerSvc* timer = timerSvc.Get();
  if (!timer) {
    NoltLog::LogError("TypeWritingWnd: no TimerSvc; the text is shown whole at once");
    FinishMainPlotWriting();
    ShowBottomTitle();
    return;
  }
  engine::Ref<TypeWritingWnd> self(this);
  // A count of 0 repeats until the task is deleted, so ending the typing has to delete it; the
  // hold timer passes 1 and runs once.
  writingTid = timer->AddTimeTask(
      [self](int32_t tid) {
        if (TypeWritingWnd* wnd = self.Get()) {
          wnd->Writing(tid);
        } else if (Service::TimerSvc* owner = Service::TimerSvc::Instance()) {
          owner->DelTimeTask(tid);  // the window was closed while typing
        }
      },
      stepSeconds_, Service::TimerSvc::TimeUnit::Second, 0);
}

void TypeWritingWnd::Writing(int32_t tid) {
  if (!startMainPlotWrite || tid != writingTid) return;
  if (Service::AudioSvc* audio = audioSvc.Get()) audio->PlayLongUIAudio("Write", Config::Enum::SoundsType::mp3);
  // In book mode both values are equal and a step adds 1. A card's step adds kLatinTypingShare: at
  // a quarter, a text of length 2 takes 8 steps.
  typed_ += stepSeconds_ / charSeconds_;
  currentPos = static_cast<int32_t>(Model::TypedCharacters(plain_, typed_));
  if (engine::Text* content = txtContent.Get()) content->visibleCharacters = currentPos;
  if (typed_ >= plainLength_) {
    FinishMainPlotWriting();
    ShowBottomTitle();
  }
}

// Serves the last typing step, a key, the skip button and a missing timer alike. Clearing
// startMainPlotWrite makes Writing ignore a step that still arrives.
void TypeWritingWnd::FinishMainPlotWriting() {
  Service::TimerSvc* timer = timerSvc.Get();
  if (timer) timer->DelTimeTask(writingTid);
  startMainPlotWrite = false;
  if (engine::Text* content = txtContent.Get()) content->visibleCharacters = -1;
  if (Service::AudioSvc* audio = audioSvc.Get()) audio->StopUIAudio();
  if (isBook) return;
  if (!timer) {
    ShowContentFinish();
    return;
  }
  engine::Ref<TypeWritingWnd> self(this);
  finishTid = timer->AddTimeTask(
      [self](int32_t) {
        if (TypeWritingWnd* wnd = self.Get()) {
          // Cleared before the hand-over, so a later OnShow does not delete a task that has
          // already run.
          wnd->finishTid = -1;
          wnd->ShowContentFinish();
        }
      },
      holdSeconds_, Service::TimerSvc::TimeUnit::Second, 1);
}

void TypeWritingWnd::ShowBottomTitle() {
  if (!txtBookName) {
    isAllFinish = true;
    return;
  }
  engine::Ref<TypeWritingWnd> self(this);
  titleFade_ = TextFades::DurationColorShow(txtBookName.Get(), 2, [self] {
    if (TypeWritingWnd* wnd = self.Get()) wnd->isAllFinish = true;
  });
}

void TypeWritingWnd::OnUpdate() {
  WndBase::OnUpdate();
  if (!isAllFinish || !GetWndState() || !isBook) return;
  if (engine::Text* tip = txtTip.Get()) tip->SetEnabled(true);
  if (PrimaryPointerHeld()) ShowContentFinish();
}

bool TypeWritingWnd::OnKey(const std::string& key) {
  if (!isBook || (key != "return" && key != "space" && key != "wheeldown")) return WndBase::OnKey(key);
  if (PlotSys* plot = PlotSys::Instance()) plot->Modes().PlayerStepped();
  if (isAllFinish) {
    ShowContentFinish();
  } else {
    // The title would fade in after the page: it shows at once with it.
    FinishMainPlotWriting();
    titleFade_.Kill();
    if (engine::Text* title = txtBookName.Get()) title->SetAlpha(1);
    isAllFinish = true;
  }
  return true;
}

void TypeWritingWnd::BtnSkipClick() {
  FinishMainPlotWriting();
  // ShowContentFinish refuses a book page while isAllFinish is false, so the flag is forced first.
  isAllFinish = true;
  ShowContentFinish();
}

void TypeWritingWnd::ShowContentFinish() {
  PlotSys* plot = PlotSys::Instance();
  if (!plot) {
    NoltLog::LogError("TypeWritingWnd: the scene has no PlotSys; the story cannot go on");
    PlotSys::ReturnToStartMenu();
    return;
  }
  if (isBook) {
    // The book's page turns over to the story, once.
    if (!isAllFinish) return;
    // Cleared before TapBook, because OnUpdate would otherwise turn the page again on each frame
    // the pointer stays down.
    isAllFinish = false;
    if (Service::AudioSvc* audio = audioSvc.Get()) audio->PlayClickAudio("Page");
    plot->TapBook();
    return;
  }
  // A card gets here without a look at isAllFinish: the default hold of 0.8 seconds ends before
  // the 2-second title fade that sets it.
  if (GameShell* root = GameShell::Current()) root->DurationShowWnd(1);
  plot->IntroFinished();
}

}  // namespace GameData::Scripts::UIWnd
