/*
 * Turns a parsed document into JSON by walking its value graph depth first from the root. The walk
 * follows references through an index and remembers which ids it has printed, so an object or
 * array is expanded once and becomes a "$ref" elsewhere. Values met too deep go into a queue,
 * which is emptied into "objects" along with records the root never reached. The printed ids and
 * the queue last for the whole run, so one printer serves a single run.
 */
#include "engine/record/nrbf/nrbf_json.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <deque>
#include <unordered_set>

namespace engine::nrbf {

namespace {

using Json = nlohmann::ordered_json;

// Objects nested deeper than this are listed under "objects" instead of in place.
constexpr int kMaxShownDepth = 48;

const char* ShapeName(ArrayShape s) {
  switch (s) {
    case ArrayShape::Single: return "Single";
    case ArrayShape::Jagged: return "Jagged";
    case ArrayShape::Rectangular: return "Rectangular";
    case ArrayShape::SingleOffset: return "SingleOffset";
    case ArrayShape::JaggedOffset: return "JaggedOffset";
    case ArrayShape::RectangularOffset: return "RectangularOffset";
  }
  // Reached only when the value matches none of the enumerators above.
  return "?";
}

// JSON has no literal for NaN or infinity, and the library would dump them as null, so they become
// strings.
Json Number(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  return d;
}

Json PrimitiveJson(const Value& v) {
  switch (v.primitive) {
    case PrimitiveType::Boolean: return v.bits != 0;
    case PrimitiveType::Char:
    case PrimitiveType::Decimal: return v.text;
    // Widening 0.1f directly would print 0.10000000149011612. Infinity and NaN survive the trip
    // through text and are then handled by Number.
    case PrimitiveType::Single: {
      // The double nearest the float's shortest decimal form, so 0.1f prints as 0.1.
      char buf[32];
      char* end = std::to_chars(buf, buf + sizeof buf, std::bit_cast<float>(static_cast<uint32_t>(v.bits))).ptr;
      double d = 0;
      std::from_chars(buf, end, d);
      return Number(d);
    }
    case PrimitiveType::Double: return Number(*v.ToDouble());
    case PrimitiveType::TimeSpan: return Json{{"$timeSpan", static_cast<int64_t>(v.bits)}};
    case PrimitiveType::DateTime:
      // 62 bits of 100 ns ticks since 0001-01-01, then the kind (0 unspecified, 1 UTC, 2 local).
      return Json{{"$dateTime", static_cast<int64_t>(v.bits & 0x3FFFFFFFFFFFFFFFull)}, {"kind", v.bits >> 62}};
    case PrimitiveType::Byte:
    case PrimitiveType::UInt16:
    case PrimitiveType::UInt32:
    case PrimitiveType::UInt64: return v.bits;
    // The cast restores the sign: 64 set bits print as -1, where the unsigned cases above would
    // give 18446744073709551615.
    default: return static_cast<int64_t>(v.bits);
  }
}

class Printer {
 public:
  explicit Printer(const Document& doc) : doc_(doc), index_(doc) {}

  Json Run() {
    Json out;
    const Header& h = doc_.header;
    out["header"] = {{"rootId", h.rootId},
                     {"headerId", h.headerId},
                     {"version", std::to_string(h.majorVersion) + "." + std::to_string(h.minorVersion)}};
    Json libraries = Json::object();
    for (const auto& [id, name] : doc_.libraries) libraries[std::to_string(id)] = name;
    out["libraries"] = std::move(libraries);
    const Value* root = index_.Root();
    out["root"] = root ? Show(*root, 0) : Json();
    Json objects = Json::object();
    // Show may queue more values while this runs, so the loop continues until the queue is empty.
    // Depth restarts at 0 each time: in a chain of objects 0 to 99, object 48 is queued under the
    // root, and object 96 while 48 is printed.
    auto drain = [&] {
      while (!deferred_.empty()) {
        const Value* v = deferred_.front();
        deferred_.pop_front();
        // An id can be queued twice, or be printed in place by a shorter path after it was queued.
        if (!shown_.count(v->id)) objects[std::to_string(v->id)] = Show(*v, 0);
      }
    };
    drain();
    for (const Value& v : doc_.records) {
      if (v.kind != ValueKind::String && !shown_.count(v.id)) objects[std::to_string(v.id)] = Show(v, 0);
      drain();
    }
    if (!objects.empty()) out["objects"] = std::move(objects);
    return out;
  }

 private:
  Json Show(const Value& v, int depth) {
    switch (v.kind) {
      case ValueKind::Null: return nullptr;
      case ValueKind::Primitive: return PrimitiveJson(v);
      case ValueKind::String: return v.text;
      case ValueKind::Reference: {
        const Value* target = index_.Find(v.id);
        if (!target) return Json{{"$ref", v.id}};
        // Following a reference adds no depth. Strings return before the shown_ check, so their
        // text is repeated at every use.
        return Show(*target, depth);
      }
      case ValueKind::Object:
      case ValueKind::Array: break;
    }
    if (shown_.count(v.id)) return Json{{"$ref", v.id}};
    if (depth >= kMaxShownDepth) {
      // The id is not marked as shown here, or drain would skip it and the "$ref" would point at
      // nothing.
      deferred_.push_back(&v);
      return Json{{"$ref", v.id}};
    }
    // Marking must precede the members: if object 5 holds itself, the inner visit then yields a
    // "$ref" to 5 instead of recursing.
    shown_.insert(v.id);
    Json j;
    j["$id"] = v.id;
    if (v.kind == ValueKind::Object) {
      if (!v.object || !v.object->cls) return j;
      const ClassInfo& c = *v.object->cls;
      j["$class"] = c.name;
      if (c.libraryId) j["$library"] = c.libraryId;
      // Stops at the shorter of the two lists, so neither is read past its end.
      for (size_t i = 0; i < v.object->members.size() && i < c.memberNames.size(); ++i) {
        j[c.memberNames[i]] = Show(v.object->members[i], depth + 1);
      }
      return j;
    }
    if (!v.array) return j;
    const Array& a = *v.array;
    j["$element"] = TypeText(a.element);
    if (a.shape != ArrayShape::Single) {
      j["$shape"] = ShapeName(a.shape);
      j["$lengths"] = a.lengths;
      if (!a.lowerBounds.empty()) j["$lowerBounds"] = a.lowerBounds;
    }
    Json items = Json::array();
    for (const Value& item : a.items) items.push_back(Show(item, depth + 1));
    j["items"] = std::move(items);
    return j;
  }

  const Document& doc_;
  ObjectIndex index_;
  std::unordered_set<int32_t> shown_;
  // Points into doc_, which must outlive the printer.
  std::deque<const Value*> deferred_;
};

}  // namespace

nlohmann::ordered_json ToJson(const Document& document) { return Printer(document).Run(); }

}  // namespace engine::nrbf
