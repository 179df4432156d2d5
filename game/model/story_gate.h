#pragma once
// The walk over a plot item's gate, shared by the story's step and the developer skip, and the
// test of a choice's gate. The gate's events are read in order against the story's switches and
// properties; each comparison of a
// property that exists is logged, and the first event whose finding the caller's rule counts as
// deciding sends the story on. What each finding means is the caller's: the step shows the item
// when nothing decides, the skip stops there.
#include <cstdint>
#include <optional>
#include <string>

#include "game/model/plot_data.h"
#include "game/model/story_state.h"

namespace GameData::Scripts::Model {

/// What one get-event finds in the player's state.
enum class GateFinding {
  PropertyUnset,   ///< the property does not exist
  PropertyEnough,  ///< the property reaches the event's value
  PropertyShort,   ///< the property is below it (or the value is not a decimal integer)
  SwitchUnset,     ///< the switch is not set
  SwitchMatch,     ///< the switch holds the event's value
  SwitchMismatch,  ///< the switch holds another value
};

/// Whether examining a gate writes its log lines (a second look at a gate already shown does not).
enum class GateLog { Write, Quiet };

/// One event examined: its finding and, for a property that exists, its current value.
struct GateCheck {
  GateFinding finding;
  std::optional<int32_t> current;
};

/// Whether a finding decides where the story goes; the walk stops at the first event that does.
using GateRule = bool (*)(GateFinding finding, const Model::GetEvent& event);

/// Examines one event against the state. A property amount that is not a decimal integer writes
/// an error line and counts as short.
GateCheck ExamineGateEvent(const Model::GetEvent& event, const StoryState& state, GateLog log = GateLog::Write);

/// The story's step: a short property, a mismatched switch and an unset SwitchBool switch decide.
bool StepGateRule(GateFinding finding, const Model::GetEvent& event);
/// The developer skip: a short property and a switch that is set (matching or not) decide.
bool SkipGateRule(GateFinding finding, const Model::GetEvent& event);

/// Walks item's gate under rule: the id the deciding event sends the story to, or none when no
/// event decides (or the item has no gate). A short property sends it to the item's NextPlotId
/// with "属性值不够..."; a mismatch to the gate's NoMatchNextPlotId, or to the item's NextPlotId
/// with an error line when that is "end"; an unset switch to NoMatchNextPlotId (with
/// "<id> 事件未触发" for a SwitchBool one); any other finding to the item's NextPlotId.
std::optional<std::string> WalkGate(const Model::PlotItem& item, GateRule rule, const StoryState& state);

/// Whether a choice's gate lets it be offered: one of its events that holds (a property that
/// reaches its amount, a switch that holds its value) is enough; no gate offers it. A short
/// property warns "属性值不够...".
bool ChoiceOffered(const Model::Select& choice, const StoryState& state, GateLog log = GateLog::Write);

}  // namespace GameData::Scripts::Model
