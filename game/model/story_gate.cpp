/*
 * Tests get-events against the player's switches and properties, and turns the outcome into the
 * next plot id or a yes or no for a choice. ExamineGateEvent classifies one event without deciding
 * anything; WalkGate hands each finding to the caller's rule and, at the first that decides, lets
 * Destination pick the id. ChoiceOffered uses the same findings but looks for one event that
 * holds. The state is only read.
 */
#include "game/model/story_gate.h"

#include "framework/util/nolt_log.h"
#include "game/model/text_util.h"

namespace GameData::Scripts::Model {
namespace {

using NoltFramework::Util::NoltLog;
using NoltFramework::Util::TextUtil;

/// Whether the property's value reaches the decimal amount (an error line and false when the
/// amount is not a number).
bool PropertyReaches(int32_t current, const std::string& amount, const std::string& id, GateLog log) {
  // An amount equal to the current value is enough: with 5 held, "5" is met and "6" is short.
  // "five" is short whatever is held.
  std::optional<int32_t> required = TextUtil::ParseInt32(amount);
  if (!required) {
    if (log == GateLog::Write) NoltLog::LogError("Story: the amount \"" + amount + "\" required of the property " + id +
                      " is not a decimal integer; it counts as not met");
    return false;
  }
  return current >= *required;
}

/// Where the deciding event sends the story, with its log line.
std::string Destination(const Model::PlotItem& item, const Model::GetEvent& event, GateFinding finding) {
  // Needs an item with a gate; WalkGate returns before this when there is none.
  const Model::GetEvents& gate = *item.GetEvents;
  switch (finding) {
    case GateFinding::PropertyShort:
      NoltLog::LogWarn("属性值不够...");
      return item.NextPlotId;
    case GateFinding::SwitchMismatch:
      if (gate.NoMatchNextPlotId != "end") return gate.NoMatchNextPlotId;
      NoltLog::LogError("没有可以匹配该开关事件 " + event.Id + " 的 Plot。该事件的目的是：" + gate.Des);
      return item.NextPlotId;
    case GateFinding::SwitchUnset:
      if (event.EventType == EventType::SwitchBool) NoltLog::LogWarn(event.Id + " 事件未触发");
      return gate.NoMatchNextPlotId;
    // Neither rule here decides on PropertyUnset or PropertyEnough; SwitchMatch comes from
    // SkipGateRule.
    case GateFinding::PropertyUnset:
    case GateFinding::PropertyEnough:
    case GateFinding::SwitchMatch:
      break;
  }
  return item.NextPlotId;
}

}  // namespace

GateCheck ExamineGateEvent(const Model::GetEvent& event, const StoryState& state, GateLog log) {
  if (event.EventType == EventType::Property) {
    const int32_t* current = state.properties.Find(event.Id);
    if (!current) return {GateFinding::PropertyUnset, std::nullopt};
    const bool enough = PropertyReaches(*current, event.Value, event.Id, log);
    // The current value is returned even when the amount is unreadable, so WalkGate can still log
    // the comparison.
    return {enough ? GateFinding::PropertyEnough : GateFinding::PropertyShort, *current};
  }
  // Every event type other than Property is looked up as a switch, and its value is compared as
  // exact text.
  const std::string* value = state.switches.Find(event.Id);
  if (!value) return {GateFinding::SwitchUnset, std::nullopt};
  return {*value == event.Value ? GateFinding::SwitchMatch : GateFinding::SwitchMismatch, std::nullopt};
}

// Findings not named here let the walk go on to the next event, among them an unset switch of a
// type other than SwitchBool.
bool StepGateRule(GateFinding finding, const Model::GetEvent& event) {
  return finding == GateFinding::PropertyShort || finding == GateFinding::SwitchMismatch ||
         (finding == GateFinding::SwitchUnset && event.EventType == EventType::SwitchBool);
}

bool SkipGateRule(GateFinding finding, const Model::GetEvent&) {
  return finding == GateFinding::PropertyShort || finding == GateFinding::SwitchMatch ||
         finding == GateFinding::SwitchMismatch;
}

std::optional<std::string> WalkGate(const Model::PlotItem& item, GateRule rule, const StoryState& state) {
  if (!item.GetEvents) return std::nullopt;
  for (const Model::GetEvent& event : item.GetEvents->GetEventList) {
    const GateCheck check = ExamineGateEvent(event, state);
    // Logged before the rule is asked, so a property that is met shows up too.
    if (check.current) NoltLog::LogWarn("需要值: " + event.Value + "，当前值：" + std::to_string(*check.current));
    if (rule(check.finding, event)) return Destination(item, event, check.finding);
  }
  return std::nullopt;
}

// A short property does not refuse the choice, since a later event may still hold. A gate with an
// empty event list refuses it, unlike a missing gate.
bool ChoiceOffered(const Model::Select& choice, const StoryState& state, GateLog log) {
  if (!choice.GetEvents) return true;
  for (const Model::GetEvent& event : choice.GetEvents->GetEventList) {
    switch (ExamineGateEvent(event, state, log).finding) {
      case GateFinding::PropertyEnough:
      case GateFinding::SwitchMatch:
        return true;
      case GateFinding::PropertyShort:
        if (log == GateLog::Write) NoltLog::LogWarn("属性值不够...");
        break;
      case GateFinding::PropertyUnset:
      case GateFinding::SwitchUnset:
      case GateFinding::SwitchMismatch:
        break;
    }
  }
  return false;
}

}  // namespace GameData::Scripts::Model
