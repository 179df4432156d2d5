/*
 * Checks how C++ structs map to binary record streams and back. Describe builds a struct's type
 * description, which WriteRecord and ReadRecord follow field by field. Written bytes are compared
 * with hand-built streams or parsed into a Document to inspect their layout; reading is tried on
 * streams with missing, unknown, mistyped or cyclic content. A failed read must leave its target
 * unchanged, and the message goes to the caller's string if one is passed, otherwise to the log.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/record/nrbf/nrbf_reader.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/nrbf/nrbf_writer.h"
#include "tests/engine/record/nrbf/nrbf_fixture.h"

namespace engine::nrbf {
namespace {

using namespace fixture;

// The name given to Nrbf is the class name in the stream. Field names are written inside the
// auto-property wrapper that TinyClass spells out, but are also recognised without it when
// reading.
struct Tiny {
  std::string Name;
  int32_t Count = 0;
  bool On = false;
  bool operator==(const Tiny&) const = default;

  static const TypeDesc& Describe() {
    static const auto& d = RecordBuilder<Tiny>("Tiny")
                               .Nrbf("Demo.Tiny", "")
                               .Field("Name", &Tiny::Name)
                               .Field("Count", &Tiny::Count)
                               .Field("On", &Tiny::On)
                               .Build();
    return d;
  }
};

// Covers two kinds that need records of their own: an enum, written as an object with a value__
// member, and a list, written as an object that refers to a separate array.
struct Bag {
  Tone Feeling = Tone::Plain;
  std::vector<std::string> Tags;
  bool operator==(const Bag&) const = default;

  static const TypeDesc& Describe() {
    static const auto& d = RecordBuilder<Bag>("Bag")
                               .Nrbf("Demo.Bag", "")
                               .Field("Feeling", &Bag::Feeling)
                               .Field("Tags", &Bag::Tags)
                               .Build();
    return d;
  }
};

// There is no Nrbf call, so the builder's name, Pair, is also the class name expected in the
// stream.
struct Pair {
  Tiny First;
  Tiny Second;
  bool operator==(const Pair&) const = default;

  static const TypeDesc& Describe() {
    static const auto& d =
        RecordBuilder<Pair>("Pair").Field("First", &Pair::First).Field("Second", &Pair::Second).Build();
    return d;
  }
};

struct Placed {
  Vec2 Where;
  static const TypeDesc& Describe() {
    static const auto& d = RecordBuilder<Placed>("Placed").Field("Where", &Placed::Where).Build();
    return d;
  }
};

const std::string kStringList = "System.Collections.Generic.List`1[[System.String, " + kCore + "]]";

// Class record of Demo.Tiny as the formatter writes it, with the given object id.
Bytes& TinyClass(Bytes& b, int32_t id) {
  // Ends at the library id, so the caller must append the values of Name, Count and On in that
  // order. Of the types 1 (string), 0 and 0 (primitives), just the primitives have extra data: 8
  // for Int32 and 1 for Boolean.
  return b.U8(5)
      .I32(id)
      .Str("Demo.Tiny")
      .I32(3)
      .Str("<Name>k__BackingField")
      .Str("<Count>k__BackingField")
      .Str("<On>k__BackingField")
      .U8(1)
      .U8(0)
      .U8(0)
      .U8(8)
      .U8(1)
      .I32(2);
}

TEST(NrbfRecord, WritesWhatTheFormatterWritesForTheSameClasses) {
  Bytes tiny;
  // The string gets id 3 because the object has 1 and the library 2.
  TinyClass(tiny.Header().Library(2, kAssembly), 1).U8(6).I32(3).Str("abc").I32(7).U8(1).End();
  EXPECT_EQ(WriteRecord(Tiny{"abc", 7, true}), tiny.data);

  // The enum goes inline with a negative id, the list after its owner, its array at capacity 4
  // with the two unused slots as one null run.
  Bytes bag;
  // Ids come from one sequence: bag 1, library 2, enum -3, list 4, array 5, strings 6 and 7. The 7
  // that ends the enum record is the value of Tone::Quiet.
  bag.Header()
      .Library(2, kAssembly)
      .U8(5).I32(1).Str("Demo.Bag").I32(2).Str("<Feeling>k__BackingField").Str("<Tags>k__BackingField")
      .U8(4).U8(3).Str("Demo.Tone").I32(2).Str(kStringList).I32(2)
      .U8(5).I32(-3).Str("Demo.Tone").I32(1).Str("value__").U8(0).U8(8).I32(2).I32(7)
      .U8(9).I32(4)
      .U8(4).I32(4).Str(kStringList).I32(3).Str("_items").Str("_size").Str("_version").U8(6).U8(0).U8(0).U8(8).U8(8)
      .U8(9).I32(5).I32(2).I32(2)
      .U8(17).I32(5).I32(4).U8(6).I32(6).Str("a").U8(6).I32(7).Str("b").U8(13).U8(2)
      .End();
  EXPECT_EQ(WriteRecord(Bag{Tone::Quiet, {"a", "b"}}), bag.data);
}

TEST(NrbfRecord, RoundTripsATableGraph) {
  const Table table = FilledTable();
  std::vector<uint8_t> bytes = WriteRecord(table);
  ASSERT_FALSE(bytes.empty());

  Table back;
  std::string error;
  ASSERT_TRUE(ReadRecord(bytes, back, &error)) << error;
  EXPECT_EQ(back, table);

  // The layout the formatter would have chosen: later items reuse the first item's metadata,
  // five events fill an array of eight, and the two empty event lists share one empty array.
  std::optional<Document> doc = Parse(bytes, error);
  ASSERT_TRUE(doc) << error;
  // These pointers lead into doc->records, so doc must stay alive and unmodified while they are
  // used.
  std::vector<const Value*> items;
  std::vector<const Value*> eventArrays;
  std::vector<int32_t> emptyEventArrays;
  ObjectIndex index(*doc);
  for (const Value& v : doc->records) {
    if (v.kind == ValueKind::Object && v.object->cls->name == "Demo.Item") items.push_back(&v);
    if (v.kind == ValueKind::Array && v.array->element.className == "Demo.Event") eventArrays.push_back(&v);
  }
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1]->object->cls, items[0]->object->cls);
  EXPECT_EQ(items[2]->object->cls, items[0]->object->cls);
  for (const Value* item : {items[1], items[2]}) {
    // The list has to be looked up through its reference, but for _items the id alone is enough:
    // equal ids mean one shared array.
    const Value* list = index.Deref(*item->object->Member("<Events>k__BackingField"));
    emptyEventArrays.push_back(list->object->Member("_items")->id);
  }
  EXPECT_EQ(emptyEventArrays[0], emptyEventArrays[1]);
  ASSERT_EQ(eventArrays.size(), 2u);
  const std::vector<Value>& events = eventArrays[0]->array->items;
  ASSERT_EQ(events.size(), 8u);
  // A list that outgrows 4 slots doubles to 8, so five events leave slots 5 to 7 null. Slot 4
  // holds the fifth event as a reference.
  EXPECT_EQ(events[4].kind, ValueKind::Reference);
  EXPECT_TRUE(events[5].IsNull() && events[6].IsNull() && events[7].IsNull());
  EXPECT_TRUE(eventArrays[1]->array->items.empty());
}

TEST(NrbfRecord, ReadsPlainMemberNamesUntypedAndSkipsUnknownOnes) {
  // Members without type information, named without the auto-property wrapper, one unknown and
  // one (On) missing: the missing one comes back at its default, not at the target's old value.
  Bytes b;
  // Record 3 has no member types, so each primitive brings its own: record 8, then 8 for Int32 or
  // 7 for Int16. Count arrives as the Int16 0xFFFE, which is -2, and must keep its sign when
  // widened. Extra must still be consumed, or its 99 would land in Count.
  b.Header()
      .Library(2, "Demo")
      .U8(3).I32(1).Str("Demo.Tiny").I32(3).Str("Name").Str("Extra").Str("<Count>k__BackingField").I32(2)
      .U8(6).I32(2).Str("名")
      .U8(8).U8(8).I32(99)
      .U8(8).U8(7).U8(0xFE).U8(0xFF)
      .End();
  Tiny out{"old", 1, true};
  std::string error;
  ASSERT_TRUE(ReadRecord(b.data, out, &error)) << error;
  EXPECT_EQ(out, (Tiny{"名", -2, false}));
}

TEST(NrbfRecord, ReadsClassMetadataReusedById) {
  Bytes b;
  b.Header().Library(2, kAssembly);
  b.U8(5).I32(1).Str("Pair").I32(2).Str("<First>k__BackingField").Str("<Second>k__BackingField")
      .U8(4).U8(4).Str("Demo.Tiny").I32(2).Str("Demo.Tiny").I32(2).I32(2)
      .U8(9).I32(3).U8(9).I32(4);
  TinyClass(b, 3).U8(6).I32(5).Str("a").I32(1).U8(0);
  // Object 4 borrows the class of object 3, so its values follow at once: null, 2 and 1. The null
  // name is read as an empty string.
  b.U8(1).I32(4).I32(3).U8(10).I32(2).U8(1).End();
  Pair out;
  std::string error;
  ASSERT_TRUE(ReadRecord(b.data, out, &error)) << error;
  EXPECT_EQ(out.First, (Tiny{"a", 1, false}));
  EXPECT_EQ(out.Second, (Tiny{"", 2, true}));
}

// A reader into a target that starts as `marker` and must still equal it after the failed read.
template <class T>
std::function<bool(std::span<const uint8_t>, std::string*)> FailsLeaving(const TypeDesc& type, T marker) {
  // The type is captured by reference and must outlive the returned function. The marker is
  // copied, and each call starts from a new copy, so one reader can run twice.
  return [&type, marker](std::span<const uint8_t> bytes, std::string* error) {
    T out = marker;
    bool ok = ReadRecord(bytes, type, &out, error);
    EXPECT_TRUE(out == marker);
    return ok;
  };
}

// Demo.Tiny without member types: Name null, Count as the given record, On missing.
Bytes UntypedTiny(const std::function<void(Bytes&)>& count) {
  Bytes b;
  // Name comes before Count, so a reader that filled the target directly would have lost the old
  // name by the time Count fails.
  b.Header().Library(2, kAssembly).U8(3).I32(1).Str("Demo.Tiny").I32(2).Str("Name").Str("Count").I32(2).U8(10);
  count(b);
  b.End();
  return b;
}

TEST(NrbfRecord, RejectsGraphsThatAreNotTheRecord) {
  const std::string nodeList = "System.Collections.Generic.List`1[[Node]]";
  Bytes cycle;  // node 1 lists itself among its children
  // Node 1 refers to list 3, whose array 4 holds a reference back to node 1. Following it without
  // a check would recurse forever.
  cycle.Header()
      .Library(2, kAssembly)
      .U8(5).I32(1).Str("Node").I32(2).Str("<Name>k__BackingField").Str("<Children>k__BackingField")
      .U8(1).U8(3).Str(nodeList).I32(2)
      .U8(10).U8(9).I32(3)
      .U8(4).I32(3).Str(nodeList).I32(3).Str("_items").Str("_size").Str("_version")
      .U8(4).U8(0).U8(0).Str("Node[]").I32(2).U8(8).U8(8).U8(9).I32(4).I32(1).I32(1)
      .U8(7).I32(4).U8(0).I32(1).I32(1).U8(4).Str("Node").I32(2).U8(9).I32(1)
      .End();
  Bytes oversized;  // a list claiming five items in an array of one
  // List 2 has _size 5 but its array 3 has length 1, so copying by size would run past the items.
  oversized.Header()
      .Library(2, kAssembly)
      .U8(5).I32(1).Str("Demo.Bag").I32(1).Str("<Tags>k__BackingField").U8(3).Str(kStringList).I32(2).U8(9).I32(2)
      .U8(4).I32(2).Str(kStringList).I32(3).Str("_items").Str("_size").Str("_version").U8(6).U8(0).U8(0).U8(8).U8(8)
      .U8(9).I32(3).I32(5).I32(5)
      .U8(17).I32(3).I32(1).U8(10)
      .End();
  Bytes tiny;
  TinyClass(tiny.Header().Library(2, kAssembly), 1).U8(10).I32(0).U8(0).End();

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::function<bool(std::span<const uint8_t>, std::string*)> read;
    const char* why;
  };
  // The string "7" is not converted, although it looks like a number. In the last case type 9 is
  // an Int64 with low word 0 and high word 1, so its value is 2^32 = 4294967296, above the Int32
  // maximum of 2147483647.
  const std::vector<Case> cases = {
      {"cycle", cycle.data, FailsLeaving(NodeType(), Node{"keep", {}}), "object 1 contains itself"},
      {"oversized list", oversized.data, FailsLeaving(rec::TypeOf<Bag>(), Bag{Tone::Loud, {"keep"}}),
       "list size 5 does not fit its 1 items"},
      {"root of another class", tiny.data, FailsLeaving(rec::TypeOf<Pair>(), Pair{{"keep", 1, true}, {}}),
       "the root object is a Demo.Tiny, not a Pair"},
      {"text for a number", UntypedTiny([](Bytes& b) { b.U8(6).I32(3).Str("7"); }).data,
       FailsLeaving(rec::TypeOf<Tiny>(), Tiny{"keep", 1, true}), "member Count: expected Int32, found a string"},
      {"number out of range", UntypedTiny([](Bytes& b) { b.U8(8).U8(9).I32(0).I32(1); }).data,
       FailsLeaving(rec::TypeOf<Tiny>(), Tiny{"keep", 1, true}), "4294967296 does not fit in Int32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    std::string error;
    EXPECT_FALSE(c.read(c.bytes, &error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    // The line goes to the caller, who reports it: nothing is logged twice.
    EXPECT_EQ(log.Count("nrbf:"), 0);
    // With no string to receive the message, it has to be logged instead. The count of 1 covers
    // both reads of this case.
    EXPECT_FALSE(c.read(c.bytes, nullptr));
    EXPECT_EQ(log.Count("nrbf:"), 1);
  }
}

TEST(NrbfRecord, WriteFailsForFieldsWithoutBinaryForm) {
  LogCapture log;
  std::string error;
  Placed placed;
  // An empty result is how the writer signals failure; the message names the record, field and
  // type.
  EXPECT_TRUE(WriteRecord(rec::TypeOf<Placed>(), &placed, &error).empty());
  EXPECT_EQ(error, "nrbf: Placed.Where has type Vector2, which has no binary form");
  EXPECT_FALSE(log.Contains(error));
  EXPECT_TRUE(WriteRecord(rec::TypeOf<Placed>(), &placed).empty());
  EXPECT_TRUE(log.Contains(error, LogSeverity::Error));
}

}  // namespace
}  // namespace engine::nrbf
