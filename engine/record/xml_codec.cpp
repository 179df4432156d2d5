/*
 * Converts described records to pugixml trees and back by walking a TypeDesc alongside the value.
 * ToXml and ToXmlString run XmlWriter, which leaves out empty strings and optionals in fields;
 * FromXml and FromXmlString reach XmlReader through ReadFrom and Read. Both sides pick attribute,
 * text, child element or repeated items by the same tests, so a change to one needs the same
 * change in the other. A field whose attribute, text or child is missing keeps the value the
 * record already had. Reading stops at the first failure, with earlier fields already stored, and
 * Read turns the reader's path and element into one error line.
 */
#include "engine/record/xml_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/log.h"

namespace engine::rec {

namespace {

// Whitespace-only text is kept where it is an element's only content (a text of spaces), and dropped
// between elements (the indentation).
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// Scalars are the kinds that fit in one piece of text, and so the only ones that can be an
// attribute or an element's own text.
bool IsScalar(Kind kind) {
  switch (kind) {
    case Kind::Bool:
    case Kind::Int32:
    case Kind::UInt32:
    case Kind::Int64:
    case Kind::Float:
    case Kind::Double:
    case Kind::String:
    case Kind::Enum: return true;
    default: return false;
  }
}

/// The scalar type of a field, looking through one optional; null when it is not a scalar.
const TypeDesc* ScalarOf(const TypeDesc& type) {
  // Only one optional is looked through: an optional of an optional gives null and is handled as a
  // child element.
  if (IsScalar(type.kind)) return &type;
  if (type.kind == Kind::Optional && IsScalar(type.element->kind)) return type.element;
  return nullptr;
}

/// Text of an element's own text and CDATA children, in order.
std::string OwnText(pugi::xml_node el) {
  std::string text;
  for (pugi::xml_node n = el.first_child(); n; n = n.next_sibling()) {
    // Text may be split over several nodes: a<![CDATA[b]]>c is three of them and gives "abc".
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
  }
  return text;
}

// Tells absent text from empty text, which OwnText cannot: an empty CDATA section counts as
// present, so a Text field is then set to empty instead of keeping its value.
bool HasOwnText(pugi::xml_node el) {
  for (pugi::xml_node n = el.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) return true;
  }
  return false;
}

std::string_view TrimXmlSpace(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  // The result is a view into s. For "  7 " both searches find index 2, so the length is 2 - 2 + 1
  // = 1; text of spaces alone gives an empty view.
  size_t begin = s.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(kSpace) - begin + 1);
}

class XmlWriter {
 public:
  /// Writes the value's attributes, text and children into el.
  void Content(const TypeDesc& type, const void* value, pugi::xml_node el, int depth) {
    // The root is depth 0, so 127 is the deepest content written. The caller has already appended
    // el, which therefore stays in the tree without content.
    if (depth >= kMaxNestingDepth) {
      if (!cutOff_) {
        Log::Error("ToXml: " + type.name + " nests deeper than " + std::to_string(kMaxNestingDepth) +
                   " levels; the rest is left out");
      }
      cutOff_ = true;
      return;
    }
    // optGet and listAt take a mutable pointer; the cast only satisfies their signatures, as the
    // writer changes nothing through it.
    void* mut = const_cast<void*>(value);
    switch (type.kind) {
      case Kind::Record:
        for (const FieldDesc& f : type.fields) Field(type, f, value, el, depth);
        return;
      case Kind::List: Items(type, value, type.element->xmlName, el, depth); return;
      case Kind::Optional:
        // An empty optional adds nothing to el. Leaving the element out altogether is up to
        // Element, which tests the optional before appending.
        if (type.ops.optHas(value)) Content(*type.element, type.ops.optGet(mut), el, depth + 1);
        return;
      case Kind::Vec2: {
        const auto& v = *static_cast<const Vec2*>(value);
        Floats(el, {{"x", v.x}, {"y", v.y}});
        return;
      }
      case Kind::Vec3: {
        const auto& v = *static_cast<const Vec3*>(value);
        Floats(el, {{"x", v.x}, {"y", v.y}, {"z", v.z}});
        return;
      }
      case Kind::Color: {
        const auto& c = *static_cast<const Color*>(value);
        Floats(el, {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}});
        return;
      }
      // A reference puts no id into the XML, and the reader accepts its element without touching
      // the value.
      case Kind::ObjectRef: return;
      default: {
        std::string text = ScalarText(type, value);
        // Only an empty string gives empty text here, and it gets no text node.
        if (!text.empty()) el.append_child(pugi::node_pcdata).set_value(text.c_str());
        return;
      }
    }
  }

 private:
  struct Axis {
    const char* name;
    float value;
  };

  void Floats(pugi::xml_node el, std::initializer_list<Axis> axes) {
    for (const Axis& a : axes) {
      // Each axis becomes a child element: a Vec2 of 1 and 0.5 gives <x>1</x><y>0.5</y>. pugixml
      // copies the text, so the temporary string may die after the call.
      el.append_child(a.name).append_child(pugi::node_pcdata).set_value(FormatFloat(a.value).c_str());
    }
  }

  std::string ScalarText(const TypeDesc& type, const void* value) {
    switch (type.kind) {
      case Kind::Bool: return *static_cast<const bool*>(value) ? "true" : "false";
      case Kind::Int32: return std::to_string(*static_cast<const int32_t*>(value));
      case Kind::UInt32: return std::to_string(*static_cast<const uint32_t*>(value));
      case Kind::Int64: return std::to_string(*static_cast<const int64_t*>(value));
      case Kind::Float: return FormatFloat(*static_cast<const float*>(value));
      case Kind::Double: return FormatDouble(*static_cast<const double*>(value));
      case Kind::String: return *static_cast<const std::string*>(value);
      case Kind::Enum: {
        int64_t n = type.ops.enumGet(value);
        // An empty name means that no member has this value. The bare number written instead fails
        // on reading, because the reader looks enum members up by name only.
        std::string name = type.EnumName(n);
        if (!name.empty()) return name;
        Log::Error("ToXml: " + std::to_string(n) + " is not a member of " + type.name +
                   "; the file will not read back");
        return std::to_string(n);
      }
      default: return {};
    }
  }

  void Field(const TypeDesc& owner, const FieldDesc& f, const void* record, pugi::xml_node el, int depth) {
    if (f.xmlForm == XmlForm::Ignore) return;
    // For a property this runs the getter and owns the temporary that value points to below, so it
    // must live until the end of the method. It is not committed: writing calls no setter.
    FieldValue field(f, record);
    if (!field.Get()) {
      Log::Error("ToXml: " + owner.name + "." + f.name + " of type " + f.type->name + " has no default value");
      return;
    }
    const TypeDesc* type = f.type;
    void* value = field.Get();
    const TypeDesc* scalar = ScalarOf(*type);
    // A type that is not scalar ignores the Attribute and Text forms and falls through to a child
    // element, so a Vec3 marked Attribute is still written as an element named xmlName.
    if (scalar && (f.xmlForm == XmlForm::Attribute || f.xmlForm == XmlForm::Text)) {
      if (type->kind == Kind::Optional) {
        if (!type->ops.optHas(value)) return;
        value = type->ops.optGet(value);
      }
      std::string text = ScalarText(*scalar, value);
      // An empty string leaves no attribute at all, not one with an empty value.
      if (text.empty()) return;
      if (f.xmlForm == XmlForm::Attribute) {
        el.append_attribute(f.xmlName.c_str()).set_value(text.c_str());
      } else {
        el.append_child(pugi::node_pcdata).set_value(text.c_str());
      }
    } else if (f.xmlForm == XmlForm::Repeated && type->kind == Kind::List) {
      // There is no wrapper, so the items go straight under el and the depth does not grow for the
      // list itself.
      Items(*type, value, f.xmlName, el, depth);
    } else {
      Element(*type, value, f.xmlName, f.xmlItemName, el, depth);
    }
  }

  /// A child element named name for the value; left out for an empty optional or string.
  void Element(const TypeDesc& type, const void* value, const std::string& name, const std::string& itemName,
               pugi::xml_node parent, int depth) {
    switch (type.kind) {
      case Kind::Optional:
        if (type.ops.optHas(value)) {
          // The optional adds no element of its own but still counts as a level, which bounds the
          // recursion; the reader counts it the same way.
          Element(*type.element, type.ops.optGet(const_cast<void*>(value)), name, itemName, parent, depth + 1);
        }
        return;
      case Kind::String:
        if (!static_cast<const std::string*>(value)->empty()) {
          Content(type, value, parent.append_child(name.c_str()), depth + 1);
        }
        return;
      case Kind::ObjectRef: return;
      case Kind::List:
        // The wrapper is written even for a list without items. It makes the reader empty its
        // list, whereas a missing wrapper would leave the old items in place.
        Items(type, value, itemName.empty() ? type.element->xmlName : itemName, parent.append_child(name.c_str()),
              depth + 1);
        return;
      default: Content(type, value, parent.append_child(name.c_str()), depth + 1); return;
    }
  }

  void Items(const TypeDesc& list, const void* value, const std::string& itemName, pugi::xml_node parent, int depth) {
    size_t n = list.ops.listSize(value);
    for (size_t i = 0; i < n; ++i) {
      pugi::xml_node item = parent.append_child(itemName.c_str());
      Content(*list.element, list.ops.listAt(const_cast<void*>(value), i), item, depth + 1);
    }
  }

  // Limits the nesting error to one line per writer, and ToXml makes a new writer for each
  // document.
  bool cutOff_ = false;
};

/// Reads values, keeping the path from the root for the error line.
class XmlReader {
 public:
  explicit XmlReader(const std::string& rootName) : rootName_(rootName) {}

  const std::string& Error() const { return error_; }
  /// The element being read when the reading failed.
  pugi::xml_node FailedAt() const { return at_; }

  /// Reads the value from el's attributes, text and children.
  bool Content(const TypeDesc& type, pugi::xml_node el, void* value, int depth) {
    at_ = el;
    // The limit is checked before any recursion, so deep input ends in an error line and not in a
    // stack overflow. Depth 128 itself is still accepted here, one more than the writer fills.
    if (depth > kMaxNestingDepth) return Fail("nesting deeper than " + std::to_string(kMaxNestingDepth) + " levels");
    switch (type.kind) {
      case Kind::Record:
        // The description drives the reading: document order does not matter, and attributes or
        // elements that no field names are ignored.
        for (const FieldDesc& f : type.fields) {
          if (!Field(f, el, value, depth)) return false;
        }
        return true;
      case Kind::List: return Items(type, el, type.element->xmlName, value, depth);
      // The element's presence alone makes the optional hold a value, even before its content is
      // read.
      case Kind::Optional: return Content(*type.element, el, Held(type, value), depth + 1);
      case Kind::Vec2: {
        auto& v = *static_cast<Vec2*>(value);
        return Floats(el, {{"x", &v.x}, {"y", &v.y}});
      }
      case Kind::Vec3: {
        auto& v = *static_cast<Vec3*>(value);
        return Floats(el, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}});
      }
      case Kind::Color: {
        auto& c = *static_cast<Color*>(value);
        return Floats(el, {{"r", &c.r}, {"g", &c.g}, {"b", &c.b}, {"a", &c.a}});
      }
      case Kind::ObjectRef: return true;
      default: return Scalar(type, OwnText(el), value);
    }
  }

 private:
  // The name is a view into a FieldDesc or a literal axis name, both of which outlive the reading.
  struct Step {
    std::string_view name;  ///< empty for a list index
    size_t index = 0;
  };

  struct Axis {
    const char* name;
    float* out;
  };

  // Joins the steps into a path: root Plot with steps Items, 2 and x gives "Plot.Items[2].x: ...".
  // Callers must return at once without popping their step, or the path would lose its end.
  bool Fail(const std::string& what) {
    std::string path = rootName_;
    for (const Step& s : path_) {
      path += s.name.empty() ? "[" + std::to_string(s.index) + "]" : "." + std::string(s.name);
    }
    error_ = path + ": " + what;
    return false;
  }

  /// The optional's value, made when it was empty.
  static void* Held(const TypeDesc& optional, void* value) {
    // A value already held is read over in place, so parts of it that the XML leaves out survive.
    return optional.ops.optHas(value) ? optional.ops.optGet(value) : optional.ops.optEmplace(value);
  }

  bool Field(const FieldDesc& f, pugi::xml_node el, void* record, int depth) {
    if (f.xmlForm == XmlForm::Ignore) return true;
    // Reading an earlier field may have moved at_ to a child; this points it back, so that a bad
    // attribute is reported at the element that carries it.
    at_ = el;
    const TypeDesc* scalar = ScalarOf(*f.type);
    std::string text;
    pugi::xml_node child;
    bool isList = f.type->kind == Kind::List;
    // The source is looked for before the FieldValue is made: when it is missing, the method
    // returns without running a property's getter or setter.
    if (scalar && f.xmlForm == XmlForm::Attribute) {
      pugi::xml_attribute attr = el.attribute(f.xmlName.c_str());
      if (!attr) return true;
      text = attr.value();
    } else if (scalar && f.xmlForm == XmlForm::Text) {
      if (!HasOwnText(el)) return true;
      text = OwnText(el);
    } else if (!(f.xmlForm == XmlForm::Repeated && isList)) {
      child = el.child(f.xmlName.c_str());
      if (!child) return true;
    }
    path_.push_back({f.xmlName});
    // A property's temporary starts from the getter's current value, so a partial element changes
    // only what it names.
    FieldValue field(f, record);
    if (!field.Get()) return Fail("type " + f.type->name + " has no default value");
    void* value = field.Get();
    bool ok = true;
    // The child is tested first because scalar is also set for a scalar in Element form, and text
    // is empty in that case.
    if (child) {
      ok = Element(*f.type, child, f.xmlItemName, value, depth + 1);
    } else if (scalar) {
      // An optional is filled only now that its text is known to exist; a missing attribute leaves
      // it as it was.
      ok = Scalar(*scalar, text, f.type->kind == Kind::Optional ? Held(*f.type, value) : value);
    } else {
      // A repeated list has no wrapper to be missing, so finding no items empties the list.
      ok = Items(*f.type, el, f.xmlName, value, depth);
    }
    if (!ok) return false;
    // Reached only on success: a property that fails to read never gets to its setter, while a
    // member field may already be partly overwritten.
    field.Commit(record);
    path_.pop_back();
    return true;
  }

  /// Reads the value of the child element that a field's Element form wrote.
  bool Element(const TypeDesc& type, pugi::xml_node child, const std::string& itemName, void* value, int depth) {
    switch (type.kind) {
      case Kind::Optional: return Element(*type.element, child, itemName, Held(type, value), depth + 1);
      case Kind::List:
        return Items(type, child, itemName.empty() ? type.element->xmlName : itemName, value, depth);
      case Kind::ObjectRef: return true;
      default: return Content(type, child, value, depth);
    }
  }

  /// The list becomes one item per child of parent named itemName.
  bool Items(const TypeDesc& list, pugi::xml_node parent, const std::string& itemName, void* value, int depth) {
    size_t n = 0;
    for (pugi::xml_node c = parent.child(itemName.c_str()); c; c = c.next_sibling(itemName.c_str())) ++n;
    // Shrinking to zero first drops the old items. Resizing 3 items straight to 2 would keep two
    // old values, and fields missing from the XML would show through.
    list.ops.listResize(value, 0);
    list.ops.listResize(value, n);
    size_t i = 0;
    for (pugi::xml_node c = parent.child(itemName.c_str()); c; c = c.next_sibling(itemName.c_str()), ++i) {
      path_.push_back({{}, i});
      // The list already has its final size, so the address from listAt stays valid while the item
      // is read.
      if (!Content(*list.element, c, list.ops.listAt(value, i), depth + 1)) return false;
      path_.pop_back();
    }
    return true;
  }

  bool Floats(pugi::xml_node el, std::initializer_list<Axis> axes) {
    for (const Axis& a : axes) {
      pugi::xml_node c = el.child(a.name);
      // A missing axis keeps its value: only <x>2</x> read over 1, 1, 1 gives 2, 1, 1.
      if (!c) continue;
      path_.push_back({a.name});
      if (!Real(OwnText(c), *a.out, "Single")) return false;
      path_.pop_back();
    }
    return true;
  }

  bool Scalar(const TypeDesc& type, const std::string& text, void* value) {
    switch (type.kind) {
      // Strings are taken exactly as read, with surrounding spaces; numbers and booleans are
      // trimmed first.
      case Kind::String: *static_cast<std::string*>(value) = text; return true;
      case Kind::Bool: {
        std::string_view t = TrimXmlSpace(text);
        if (t == "true" || t == "1") {
          *static_cast<bool*>(value) = true;
        } else if (t == "false" || t == "0") {
          *static_cast<bool*>(value) = false;
        } else {
          return Fail("'" + text + "' is not a valid " + type.name);
        }
        return true;
      }
      case Kind::Int32: return Integer(text, *static_cast<int32_t*>(value), type.name);
      case Kind::UInt32: return Integer(text, *static_cast<uint32_t*>(value), type.name);
      case Kind::Int64: return Integer(text, *static_cast<int64_t*>(value), type.name);
      case Kind::Float: return Real(text, *static_cast<float*>(value), type.name);
      case Kind::Double: return Real(text, *static_cast<double*>(value), type.name);
      case Kind::Enum: {
        // The match is exact: the text is not trimmed, and letter case counts. On failure the
        // message lists the accepted members.
        std::optional<int64_t> n = type.EnumValueOf(text);
        if (!n) {
          std::string members;
          for (const EnumValue& v : type.enumValues) members += (members.empty() ? "" : ", ") + v.name;
          return Fail("'" + text + "' is not a member of " + type.name + " (" + members + ")");
        }
        type.ops.enumSet(value, *n);
        return true;
      }
      default: return Fail(type.name + " has no text form");
    }
  }

  template <class I>
  bool Integer(const std::string& text, I& out, const std::string& typeName) {
    std::string_view t = TrimXmlSpace(text);
    // from_chars takes no leading plus, so one is removed. The test of the next character keeps
    // "+-5" from passing as -5, and "++5" still fails on its second plus.
    if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
    I parsed{};
    // Parsing into a local leaves out unchanged on failure. For Int32, "3000000000" is out of
    // range, while "12abc" stops early at end and is not valid; "-1" is not valid for UInt32.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), parsed);
    if (ec == std::errc::result_out_of_range) return Fail("'" + text + "' is out of range for " + typeName);
    if (ec != std::errc() || end != t.data() + t.size()) return Fail("'" + text + "' is not a valid " + typeName);
    out = parsed;
    return true;
  }

  template <class F>
  bool Real(const std::string& text, F& out, const std::string& typeName) {
    std::string_view t = TrimXmlSpace(text);
    // These are the spellings FormatFloat and FormatDouble write, matched by exact case before
    // number parsing.
    if (t == "INF") {
      out = std::numeric_limits<F>::infinity();
      return true;
    }
    if (t == "-INF") {
      out = -std::numeric_limits<F>::infinity();
      return true;
    }
    if (t == "NaN") {
      out = std::numeric_limits<F>::quiet_NaN();
      return true;
    }
    if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
    F parsed{};
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), parsed);
    if (ec == std::errc::result_out_of_range) return Fail("'" + text + "' is out of range for " + typeName);
    // from_chars also accepts words such as "inf" and "nan" in any case; the isfinite test rejects
    // them, leaving the three spellings above as the only non-finite input.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(parsed)) {
      return Fail("'" + text + "' is not a valid " + typeName);
    }
    out = parsed;
    return true;
  }

  // Held by reference: the string passed to the constructor must outlive the reader, as type.name
  // does in Read.
  const std::string& rootName_;
  std::vector<Step> path_;
  std::string error_;
  pugi::xml_node at_;
};

bool Report(const std::string& line, std::string* error) { return ReportFailure("XML: ", line, error); }

/// Reads the record from its element; a failure's line starts with the line of the element in
/// text, when the document was parsed from text.
bool Read(const TypeDesc& type, pugi::xml_node el, void* value, std::string* error, const std::string_view* text) {
  XmlReader reader(type.name);
  if (reader.Content(type, el, value, 0)) return true;
  std::string where;
  const ptrdiff_t offset = reader.FailedAt().offset_debug();
  if (text && offset >= 0 && static_cast<size_t>(offset) <= text->size()) {
    where = "line " + std::to_string(1 + std::count(text->begin(), text->begin() + offset, '\n')) + ": ";
  }
  return Report(where + reader.Error(), error);
}

// pugixml may hand its output over in several chunks, so each is appended.
struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

}  // namespace

void ToXml(const TypeDesc& type, const void* value, pugi::xml_document& out) {
  // Whatever out held is dropped, and node handles into it become invalid.
  out.reset();
  pugi::xml_node decl = out.append_child(pugi::node_declaration);
  decl.append_attribute("version").set_value("1.0");
  decl.append_attribute("encoding").set_value("utf-8");
  pugi::xml_node root = out.append_child(type.xmlName.c_str());
  // The walk below writes neither prefix; the two declarations match the root that XmlSerializer
  // writes.
  root.append_attribute("xmlns:xsi").set_value("http://www.w3.org/2001/XMLSchema-instance");
  root.append_attribute("xmlns:xsd").set_value("http://www.w3.org/2001/XMLSchema");
  // Content never names its own element, so the root takes xmlName here and starts at depth 0.
  XmlWriter().Content(type, value, root, 0);
}

std::string ToXmlString(const TypeDesc& type, const void* value) {
  pugi::xml_document doc;
  ToXml(type, value, doc);
  StringWriter writer;
  // The document already has a declaration node, so save does not add a second one.
  doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  // A member of a local is not moved on return by itself; the explicit move saves copying the
  // whole text.
  return std::move(writer.text);
}

namespace {

/// FromXml; with the text the document was parsed from, a failure names the element's line.
bool ReadFrom(const TypeDesc& type, const pugi::xml_node& node, void* value, std::string* error,
              const std::string_view* text) {
  // Only a document has its root's name checked. An element passed directly is read whatever its
  // name, since the caller has already chosen it; a null node fails the element test below.
  pugi::xml_node el = node;
  if (node.type() == pugi::node_document) {
    el = node.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
    if (!el) return Report(type.name + ": the document has no root element", error);
    if (type.xmlName != el.name()) {
      return Report(type.name + ": the root element is <" + el.name() + ">, expected <" + type.xmlName + ">", error);
    }
  } else if (node.type() != pugi::node_element) {
    return Report(type.name + ": expected an element to read from", error);
  }
  return Read(type, el, value, error, text);
}

}  // namespace

bool FromXml(const TypeDesc& type, const pugi::xml_node& node, void* value, std::string* error) {
  // Without the source text, a failure names only the path and no line.
  return ReadFrom(type, node, value, error, nullptr);
}

bool ParseXml(std::string_view text, pugi::xml_document& doc, std::string* error) {
  // load_buffer copies the text, so the view need not outlive doc. A tree parsed without
  // kParseOptions can lose strings made only of spaces.
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
  if (parsed) return true;
  std::string_view head = text.substr(0, static_cast<size_t>(std::max<ptrdiff_t>(parsed.offset, 0)));
  size_t line = 1 + std::count(head.begin(), head.end(), '\n');
  size_t lastBreak = head.rfind('\n');
  size_t column = 1 + (lastBreak == std::string_view::npos ? head.size() : head.size() - lastBreak - 1);
  if (error) {
    *error = "XML parse error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
             parsed.description();
  }
  // Nothing is logged here: a caller that passes no error string learns only that parsing failed.
  return false;
}

bool FromXmlString(const TypeDesc& type, std::string_view text, void* value, std::string* error) {
  pugi::xml_document doc;
  std::string why;
  // The parser's message is caught in a local string, so the type name can be put before it and
  // Report can decide between *error and the log.
  if (!ParseXml(text, doc, &why)) return Report(type.name + ": " + why, error);
  // The element offsets count bytes of the text as read: lines can be told for UTF-8 text only.
  const bool utf16 = text.size() >= 2 && (text[0] == '\0' || text[1] == '\0' || static_cast<unsigned char>(text[0]) >= 0xFE);
  // A zero among the first two bytes, or a first byte of 0xFE or 0xFF, turns line numbers off. A
  // UTF-8 byte order mark starts with 0xEF and keeps them.
  return ReadFrom(type, doc, value, error, utf16 ? nullptr : &text);
}

}  // namespace engine::rec
