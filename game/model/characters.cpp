/*
 * Describes the character table once for both of its stored forms. In each description Nrbf gives
 * the binary class and library, while the field options give the XML shape. The three records
 * nest, from the table to a character to its details.
 */
#include "game/model/characters.h"

#include "engine/record/nrbf/nrbf_record.h"

namespace GameData::Scripts::Model {

using engine::rec::RecordBuilder;
using engine::rec::XmlForm;

// The description is built on the first call and held by a function static, so later calls return
// the same object.
const engine::rec::TypeDesc& CharacterInfo::Describe() {
  static const auto& d = RecordBuilder<CharacterInfo>("CharacterInfo")
                             .Nrbf("CharacterInfo", engine::nrbf::kDefaultLibrary)
                             .Field("Narrow", &CharacterInfo::Narrow, {.xml = XmlForm::Attribute})
                             .Field("Sex", &CharacterInfo::Sex, {.xml = XmlForm::Attribute})
                             .Field("Color", &CharacterInfo::Color, {.xml = XmlForm::Attribute})
                             .Field("propertyList", &CharacterInfo::propertyList,
                                    {.xml = XmlForm::Repeated, .xmlName = "Property"})
                             .Build();
  return d;
}

// The member characterInfo appears in XML as CharacterInfo, hence the separate xmlName.
const engine::rec::TypeDesc& Character::Describe() {
  static const auto& d = RecordBuilder<Character>("Character")
                             .Nrbf("Character", engine::nrbf::kDefaultLibrary)
                             .Field("Name", &Character::Name, {.xml = XmlForm::Attribute})
                             .Field("characterInfo", &Character::characterInfo,
                                    {.xml = XmlForm::Element, .xmlName = "CharacterInfo"})
                             .Build();
  return d;
}

// Character elements stand directly below the root, one for each entry of characterList, with no
// element around the list.
const engine::rec::TypeDesc& Characters::Describe() {
  static const auto& d = RecordBuilder<Characters>("Characters")
                             .Nrbf("Characters", engine::nrbf::kDefaultLibrary)
                             .Field("characterList", &Characters::characterList,
                                    {.xml = XmlForm::Repeated, .xmlName = "Character"})
                             .Build();
  return d;
}

}  // namespace GameData::Scripts::Model
