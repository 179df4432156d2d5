#pragma once
// The generic object model of a .NET binary object payload ([MS-NRBF]): the stream header, the
// libraries, and the top-level records in stream order, each a class object, an array or a string.
// Members and array items hold nulls, primitives, references to objects by id, or value-type
// objects written inline (negative ids). The reader (nrbf_reader.h) builds it, the writer
// (nrbf_writer.h) turns it back into bytes, ObjectIndex follows references.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::nrbf {

/// Primitive types, numbered as in the format.
enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

/// How a member or array element type is described, numbered as in the format.
enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

/// Array layouts, numbered as in the format.
enum class ArrayShape : uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

/// The type name of a primitive ("Int32"); "" for a number the format does not define.
std::string_view PrimitiveName(PrimitiveType type);
/// Whether the number names a primitive that may carry a value (not Null or String).
bool IsValuePrimitive(uint8_t type);

/// The bits of an integer primitive (Byte, SByte, Int16 … UInt64; signed ones sign-extended) as a
/// signed value; nullopt for other primitives or an unsigned value above the signed range.
std::optional<int64_t> PrimitiveToInt64(PrimitiveType type, uint64_t bits);
/// The bits of an unsigned integer primitive, or of a signed one that is not negative; else nullopt.
std::optional<uint64_t> PrimitiveToUInt64(PrimitiveType type, uint64_t bits);
/// The bits of a numeric primitive (integers, Single, Double) as a double; nullopt otherwise.
std::optional<double> PrimitiveToDouble(PrimitiveType type, uint64_t bits);

/// A member's or an array element's declared type.
struct TypeInfo {
  BinaryType binary = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Null;  ///< Primitive, PrimitiveArray
  std::string className;                          ///< SystemClass, Class
  int32_t libraryId = 0;                          ///< Class
  bool operator==(const TypeInfo&) const = default;
};

/// Readable form of a type: "Int32", "String", "Int32[]", or the class name.
std::string TypeText(const TypeInfo& type);

/// Metadata of a class, shared by every object of it in one payload (later objects of the class
/// reuse it by id). Members are matched to values by position.
struct ClassInfo {
  std::string name;
  int32_t libraryId = 0;  ///< 0 for a system class (no library)
  std::vector<std::string> memberNames;
  std::vector<TypeInfo> memberTypes;  ///< one per member, or empty when the payload gave none

  /// Position of a member by exact name; -1 if the class has none.
  int MemberIndex(std::string_view memberName) const;
};

enum class ValueKind : uint8_t { Null, Primitive, String, Object, Array, Reference };

struct Object;
struct Array;

/// One value: null, a primitive, a string object, a class object, an array, or a reference to an
/// object by id. Copies share the objects and arrays they hold.
struct Value {
  ValueKind kind = ValueKind::Null;
  PrimitiveType primitive = PrimitiveType::Null;  ///< Primitive only
  int32_t id = 0;      ///< String, Object, Array: the object's id; Reference: the id it names
  uint64_t bits = 0;   ///< Primitive: the value's little-endian bits (signed values sign-extended)
  std::string text;    ///< String; Char (UTF-8) and Decimal (its text) primitives
  std::shared_ptr<Object> object;
  std::shared_ptr<Array> array;

  /// A null member or item.
  static Value Null() { return {}; }
  /// Primitives of the matching types.
  static Value Bool(bool v);
  static Value Int32(int32_t v);
  static Value UInt32(uint32_t v);
  static Value Int64(int64_t v);
  static Value Single(float v);
  static Value Double(double v);
  /// Any primitive from its raw bits (as Value::bits describes them).
  static Value Primitive(PrimitiveType type, uint64_t bits);
  /// A Char or Decimal primitive from its text.
  static Value TextPrimitive(PrimitiveType type, std::string text);
  /// A string object with its id.
  static Value String(int32_t id, std::string text);
  /// A reference to the object with that id.
  static Value Reference(int32_t id);
  /// A class object: one member value per member of cls, in its order.
  static Value MakeObject(int32_t id, std::shared_ptr<const ClassInfo> cls, std::vector<Value> members);
  /// An array object.
  static Value MakeArray(int32_t id, Array array);

  /// Whether this is a null.
  bool IsNull() const { return kind == ValueKind::Null; }
  /// Integer primitives (Byte, SByte, Int16 … UInt64) as a signed value; nullopt for other values
  /// or an unsigned value above the signed range.
  std::optional<int64_t> ToInt64() const;
  /// Unsigned integer primitives, and signed ones that are not negative; nullopt otherwise.
  std::optional<uint64_t> ToUInt64() const;
  /// Any numeric primitive (integers, Single, Double) as a double; nullopt otherwise.
  std::optional<double> ToDouble() const;
};

/// A class object: its metadata and one value per member.
struct Object {
  std::shared_ptr<const ClassInfo> cls;
  std::vector<Value> members;

  /// The value of a member by exact name; null if the class has no such member.
  const Value* Member(std::string_view memberName) const;
};

/// An array: its layout, element type and items (row-major for rectangular arrays).
struct Array {
  ArrayShape shape = ArrayShape::Single;
  std::vector<int32_t> lengths;      ///< one per dimension
  std::vector<int32_t> lowerBounds;  ///< one per dimension for the offset shapes, else empty
  TypeInfo element;
  std::vector<Value> items;
};

struct Header {
  int32_t rootId = 1;
  int32_t headerId = -1;
  int32_t majorVersion = 1;
  int32_t minorVersion = 0;
};

/// A whole payload.
struct Document {
  Header header;
  std::map<int32_t, std::string> libraries;  ///< library id → name
  std::vector<Value> records;                ///< top-level records in stream order
};

/// Finds the objects of a document by id, nested ones included.
/// @warning Holds pointers into the document: rebuild it after the document changes or moves.
class ObjectIndex {
 public:
  explicit ObjectIndex(const Document& document);
  /// The string, object or array with that id; null if there is none.
  const Value* Find(int32_t id) const;
  /// The value itself, or for a reference the object it names (null when it names none).
  const Value* Deref(const Value& value) const;
  /// The root object named by the header; null if it is missing.
  const Value* Root() const { return Find(rootId_); }
  /// Number of values in the document, nested ones included.
  size_t ValueCount() const { return valueCount_; }

 private:
  std::unordered_map<int32_t, const Value*> byId_;
  int32_t rootId_;
  size_t valueCount_ = 0;
};

}  // namespace engine::nrbf
