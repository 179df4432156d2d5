/*
 * Feeds byte streams, some assembled field by field and some produced by WriteRecord, to the
 * binary reader and checks the result. Parse yields a Document or an error text, ObjectIndex finds
 * the root and follows references, and ToJson and Write turn the Document into forms that can be
 * compared. Valid streams are checked by value and written back, while broken ones must fail with
 * a message that names the cause. Streams are positional, so adding or resizing a field shifts
 * every later offset.
 */
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "engine/core/log.h"
#include "engine/record/nrbf/nrbf_json.h"
#include "engine/record/nrbf/nrbf_reader.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/nrbf/nrbf_writer.h"
#include "tests/engine/record/nrbf/nrbf_fixture.h"

namespace engine::nrbf {
namespace {

using namespace fixture;

// Root Demo.All: one member of each remaining primitive, then arrays of every shape (defined
// after the root, so reached by forward references) and two inline value objects sharing a class.
Bytes EveryShape() {
  Bytes b;
  b.Header().Library(2, "Demo");
  // The class record lists the member names, then one binary type per member, then extra type data
  // for the members that need it, then the library id. Values follow in the same order, so names,
  // types and values must change together.
  b.U8(5).I32(1).Str("Demo.All").I32(15);
  for (const char* n : {"c", "d", "t", "dt", "sb", "s", "us", "ul", "dbl", "rect", "jag", "off", "objs", "p", "q"}) {
    b.Str(n);
  }
  // Nine primitives, then rect, jag, off, objs, p and q. The types of jag, off and objs take no
  // extra data, so they have no entry in the next two lines.
  for (int i = 0; i < 9; ++i) b.U8(0);
  b.U8(7).U8(2).U8(2).U8(5).U8(4).U8(4);
  for (uint8_t p : {3, 5, 12, 13, 10, 7, 14, 16, 6}) b.U8(p);
  b.U8(8).Str("Demo.Point").I32(2).Str("Demo.Point").I32(2).I32(2);
  b.U8(0xE4).U8(0xB8).U8(0xAD).Str("12.50");                                 // c, d
  // 64-bit values go in low word first. The high word 0x40000000 sets the top two bits of dt to
  // 01, which marks UTC.
  b.I32(-1).I32(-1).I32(1000).I32(0x40000000);                               // t, dt (UTC)
  b.U8(0xFF).U8(0x00).U8(0x80).U8(0xFF).U8(0xFF).I32(-1).I32(-1);            // sb, s, us, ul
  const uint64_t half = std::bit_cast<uint64_t>(0.5);
  b.I32(static_cast<int32_t>(half)).I32(static_cast<int32_t>(half >> 32));  // dbl
  b.U8(9).I32(3).U8(9).I32(4).U8(9).I32(5).U8(9).I32(6);
  // p is inline with id -7 and a full class record. q then needs just its own id, -8, and the id
  // whose class it shares, -7, before its values 5 and 6.
  b.U8(5).I32(-7).Str("Demo.Point").I32(2).Str("x").Str("y").U8(0).U8(0).U8(8).U8(8).I32(2).I32(3).I32(4);
  b.U8(1).I32(-8).I32(-7).I32(5).I32(6);
  b.U8(7).I32(3).U8(2).I32(2).I32(2).I32(3).U8(0).U8(8);                     // rectangular 2×3
  for (int i = 1; i <= 6; ++i) b.I32(i);
  b.U8(7).I32(4).U8(1).I32(1).I32(2).U8(7).U8(8);                            // jagged int[][]
  // The first row is inline and the second is a reference to array 10, so both ways of holding a
  // nested array are read.
  b.U8(15).I32(9).I32(2).U8(8).I32(7).I32(8).U8(9).I32(10);
  b.U8(15).I32(10).I32(1).U8(8).I32(9);
  b.U8(7).I32(5).U8(3).I32(1).I32(3).I32(5).U8(1);                           // strings from index 5
  b.U8(6).I32(11).Str("x").U8(10).U8(9).I32(11);
  b.U8(16).I32(6).I32(300);                                                  // objects, mostly null
  // One boolean, 3 nulls, the number 5 and 295 nulls make up the 300 items. The library record
  // among them must not take an item slot.
  b.U8(8).U8(1).U8(1).U8(13).U8(3).Library(12, "Other").U8(8).U8(8).I32(5).U8(14).I32(295);
  return b.End();
}

TEST(NrbfReader, ReadsEveryRecordAndArrayShape) {
  Bytes bytes = EveryShape();
  std::string error;
  std::optional<Document> doc = Parse(bytes.data, error);
  ASSERT_TRUE(doc) << error;
  ObjectIndex index(*doc);
  const Object& root = *index.Root()->object;
  EXPECT_EQ(root.Member("c")->text, "中");
  EXPECT_EQ(root.Member("d")->text, "12.50");
  EXPECT_EQ(root.Member("t")->bits, UINT64_MAX);
  EXPECT_EQ(root.Member("dt")->bits >> 62, 1u);
  EXPECT_EQ(root.Member("sb")->ToInt64(), -1);
  EXPECT_EQ(root.Member("s")->ToInt64(), -32768);
  EXPECT_EQ(root.Member("us")->ToInt64(), 65535);
  EXPECT_EQ(root.Member("ul")->ToUInt64(), UINT64_MAX);
  // UINT64_MAX does not fit in a signed 64-bit integer, so the conversion yields nothing instead
  // of wrapping to -1.
  EXPECT_EQ(root.Member("ul")->ToInt64(), std::nullopt);
  EXPECT_EQ(root.Member("dbl")->ToDouble(), 0.5);

  const Array& rect = *index.Deref(*root.Member("rect"))->array;
  EXPECT_EQ(rect.shape, ArrayShape::Rectangular);
  EXPECT_EQ(rect.lengths, (std::vector<int32_t>{2, 3}));
  ASSERT_EQ(rect.items.size(), 6u);
  // Items are stored flat, row after row: index 5 is row 1, column 2 of the 2×3 array (1 * 3 + 2).
  EXPECT_EQ(rect.items[5].ToInt64(), 6);

  const Array& jag = *index.Deref(*root.Member("jag"))->array;
  ASSERT_EQ(jag.items.size(), 2u);
  EXPECT_EQ(jag.items[0].array->items[1].ToInt64(), 8);
  EXPECT_EQ(index.Deref(jag.items[1])->array->items[0].ToInt64(), 9);

  const Array& off = *index.Deref(*root.Member("off"))->array;
  EXPECT_EQ(off.lowerBounds, std::vector<int32_t>{5});
  EXPECT_EQ(off.items[0].text, "x");
  EXPECT_TRUE(off.items[1].IsNull());
  EXPECT_EQ(index.Deref(off.items[2])->text, "x");

  const Array& objs = *index.Deref(*root.Member("objs"))->array;
  ASSERT_EQ(objs.items.size(), 300u);
  EXPECT_EQ(objs.items[0].primitive, PrimitiveType::Boolean);
  EXPECT_TRUE(objs.items[1].IsNull() && objs.items[3].IsNull() && objs.items[299].IsNull());
  EXPECT_EQ(objs.items[4].ToInt64(), 5);
  EXPECT_EQ(doc->libraries.at(12), "Other");

  const Value& p = *root.Member("p");
  const Value& q = *root.Member("q");
  EXPECT_EQ(p.id, -7);
  EXPECT_EQ(q.object->cls, p.object->cls);
  EXPECT_EQ(q.object->Member("y")->ToInt64(), 6);

  // Written back, it reads the same.
  std::vector<uint8_t> again = Write(*doc);
  std::optional<Document> reread = Parse(again, error);
  ASSERT_TRUE(reread) << error;
  EXPECT_EQ(ToJson(*reread), ToJson(*doc));
}

// Stricter than comparing JSON: ids, record order, metadata reuse and null runs must all survive
// in the Document, or the bytes would differ.
TEST(NrbfReader, WritesBackWhatItReadsByteForByte) {
  std::vector<uint8_t> table = WriteRecord(FilledTable());
  std::string error;
  std::optional<Document> doc = Parse(table, error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(Write(*doc), table);
}

// The stream header and library 2, then the given records.
Bytes WithHeader(const std::function<void(Bytes&)>& body) {
  // The header takes 17 bytes and the library record 10, so the body starts at offset 27. Offsets
  // expected in the cases below depend on the length of "Demo".
  Bytes b;
  b.Header().Library(2, "Demo");
  body(b);
  return b;
}

TEST(NrbfReader, RejectsBrokenInputWithItsOffset) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;
  };
  // Each object opens inside the single member of the one before it, so 70 of them exceed the
  // limit of 64.
  Bytes deep = WithHeader([](Bytes& b) {
    for (int i = 0; i < 70; ++i) b.U8(5).I32(i + 1).Str("Demo.C").I32(1).Str("m").U8(2).I32(2);
  });
  Bytes version;
  // The major version, 2, follows one byte and two 32-bit ids, which gives the offset 1 + 4 + 4 =
  // 9 in the message.
  version.U8(0).I32(1).I32(-1).I32(2).I32(0).End();
  // The huge counts have almost no data behind them, so they must be rejected before anything is
  // allocated by them. The string length FF C1 D7 2F holds seven bits per byte, lowest first:
  // 99999999, with one byte left. The rectangle asks for 2^30 * 2^30 = 2^60 items, a product that
  // would overflow 32 bits.
  const std::vector<Case> cases = {
      {"empty", {}, "nrbf: offset 0: the stream is empty"},
      {"no header", {5, 1, 0, 0, 0}, "nrbf: offset 0: not a binary object stream"},
      {"version", version.data, "nrbf: offset 9: format version 2.0 is not 1.0"},
      {"huge string", WithHeader([](Bytes& b) { b.U8(6).I32(1).U8(0xFF).U8(0xC1).U8(0xD7).U8(0x2F).U8('a'); }).data,
       "nrbf: offset 32: string length 99999999 exceeds the 1 bytes left"},
      {"unknown record", WithHeader([](Bytes& b) { b.U8(42); }).data, "offset 27: unknown record type 42"},
      {"method call", WithHeader([](Bytes& b) { b.U8(21); }).data, "a method call or return) is not supported"},
      {"missing reference",
       WithHeader([](Bytes& b) { b.U8(5).I32(1).Str("Demo.C").I32(1).Str("m").U8(2).I32(2).U8(9).I32(9).End(); }).data,
       "reference to object 9, which the stream never defines"},
      {"missing root", WithHeader([](Bytes& b) { b.U8(6).I32(4).Str("s").End(); }).data,
       "the root object 1 is not in the stream"},
      {"id twice", WithHeader([](Bytes& b) { b.U8(6).I32(1).Str("s").U8(6).I32(1).Str("t").End(); }).data,
       "object id 1 appears twice"},
      {"huge primitive array", WithHeader([](Bytes& b) { b.U8(15).I32(1).I32(INT32_MAX).U8(8).End(); }).data,
       "array of 2147483647 Int32 values exceeds the 1 bytes left"},
      {"huge object array", WithHeader([](Bytes& b) { b.U8(16).I32(1).I32(INT32_MAX).End(); }).data,
       "items this input may still hold"},
      {"huge rectangle", WithHeader([](Bytes& b) { b.U8(7).I32(1).U8(2).I32(2).I32(1 << 30).I32(1 << 30).U8(2); }).data,
       "array dimensions multiply past"},
      {"null run overrun", WithHeader([](Bytes& b) { b.U8(16).I32(1).I32(2).U8(13).U8(3).End(); }).data,
       "a run of 3 nulls overruns the 2 items left"},
      {"null run in a member",
       WithHeader([](Bytes& b) { b.U8(5).I32(1).Str("Demo.C").I32(1).Str("m").U8(2).I32(2).U8(13).U8(2); }).data,
       "a run of nulls outside an array"},
      {"deep nesting", deep.data, "records nest deeper than 64 levels"},
      {"unknown metadata", WithHeader([](Bytes& b) { b.U8(1).I32(1).I32(5).End(); }).data,
       "reuses the class of object 5, which the stream has not defined"},
      {"huge member count", WithHeader([](Bytes& b) { b.U8(5).I32(1).Str("Demo.C").I32(1000000).End(); }).data,
       "member count 1000000 exceeds"},
      {"unknown library", WithHeader([](Bytes& b) { b.U8(3).I32(1).Str("Demo.C").I32(0).I32(7).End(); }).data,
       "class Demo.C names library 7, which the stream has not defined"},
      {"unknown binary type", WithHeader([](Bytes& b) { b.U8(4).I32(1).Str("C").I32(1).Str("m").U8(9).End(); }).data,
       "unknown binary type 9"},
      {"member at top level", WithHeader([](Bytes& b) { b.U8(10); }).data, "outside any object"},
      {"no message end", WithHeader([](Bytes& b) { b.U8(6).I32(1).Str("s"); }).data,
       "the stream ends without a message end record"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.bytes, error)) << c.name;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
  }

  // Every cut of a valid payload fails cleanly, and Read logs the reason once.
  std::vector<uint8_t> table = WriteRecord(FilledTable());
  // Runs from the empty stream to one byte short of the whole table, which is the first length
  // that parses.
  for (size_t n = 0; n < table.size(); ++n) {
    std::span<const uint8_t> cut(table.data(), n);
    // A new capture for each cut keeps the line count to this one call. Read logs even though it
    // also fills error.
    LogCapture log;
    std::string error;
    ASSERT_FALSE(Read(cut, &error)) << n;
    ASSERT_EQ(error.rfind("nrbf: offset ", 0), 0u) << n << ": " << error;
    ASSERT_EQ(log.Lines().size(), 1u) << n;
  }
}

TEST(NrbfReader, ShowsCyclesAndDeepChainsAsReferences) {
  // Ring 1 → ring 2 → ring 1.
  Bytes ring = WithHeader([](Bytes& b) {
    b.U8(5).I32(1).Str("Ring").I32(1).Str("next").U8(4).Str("Ring").I32(2).I32(2).U8(9).I32(2);
    b.U8(1).I32(2).I32(1).U8(9).I32(1).End();
  });
  std::string error;
  std::optional<Document> doc = Parse(ring.data, error);
  ASSERT_TRUE(doc) << error;
  nlohmann::ordered_json j = ToJson(*doc);
  EXPECT_EQ(j["root"]["$class"], "Ring");
  EXPECT_EQ(j["root"]["next"]["$id"], 2);
  // Object 1 is still being shown at this point, so it appears as a bare reference; expanding it
  // again would never end.
  EXPECT_EQ(j["root"]["next"]["next"], (nlohmann::ordered_json{{"$ref", 1}}));
  EXPECT_FALSE(j.contains("objects"));
  EXPECT_EQ(Write(*doc), ring.data);

  // A chain of 60 objects is shown in place down to the depth limit and continued under "objects".
  Bytes chain = WithHeader([](Bytes& b) {
    b.U8(5).I32(1).Str("Link").I32(1).Str("next").U8(4).Str("Link").I32(2).I32(2).U8(9).I32(2);
    for (int i = 2; i <= 60; ++i) {
      b.U8(1).I32(i).I32(1);
      if (i < 60) b.U8(9).I32(i + 1); else b.U8(10);
    }
    b.End();
  });
  doc = Parse(chain.data, error);
  ASSERT_TRUE(doc) << error;
  j = ToJson(*doc);
  ASSERT_TRUE(j.contains("objects"));
  // Object 49 is the first link with an entry of its own and 48 has none, which pins the depth
  // limit from both sides.
  EXPECT_TRUE(j["objects"].contains("49"));
  EXPECT_FALSE(j["objects"].contains("48"));
  EXPECT_TRUE(j["objects"]["49"]["next"]["next"].is_object());
}

}  // namespace
}  // namespace engine::nrbf
