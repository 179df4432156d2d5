#pragma once
// Builders for the items of small test stories.
#include <initializer_list>
#include <string>
#include <vector>

#include "game/model/plot_data.h"

namespace GameData::Scripts::testing {

namespace story {

using Model::EventType;
using Model::PlotItem;

/// A dialogue line; Left side unless right.
PlotItem Line(const std::string& id, const std::string& next, const std::string& content, bool right = false,
              Model::DialogType type = Model::DialogType::Dialogue, const std::string& name = "危澜");
PlotItem Narration(const std::string& id, const std::string& next, const std::string& content);
PlotItem Place(const std::string& id, const std::string& next, const std::string& name, const std::string& date = "");
PlotItem Page(const std::string& id, const std::string& next, const std::string& name, const std::string& content);

/// One choice; hidden for SpecialHide.
Model::Select Choice(const std::string& content, const std::string& next, EventType type = EventType::SwitchBool);
PlotItem Choices(const std::string& id, std::vector<Model::Select> choices);

/// A gate of one event.
Model::GetEvents Gate(EventType type, const std::string& id, const std::string& value, const std::string& noMatch = "",
                      const std::string& des = "");
/// A set-event list.
Model::SetEvents Sets(std::initializer_list<Model::SetEvent> events, EventType type = EventType::SwitchBool);
Model::SetEvent SetSwitch(const std::string& id, const std::string& value);
Model::SetEvent AddTo(const std::string& id, const std::string& amount);

}  // namespace story

}  // namespace GameData::Scripts::testing
