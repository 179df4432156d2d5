#pragma once
// XML form of described records, after .NET XmlSerializer conventions (pugixml documents).
//
// Each field appears in its XmlForm: Attribute (a scalar as name="value"; empty strings, which stand
// for null, are left out, numbers, booleans and enums are always written), Element (a child element;
// an empty optional or string is left out; a list is a wrapper element holding one element per item,
// named xmlItemName or the item type's xmlName), Text (the element's own text), Repeated (a list as
// one element per item, named xmlName, without a wrapper) or Ignore. Attribute and Text apply to
// scalars (numbers, booleans, strings, enums) and act as Element for anything else; object references
// have no XML form. Vec2, Vec3 and Color are elements with children x, y[, z] / r, g, b, a.
// Values: culture-independent numbers, floats in their shortest round-trip text, "true"/"false",
// enums by member name. Text is kept exactly as it is (the codec never trims), except that line ends
// read back as "\n", as XML requires.
//
// Reading accepts attributes in any order, ignores unknown attributes and elements (the namespace
// declarations among them) and leaves the current value wherever an attribute or element is missing.
// A malformed value (an enum name that is not a member, a bad or out-of-range number) fails with one
// line naming the path, e.g. "PlotData.Chapter[0].Plot[2].PlotType: 'Dialogue' is not a member of
// PlotType (Dialog, Book, …)", with "line L: " before it when read from UTF-8 text. Every failing call
// hands that line to *error when given, and otherwise logs it as an error.
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "engine/record/record.h"

namespace engine::rec {

/// The document for a record: declaration <?xml version="1.0" encoding="utf-8"?>, root element named
/// type.xmlName with xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" and
/// xmlns:xsd="http://www.w3.org/2001/XMLSchema". Replaces whatever out held.
void ToXml(const TypeDesc& type, const void* value, pugi::xml_document& out);

/// The document's text, indented with two spaces, UTF-8 without a byte-order mark.
std::string ToXmlString(const TypeDesc& type, const void* value);

/// Reads a record from a document (whose root element must be named type.xmlName) or from an element
/// (whatever its name). Missing attributes and elements keep the current values.
bool FromXml(const TypeDesc& type, const pugi::xml_node& node, void* value, std::string* error = nullptr);

/// Parses text (UTF-8 or UTF-16, with or without a byte-order mark) as FromXmlString does; false with
/// "XML parse error at line L, column C: what" in *error (when given) when it is not well-formed.
bool ParseXml(std::string_view text, pugi::xml_document& doc, std::string* error = nullptr);

/// Parses text (UTF-8 or UTF-16, with or without a byte-order mark) and reads the record from it.
bool FromXmlString(const TypeDesc& type, std::string_view text, void* value, std::string* error = nullptr);

template <class T>
std::string ToXmlString(const T& value) {
  return ToXmlString(TypeOf<T>(), &value);
}

template <class T>
bool FromXmlString(std::string_view text, T& value, std::string* error = nullptr) {
  return FromXmlString(TypeOf<T>(), text, &value, error);
}

}  // namespace engine::rec
