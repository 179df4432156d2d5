/*
 * Pairs plain structs with static descriptions that tell the codecs how to name, reach and write
 * each field. A description is built on the first call and the same object is returned afterwards.
 * Option lists shape the XML and JSON forms, and the Nrbf calls give a type its name there.
 * Equality operators let a test write a record, read it back and compare the whole, with
 * FilledSample and SampleStory as the data. Deep is wired without the builder, from the raw parts
 * of a description.
 */
#pragma once
// A small described record graph shared by the codec, serialization and config-table tests:
// every primitive kind, nested and optional records, repeated and wrapped lists, an enum, a
// property with a transforming getter, an object ref (Sample); a table of scenes of lines that
// derives from ExcelBase (Story); and a self-nesting type for unbounded nesting (Deep).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/record/record.h"
#include "framework/resource/excel_base.h"

namespace nolt::testing::records {

using engine::Color;
using engine::Object;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;
using engine::rec::EnumBuilder;
using engine::rec::FieldDesc;
using engine::rec::Kind;
using engine::rec::RecordBuilder;
using engine::rec::TypeDesc;
using engine::rec::XmlForm;

// The gap before 5 keeps value and position apart: Sad is the third entry but has the value 5, so
// a codec that mixes them up is noticed.
enum class Mood : int32_t { Calm = 0, Angry = 1, Sad = 5 };

// The pointer is never read; its type selects the overload, because an enum can't carry a static
// Describe of its own.
inline const TypeDesc& DescribeEnum(Mood*) {
  // A function-local static, so the builder runs once, on the first call.
  static const auto& d = EnumBuilder<Mood>("Mood")
                             .Nrbf("Tests.Mood", "Tests")
                             .Value("Calm", Mood::Calm)
                             .Value("Angry", Mood::Angry)
                             .Value("Sad", Mood::Sad)
                             .Build();
  return d;
}

/// One line: attributes and the element's own text.
struct Line {
  std::string Speaker;
  Mood Feeling = Mood::Calm;
  std::string Text;
  bool operator==(const Line&) const = default;

  static const TypeDesc& Describe() {
    // In XML the speaker and feeling become attributes and Text the content of the element, so
    // spaces and line breaks in Text have to survive as content.
    static const auto& d = RecordBuilder<Line>("Line")
                               .Nrbf("Tests.Line", "Tests")
                               .Field("Speaker", &Line::Speaker, {.xml = XmlForm::Attribute})
                               .Field("Feeling", &Line::Feeling, {.xml = XmlForm::Attribute})
                               .Field("Text", &Line::Text, {.xml = XmlForm::Text})
                               .Build();
    return d;
  }
};

/// A record whose Content is a property: read trimmed, stored unchanged.
struct Note {
  std::string Title;
  bool Pinned = false;
  std::string content;
  bool operator==(const Note&) const = default;

  // Trims plain spaces only, not tabs or line breaks. For two spaces, "a b" and one space, begin
  // is 2 and the last kept index is 4, so 3 characters are returned. Text made of spaces alone
  // gives an empty string.
  static std::string GetContent(const Note& n) {
    size_t begin = n.content.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return n.content.substr(begin, n.content.find_last_not_of(' ') - begin + 1);
  }
  // Stores the text as it comes. Equality compares this raw value, so a note with outer spaces
  // does not equal one rebuilt from its trimmed Content.
  static void SetContent(Note& n, const std::string& text) { n.content = text; }

  static const TypeDesc& Describe() {
    static const auto& d = RecordBuilder<Note>("Note")
                               .Field("Title", &Note::Title, {.xml = XmlForm::Attribute})
                               .Field("Pinned", &Note::Pinned, {.xml = XmlForm::Attribute})
                               .Property("Content", &Note::GetContent, &Note::SetContent)
                               .Build();
    return d;
  }
};

// Default values matter here: a field that a codec leaves out keeps the value given below when it
// is read into a new Sample.
struct Sample {
  bool Flag = false;
  int32_t Count = 0;
  uint32_t Mask = 0;
  int64_t Big = 0;
  float Ratio = 0;
  double Precise = 0;
  std::string Name;
  Mood Feeling = Mood::Calm;
  std::optional<int32_t> Limit;
  Vec2 Pos;
  Vec3 Offset;
  Color Tint;
  Note Main;
  std::optional<Note> Extra;
  std::vector<Line> Lines;
  std::vector<Note> Notes;
  std::vector<int32_t> Scores;
  std::string Script;
  int32_t Internal = 0;
  Ref<Object> Target;
  bool operator==(const Sample&) const = default;

  static const TypeDesc& Describe() {
    // Lines writes its entries as Line elements directly under the record, while Notes keeps a
    // list element around its Item entries. Script has a lower-case name in JSON. Internal is left
    // out of XML, so the 42 of FilledSample comes back from there as 0.
    static const auto& d = RecordBuilder<Sample>("Sample")
                               .Field("Flag", &Sample::Flag, {.xml = XmlForm::Attribute})
                               .Field("Count", &Sample::Count, {.xml = XmlForm::Attribute})
                               .Field("Mask", &Sample::Mask, {.xml = XmlForm::Attribute})
                               .Field("Big", &Sample::Big, {.xml = XmlForm::Attribute})
                               .Field("Ratio", &Sample::Ratio, {.xml = XmlForm::Attribute})
                               .Field("Precise", &Sample::Precise, {.xml = XmlForm::Attribute})
                               .Field("Name", &Sample::Name, {.xml = XmlForm::Attribute})
                               .Field("Feeling", &Sample::Feeling, {.xml = XmlForm::Attribute})
                               .Field("Limit", &Sample::Limit, {.xml = XmlForm::Attribute})
                               .Field("Pos", &Sample::Pos)
                               .Field("Offset", &Sample::Offset)
                               .Field("Tint", &Sample::Tint)
                               .Field("Main", &Sample::Main)
                               .Field("Extra", &Sample::Extra)
                               .Field("Lines", &Sample::Lines, {.xml = XmlForm::Repeated, .xmlName = "Line"})
                               .Field("Notes", &Sample::Notes, {.xmlItemName = "Item"})
                               .Field("Scores", &Sample::Scores)
                               .Field("Script", &Sample::Script, {.jsonName = "script"})
                               .Field("Internal", &Sample::Internal, {.xml = XmlForm::Ignore})
                               .Field("Target", &Sample::Target)
                               .Build();
    return d;
  }
};

/// A filled sample with awkward values: extremes, floats without short decimals, text with spaces.
inline Sample FilledSample() {
  Sample s;
  s.Flag = true;
  // The lowest int32. It is written as a subtraction because 2147483648 does not fit in an int
  // before the minus is applied.
  s.Count = -2147483647 - 1;
  // The highest uint32, which would turn into -1 if it passed through a signed 32-bit value.
  s.Mask = 4294967295u;
  // 2^53 + 1, the first whole number a double can't hold; a codec that goes through double returns
  // a value ending in 992.
  s.Big = 9007199254740993;
  // Neither this nor the third below is exact in binary, so text forms need up to 9 digits for the
  // float and 17 for the double to restore the same bits.
  s.Ratio = 0.1f;
  s.Precise = 1.0 / 3.0;
  // Holds characters that XML must escape, and quotes that JSON must escape as well.
  s.Name = "名字 & <tag> \"q\"";
  s.Feeling = Mood::Sad;
  s.Limit = 7;
  s.Pos = {1e-05f, -2.5f};
  // The last component is the largest finite float; rounding it up in text would overflow to
  // infinity.
  s.Offset = {3, 4, 3.4028235e38f};
  s.Tint = {0.2f, 0.4f, 0.6f, 1};
  s.Main = {"主", true, "正文"};
  s.Extra = Note{"附", false, "另一段"};
  // Outer spaces, a line break and a text of spaces only: a reader that trims or drops blank text
  // changes these lines.
  s.Lines = {{"甲", Mood::Angry, "  前后有空格  "}, {"乙", Mood::Calm, "第一行\n第二行"}, {"", Mood::Calm, "   "}};
  s.Notes = {{"n1", false, "a"}, {"n2", true, "b"}};
  s.Scores = {3, -1, 0};
  s.Script = "ins:A,1,2";
  s.Internal = 42;
  return s;
}

// Described by hand: a type that contains itself, the only way input can nest without bound.
struct Deep {
  // A vector may hold the type that is still being defined, which makes the nesting possible.
  std::vector<Deep> Items;
};

inline const TypeDesc& DeepType() {
  // Record and list point at each other, so both need a fixed address before either is filled in;
  // static storage gives them that.
  static TypeDesc record, list;
  // Its initializer does the wiring, so that happens once, however often the function is called.
  static const bool built = [] {
    list.kind = Kind::List;
    list.name = "List<Deep>";
    list.element = &record;
    // The operations get the vector as an untyped pointer, so the casts must match the type of
    // Items, which access returns below.
    list.ops.listSize = [](const void* v) { return static_cast<const std::vector<Deep>*>(v)->size(); };
    list.ops.listResize = [](void* v, size_t n) { static_cast<std::vector<Deep>*>(v)->resize(n); };
    // The address stays valid only until the list is resized.
    list.ops.listAt = [](void* v, size_t i) -> void* { return &(*static_cast<std::vector<Deep>*>(v))[i]; };
    record.kind = Kind::Record;
    record.name = record.xmlName = "Deep";
    FieldDesc f;
    f.name = f.jsonName = "Items";
    f.xmlName = "Deep";
    f.xmlForm = XmlForm::Repeated;
    f.type = &list;
    f.access = [](void* r) -> void* { return &static_cast<Deep*>(r)->Items; };
    record.fields.push_back(f);
    return true;
  }();
  (void)built;
  return record;
}

// Wraps from the inside out in a loop, so building needs no recursion. Nested(0) is a single empty
// Deep and Nested(3) has Depth 3. Destroying the result does recurse, one level at a time, so very
// large counts use a lot of stack.
inline Deep Nested(int levels) {
  Deep d;
  for (int i = 0; i < levels; ++i) {
    Deep outer;
    outer.Items.push_back(std::move(d));
    d = std::move(outer);
  }
  return d;
}

// Follows the first item only, which is enough for the single chain that Nested builds.
inline int Depth(const Deep& d) { return d.Items.empty() ? 0 : 1 + Depth(d.Items[0]); }

struct Scene {
  std::string Id;
  std::vector<Line> Lines;
  std::optional<int32_t> Delay;
  bool operator==(const Scene&) const = default;

  static const TypeDesc& Describe() {
    static const auto& d = RecordBuilder<Scene>("Scene")
                               .Nrbf("Tests.Scene", "Tests")
                               .Field("Id", &Scene::Id, {.xml = XmlForm::Attribute})
                               .Field("Lines", &Scene::Lines, {.xml = XmlForm::Repeated, .xmlName = "Line"})
                               .Field("Delay", &Scene::Delay)
                               .Build();
    return d;
  }
};

/// The table: its Init counts how often the config manager ran it.
struct Story : NoltFramework::ResFram::ConifigFrame::ExcelBase {
  std::string Title;
  int32_t Version = 0;
  std::vector<Scene> Scenes;
  std::vector<std::string> Tags;
  // Not described and not compared, so it is never written out, and a table whose Init has run
  // still equals the expected one.
  int initCalls = 0;

  void Init() override { ++initCalls; }
  // Written out to leave initCalls aside; a new data field has to be added here by hand.
  bool operator==(const Story& o) const {
    return Title == o.Title && Version == o.Version && Scenes == o.Scenes && Tags == o.Tags;
  }

  static const TypeDesc& Describe() {
    static const auto& d = RecordBuilder<Story>("Story")
                               .Nrbf("Tests.Story", "Tests")
                               .Field("Title", &Story::Title, {.xml = XmlForm::Attribute})
                               .Field("Version", &Story::Version, {.xml = XmlForm::Attribute})
                               .Field("Scenes", &Story::Scenes, {.xml = XmlForm::Element, .xmlItemName = "Scene"})
                               .Field("Tags", &Story::Tags)
                               .Build();
    return d;
  }
};

/// Another table type, for reads of the wrong type.
struct Almanac : NoltFramework::ResFram::ConifigFrame::ExcelBase {
  int32_t Year = 0;
  static const TypeDesc& Describe() {
    // Has its own Nrbf name but the same base as Story, so the two differ in their description and
    // not in their base type.
    static const auto& d = RecordBuilder<Almanac>("Almanac")
                               .Nrbf("Tests.Almanac", "Tests")
                               .Field("Year", &Almanac::Year)
                               .Build();
    return d;
  }
};

// The second scene has no lines and no delay, and the middle tag is empty; a reader has to keep
// each of them in place, so that Tags still has three entries.
inline Story SampleStory() {
  Story s;
  s.Title = "雨夜";
  s.Version = 3;
  s.Scenes = {{"c1", {{"林", Mood::Calm, "雨还在下。"}, {"周", Mood::Angry, "你又迟到了！\n第二行"}}, 2},
              {"c2", {}, std::nullopt}};
  s.Tags = {"序章", "", "夜"};
  return s;
}

}  // namespace nolt::testing::records
