#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/record/nrbf/nrbf_binding.h"
#include "engine/record/nrbf/nrbf_reader.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "tests/engine/record/nrbf/nrbf_fixture.h"

namespace engine::nrbf {
namespace {

using namespace fixture;

/// The record read through the document (the reference reader), or nullopt when it does not read.
template <class T>
std::optional<T> ThroughDocument(std::span<const uint8_t> bytes, const TypeDesc& type = rec::TypeOf<T>()) {
  std::string error;
  std::optional<Document> doc = Parse(bytes, error);
  T out;
  if (!doc || !ReadRecord(*doc, type, &out, &error)) return std::nullopt;
  return out;
}

/// The record read by the one-pass decoder, or nullopt when it declines.
template <class T>
std::optional<T> Decoded(std::span<const uint8_t> bytes, const TypeDesc& type = rec::TypeOf<T>()) {
  T out;
  if (!internal::DecodeRecord(bytes, type, &out)) return std::nullopt;
  return out;
}

/// The record read as it streams in, `chunk` bytes a read, through a window of `window` bytes;
/// `declared` is the size announced up front (the payload's own by default), `given` how many
/// bytes the source yields before it gives out.
template <class T>
std::optional<T> Streamed(std::span<const uint8_t> bytes, size_t chunk, size_t window,
                          std::optional<size_t> declared = std::nullopt, std::optional<size_t> given = std::nullopt) {
  const size_t end = std::min(bytes.size(), given.value_or(bytes.size()));
  size_t at = 0;
  auto read = [&](uint8_t* dst, size_t n) {
    const size_t k = std::min({n, chunk, end - at});
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + k), dst);
    at += k;
    return k;
  };
  T out;
  if (!internal::DecodeRecord(declared.value_or(bytes.size()), read, rec::TypeOf<T>(), &out, window)) return std::nullopt;
  return out;
}

Table BigTable() {
  Table t = FilledTable();
  for (int i = 0; i < 40; ++i) {
    Item item = t.Items[i % t.Items.size()];
    item.ItemId = "c1-p" + std::to_string(i);
    t.Items.push_back(std::move(item));
  }
  return t;
}

TEST(NrbfDecoder, ReadsWhatTheWriterWritesAsTheDocumentReaderDoes) {
  for (const Table& table : {Table{}, FilledTable(), BigTable()}) {
    const std::vector<uint8_t> bytes = WriteRecord(table);
    std::optional<Table> decoded = Decoded<Table>(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, table);
    EXPECT_EQ(*decoded, ThroughDocument<Table>(bytes));
  }
}

// Streamed through a window of any size, whatever the source hands over a read, a payload reads
// as it does whole; the window is never longer than it must be for the longest string.
TEST(NrbfDecoder, StreamsThroughAWindowAsItReadsAWholePayload) {
  for (const Table& table : {Table{}, FilledTable(), BigTable()}) {
    const std::vector<uint8_t> bytes = WriteRecord(table);
    for (size_t window : {size_t{1}, size_t{7}, size_t{64}, internal::ByteReader::kWindow}) {
      for (size_t chunk : {size_t{1}, size_t{3}, size_t{1} << 20}) {
        std::optional<Table> streamed = Streamed<Table>(bytes, chunk, window);
        ASSERT_TRUE(streamed) << "window " << window << ", chunk " << chunk;
        EXPECT_EQ(*streamed, table);
      }
    }
  }
  // The public face leaves the record as it was when the payload does not stream.
  const std::vector<uint8_t> bytes = WriteRecord(FilledTable());
  Table kept = FilledTable();
  size_t at = 0;
  auto halfThenNothing = [&](uint8_t* dst, size_t n) {
    const size_t k = std::min(n, bytes.size() / 2 - std::min(at, bytes.size() / 2));
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + k), dst);
    at += k;
    return k;
  };
  EXPECT_FALSE(ReadRecordStreamed(bytes.size(), halfThenNothing, rec::TypeOf<Table>(), &kept));
  EXPECT_EQ(kept, FilledTable());
}

// A string read once and named again by reference (as .NET writes one string instance held by
// two members), and an object that nothing refers to before the root: layouts the decoder
// leaves to the document reader, which reads them.
TEST(NrbfDecoder, LeavesBackReferencesToTheDocumentReader) {
  const std::string nodeList = "System.Collections.Generic.List`1[[Node]]";
  auto node = [&](Bytes& b, int32_t id, const std::string& name, int32_t children) {
    b.U8(5).I32(id).Str("Node").I32(2).Str("<Name>k__BackingField").Str("<Children>k__BackingField")
        .U8(1).U8(3).Str(nodeList).I32(2);
    b.U8(6).I32(id + 100).Str(name);
    if (children) {
      b.U8(9).I32(children);
    } else {
      b.U8(10);
    }
  };
  Bytes repeated;
  repeated.Header().Library(2, kAssembly);
  repeated.U8(5).I32(1).Str("Node").I32(2).Str("<Name>k__BackingField").Str("<Children>k__BackingField")
      .U8(1).U8(3).Str(nodeList).I32(2)
      .U8(6).I32(5).Str("根").U8(9).I32(3)
      .U8(4).I32(3).Str(nodeList).I32(3).Str("_items").Str("_size").Str("_version")
      .U8(4).U8(0).U8(0).Str("Node[]").I32(2).U8(8).U8(8).U8(9).I32(4).I32(1).I32(1)
      .U8(7).I32(4).U8(0).I32(1).I32(1).U8(4).Str("Node").I32(2).U8(9).I32(6)
      .U8(1).I32(6).I32(1).U8(9).I32(5).U8(10)
      .End();
  Bytes early;
  early.Header(1).Library(2, kAssembly);
  node(early, 2, "子", 0);
  early.U8(1).I32(1).I32(2).U8(6).I32(7).Str("根").U8(10).End();

  std::optional<Node> read = ThroughDocument<Node>(repeated.data, NodeType());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->Children.size(), 1u);
  EXPECT_EQ(read->Children[0].Name, "根");
  EXPECT_FALSE(Decoded<Node>(repeated.data, NodeType()));
  Node out;
  ASSERT_TRUE(ReadRecord(repeated.data, NodeType(), &out));
  EXPECT_EQ(out, *read);

  EXPECT_FALSE(Decoded<Node>(early.data, NodeType()));
  ASSERT_TRUE(ReadRecord(early.data, NodeType(), &out));
  EXPECT_EQ(out.Name, "根");
}

// Every strict prefix of a good payload fails both ways; no byte of one turned into another
// value lets the decoder accept what the document reader refuses, or read it differently.
TEST(NrbfDecoder, NeverAcceptsWhatTheDocumentReaderRefuses) {
  const std::vector<uint8_t> good = WriteRecord(FilledTable());
  for (size_t n = 0; n < good.size(); ++n) {
    std::span<const uint8_t> prefix(good.data(), n);
    EXPECT_FALSE(Decoded<Table>(prefix)) << n;
    // Streamed: a payload declared that short, or a source that gives out after n bytes.
    EXPECT_FALSE(Streamed<Table>(prefix, 5, 16)) << n;
    EXPECT_FALSE(Streamed<Table>(good, 5, 16, good.size(), n)) << n;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    for (uint8_t value : {uint8_t{0}, uint8_t{1}, uint8_t{9}, uint8_t{0x7F}, uint8_t{0xFF}}) {
      std::vector<uint8_t> bad = good;
      bad[i] = value;
      std::optional<Table> decoded = Decoded<Table>(bad);
      std::optional<Table> streamed = Streamed<Table>(bad, 5, 16);
      ASSERT_EQ(streamed.has_value(), decoded.has_value()) << "byte " << i << " = " << int(value);
      if (!decoded) continue;
      EXPECT_EQ(WriteRecord(*streamed), WriteRecord(*decoded)) << "byte " << i << " = " << int(value);
      // Compared as written bytes: a byte may have made a NaN, which equals nothing.
      std::optional<Table> reference = ThroughDocument<Table>(bad);
      ASSERT_TRUE(reference) << "byte " << i << " = " << int(value);
      EXPECT_EQ(WriteRecord(*decoded), WriteRecord(*reference)) << "byte " << i << " = " << int(value);
    }
  }
}

// The fuzz target's seeds, one of them a payload whose class names one member twice (a record
// waiting for a later object, then the same field again): read as the document reader reads them.
TEST(NrbfDecoder, ReadsTheFuzzSeedsAsTheDocumentReaderDoes) {
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(NOLT_SOURCE_DIR) + "/fuzz/corpus/nrbf_reader")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++seeds;
    std::optional<Table> decoded = Decoded<Table>(bytes);
    if (!decoded) continue;
    std::optional<Table> reference = ThroughDocument<Table>(bytes);
    ASSERT_TRUE(reference);
    EXPECT_EQ(WriteRecord(*decoded), WriteRecord(*reference));
  }
  EXPECT_GE(seeds, 7);
}

}  // namespace
}  // namespace engine::nrbf
