/*
 * Checks the text fades on a bare runtime, without booting the game: how alpha moves, when the
 * callback runs, and what a null text gives. Each test moves time on by stepping frames.
 */
#include "game/ui/text_fades.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/text.h"

namespace GameData::Scripts::UIWnd {
namespace {

class TextFadesTest : public ::testing::Test {
 protected:
  // Steps whole frames at 60 per second, rounded to the nearest: 0.25 s gives 15 frames, 1.05 s
  // gives 63.
  void Advance(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) runtime.Frame(1.0f / 60);
  }

  engine::Runtime runtime;
  // Must stay below runtime, since members are initialized in declaration order and this one uses
  // it.
  engine::Text* text = runtime.GetWorld().CreateObject("txt")->AddComponent<engine::Text>();
};

TEST_F(TextFadesTest, ShowAndHideFadeAlphaThenCallBack) {
  text->SetAlpha(0);
  int done = 0;
  TextFades::DurationColorShow(text, 0.5f, [&] { ++done; });
  Advance(0.25f);
  EXPECT_GT(text->Alpha(), 0.0f);
  EXPECT_EQ(done, 0);
  Advance(0.5f);
  EXPECT_FLOAT_EQ(text->Alpha(), 1.0f);
  EXPECT_EQ(done, 1);

  TextFades::DurationColorHide(text, 0.5f, [&] { ++done; });
  Advance(1);
  EXPECT_FLOAT_EQ(text->Alpha(), 0.0f);
  EXPECT_EQ(done, 2);
}

TEST_F(TextFadesTest, BlingRepeatsUntilKilled) {
  text->SetAlpha(0);
  engine::Sequence blink = TextFades::TextBling(text);
  // Samples just after 1, 2 and 3 seconds, where alpha is near 1, 0 and 1 again; the third check
  // needs a real repeat.
  Advance(1.05f);
  EXPECT_GT(text->Alpha(), 0.9f);
  Advance(1);
  EXPECT_LT(text->Alpha(), 0.1f);
  Advance(1);
  EXPECT_GT(text->Alpha(), 0.9f);
  EXPECT_TRUE(blink.IsActive());
  blink.Kill();
  EXPECT_FALSE(blink.IsActive());
}

TEST_F(TextFadesTest, NoControlLogsAndNeverCallsBack) {
  engine::LogCapture log;
  bool called = false;
  EXPECT_FALSE(TextFades::DurationColorShow(nullptr, 1, [&] { called = true; }).IsActive());
  EXPECT_FALSE(TextFades::TextBling(nullptr).IsActive());
  Advance(2);
  EXPECT_FALSE(called);
  EXPECT_EQ(log.Count("no text control"), 2);
}

}  // namespace
}  // namespace GameData::Scripts::UIWnd
