/*
 * Turns described values into JSON and back by walking a TypeDesc tree alongside the data.
 * JsonWriter and JsonReader each recurse through one method that switches on the kind of the type,
 * adding one to the depth per optional, list or record level. The reader fills the caller's object
 * in place and stops at the first failure, whose path and reason it keeps until FromJson reports
 * them. Text goes through ParseJson first, which measures bracket nesting before the library
 * builds anything. A writer or reader object serves a single call, since its state is not reset.
 */
#include "engine/record/json_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/log.h"

namespace engine::rec {

namespace {

using Json = nlohmann::ordered_json;

/// A float as the double that prints like the float's shortest text, so 0.1f is written 0.1.
Json FloatJson(float v) {
  // Infinity and NaN have no digits to shorten, so they go on as doubles; the library dumps such
  // numbers as null.
  if (!std::isfinite(v)) return Json(static_cast<double>(v));
  // The shortest text of a float is far shorter than 32 characters, so neither conversion's error
  // code needs checking.
  char buf[32];
  auto printed = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  std::from_chars(buf, printed.ptr, d);
  // Widening 0.1f directly would give 0.10000000149011612 in the text; going through the printed
  // "0.1" gives the double nearest to 0.1.
  return Json(d);
}

class JsonWriter {
 public:
  explicit JsonWriter(const JsonRefHooks* hooks) : hooks_(hooks) {}

  // Builds the JSON of one value, calling itself for the contents of optionals, lists and records.
  // At the depth limit it returns null instead of failing, so the rest of the tree is still
  // written.
  Json Write(const TypeDesc& type, const void* value, int depth) {
    if (depth >= kMaxNestingDepth) {
      if (!cutOff_) {
        Log::Error("ToJson: " + type.name + " nests deeper than " + std::to_string(kMaxNestingDepth) +
                   " levels; the rest is written as null");
      }
      // Set on the first cut, so a wide tree with many branches that are too deep logs one line
      // per ToJson call, not one per branch.
      cutOff_ = true;
      return nullptr;
    }
    // The ops that reach inside an optional or a list take a mutable pointer; the writer only
    // reads through what they return.
    void* mut = const_cast<void*>(value);
    switch (type.kind) {
      case Kind::Bool: return *static_cast<const bool*>(value);
      case Kind::Int32: return *static_cast<const int32_t*>(value);
      case Kind::UInt32: return *static_cast<const uint32_t*>(value);
      case Kind::Int64: return *static_cast<const int64_t*>(value);
      case Kind::Float: return FloatJson(*static_cast<const float*>(value));
      case Kind::Double: return *static_cast<const double*>(value);
      case Kind::String: return *static_cast<const std::string*>(value);
      case Kind::Enum: {
        int64_t n = type.ops.enumGet(value);
        std::string name = type.EnumName(n);
        // A number without a member name is written as the number itself, which ReadEnum takes
        // back.
        if (name.empty()) return n;
        return name;
      }
      case Kind::Vec2: {
        const auto& v = *static_cast<const Vec2*>(value);
        // A braced list whose items are all pairs starting with a string becomes a JSON object,
        // not an array.
        return Json{{"x", FloatJson(v.x)}, {"y", FloatJson(v.y)}};
      }
      case Kind::Vec3: {
        const auto& v = *static_cast<const Vec3*>(value);
        return Json{{"x", FloatJson(v.x)}, {"y", FloatJson(v.y)}, {"z", FloatJson(v.z)}};
      }
      case Kind::Color: {
        const auto& c = *static_cast<const Color*>(value);
        return Json{{"r", FloatJson(c.r)}, {"g", FloatJson(c.g)}, {"b", FloatJson(c.b)}, {"a", FloatJson(c.a)}};
      }
      case Kind::ObjectRef: {
        ObjectId id = type.ops.refGet(value);
        if (id == 0 || !hooks_ || !hooks_->write) return nullptr;
        return hooks_->write(id);
      }
      case Kind::Optional:
        // An empty optional inside a present one also comes out as null, so reading it back
        // empties the outer one.
        if (!type.ops.optHas(value)) return nullptr;
        return Write(*type.element, type.ops.optGet(mut), depth + 1);
      case Kind::List: {
        Json arr = Json::array();
        size_t n = type.ops.listSize(value);
        for (size_t i = 0; i < n; ++i) arr.push_back(Write(*type.element, type.ops.listAt(mut, i), depth + 1));
        return arr;
      }
      case Kind::Record: {
        Json obj = Json::object();
        for (const FieldDesc& f : type.fields) {
          FieldValue field(f, value);
          // A field that gives no storage for its value costs only that member: it is written as
          // null and the loop goes on. ReadRecord treats the same case as a failure.
          if (!field.Get()) {
            Log::Error("ToJson: " + type.name + "." + f.name + " of type " + f.type->name + " has no default value");
            obj[f.jsonName] = nullptr;
            continue;
          }
          obj[f.jsonName] = Write(*f.type, field.Get(), depth + 1);
        }
        return obj;
      }
    }
    return nullptr;
  }

 private:
  // Borrowed and possibly null; either function inside may be unset too, so both are tested before
  // a call.
  const JsonRefHooks* hooks_;
  bool cutOff_ = false;
};

/// Reads values, keeping the path from the root for the error line.
class JsonReader {
 public:
  // Keeps a reference to rootName, so the string must outlive the reader. FromJson passes the name
  // held by the type description.
  JsonReader(const JsonRefHooks* hooks, const std::string& rootName) : hooks_(hooks), rootName_(rootName) {}

  const std::string& Error() const { return error_; }

  // Reads j into existing storage, so whatever was filled before a failure stays filled. Depth
  // equal to the limit is still accepted here, because that is the depth at which JsonWriter puts
  // its null.
  bool Read(const TypeDesc& type, const Json& j, void* value, int depth) {
    if (depth > kMaxNestingDepth) return Fail("nesting deeper than " + std::to_string(kMaxNestingDepth) + " levels");
    switch (type.kind) {
      case Kind::Bool:
        if (!j.is_boolean()) return Fail("expected true or false");
        *static_cast<bool*>(value) = j.get<bool>();
        return true;
      case Kind::Int32: return ReadInteger(j, *static_cast<int32_t*>(value), type.name);
      case Kind::UInt32: return ReadInteger(j, *static_cast<uint32_t*>(value), type.name);
      case Kind::Int64: return ReadInteger(j, *static_cast<int64_t*>(value), type.name);
      case Kind::Float: {
        double d = 0;
        if (!ReadReal(j, d)) return false;
        // Converting a finite double beyond the float range is undefined, so 1e39 is refused
        // before the cast. Infinity and NaN convert as they are.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
          return Fail(j.dump() + " is out of range for " + type.name);
        }
        *static_cast<float*>(value) = static_cast<float>(d);
        return true;
      }
      case Kind::Double: return ReadReal(j, *static_cast<double*>(value));
      case Kind::String:
        if (j.is_null()) {
          static_cast<std::string*>(value)->clear();
        } else if (j.is_string()) {
          *static_cast<std::string*>(value) = j.get_ref<const std::string&>();
        } else {
          return Fail("expected a string");
        }
        return true;
      case Kind::Enum: return ReadEnum(type, j, value);
      case Kind::Vec2: {
        auto& v = *static_cast<Vec2*>(value);
        return ReadFloats(j, {{"x", &v.x}, {"y", &v.y}});
      }
      case Kind::Vec3: {
        auto& v = *static_cast<Vec3*>(value);
        return ReadFloats(j, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}});
      }
      case Kind::Color: {
        auto& c = *static_cast<Color*>(value);
        return ReadFloats(j, {{"r", &c.r}, {"g", &c.g}, {"b", &c.b}, {"a", &c.a}});
      }
      case Kind::ObjectRef: {
        ObjectId id = 0;
        if (!j.is_null() && hooks_ && hooks_->read) id = hooks_->read(j);
        // Runs in every case: null, or having no read hook, replaces an earlier reference with 0
        // and does not keep it.
        type.ops.refSet(value, id);
        return true;
      }
      case Kind::Optional:
        if (j.is_null()) {
          type.ops.optReset(value);
          return true;
        }
        // A value already present is read into as it stands, so a record inside the optional keeps
        // the members that j leaves out. A new value is made only when the optional is empty.
        return Read(*type.element, j, type.ops.optHas(value) ? type.ops.optGet(value) : type.ops.optEmplace(value),
                    depth + 1);
      case Kind::List: {
        // Old items are dropped before the new size is set; otherwise an item record would keep
        // old members that its JSON omits. The list is therefore already empty when a wrong type
        // is reported.
        type.ops.listResize(value, 0);
        if (j.is_null()) return true;
        if (!j.is_array()) return Fail("expected an array");
        type.ops.listResize(value, j.size());
        for (size_t i = 0; i < j.size(); ++i) {
          path_.push_back({{}, i});
          // On failure the step is left on path_. Fail has already built its message from the
          // path, and nothing more is read.
          if (!Read(*type.element, j[i], type.ops.listAt(value, i), depth + 1)) return false;
          path_.pop_back();
        }
        return true;
      }
      case Kind::Record: return ReadRecord(type, j, value, depth);
    }
    return Fail("unknown kind of " + type.name);
  }

 private:
  struct Step {
    // A view of a field's jsonName or of an axis name literal, both of which outlive the step.
    std::string_view member;  ///< empty for a list index
    size_t index = 0;
  };

  // Joins the steps onto the root name: root PlotItem with the steps Dialog and index 2 gives
  // "PlotItem.Dialog[2]: " and the reason. It returns false so that callers can fail in one
  // statement.
  bool Fail(const std::string& what) {
    std::string path = rootName_;
    for (const Step& s : path_) {
      path += s.member.empty() ? "[" + std::to_string(s.index) + "]" : "." + std::string(s.member);
    }
    error_ = path + ": " + what;
    return false;
  }

  bool ReadRecord(const TypeDesc& type, const Json& j, void* value, int depth) {
    if (j.is_null()) return true;
    if (!j.is_object()) return Fail("expected an object");
    // Goes by the described fields, not by the members of j, so the order in the JSON does not
    // matter and unknown members are never visited.
    for (const FieldDesc& f : type.fields) {
      auto it = j.find(f.jsonName);
      if (it == j.end()) continue;
      path_.push_back({f.jsonName});
      FieldValue field(f, value);
      if (!field.Get()) return Fail("type " + f.type->name + " has no default value");
      if (!Read(*f.type, *it, field.Get(), depth + 1)) return false;
      // Commit comes after a successful Read, so a field whose value failed to read is not
      // committed.
      field.Commit(value);
      path_.pop_back();
    }
    return true;
  }

  template <class I>
  bool ReadInteger(const Json& j, I& out, const std::string& typeName) {
    using Limits = std::numeric_limits<I>;
    // Must be tested first: is_number_integer is also true for unsigned values, and reading one
    // above the int64 maximum as signed would wrap to a negative. The parser stores non-negative
    // integers as unsigned.
    if (j.is_number_unsigned()) {
      uint64_t u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(Limits::max())) return Fail(j.dump() + " is out of range for " + typeName);
      out = static_cast<I>(u);
    } else if (j.is_number_integer()) {
      int64_t s = j.get<int64_t>();
      // A positive number can get here when the JSON was built in code from a signed integer. The
      // maximum is compared as unsigned only once s is known to be positive, so a negative s
      // cannot turn into a huge value.
      if (s < static_cast<int64_t>(Limits::min()) ||
          (s > 0 && static_cast<uint64_t>(s) > static_cast<uint64_t>(Limits::max()))) {
        return Fail(j.dump() + " is out of range for " + typeName);
      }
      out = static_cast<I>(s);
    } else if (j.is_number_float()) {
      double d = j.get<double>();
      // Whole numbers in float form are accepted: 3.0 and 1e3 read as 3 and 1000, while 3.5 fails.
      if (!std::isfinite(d) || d != std::trunc(d)) return Fail(j.dump() + " is not an integer");
      // 2^digits is the first value past the maximum, exact as a double for every integer type here.
      double upper = std::ldexp(1.0, Limits::digits);
      double lower = Limits::is_signed ? -upper : 0.0;
      // For int32_t the bounds are -2147483648 and 2147483648, so 2147483647.0 passes and
      // 2147483648.0 fails. The test must precede the cast, which is undefined out of range.
      if (d < lower || d >= upper) return Fail(j.dump() + " is out of range for " + typeName);
      out = static_cast<I>(d);
    } else {
      return Fail("expected an integer");
    }
    return true;
  }

  // Takes any JSON number, so an integer 1 is fine for a real field.
  bool ReadReal(const Json& j, double& out) {
    if (!j.is_number()) return Fail("expected a number");
    out = j.get<double>();
    return true;
  }

  bool ReadEnum(const TypeDesc& type, const Json& j, void* value) {
    if (j.is_string()) {
      std::optional<int64_t> n = type.EnumValueOf(j.get_ref<const std::string&>());
      if (!n) return Fail("'" + j.get<std::string>() + "' is not a member of " + type.name);
      type.ops.enumSet(value, *n);
      return true;
    }
    if (!j.is_number()) return Fail("expected a member name of " + type.name);
    int64_t n = 0;
    if (!ReadInteger(j, n, type.name)) return false;
    // Accept what the underlying integer holds, signed or unsigned.
    int bits = type.enumBytes * 8;
    // A one-byte enum takes -128 to 255, which covers both signednesses. Eight-byte enums skip the
    // test, as ReadInteger has already held n to int64 and a shift by 64 would be undefined.
    if (bits < 64 && (n < -(int64_t{1} << (bits - 1)) || n >= (int64_t{1} << bits))) {
      return Fail(j.dump() + " is out of range for " + type.name);
    }
    type.ops.enumSet(value, n);
    return true;
  }

  // Ties a member name to the component it fills, so one loop serves Vec2, Vec3 and Color.
  struct Axis {
    const char* name;
    float* out;
  };

  // Components missing from j keep their values: {"y": 2} read into (1, 5, 3) gives (1, 2, 3).
  // Null leaves all of them alone.
  bool ReadFloats(const Json& j, std::initializer_list<Axis> axes) {
    if (j.is_null()) return true;
    if (!j.is_object()) return Fail("expected an object");
    for (const Axis& c : axes) {
      auto it = j.find(c.name);
      if (it == j.end()) continue;
      path_.push_back({c.name});
      double d = 0;
      if (!ReadReal(*it, d)) return false;
      *c.out = static_cast<float>(d);
      path_.pop_back();
    }
    return true;
  }

  const JsonRefHooks* hooks_;
  const std::string& rootName_;
  std::vector<Step> path_;
  std::string error_;
};

bool Report(const std::string& line, std::string* error) { return ReportFailure("JSON: ", line, error); }

/// Depth of the deepest bracket nesting in text, stopping once past limit.
int NestingDepth(std::string_view text, int limit) {
  // Brackets are counted without being matched. A stray closer can take depth below zero and lower
  // the result, but Json::parse rejects the text at that closer anyway. The result is at most
  // limit + 1.
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size() && deepest <= limit; ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so \" does not end the string and brackets after it are
        // still not counted.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

Json ToJson(const TypeDesc& type, const void* value, const JsonRefHooks* hooks) {
  return JsonWriter(hooks).Write(type, value, 0);
}

bool FromJson(const TypeDesc& type, const Json& j, void* value, std::string* error, const JsonRefHooks* hooks) {
  JsonReader reader(hooks, type.name);
  if (reader.Read(type, j, value, 0)) return true;
  return Report(reader.Error(), error);
}

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
  // Runs before parsing, so text that is too deep is turned away without a tree being built and
  // later torn down.
  if (NestingDepth(text, kMaxNestingDepth) > kMaxNestingDepth) {
    Report("nesting deeper than " + std::to_string(kMaxNestingDepth) + " levels", error);
    return std::nullopt;
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    Report(e.what(), error);
    return std::nullopt;
  }
}

std::string DumpJson(const Json& j, int indent) {
  return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine::rec
