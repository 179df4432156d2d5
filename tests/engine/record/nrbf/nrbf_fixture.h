/*
 * Supplies sample values and type descriptions for the binary record tests, plus a way to spell
 * out payloads byte by byte. Each description is built on first use, kept in a function-local
 * static and returned by reference, so its address stays the same for the whole run. The defaulted
 * comparisons let a test check a decoded record against its source in one step. The byte builder
 * appends in call order and validates nothing, so a chain of calls must follow the stream's layout
 * exactly.
 */
#pragma once
// Records shaped like the game's tables (nested records, lists of records, strings and enums,
// optional members, a trimming property, every primitive the tables use), a self-nesting node
// for cycles, and a little-endian byte builder for hand-assembled payloads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/record/record.h"

namespace engine::nrbf::fixture {

using rec::EnumBuilder;
using rec::RecordBuilder;
using rec::TypeDesc;

// The gap before 7 tells a member's value from its position, which would be 2.
enum class Tone { Plain = 0, Loud = 1, Quiet = 7 };

// The pointer parameter is unnamed and never read; its type alone selects this overload, so a null
// pointer will do.
inline const TypeDesc& DescribeEnum(Tone*) {
  static const auto& d = EnumBuilder<Tone>("Tone")
                             .Nrbf("Demo.Tone", "")
                             .Value("Plain", Tone::Plain)
                             .Value("Loud", Tone::Loud)
                             .Value("Quiet", Tone::Quiet)
                             .Build();
  return d;
}

struct Event {
  std::string Id;
  std::string Value;
  Tone Kind = Tone::Plain;
  bool operator==(const Event&) const = default;

  static const TypeDesc& Describe() {
    static const auto& d = RecordBuilder<Event>("Event")
                               .Nrbf("Demo.Event", "")
                               .Field("Id", &Event::Id)
                               .Field("Value", &Event::Value)
                               .Field("Kind", &Event::Kind)
                               .Build();
    return d;
  }
};

/// Content is a property whose getter trims, like the plot payloads' texts.
struct Page {
  std::string Title;
  std::string content;
  bool operator==(const Page&) const = default;

  static std::string GetContent(const Page& p) {
    // Only the space character is trimmed. Text that is empty or all spaces finds no start and
    // must return early, because substr would throw on npos. For "  ab " the start is 2 and the
    // last non-space is 3, so 3 - 2 + 1 = 2 characters are taken.
    size_t b = p.content.find_first_not_of(' ');
    return b == std::string::npos ? "" : p.content.substr(b, p.content.find_last_not_of(' ') - b + 1);
  }
  // The text is stored untrimmed, and equality compares this raw member: pages holding " ab" and
  // "ab" differ although their getters agree. Sample pages meant to survive a round trip need text
  // without outer spaces.
  static void SetContent(Page& p, const std::string& text) { p.content = text; }

  static const TypeDesc& Describe() {
    static const auto& d = RecordBuilder<Page>("Page")
                               .Nrbf("Demo.Page", "")
                               .Field("Title", &Page::Title)
                               .Property("Content", &Page::GetContent, &Page::SetContent)
                               .Build();
    return d;
  }
};

struct Item {
  std::string ItemId;
  // The scalars here have initialisers, so a default Item is fully defined and can be compared.
  bool Flag = false;
  int32_t Count = 0;
  uint32_t Crc = 0;
  int64_t Ticks = 0;
  float Fade = 0;
  double Ratio = 0;
  Tone Kind = Tone::Plain;
  std::optional<Page> Book;
  std::optional<int32_t> Limit;
  std::vector<Event> Events;
  std::vector<std::string> Tags;
  std::vector<Tone> Tones;
  std::vector<int32_t> Scores;
  // Floating-point members compare by value, so an item that holds a NaN is not equal even to
  // itself; such records have to be compared by their written bytes.
  bool operator==(const Item&) const = default;

  static const TypeDesc& Describe() {
    static const auto& d = RecordBuilder<Item>("Item")
                               .Nrbf("Demo.Item", "")
                               .Field("ItemId", &Item::ItemId)
                               .Field("Flag", &Item::Flag)
                               .Field("Count", &Item::Count)
                               .Field("Crc", &Item::Crc)
                               .Field("Ticks", &Item::Ticks)
                               .Field("Fade", &Item::Fade)
                               .Field("Ratio", &Item::Ratio)
                               .Field("Kind", &Item::Kind)
                               .Field("Book", &Item::Book)
                               .Field("Limit", &Item::Limit)
                               .Field("Events", &Item::Events)
                               .Field("Tags", &Item::Tags)
                               .Field("Tones", &Item::Tones)
                               .Field("Scores", &Item::Scores)
                               .Build();
    return d;
  }
};

struct Table {
  std::string Name;
  Page Cover;
  std::vector<Item> Items;
  bool operator==(const Table&) const = default;

  static const TypeDesc& Describe() {
    static const auto& d = RecordBuilder<Table>("Table")
                               .Nrbf("Demo.Table", "")
                               .Field("Name", &Table::Name)
                               .Field("Cover", &Table::Cover)
                               .Field("Items", &Table::Items)
                               .Build();
    return d;
  }
};

/// A small table that uses every kind: nulls, extremes, empty and long lists.
inline Table FilledTable() {
  Table t;
  t.Name = "第一章";
  t.Cover = {"封面", "正文"};
  Item a;
  a.ItemId = "c1-p1";
  a.Flag = true;
  // The Int32 minimum is spelled as a subtraction because 2147483648 does not fit in an int before
  // the sign is applied.
  a.Count = -2147483647 - 1;
  // All 32 bits are set, so reading this as signed would give -1.
  a.Crc = 4294967295u;
  // One more than 2^53, a value that would be rounded if it passed through a double.
  a.Ticks = 9007199254740993;
  a.Fade = 0.1f;
  a.Ratio = 1.0 / 3.0;
  a.Kind = Tone::Quiet;
  a.Book = Page{"书", "内容"};
  a.Limit = 42;
  a.Events = {{"e1", "1", Tone::Loud}, {"e2", "", Tone::Plain}, {"e3", "x", Tone::Quiet},
              {"e4", "y", Tone::Plain}, {"e5", "z", Tone::Loud}};
  a.Tags = {"甲", "乙"};
  a.Tones = {Tone::Loud};
  a.Scores = {3, -1, 0};
  Item b;
  b.ItemId = "c1-p2";
  // The second item sets just its id and the third nothing, which covers absent optionals, empty
  // lists and an empty string beside the full first item.
  t.Items = {a, b, Item{}};
  return t;
}

/// A record that holds itself through a list, described by hand (a self-nesting described type
/// cannot build its description through the builder).
struct Node {
  std::string Name;
  std::vector<Node> Children;
  bool operator==(const Node&) const = default;
};

inline const TypeDesc& NodeType() {
  // Record and list point at each other, which works because both statics have their addresses
  // before either is filled in.
  static TypeDesc record, list;
  // The initialiser runs once, on the first call, and other threads wait for it, so nobody gets
  // the description half filled.
  static const bool built = [] {
    list.kind = rec::Kind::List;
    list.name = "List<Node>";
    list.element = &record;
    // The list operations see the vector through an untyped pointer, which must really be a vector
    // of Node. The element access does no bounds check, and a pointer it returns can dangle after
    // a later resize.
    list.ops.listSize = [](const void* v) { return static_cast<const std::vector<Node>*>(v)->size(); };
    list.ops.listResize = [](void* v, size_t n) { static_cast<std::vector<Node>*>(v)->resize(n); };
    list.ops.listAt = [](void* v, size_t i) -> void* { return &(*static_cast<std::vector<Node>*>(v))[i]; };
    record.kind = rec::Kind::Record;
    record.ops = rec::detail::BasicOps<Node>();
    record.name = "Node";
    record.nrbfClass = "Node";
    rec::FieldDesc name;
    name.name = "Name";
    name.nrbfName = "<Name>k__BackingField";
    name.type = &rec::TypeOf<std::string>();
    name.access = [](void* r) -> void* { return &static_cast<Node*>(r)->Name; };
    rec::FieldDesc children;
    children.name = "Children";
    children.nrbfName = "<Children>k__BackingField";
    children.type = &list;
    children.access = [](void* r) -> void* { return &static_cast<Node*>(r)->Children; };
    record.fields = {name, children};
    return true;
  }();
  (void)built;
  return record;
}

/// Little-endian payload assembly.
struct Bytes {
  std::vector<uint8_t> data;

  Bytes& U8(uint8_t b) {
    data.push_back(b);
    return *this;
  }
  Bytes& I32(int32_t v) {
    // The cast to unsigned makes the shift bring in zeros for negative values too. The lowest byte
    // goes first: 258 becomes 02 01 00 00, and -1 becomes four FF bytes.
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  /// A length-prefixed string.
  Bytes& Str(const std::string& s) {
    // The length counts bytes, not characters, and is written seven bits at a time, lowest first,
    // with the high bit set while more follow. A length of 200 gives C8 01: 200 & 7F is 48,
    // flagged to C8, then 1 remains. The loop runs at least once, so an empty string still writes
    // its zero length.
    size_t n = s.size();
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      data.push_back(n ? (b | 0x80) : b);
    } while (n);
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  /// The stream header with root id 1.
  Bytes& Header(int32_t rootId = 1) { return U8(0).I32(rootId).I32(-1).I32(1).I32(0); }
  // Record type 12 declares a library under an id that later class records use to refer to it, so
  // it has to come before them.
  Bytes& Library(int32_t id, const std::string& name) { return U8(12).I32(id).Str(name); }
  // Record type 11 ends the stream. Nothing adds it automatically, so a complete payload needs
  // this call last.
  Bytes& End() { return U8(11); }
};

inline const std::string kCore = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline const std::string kAssembly = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

}  // namespace engine::nrbf::fixture
