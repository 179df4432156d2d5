/*
 * Describes the event table for its binary and XML forms, built on the first call and shared
 * afterwards.
 */
#include "game/model/event_data.h"

#include "engine/record/nrbf/nrbf_record.h"

namespace GameData::Scripts::Model {

const engine::rec::TypeDesc& EventData::Describe() {
  using engine::rec::XmlForm;
  // Both lists hold the same record type, so in XML the element name alone tells a switch event
  // from a property event.
  static const auto& d = engine::rec::RecordBuilder<EventData>("EventData")
                             .Nrbf("EventData", engine::nrbf::kDefaultLibrary)
                             .Field("SwitchSetEventList", &EventData::SwitchSetEventList,
                                    {.xml = XmlForm::Repeated, .xmlName = "SwitchSetEvent"})
                             .Field("PropertySetEventList", &EventData::PropertySetEventList,
                                    {.xml = XmlForm::Repeated, .xmlName = "PropertySetEvent"})
                             .Build();
  return d;
}

}  // namespace GameData::Scripts::Model
