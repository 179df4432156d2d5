/*
 * Describes Property to the record library, as two XML attributes and as a binary class.
 */
#include "game/model/property.h"

#include "engine/record/nrbf/nrbf_record.h"

namespace GameData::Scripts::Model {

const engine::rec::TypeDesc& Property::Describe() {
  using engine::rec::XmlForm;
  // Built on the first call, then shared. The strings are names in the data, so renaming a C++
  // member must leave them unchanged.
  static const auto& d = engine::rec::RecordBuilder<Property>("Property")
                             .Nrbf("Property", engine::nrbf::kDefaultLibrary)
                             .Field("Id", &Property::Id, {.xml = XmlForm::Attribute})
                             .Field("Value", &Property::Value, {.xml = XmlForm::Attribute})
                             .Build();
  return d;
}

}  // namespace GameData::Scripts::Model
