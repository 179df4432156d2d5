// The way back through a play, on the model alone: a small story with a choice that sets a switch
// and a property, stepped, rolled back and forward, and picked again.
#include "game/model/rollback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "game/model/plot_builders.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using Model::Rollback;
using Model::Story;
using Model::StoryState;

// The tests move as a player would: Step lets the story advance and then notes the place it
// reached, and Back, Forward or BackTo return to noted places. The story is bound to the
// StoryState held here, so the tests read what a restore left directly from state.
class RollbackTest : public ::testing::Test {
 protected:
  // The book leads over c1-a, c1-b and c1-q to the option c1-o, whose two ways meet again at
  // c1-after. Each way leaves its own amounts, so a leftover of the other one shows: east ends
  // with 勇气 2 + 1 = 3 and 细心 0, west with 勇气 0 and 细心 1.
  RollbackTest() {
    NoltFramework::Util::NoltLog::InitEngine();
    Model::PlotItem pick = Choices("c1-o", {Choice("走东门", "c1-east"), Choice("走西门", "c1-west")});
    pick.Option->SelectList[0].SetEvents = Sets({SetSwitch("路线", "东"), AddTo("勇气", "2")});
    pick.Option->SelectList[1].SetEvents = Sets({SetSwitch("路线", "西"), AddTo("细心", "1")});
    Model::PlotItem east = Line("c1-east", "c1-after", "东门外没有人。");
    east.SetEvents = Sets({AddTo("勇气", "1")}, Model::EventType::Property);
    auto data = std::make_shared<Model::PlotData>();
    Model::Chapter chapter;
    chapter.Id = "c1";
    chapter.PlotItemList = {Page("c1-p1", "c1-a", "手记", "写下"), Line("c1-a", "c1-b", "到了。"),
                            Narration("c1-b", "c1-q", "雨停了。"), Line("c1-q", "c1-o", "走哪边？"), pick, east,
                            Line("c1-west", "c1-after", "西门有灯。"), Line("c1-after", "end", "天亮了。")};
    data->ChapterList.push_back(std::move(chapter));
    story.SetPlotData(std::move(data));
    cast.characterList = {{"林栖", {"林", "0", "", {{"勇气", 0}, {"细心", 0}}}}};
  }

  /// One step, then the checkpoint, as the game takes them.
  void Step(Model::Beats beats) {
    (void)beats;
    // The argument was evaluated before this body runs, so the note sees the story after its move.
    rollback.Note(story);
  }
  void Tap() { Step(story.Tap()); }
  void Choose(int32_t index) { Step(story.Choose(index)); }

  // Find gives null for an id the state does not hold; -9999 keeps such a property apart from one
  // that stands at 0.
  int32_t Property(const std::string& id) const {
    const int32_t* value = state.properties.Find(id);
    return value ? *value : -9999;
  }
  std::string Switch(const std::string& id) const {
    const std::string* value = state.switches.Find(id);
    return value ? *value : "<unset>";
  }
  /// The history as "kind:plotId" words.
  std::string History() const {
    std::string out;
    for (const Model::HistoryEntry& entry : state.history) {
      // The kind is written as its number, 2 for a book page and 3 for a choice in the
      // expectations below, so renumbering the enum changes the expected words.
      out += (out.empty() ? "" : " ") + std::to_string(static_cast<int>(entry.kind)) + ":" + entry.plotId;
    }
    return out;
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  Model::Characters cast;
  StoryState state;
  // Must stay below state, which it is bound to when it is built: members are initialised in the
  // order they are declared.
  Story story{state};
  Rollback rollback;
};

TEST_F(RollbackTest, BackAcrossAChoiceRestoresEverythingAndAnotherPickGoesOnFromThere) {
  Step(story.NewGame(&cast, 1));
  for (int k = 0; k < 4; ++k) Tap();  // the book, c1-a, c1-b, c1-q: the option shows
  ASSERT_EQ(state.plotId, "c1-o");
  const std::string historyAtTheOption = History();
  Choose(0);
  ASSERT_EQ(state.plotId, "c1-east");
  EXPECT_EQ(Switch("路线"), "东");
  EXPECT_EQ(Property("勇气"), 3) << "the choice's 2 and the line's 1";
  // Six places were noted and the one the story stands at does not count, which leaves the book,
  // c1-a, c1-b, c1-q and c1-o behind it.
  EXPECT_EQ(rollback.Depth(), 5u);

  ASSERT_TRUE(rollback.Back(story));
  EXPECT_EQ(state.plotId, "c1-o");
  EXPECT_EQ(story.WaitingFor(), Model::Waiting::Choice) << "the option is offered again";
  EXPECT_EQ(Switch("路线"), "<unset>") << "switches as they were when the option showed";
  EXPECT_EQ(Property("勇气"), 0);
  EXPECT_EQ(History(), historyAtTheOption) << "the choice taken and the line after it leave the history";

  ASSERT_TRUE(rollback.Forward(story)) << "forward again along the same path";
  EXPECT_EQ(state.plotId, "c1-east");
  EXPECT_EQ(Property("勇气"), 3);
  EXPECT_EQ(Switch("路线"), "东");
  EXPECT_NE(History().find("3:c1-o"), std::string::npos) << "the choice comes back into the history";
  EXPECT_FALSE(rollback.Forward(story)) << "nothing beyond where the play had got";

  ASSERT_TRUE(rollback.Back(story));
  Choose(1);
  EXPECT_EQ(state.plotId, "c1-west");
  EXPECT_EQ(Switch("路线"), "西") << "the other pick, from the restored state";
  // Neither the 2 of the first choice nor the 1 of c1-east may survive the way back.
  EXPECT_EQ(Property("勇气"), 0);
  EXPECT_EQ(Property("细心"), 1);
  EXPECT_EQ(rollback.AheadDepth(), 0u) << "a new path drops the way forward";
  EXPECT_FALSE(rollback.Forward(story));

  // From c1-west the five steps pass c1-o, c1-q, c1-b and c1-a and end on c1-p1.
  for (int k = 0; k < 5; ++k) ASSERT_TRUE(rollback.Back(story)) << "step " << k;
  EXPECT_EQ(state.plotId, "c1-p1") << "back to the book page";
  EXPECT_FALSE(rollback.Back(story)) << "nothing before the first place";
  EXPECT_EQ(History(), "2:c1-p1") << "the book page is all the history there was";
}

TEST_F(RollbackTest, AHistoryEntryLeadsBackToWhereItWasShown) {
  Step(story.NewGame(&cast, 1));
  for (int k = 0; k < 4; ++k) Tap();
  Choose(0);
  Tap();  // c1-after
  // History: the book, c1-a, c1-b, c1-q, the choice at c1-o, c1-east, c1-after.
  ASSERT_EQ(state.history.size(), 7u);
  // Entries count from 0, so 2 is c1-b. The later entries leave the history, but their places stay
  // ahead for Forward.
  ASSERT_TRUE(rollback.BackTo(story, 2));
  EXPECT_EQ(state.plotId, "c1-b");
  EXPECT_EQ(state.history.size(), 3u) << "the narration is the last entry again";
  ASSERT_TRUE(rollback.Forward(story));
  EXPECT_EQ(state.plotId, "c1-q");
  ASSERT_TRUE(rollback.Forward(story));
  // The two steps go over c1-o to c1-east, which puts the choice back into the history as entry 4.
  ASSERT_TRUE(rollback.Forward(story));
  ASSERT_TRUE(rollback.BackTo(story, 4)) << "the entry of the choice";
  EXPECT_EQ(state.plotId, "c1-o") << "the option it was taken at";
  EXPECT_FALSE(rollback.BackTo(story, 99)) << "no such entry";
}

TEST_F(RollbackTest, ASetPieceInProgressIsABoundary) {
  Step(story.NewGame(&cast, 1));
  Tap();
  Tap();
  ASSERT_EQ(rollback.Depth(), 2u);
  // Setting the block by hand stands in for a running script; the next note then drops the two
  // places behind.
  state.blockedSeconds = 3;  // the barrage holds the box
  rollback.Note(story);
  EXPECT_FALSE(rollback.Back(story)) << "no way back while it runs";
  EXPECT_EQ(rollback.Depth(), 0u);
  // Five seconds outlast the block of three. The place noted here is the first one to return to,
  // and the tap puts it behind the story.
  Step(story.Update(5));
  Tap();
  EXPECT_EQ(rollback.Depth(), 1u) << "the way back starts after it";
  ASSERT_TRUE(rollback.Back(story));
  EXPECT_FALSE(rollback.Back(story)) << "and stops there";
}

TEST_F(RollbackTest, TheWayBackKeepsTheLastStepsAndTheStartMenuForgetsIt) {
  Step(story.NewGame(&cast, 1));
  // With the new game's own place, kMaxSteps + 20 places would lie behind the last one, so the
  // oldest 20 have to go.
  for (size_t k = 0; k < Rollback::kMaxSteps + 20; ++k) {
    // Two places back and forth: every note is a new place.
    state.plotId = k % 2 ? "c1-a" : "c1-b";
    rollback.Note(story);
  }
  EXPECT_EQ(rollback.Depth(), Rollback::kMaxSteps);
  state.plotId = "end";
  rollback.Note(story);
  EXPECT_EQ(rollback.Depth(), 0u);
}

}  // namespace
}  // namespace GameData::Scripts::testing
