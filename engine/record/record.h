#pragma once
// Records described once: every field with its XML form and name, its JSON name and its
// [MS-NRBF] member name. The XML, JSON and NRBF codecs and the scene files are generic code
// driven by these descriptions; adding a record type means writing its Describe(), nothing else.
//
//   struct Property {
//     std::string Id;
//     int32_t Value = 0;
//     static const engine::rec::TypeDesc& Describe() {
//       static const auto& d = engine::rec::RecordBuilder<Property>("Property")
//           .Nrbf("GameData.Scripts.Model.Property", "Assembly-CSharp")
//           .Field("Id", &Property::Id, {.xml = engine::rec::XmlForm::Attribute})
//           .Field("Value", &Property::Value, {.xml = engine::rec::XmlForm::Attribute})
//           .Build();
//       return d;
//     }
//   };
//
// Enumerations are described by a free function found by argument-dependent lookup:
//   const engine::rec::TypeDesc& DescribeEnum(PlotType*);   // built with EnumBuilder
//
// Strings: an empty std::string stands for a missing (null) text in every encoding (no XML
// attribute, an NRBF null; JSON writes ""), and a missing or null text reads back as empty.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/record/boxed.h"

namespace engine::rec {

enum class Kind { Bool, Int32, UInt32, Int64, Float, Double, String, Enum, Record, Optional, List, Vec2, Vec3, Color, ObjectRef };

/// How a field appears in XML, after .NET's XmlSerializer conventions.
enum class XmlForm {
  Attribute,  ///< name="value" on the record's element
  Element,    ///< a child element (a list: wrapper element named xmlName with one item element each)
  Text,       ///< the record element's own text
  Repeated,   ///< a list written as one element per item, each named xmlName, without a wrapper
  Ignore,     ///< not written to or read from XML
};

struct TypeDesc;

/// Options of one field; empty names mean the defaults described on FieldDesc.
struct FieldOptions {
  XmlForm xml = XmlForm::Element;
  std::string xmlName;
  std::string xmlItemName;
  std::string jsonName;
  std::string nrbfName;
};

struct FieldDesc {
  std::string name;         ///< the field's own name
  const TypeDesc* type = nullptr;
  /// The field inside a record of the owning type; null for a property (get/set below).
  std::function<void*(void*)> access;
  /// Properties only: copy the value out of a record / store a value into it (the value at in
  /// may be moved from: callers pass a temporary of their own).
  std::function<void(const void* record, void* out)> get;
  std::function<void(void* record, void* in)> set;
  XmlForm xmlForm = XmlForm::Element;
  std::string xmlName;      ///< default: name
  std::string xmlItemName;  ///< list items inside an Element wrapper; default: the item type's xmlName
  std::string jsonName;     ///< default: name
  std::string nrbfName;     ///< default: "<" + name + ">k__BackingField" (an auto-property)

  bool IsProperty() const { return !access; }
  /// Direct pointer to a member field (not for properties).
  void* In(void* record) const { return access(record); }
  const void* In(const void* record) const { return access(const_cast<void*>(record)); }
};

struct EnumValue {
  std::string name;
  int64_t value;
};

/// Type-erased operations on a value of a described type.
struct TypeOps {
  std::shared_ptr<void> (*make)() = nullptr;  ///< a default-constructed value (for property temporaries)
  void (*assign)(void* dst, const void* src) = nullptr;
  void (*move)(void* dst, void* src) = nullptr;  ///< move-assigns, leaving src valid but unspecified
  bool (*equal)(const void* a, const void* b) = nullptr;
  // Enum: read and write the value as a 64-bit integer.
  int64_t (*enumGet)(const void*) = nullptr;
  void (*enumSet)(void*, int64_t) = nullptr;
  // List.
  size_t (*listSize)(const void*) = nullptr;
  void (*listResize)(void*, size_t) = nullptr;
  void* (*listAt)(void*, size_t) = nullptr;
  // Optional.
  bool (*optHas)(const void*) = nullptr;
  void* (*optEmplace)(void*) = nullptr;  ///< makes it hold a default value; returns the value
  void (*optReset)(void*) = nullptr;
  void* (*optGet)(void*) = nullptr;
  // ObjectRef: the referenced object's id (0 for none).
  ObjectId (*refGet)(const void*) = nullptr;
  void (*refSet)(void*, ObjectId) = nullptr;
};

struct TypeDesc {
  Kind kind = Kind::Int32;
  std::string name;         ///< display name: "Int32", "PlotItem", "List<PlotItem>"
  std::string xmlName;      ///< element name as a document root or list item; default: name
  std::string nrbfClass;    ///< Record/Enum: full class name in [MS-NRBF] payloads
  std::string nrbfLibrary;  ///< Record/Enum: library name in [MS-NRBF] payloads
  std::vector<FieldDesc> fields;      ///< Record
  std::vector<EnumValue> enumValues;  ///< Enum
  int enumBytes = 4;                  ///< Enum: size of the underlying integer
  const TypeDesc* element = nullptr;  ///< Optional, List: the held type
  std::string refTarget;              ///< ObjectRef: "SceneObject" or a component type name
  TypeOps ops;

  const FieldDesc* FindField(std::string_view fieldName) const;
  /// Enum member name of a value; empty when the value has no name.
  std::string EnumName(int64_t value) const;
  /// Enum value of a member name.
  std::optional<int64_t> EnumValueOf(std::string_view memberName) const;
};

template <class T>
const TypeDesc& TypeOf();

namespace detail {

/// Whether values of T compare with ==, looking into lists and optionals (std::vector<T> claims
/// == even when T has none).
template <class T>
struct Comparable : std::bool_constant<std::equality_comparable<T>> {};
template <class U>
struct Comparable<std::vector<U>> : Comparable<U> {};
template <class U>
struct Comparable<std::optional<U>> : Comparable<U> {};
template <class U>
struct Comparable<Boxed<U>> : Comparable<U> {};

template <class T>
TypeOps BasicOps() {
  TypeOps ops;
  if constexpr (std::is_default_constructible_v<T>) {
    ops.make = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
  }
  ops.assign = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
  ops.move = [](void* d, void* s) { *static_cast<T*>(d) = std::move(*static_cast<T*>(s)); };
  if constexpr (Comparable<T>::value) {
    ops.equal = [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); };
  }
  return ops;
}

template <class T>
const TypeDesc& Primitive(Kind kind, const char* name) {
  static const TypeDesc desc = [&] {
    TypeDesc d;
    d.kind = kind;
    d.name = name;
    d.xmlName = name;
    d.ops = BasicOps<T>();
    return d;
  }();
  return desc;
}

template <class T>
struct IsVector : std::false_type {};
template <class U>
struct IsVector<std::vector<U>> : std::true_type {
  using Item = U;
};
template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {
  using Item = U;
};
/// A Boxed<U> is described as an Optional of U: the same meaning in every encoding.
template <class U>
struct IsOptional<Boxed<U>> : std::true_type {
  using Item = U;
};
template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {
  using Item = U;
};

/// Name an ObjectRef field's target type: types that reference components define
/// `static constexpr const char* kTypeName`.
template <class U>
const char* RefTargetName() {
  if constexpr (requires { U::kTypeName; }) {
    return U::kTypeName;
  } else {
    return "SceneObject";
  }
}

}  // namespace detail

template <class T>
const TypeDesc& TypeOf() {
  using namespace detail;
  if constexpr (std::is_same_v<T, bool>) {
    return Primitive<T>(Kind::Bool, "Boolean");
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return Primitive<T>(Kind::Int32, "Int32");
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return Primitive<T>(Kind::UInt32, "UInt32");
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return Primitive<T>(Kind::Int64, "Int64");
  } else if constexpr (std::is_same_v<T, float>) {
    return Primitive<T>(Kind::Float, "Single");
  } else if constexpr (std::is_same_v<T, double>) {
    return Primitive<T>(Kind::Double, "Double");
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Primitive<T>(Kind::String, "String");
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return Primitive<T>(Kind::Vec2, "Vector2");
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return Primitive<T>(Kind::Vec3, "Vector3");
  } else if constexpr (std::is_same_v<T, Color>) {
    return Primitive<T>(Kind::Color, "Color");
  } else if constexpr (std::is_enum_v<T>) {
    return DescribeEnum(static_cast<T*>(nullptr));
  } else if constexpr (IsVector<T>::value) {
    using U = typename IsVector<T>::Item;
    static const TypeDesc desc = [] {
      TypeDesc d;
      d.kind = Kind::List;
      d.element = &TypeOf<U>();
      d.name = "List<" + d.element->name + ">";
      d.xmlName = "ArrayOf" + d.element->xmlName;
      d.ops = BasicOps<T>();
      d.ops.listSize = [](const void* v) { return static_cast<const T*>(v)->size(); };
      d.ops.listResize = [](void* v, size_t n) { static_cast<T*>(v)->resize(n); };
      d.ops.listAt = [](void* v, size_t i) -> void* { return &(*static_cast<T*>(v))[i]; };
      return d;
    }();
    return desc;
  } else if constexpr (IsOptional<T>::value) {
    using U = typename IsOptional<T>::Item;
    static const TypeDesc desc = [] {
      TypeDesc d;
      d.kind = Kind::Optional;
      d.element = &TypeOf<U>();
      d.name = d.element->name + "?";
      d.xmlName = d.element->xmlName;
      d.ops = BasicOps<T>();
      d.ops.optHas = [](const void* v) { return static_cast<const T*>(v)->has_value(); };
      d.ops.optEmplace = [](void* v) -> void* { return &static_cast<T*>(v)->emplace(); };
      d.ops.optReset = [](void* v) { static_cast<T*>(v)->reset(); };
      d.ops.optGet = [](void* v) -> void* { return &**static_cast<T*>(v); };
      return d;
    }();
    return desc;
  } else if constexpr (IsRef<T>::value) {
    using U = typename IsRef<T>::Item;
    static const TypeDesc desc = [] {
      TypeDesc d;
      d.kind = Kind::ObjectRef;
      d.refTarget = RefTargetName<U>();
      d.name = "Ref<" + d.refTarget + ">";
      d.xmlName = d.refTarget;
      d.ops = BasicOps<T>();
      d.ops.refGet = [](const void* v) { return static_cast<const T*>(v)->Id(); };
      d.ops.refSet = [](void* v, ObjectId id) { *static_cast<T*>(v) = T::FromId(id); };
      return d;
    }();
    return desc;
  } else {
    return T::Describe();
  }
}

/// Builds the description of a record type T (or of a component's serialised fields).
template <class T>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::string name) {
    desc_ = std::make_unique<TypeDesc>();
    desc_->kind = Kind::Record;
    desc_->name = name;
    desc_->xmlName = name;
    desc_->nrbfClass = name;
    if constexpr (std::is_copy_assignable_v<T>) desc_->ops = detail::BasicOps<T>();
  }
  /// Class and library names in [MS-NRBF] payloads.
  RecordBuilder& Nrbf(std::string className, std::string library) {
    desc_->nrbfClass = std::move(className);
    desc_->nrbfLibrary = std::move(library);
    return *this;
  }
  /// Element name when the record is a document root or a list item.
  RecordBuilder& Xml(std::string elementName) {
    desc_->xmlName = std::move(elementName);
    return *this;
  }
  /// Adds the fields of a base record first (for record types that extend another).
  /// The base must be T's first (or only) base class, at the same address as T.
  RecordBuilder& Base(const TypeDesc& base) {
    for (const FieldDesc& f : base.fields) desc_->fields.push_back(f);
    return *this;
  }
  template <class M, class C>
  RecordBuilder& Field(std::string fieldName, M C::*member, FieldOptions opts = {}) {
    static_assert(std::is_base_of_v<C, T>);
    FieldDesc f;
    f.type = &TypeOf<M>();
    f.access = [member](void* record) -> void* { return &(static_cast<T*>(record)->*member); };
    Finish(std::move(f), std::move(fieldName), std::move(opts));
    return *this;
  }
  /// A property: a value read through getter and written through setter (for members whose
  /// public face differs from the stored field, such as a trimmed text).
  template <class M>
  RecordBuilder& Property(std::string fieldName, M (*getter)(const T&), void (*setter)(T&, const M&),
                          FieldOptions opts = {}) {
    FieldDesc f;
    f.type = &TypeOf<M>();
    f.get = [getter](const void* record, void* out) { *static_cast<M*>(out) = getter(*static_cast<const T*>(record)); };
    f.set = [setter](void* record, void* in) { setter(*static_cast<T*>(record), *static_cast<const M*>(in)); };
    Finish(std::move(f), std::move(fieldName), std::move(opts));
    return *this;
  }
  /// A property whose setter takes the value over (moved in, not copied).
  template <class M>
  RecordBuilder& Property(std::string fieldName, M (*getter)(const T&), void (*setter)(T&, M), FieldOptions opts = {}) {
    FieldDesc f;
    f.type = &TypeOf<M>();
    f.get = [getter](const void* record, void* out) { *static_cast<M*>(out) = getter(*static_cast<const T*>(record)); };
    f.set = [setter](void* record, void* in) { setter(*static_cast<T*>(record), std::move(*static_cast<M*>(in))); };
    Finish(std::move(f), std::move(fieldName), std::move(opts));
    return *this;
  }
  /// Finishes the description; it lives for the rest of the run.
  const TypeDesc& Build() { return *desc_.release(); }

 private:
  void Finish(FieldDesc f, std::string fieldName, FieldOptions opts) {
    f.xmlForm = opts.xml;
    f.xmlName = opts.xmlName.empty() ? fieldName : opts.xmlName;
    f.xmlItemName = std::move(opts.xmlItemName);
    f.jsonName = opts.jsonName.empty() ? fieldName : opts.jsonName;
    f.nrbfName = opts.nrbfName.empty() ? "<" + fieldName + ">k__BackingField" : opts.nrbfName;
    f.name = std::move(fieldName);
    desc_->fields.push_back(std::move(f));
  }

  std::unique_ptr<TypeDesc> desc_;
};

/// Builds the description of an enumeration E.
template <class E>
class EnumBuilder {
 public:
  explicit EnumBuilder(std::string name) {
    desc_ = std::make_unique<TypeDesc>();
    desc_->kind = Kind::Enum;
    desc_->name = name;
    desc_->xmlName = name;
    desc_->nrbfClass = name;
    desc_->enumBytes = sizeof(E);
    desc_->ops = detail::BasicOps<E>();
    desc_->ops.enumGet = [](const void* v) { return static_cast<int64_t>(*static_cast<const E*>(v)); };
    desc_->ops.enumSet = [](void* v, int64_t x) { *static_cast<E*>(v) = static_cast<E>(x); };
  }
  EnumBuilder& Nrbf(std::string className, std::string library) {
    desc_->nrbfClass = std::move(className);
    desc_->nrbfLibrary = std::move(library);
    return *this;
  }
  EnumBuilder& Value(std::string memberName, E value) {
    desc_->enumValues.push_back({std::move(memberName), static_cast<int64_t>(value)});
    return *this;
  }
  const TypeDesc& Build() { return *desc_.release(); }

 private:
  std::unique_ptr<TypeDesc> desc_;
};

/// Deepest nesting of values the codecs follow. Deeper input fails to read and deeper values are
/// written as empty, so hostile data cannot overflow the stack.
inline constexpr int kMaxNestingDepth = 128;

/// One field's value inside a record as the codecs see it: the member itself, or for a property a
/// temporary filled through its getter, which Commit() hands back through the setter.
class FieldValue {
 public:
  FieldValue(const FieldDesc& field, const void* record);
  /// The value; null when the field is a property whose type has no default value to make.
  void* Get() const { return value_; }
  /// Stores a property's temporary into record (it may be moved in: read Get() no more);
  /// nothing to do for a member field.
  void Commit(void* record) const;

 private:
  const FieldDesc* field_;
  std::shared_ptr<void> temp_;
  void* value_ = nullptr;
};

/// The codecs' failure rule: the line goes to *error when the caller passes one (the caller then
/// reports it in its own words), else it is logged as an error after logPrefix. Always false.
bool ReportFailure(std::string_view logPrefix, const std::string& line, std::string* error);

/// Copies every described field of src into dst (for types that are not copyable as a whole, such as
/// components). Properties go through their getter and setter; uncopyable nested records field by field.
void CopyFields(const TypeDesc& type, const void* src, void* dst);

/// Shortest text that reads back to exactly the same value ("0.5", "2", "1e-05"); "NaN", "INF", "-INF"
/// for values that are not finite.
std::string FormatFloat(float value);
std::string FormatDouble(double value);

}  // namespace engine::rec
