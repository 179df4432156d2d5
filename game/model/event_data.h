#pragma once
// The document of an event table: every switch or property event that the story's choices can
// set, one per id. The switch table (SwitchEventData.xml) holds only SwitchSetEvent elements, the
// property table (PropertyEventData.xml) only PropertySetEvent elements, each a SetEvent.
#include <vector>

#include "engine/record/record.h"
#include "game/model/plot_data.h"

namespace GameData::Scripts::Model {

struct EventData {
  std::vector<SetEvent> SwitchSetEventList;
  std::vector<SetEvent> PropertySetEventList;

  bool operator==(const EventData&) const = default;
  /// The root element EventData with repeated SwitchSetEvent and PropertySetEvent children.
  static const engine::rec::TypeDesc& Describe();
};

}  // namespace GameData::Scripts::Model
