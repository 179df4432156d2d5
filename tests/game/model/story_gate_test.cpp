// One table for the walk over a gate as the story's step and the developer skip take it.
#include "game/model/story_gate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "game/model/story.h"

namespace GameData::Scripts::Model {
namespace {

using engine::LogSeverity;
using Model::EventType;

/// The player's state a case starts from: properties set to amounts, switches to values.
struct Preset {
  const char* id;
  // Text for both kinds: a property's amount goes through std::stoi and so has to be a number,
  // while a switch takes the text as it is.
  const char* value;
};

// One gate with the player's state before it and the outcome under both rules. A row is run twice,
// so step and skip are judged on equal ground.
struct Case {
  const char* name;
  std::vector<Model::GetEvent> events;
  // Where a switch gate that fails sends the story. A short property ignores it and goes to
  // c1-next, and so does a mismatch when this is "end".
  const char* noMatch;
  std::vector<Preset> properties;
  std::vector<Preset> switches;
  std::optional<std::string> step;  // where the step sends the story; none: the item is shown
  std::optional<std::string> skip;  // where the skip walks; none: it stops at the item
  const char* line;                 // a line the walk writes ("" for none)
  // Counts only when line is not empty.
  LogSeverity severity;
};

// The rules part in two places. A matching SwitchBool shows the item to the step, while the skip
// walks on to c1-next; an unset one sends the step to c1-other, while the skip stops. In the last
// row the step passes the held a and is decided by the unset b, but the skip is already decided by
// a.
TEST(StoryGateTest, TheStepAndTheSkipWalkOneGateEachByItsRule) {
  // Both names hold nullopt; they let a row say what the empty result means to the step and to the
  // skip.
  const std::optional<std::string> shown;
  const std::optional<std::string> stops;
  const Case cases[] = {
      {"property short", {{"勇气", "3", EventType::Property}}, "c1-other", {{"勇气", "2"}}, {},
       "c1-next", "c1-next", "属性值不够...", LogSeverity::Warning},
      {"property enough", {{"勇气", "3", EventType::Property}}, "c1-other", {{"勇气", "3"}}, {},
       shown, stops, "需要值: 3，当前值：3", LogSeverity::Warning},
      {"property amount not a number", {{"勇气", "三", EventType::Property}}, "c1-other", {{"勇气", "9"}}, {},
       "c1-next", "c1-next", "is not a decimal integer", LogSeverity::Error},
      {"property unset", {{"勇气", "3", EventType::Property}}, "c1-other", {}, {}, shown, stops, "", LogSeverity::Info},
      {"SwitchBool unset", {{"s", "true", EventType::SwitchBool}}, "c1-other", {}, {},
       "c1-other", stops, "s 事件未触发", LogSeverity::Warning},
      {"SwitchBool mismatch", {{"s", "true", EventType::SwitchBool}}, "c1-other", {}, {{"s", "false"}},
       "c1-other", "c1-other", "", LogSeverity::Info},
      {"SwitchBool match", {{"s", "true", EventType::SwitchBool}}, "c1-other", {}, {{"s", "true"}},
       shown, "c1-next", "", LogSeverity::Info},
      {"SwitchValue unset", {{"s", "true", EventType::SwitchValue}}, "c1-other", {}, {}, shown, stops, "",
       LogSeverity::Info},
      {"mismatch to end", {{"s", "true", EventType::SwitchValue}}, "end", {}, {{"s", "false"}},
       "c1-next", "c1-next", "没有可以匹配该开关事件 s 的 Plot。该事件的目的是：开门", LogSeverity::Error},
      {"the first deciding event wins",
       {{"a", "x", EventType::SwitchValue}, {"b", "true", EventType::SwitchBool}}, "c1-other", {}, {{"a", "x"}},
       "c1-other", "c1-next", "b 事件未触发", LogSeverity::Warning},
  };
  for (const Case& c : cases) {
    for (const bool isStep : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (isStep ? " (step)" : " (skip)"));
      // Runtime, log and state are new for each run, so a line the step wrote cannot satisfy or
      // spoil the check of the skip.
      engine::Runtime runtime;
      engine::LogCapture log;
      NoltFramework::Util::NoltLog::InitEngine();
      StoryState state;
      state.started = true;
      for (const Preset& p : c.properties) state.properties.Set(p.id, std::stoi(p.value));
      for (const Preset& s : c.switches) SetSwitch(state, s.id, s.value);

      // The item's own next differs from the gate's c1-other, so the result tells which of the two
      // links was taken.
      Model::PlotItem item(Model::PlotType::Dialog, "c1-gated", "c1-next");
      // The first field is the gate's purpose, which the error of the "mismatch to end" row
      // quotes.
      item.GetEvents = Model::GetEvents{"开门", c.noMatch, c.events};
      std::optional<std::string> goesTo = WalkGate(item, isStep ? StepGateRule : SkipGateRule, state);
      EXPECT_EQ(goesTo, isStep ? c.step : c.skip);
      const std::string line = c.line;
      // Rows that expect this warning expect it from the step alone. For "SwitchBool unset" the
      // step has to write it, and the skip passes over the first check and has to meet the second,
      // which wants it absent.
      const bool unsetWarning = line.find("事件未触发") != std::string::npos;
      if (!line.empty() && (isStep || !unsetWarning)) {
        EXPECT_TRUE(log.Contains(line, c.severity));
      }
      if (!isStep || !unsetWarning) {
        EXPECT_FALSE(log.Contains("事件未触发")) << "only the step warns, and only of an unset SwitchBool switch";
      }
    }
  }
}

TEST(StoryGateTest, AnItemWithoutAGateIsShownAndTheSkipDecidesNothing) {
  engine::Runtime runtime;
  Model::PlotItem item(Model::PlotType::Dialog, "c1-a", "c1-b");
  // WalkGate accepts a const state, so walking a gate cannot change what the player holds.
  const StoryState state;
  EXPECT_EQ(WalkGate(item, StepGateRule, state), std::nullopt);
  EXPECT_EQ(WalkGate(item, SkipGateRule, state), std::nullopt);
}

}  // namespace
}  // namespace GameData::Scripts::Model
