/*
 * Plays tiny stories and checks the intro window, which types a book page or a title card before
 * the story window opens. A test sets its story, starts the game or loads a card, then steps
 * frames or waits seconds and looks at the text, sounds, mask and windows. A book page goes from
 * typing to its title's fade and then waits for the pointer, while a card moves on by itself.
 * Stepping frames serves exact character counts; waiting serves fades and durations.
 */
#include "game/ui/type_writing_wnd.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/text.h"
#include "framework/ui/ui_manager.h"
#include "game/model/shown_text.h"
#include "game/model/text_util.h"
#include "game/service/audio_svc.h"
#include "game/ui/story_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using engine::LogSeverity;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::TextUtil;

/// 40 UTF-16 units once its ASCII spaces are gone; the ideographic space stays.
const std::string kBook = "  一二三四五 六七八九十　一二三四五六七八九十一二三四五六七八九十一二三四五六七八九  ";
// Written out by hand rather than derived from kBook, so the two must be edited together: 10
// characters, the ideographic space and 29 more make 40.
const std::string kTyped = "一二三四五六七八九十　一二三四五六七八九十一二三四五六七八九十一二三四五六七八九";

// Content and Typed dereference the intro, so they need a test that has already brought it up.
class TypeWritingWndTest : public StoryFixture {
 protected:
  /// The intro's text control, whether or not the intro is on screen.
  engine::Text* Content() { return Intro()->GetSceneObject()->Find("txtPlot")->GetComponent<engine::Text>(); }
  /// The intro's text, whether or not the intro is on screen.
  std::string Typed() { return Content()->GetText(); }
  // False both for a window that was never made and for one that is hidden; tests that must tell
  // these apart compare FindWnd with nullptr.
  bool Shown(UIWndType kind) {
    NoltFramework::UIFram::WndBase* wnd = UIManager::Instance()->FindWnd(kind);
    return wnd && wnd->GetWndState();
  }
  /// The interface channel's clip while it plays, else "silent".
  std::string UiSound() {
    engine::AudioSource* ui = Service::AudioSvc::Instance()->uiAudio.Get();
    return ui->IsPlaying() ? ui->Clip()->Name() : "silent";
  }
};

TEST_F(TypeWritingWndTest, BookModeTypesOneCharacterPerFrameWithTheTypingSoundThenFadesInTheTitle) {
  // The frame counts further down rely on this length, so an edited page fails here first.
  ASSERT_EQ(TextUtil::Utf16Length(kTyped), 40u);
  SetStory({{Page("c1-p1", "c1-a", "手记", kBook), Line("c1-a", "end", "开始")}});
  // A chapter other than the expected one, so that c1 below shows the setting was ignored.
  Plot().startChapterId = "c3";
  Plot().StartGame();
  ASSERT_NE(Intro(), nullptr);
  EXPECT_TRUE(Intro()->IsBook());
  EXPECT_EQ(Plot().CurrentChapterId(), "c1") << "release mode always starts at chapter 1";
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-p1");
  EXPECT_EQ(Dump()["mask"], Json::parse(R"({"alpha": 1.0, "blocksInput": true})"));

  app.Step(5);
  // The frame on which typing begins is not fixed, so later counts are taken relative to this
  // position.
  const int32_t before = Intro()->CurrentPos();
  EXPECT_GT(before, 0);
  app.Step();
  EXPECT_EQ(Intro()->CurrentPos(), before + 1);
  app.Step();
  EXPECT_EQ(Intro()->CurrentPos(), before + 2);
  EXPECT_EQ(Typed(), kTyped) << "the whole page is laid out from the start";
  EXPECT_EQ(Content()->visibleCharacters, before + 2);
  EXPECT_EQ(UiSound(), "Write");

  // Brings the position to 38 of 40 whatever the start was: with before at 4, it is now 6 and 32
  // more frames are stepped. The 4 frames after that cover the last two characters with some to
  // spare.
  app.Step(38 - (before + 2));
  EXPECT_GE(Content()->visibleCharacters, 0) << "not all shown before about 40 frames";
  app.Step(4);
  EXPECT_EQ(Content()->visibleCharacters, -1) << "all shown";
  EXPECT_EQ(UiSound(), "silent");
  Json texts = Dump()["texts"];
  EXPECT_EQ(texts["TypeWritingWnd/txtPlot/txtBottomTitle"], "——《手记》");
  EXPECT_FALSE(texts.contains("TypeWritingWnd/txtTip")) << "the tip waits for the title";
  EXPECT_FALSE(Intro()->IsAllFinish());
  // Just over the title's 2-second fade.
  Wait(2.05f);
  EXPECT_TRUE(Intro()->IsAllFinish());
  EXPECT_TRUE(Dump()["texts"].contains("TypeWritingWnd/txtTip"));
  EXPECT_TRUE(Shown(UIWndType::TypeWritingWnd)) << "it waits for the player";
}

TEST_F(TypeWritingWndTest, SkipShowsTheWholeTextAndOpensTheStoryInTheSameFrame) {
  // The doubled page has 80 characters, about 1.4 s of typing, so the skip at 0.55 s lands while
  // typing is still going on.
  SetStory({{Page("c1-p1", "c1-a", "手记", kBook + kBook), Line("c1-a", "end", "开始")}});
  Plot().StartGame();
  Wait(0.55f);  // the mask lets taps through again
  Run("down TypeWritingWnd/btnSkip");
  EXPECT_EQ(Typed(), kTyped + kTyped);
  engine::AudioSource* click = Service::AudioSvc::Instance()->clickAudio.Get();
  EXPECT_TRUE(click->IsPlaying() && click->Clip()->Name() == "Page") << "the page turns over to the story";
  EXPECT_FALSE(Shown(UIWndType::TypeWritingWnd));
  EXPECT_TRUE(Shown(UIWndType::PlotWnd));
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-a");
  EXPECT_EQ(Plot().plotWnd.Get(), Wnd());
  // Taken after the skip; a typing task still alive would move it during the next three frames.
  const int32_t pos = Intro()->CurrentPos();
  app.Step(3);
  EXPECT_EQ(Intro()->CurrentPos(), pos) << "the deleted typing task changes nothing";
  EXPECT_EQ(Typed(), kTyped + kTyped);
}

TEST_F(TypeWritingWndTest, APointerHeldFromBeforeTheEndAdvancesOnceTheTitleHasFadedIn) {
  SetStory({{Page("c1-p1", "c1-a", "手记", kBook), Line("c1-a", "end", "开始")}});
  Plot().StartGame();
  Wait(0.55f);
  // Never released, so what advances the story is the pointer being down when the fade ends, not a
  // new press.
  app.PointerDown({960, 900});
  // Now at 2.55 s, short of the roughly 2.7 s that typing and fade need; the next 0.3 s reaches
  // 2.85 s and passes it.
  Wait(2);
  EXPECT_TRUE(Shown(UIWndType::TypeWritingWnd)) << "typing (~0.7 s) and the 2-second title fade are not over";
  Wait(0.3f);
  EXPECT_TRUE(Shown(UIWndType::PlotWnd));
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-a");
}

TEST_F(TypeWritingWndTest, ABookThatEndsTheStoryReturnsToTheStartMenuAfterTheTap) {
  SetStory({{Page("c1-p1", "end", "尾声", "完")}});
  Plot().StartGame();
  // One character types almost at once, so this covers the 2-second fade with time to spare and
  // the tap finds the page finished.
  Wait(2.7f);
  Run("tap TypeWritingWnd/txtPlot");
  EXPECT_EQ(Plot().CurrentPlotId(), "end");
  EXPECT_TRUE(Shown(UIWndType::StartMenuWnd));
  EXPECT_FALSE(Shown(UIWndType::TypeWritingWnd));
  // Null rather than hidden: the story ended without a plot window ever being made.
  EXPECT_EQ(UIManager::Instance()->FindWnd(UIWndType::PlotWnd), nullptr);
  EXPECT_EQ(Dump()["texts"]["TipWnd/txtTip"], "未完待续...");
}

TEST_F(TypeWritingWndTest, TitleModeIsCentredWithoutTheBookControlsAndAnEmptyCardEndsAtItsFirstStep) {
  SetStory({{Line("c1-a", "end", "开始")}});
  NewGame();
  Plot().StandAt("c1-a");
  Plot().LoadTypeWritingInfo("");
  ASSERT_NE(Intro(), nullptr);
  EXPECT_FALSE(Intro()->IsBook());
  engine::SceneObject* intro = Intro()->GetSceneObject();
  EXPECT_EQ(intro->Find("txtPlot")->GetComponent<engine::Text>()->alignment, engine::TextAnchor::MiddleCenter);
  EXPECT_FALSE(intro->Find("btnSkip")->ActiveSelf());
  EXPECT_FALSE(intro->Find("txtTip")->ActiveSelf());
  EXPECT_FALSE(intro->Find("txtPlot/txtBottomTitle")->ActiveSelf());
  // One character's interval plus a small margin, enough for the first typing step to have run.
  Wait(static_cast<float>(Model::kCardCharSeconds) + 0.05f);
  EXPECT_EQ(Intro()->CurrentPos(), 0);
  EXPECT_EQ(Content()->visibleCharacters, -1) << "typed at its first step";
  Wait(Service::AudioSvc::kStopFadeSeconds);
  EXPECT_EQ(UiSound(), "silent") << "the typing sound fades out with the typing";
  // The two waits total 0.8 s however long the sound's fade is, provided that fade stays shorter
  // than 0.8 s.
  Wait(0.8f - Service::AudioSvc::kStopFadeSeconds);
  EXPECT_TRUE(Shown(UIWndType::PlotWnd));
  EXPECT_EQ(Dump()["mask"]["blocksInput"], true) << "under the card's 1-second fade";
}

/// A Latin letter types in a quarter of a Chinese character's time, so a card or a page in
/// English takes about as long as in Chinese; the text is laid out whole from the start, so no
/// word starts on one line and jumps to the next.
TEST_F(TypeWritingWndTest, LatinTextTypesFasterIntoAFixedLayout) {
  const std::string card = "Two days before First Frost, sunset\n\nThe East Gate";  // 48 letters, 2 line feeds
  SetStory({{Line("c1-a", "end", "开始")}});
  NewGame();
  Plot().StandAt("c1-a");
  Plot().LoadTypeWritingInfo(card);
  Wait(0.5f);
  EXPECT_EQ(Typed(), card);
  const int shown = Content()->visibleCharacters;
  // 0.5 s at 0.02 s a letter gives 25, and the tolerance of 2 absorbs frame rounding.
  EXPECT_NEAR(shown, 0.5 / (Model::kCardCharSeconds * Model::kLatinTypingShare), 2) << "a letter every 0.02 s";
  Wait(0.4f);
  EXPECT_GT(Content()->visibleCharacters, shown);
  // The waits now total 1.0 s, while 48 letters at 0.02 s take 0.96 s.
  Wait(0.1f);
  EXPECT_EQ(Content()->visibleCharacters, -1) << "48 letters in under 1 s, as long as 12 Chinese characters";

  const std::string page = "I have been hired to come to Chenzhong and draw a map of its walls.";
  SetStory({{Page("c1-p1", "c1-a", "Notebook", page), Line("c1-a", "end", "Go.")}});
  Plot().StartGame();
  // Far enough in for typing to be under way, yet well short of the page's 67 characters, where
  // the count would turn to -1 and spoil the difference.
  app.Step(3);
  const int before = Content()->visibleCharacters;
  app.Step();
  EXPECT_EQ(Content()->visibleCharacters, before + 4) << "four letters a frame, where a Chinese page shows one";
  EXPECT_EQ(Typed(), page);
}

TEST_F(TypeWritingWndTest, AChapterWithoutItsBookReturnsToTheStartMenu) {
  // The id is the one the chapter opens with, but the item is a line and not a page, so its kind
  // is what gets refused.
  SetStory({{Line("c1-p1", "end", "不是书")}});
  Plot().StartGame();
  app.Step();
  EXPECT_TRUE(log.Contains("c1-p1 is not a book item of c1", LogSeverity::Error));
  EXPECT_TRUE(Shown(UIWndType::StartMenuWnd));
  EXPECT_EQ(UIManager::Instance()->FindWnd(UIWndType::TypeWritingWnd), nullptr);
}

}  // namespace
}  // namespace GameData::Scripts::testing
