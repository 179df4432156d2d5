#pragma once
// The character table: each character's full name, short name, sex code, ring colour and further
// property ids. Read once at boot (binary table); the XML form is the authors' source.
//
// Root-namespace records of the data files (binary class names without a namespace), kept in
// GameData::Scripts::Model in C++.
#include <string>
#include <vector>

#include "engine/record/record.h"
#include "framework/resource/excel_base.h"
#include "game/model/property.h"

namespace GameData::Scripts::Model {

struct CharacterInfo {
  std::string Narrow;  ///< the short name that scripted scene objects of this character carry
  std::string Sex;     ///< "0" = female, any other text = male
  std::string Color;   ///< ring colour as RRGGBB or RRGGBBAA hexadecimal, no "#"; empty for none
  std::vector<Property> propertyList;  ///< further property ids of this character (values unused)

  bool operator==(const CharacterInfo&) const = default;
  /// Attributes Narrow, Sex, Color and Property children; binary class "CharacterInfo".
  static const engine::rec::TypeDesc& Describe();
};

struct Character {
  std::string Name;  ///< the full name: the speaker's name in dialogue and the character's own property id
  CharacterInfo characterInfo;

  bool operator==(const Character&) const = default;
  /// Attribute Name and a CharacterInfo child; binary class "Character".
  static const engine::rec::TypeDesc& Describe();
};

/// The root element Characters, one Character element per character.
struct Characters : NoltFramework::ResFram::ConifigFrame::ExcelBase {
  std::vector<Character> characterList;

  bool operator==(const Characters& other) const { return characterList == other.characterList; }
  /// The root element Characters with Character children; binary class "Characters".
  static const engine::rec::TypeDesc& Describe();
};

}  // namespace GameData::Scripts::Model
