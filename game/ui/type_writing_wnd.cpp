/*
 * Types a text onto the screen step by step and then moves the game on to the story window. OnShow
 * picks the mode and the text, StartWriting registers a repeating timer task, and Writing shows
 * one unit more per step until FinishMainPlotWriting ends the task. From there title mode reaches
 * ShowContentFinish through a one-shot timer, while book mode waits in OnUpdate for isAllFinish,
 * set when the title has faded in, and for a press. startMainPlotWrite and writingTid together
 * decide whether a typing step still counts.
 */
#include "game/ui/type_writing_wnd.h"

#include <string>

#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/model/text_util.h"
#include "game/service/audio_svc.h"
#include "game/service/timer_svc.h"
#include "game/sys/content_faults.h"
#include "game/sys/game_shell.h"
#include "game/sys/plot_sys.h"
#include "game/ui/plot_wnd.h"
#include "game/ui/text_fades.h"

namespace GameData::Scripts::UIWnd {
namespace {

using NoltFramework::UIFram::ParaList;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;
using NoltFramework::Util::TextUtil;
using Sys::PlotSys;

/// The text without any ASCII space (full-width spaces stay).
std::string WithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// Tests for a pointer that is down, not for a new press, so a finger already resting on the screen
// when the page is complete turns it at once.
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
  txtBookName = GetText("txtPlot/txtBottomTitle");
  OnClickDown(btnSkip.Get(), [this](engine::PointerEventData&) { BtnSkipClick(); });
}

void TypeWritingWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  tipBling_.Kill();
  titleFade_.Kill();
  // A task from the previous show may still be typing. It has to be deleted before the flag that
  // reveals it is cleared below, or it would stay registered with the timer.
  if (Service::TimerSvc* timer = timerSvc.Get(); timer && startMainPlotWrite) timer->DelTimeTask(writingTid);
  isAllFinish = false;
  startMainPlotWrite = false;
  currentPos = 0;
  SetText(txtContent.Get(), "");
  // Book mode switches the tip's object active further down, but its text component stays
  // disabled, so the blink runs unseen until OnUpdate enables it.
  if (engine::Text* tip = txtTip.Get()) tip->SetEnabled(false);

  if (!paraList.empty()) {
    isBook = false;
    charPerSecond = kTitleCharSeconds;
    if (engine::Text* content = txtContent.Get()) content->alignment = engine::TextAnchor::MiddleCenter;
    SetActive(txtTip.Get(), false);
    SetActive(btnSkip.Get(), false);
    SetActive(txtBookName.Get(), false);
    words = NoltFramework::UIFram::ParaToText(paraList[0]);
  } else {
    isBook = true;
    if (engine::Text* content = txtContent.Get()) content->alignment = engine::TextAnchor::UpperLeft;
    if (GameShell* root = GameShell::Current()) root->DurationShowWnd(0.5f);
    charPerSecond = kBookCharSeconds;
    SetActive(btnSkip.Get(), true);
    SetActive(txtBookName.Get(), true);
    SetActive(txtTip.Get(), true);
    PlotSys* plot = PlotSys::Instance();
    // The early returns in this branch start no typing and leave isAllFinish false, so OnUpdate
    // does nothing for a page that could not be opened.
    if (!plot) {
      NoltLog::LogError("TypeWritingWnd: the scene has no PlotSys; there is no book to type");
      PlotSys::ReturnToStartMenu();
      return;
    }
    // The opening page is found by its id alone: a chapter with the id "c1" must have an item
    // "c1-p1".
    plot->currentPlotId = plot->currentChapterId + "-p1";
    const Model::PlotItem* item = plot->CurrentPlot();
    if (!item || !item->Book) {
      NoltLog::LogError("TypeWritingWnd: " + plot->currentPlotId + " is not a book item of " + plot->currentChapterId +
                        "; the chapter cannot open");
      // Copied before the return to the menu, so the report names the missing page whatever that
      // call does to the plot position.
      std::string missing = plot->currentPlotId;
      PlotSys::ReturnToStartMenu();
      Sys::ContentFaults::Report("读取 PlotData 失败：章节开篇的书页 " + missing + " 不存在");
      return;
    }
    plot->NotifyPlotShown(plot->currentPlotId);
    if (engine::Text* title = txtBookName.Get()) {
      // ShowBottomTitle fades from the current alpha up to 1, so the title has to start
      // transparent.
      title->SetAlpha(0);
      title->SetText("--《" + item->Book->BookName + "》");
    }
    tipBling_ = TextFades::TextBling(txtTip.Get());
    // Cleaned before typing starts, so that the position and the length both count the text as it
    // is shown.
    words = WithoutSpaces(TextUtil::Trim(item->Book->Content()));
  }
  StartWriting();
}

void TypeWritingWnd::StartWriting() {
  // Has to be set before the first step arrives, because Writing ignores steps while it is false.
  startMainPlotWrite = true;
  Service::TimerSvc* timer = timerSvc.Get();
  if (!timer) {
    NoltLog::LogError("TypeWritingWnd: no TimerSvc; the text is shown whole at once");
    FinishMainPlotWriting();
    ShowBottomTitle();
    return;
  }
  engine::Ref<TypeWritingWnd> self(this);
  // The count 0 lets the task repeat until it is deleted by hand. The callback holds a Ref, not a
  // bare pointer, because the timer service can outlive the window.
  writingTid = timer->AddTimeTask(
      [self](int32_t tid) {
        if (TypeWritingWnd* wnd = self.Get()) {
          wnd->Writing(tid);
        } else if (Service::TimerSvc* owner = Service::TimerSvc::Instance()) {
          owner->DelTimeTask(tid);  // the window was closed while typing
        }
      },
      charPerSecond, Service::TimerSvc::TimeUnit::Second, 0);
}

void TypeWritingWnd::Writing(int32_t tid) {
  // Drops a step that comes after typing has stopped or that belongs to the task of an earlier
  // show; such a step would push currentPos ahead.
  if (!startMainPlotWrite || tid != writingTid) return;
  if (Service::AudioSvc* audio = audioSvc.Get()) audio->PlayLongUIAudio("Write", Config::Enum::SoundsType::mp3);
  ++currentPos;
  // Position and length are counted in UTF-16 units, not in UTF-8 bytes: "你好" has 6 bytes but is
  // typed in 2 steps.
  const size_t length = TextUtil::Utf16Length(words);
  SetText(txtContent.Get(), TextUtil::Utf16Substring(words, 0, static_cast<size_t>(currentPos)));
  // Tested after the step, so a text of 3 units ends with its third step, and an empty one with
  // its first, since 1 >= 0.
  if (static_cast<size_t>(currentPos) >= length) {
    FinishMainPlotWriting();
    ShowBottomTitle();
  }
}

void TypeWritingWnd::FinishMainPlotWriting() {
  Service::TimerSvc* timer = timerSvc.Get();
  if (timer) timer->DelTimeTask(writingTid);
  startMainPlotWrite = false;
  // Typing can be cut short by the skip button, so the rest of the text is put up here.
  SetText(txtContent.Get(), words);
  if (Service::AudioSvc* audio = audioSvc.Get()) audio->StopUIAudio();
  if (isBook) return;
  // Without a timer the pause cannot be measured, so title mode goes on at once.
  if (!timer) {
    ShowContentFinish();
    return;
  }
  engine::Ref<TypeWritingWnd> self(this);
  timer->AddTimeTask(
      [self](int32_t) {
        if (TypeWritingWnd* wnd = self.Get()) wnd->ShowContentFinish();
      },
      0.8, Service::TimerSvc::TimeUnit::Second, 1);
}

void TypeWritingWnd::ShowBottomTitle() {
  // DurationColorShow does not call back without a control, and isAllFinish would then stay false
  // for good; the page counts as complete right away instead.
  if (!txtBookName) {
    isAllFinish = true;
    return;
  }
  engine::Ref<TypeWritingWnd> self(this);
  // Title mode comes through here too, with the title object switched off. The flag has no effect
  // there, because OnUpdate also asks for isBook.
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

void TypeWritingWnd::BtnSkipClick() {
  FinishMainPlotWriting();
  // A skip does not wait for the title's fade; the flag is set as though it had completed.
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
    // The book's page turns over to the story.
    if (Service::AudioSvc* audio = audioSvc.Get()) audio->PlayClickAudio("Page");
    const Model::PlotItem* book = plot->CurrentPlot();
    if (!book) {
      NoltLog::LogError("TypeWritingWnd: the book " + plot->currentPlotId + " is gone; the story cannot go on");
      PlotSys::ReturnToStartMenu();
      return;
    }
    // The position moves to the page's successor before any window is shown, because the next
    // window reads it: StartMenuWnd, for one, shows its tip when it finds "end".
    plot->currentPlotId = book->NextPlotId;
    if (plot->currentPlotId == "end") {
      UIManager::Instance()->ShowWndAndHideOtherWnd(UIWndType::StartMenuWnd, true);
      return;
    }
  } else if (GameShell* root = GameShell::Current()) {
    root->DurationShowWnd(1);
  }
  NoltFramework::UIFram::WndBase* shown =
      UIManager::Instance()->ShowWndAndHideOtherWnd(UIWndType::PlotWnd, true, {false});
  // Done before the failure test on purpose of order: a cast of null gives null, so a failed show
  // clears plotWnd instead of leaving an earlier window in it.
  plot->plotWnd = dynamic_cast<PlotWnd*>(shown);
  if (!shown) {
    PlotSys::ReturnToStartMenu();
    Sys::ContentFaults::ReportWindow(UIWndType::PlotWnd);
  }
}

}  // namespace GameData::Scripts::UIWnd
