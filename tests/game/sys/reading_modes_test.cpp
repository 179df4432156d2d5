// Auto-advance and the skip of read lines, frame by frame: when each goes on, waits and stops.
#include "game/sys/reading_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"

namespace GameData::Scripts::testing {
namespace {

using Model::Waiting;
using Sys::ReadingModes;

/// A read line of ten characters in the dialogue box, nothing holding it.
ReadingModes::Scene ReadLine(const std::string& place = "c1/c1-a") {
  // The common starting point of the cases: each changes just the fields it is about. The ten
  // characters and the delay of 1 match the values passed to AutoSeconds in the tests below.
  ReadingModes::Scene scene;
  scene.waiting = Waiting::Dialogue;
  scene.place = place;
  scene.read = true;
  scene.characters = 10;
  scene.autoDelay = 1;
  return scene;
}

// One row of the table: the switches set beforehand, the scene, the time waited, then whether the
// story goes on and how both switches stand afterwards.
struct Case {
  const char* name;
  bool autoOn, skipOn;
  ReadingModes::Scene scene;
  float seconds;  ///< waited before the last frame
  bool goesOn;
  bool autoAfter, skipAfter;
};

// Takes the scene by value, so the change is made to a copy and can be written inline in a row.
ReadingModes::Scene With(ReadingModes::Scene scene, auto&& change) {
  change(scene);
  return scene;
}

TEST(ReadingModesTest, EachModeGoesOnWaitsOrStopsAsTheSceneSays) {
  engine::Runtime runtime;
  NoltFramework::Util::NoltLog::InitEngine();
  const float autoSeconds = ReadingModes::AutoSeconds(10, 1);
  // The two modes differ in what a hindrance does. Auto only waits and stays on through typing,
  // choices, book pages, set pieces and fades, while the skip turns itself off at an unread line,
  // a choice or a set piece. Holding Ctrl skips without touching the switch, so skipAfter stays
  // false there. Waiting::Nothing turns both off.
  const Case cases[] = {
      {"auto goes on once the line stayed its time", true, false, ReadLine(), autoSeconds, true, true, false},
      {"auto waits while the line is young", true, false, ReadLine(), autoSeconds - 0.2f, false, true, false},
      {"auto waits for the typing", true, false, With(ReadLine(), [](auto& s) { s.typed = false; }), 10, false, true,
       false},
      {"auto waits at a choice", true, false, With(ReadLine(), [](auto& s) { s.waiting = Waiting::Choice; }), 10,
       false, true, false},
      {"auto waits at a book page", true, false, With(ReadLine(), [](auto& s) { s.waiting = Waiting::Book; }), 10,
       false, true, false},
      {"auto waits through a set piece", true, false, With(ReadLine(), [](auto& s) { s.setPiece = true; }), 10, false,
       true, false},
      {"auto waits while a fade holds the story", true, false, With(ReadLine(), [](auto& s) { s.busy = true; }), 10,
       false, true, false},
      {"the skip passes a read line", false, true, ReadLine(), ReadingModes::kSkipSeconds, true, false, true},
      {"the skip passes a read book page", false, true, With(ReadLine(), [](auto& s) { s.waiting = Waiting::Book; }),
       ReadingModes::kSkipSeconds, true, false, true},
      {"the skip stops at the first unread line", false, true, With(ReadLine(), [](auto& s) { s.read = false; }), 1,
       false, false, false},
      {"the skip stops at a choice", false, true, With(ReadLine(), [](auto& s) { s.waiting = Waiting::Choice; }), 1,
       false, false, false},
      {"the skip stops at a set piece", false, true, With(ReadLine(), [](auto& s) { s.setPiece = true; }), 1, false,
       false, false},
      {"Ctrl held skips a read line", false, false, With(ReadLine(), [](auto& s) { s.ctrlHeld = true; }),
       ReadingModes::kSkipSeconds, true, false, false},
      {"Ctrl held only waits at an unread line", false, false, With(ReadLine(), [](auto& s) {
         // Ctrl is held and the line is unread at once, so reading state wins over the key: the
         // story does not go on.
         s.ctrlHeld = true;
         s.read = false;
       }), 1, false, false, false},
      {"the start menu stops both", true, true, With(ReadLine(), [](auto& s) { s.waiting = Waiting::Nothing; }), 1,
       false, false, false},
  };
  for (const Case& c : cases) {
    // A fresh object for each row, so that no time or switch carries over from the one before.
    ReadingModes modes;
    modes.SetAuto(c.autoOn);
    modes.SetSkip(c.skipOn);
    // The first update brings the scene in with no time passed. No mode may go on then, not even
    // the skip, so the second update alone decides the row.
    EXPECT_FALSE(modes.Update(0, c.scene)) << c.name << ": nothing at once";
    EXPECT_EQ(modes.Update(c.seconds, c.scene), c.goesOn) << c.name;
    EXPECT_EQ(modes.Auto(), c.autoAfter) << c.name;
    EXPECT_EQ(modes.SkipToggled(), c.skipAfter) << c.name;
  }
}

TEST(ReadingModesTest, ALongerLineStaysLongerAndANewLineStartsItsOwnTime) {
  // The time grows with the number of characters and with the delay, each tried with the other
  // held fixed.
  EXPECT_GT(ReadingModes::AutoSeconds(60, 1), ReadingModes::AutoSeconds(10, 1));
  EXPECT_GT(ReadingModes::AutoSeconds(10, 3), ReadingModes::AutoSeconds(10, 1));
  ReadingModes modes;
  modes.SetAuto(true);
  const float wait = ReadingModes::AutoSeconds(10, 1);
  EXPECT_FALSE(modes.Update(wait - 0.1f, ReadLine("c1/c1-a")));
  // Together the two updates last wait + 0.1, enough to go on if the time ran through. The place
  // has changed from c1-a to c1-b, so the count starts again and only 0.2 has passed.
  EXPECT_FALSE(modes.Update(0.2f, ReadLine("c1/c1-b"))) << "the time of the line before does not count";
  modes.PlayerStepped();
  EXPECT_FALSE(modes.Auto()) << "a tap of the player's stops auto";
}

}  // namespace
}  // namespace GameData::Scripts::testing
