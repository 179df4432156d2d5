/*
 * Checks the XML form of records: the exact text written, the values read back and the messages
 * for bad input. ToXmlString and FromXmlString work from a type description, found from the C++
 * type or passed in with a pointer, and FromXml does the same for a parsed pugixml node. Reading
 * updates the given object, so fields absent from the XML keep their values. Errors fill the
 * caller's string, or are logged if there is none.
 */
#include "engine/record/xml_codec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "tests/support/sample_records.h"

namespace engine::rec {
namespace {

namespace fixture = nolt::testing::records;

using fixture::Deep;
using fixture::DeepType;
using fixture::Depth;
using fixture::Line;
using fixture::Mood;
using fixture::Nested;
using fixture::Note;
using fixture::Sample;

TEST(XmlCodec, WritesTheSerializerLayout) {
  Sample s;
  s.Ratio = 0.5f;
  s.Feeling = Mood::Angry;
  // The spaces around this content do not reach the output, unlike those in the text of a Line.
  s.Main = {"", false, "  正文  "};
  // The second line shows empty strings: no Speaker attribute and no text, which leaves a
  // self-closing element.
  s.Lines = {{"甲", Mood::Calm, "你好"}, {"", Mood::Sad, ""}};
  s.Notes = {{"n", true, ""}};
  s.Scores = {3};
  s.Internal = 9;
  // Lines repeat directly under the root, while Notes and Scores wrap their items in an element.
  // Internal is absent despite its 9, and so are Name, Limit and Extra, which the test never sets;
  // untouched numbers are still written as 0.
  EXPECT_EQ(ToXmlString(s), R"(<?xml version="1.0" encoding="utf-8"?>
<Sample xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" Flag="false" Count="0" Mask="0" Big="0" Ratio="0.5" Precise="0" Feeling="Angry">
  <Pos>
    <x>0</x>
    <y>0</y>
  </Pos>
  <Offset>
    <x>0</x>
    <y>0</y>
    <z>0</z>
  </Offset>
  <Tint>
    <r>1</r>
    <g>1</g>
    <b>1</b>
    <a>1</a>
  </Tint>
  <Main Pinned="false">
    <Content>正文</Content>
  </Main>
  <Line Speaker="甲" Feeling="Calm">你好</Line>
  <Line Feeling="Sad" />
  <Notes>
    <Item Title="n" Pinned="true" />
  </Notes>
  <Scores>
    <Int32>3</Int32>
  </Scores>
</Sample>
)");
}

TEST(XmlCodec, RoundTripKeepsEveryValueAndTextExactly) {
  Sample in = fixture::FilledSample();
  Sample out;
  std::string error;
  ASSERT_TRUE(FromXmlString(ToXmlString(in), out, &error)) << error;
  in.Internal = 0;  // not part of the XML form
  EXPECT_EQ(out, in);
  EXPECT_EQ(out.Lines[0].Text, "  前后有空格  ");
  // XML parsers often drop text made up of whitespace alone, so this case has its own check.
  EXPECT_EQ(out.Lines[2].Text, "   ");
  EXPECT_EQ(out.Offset.z, 3.4028235e38f);

  Sample extremes;
  // The smallest positive float is lost if too few digits are written. INT64_MIN has no positive
  // counterpart, so reading the digits first and negating them afterwards would overflow.
  extremes.Ratio = std::nextafter(0.0f, 1.0f);
  extremes.Precise = -INFINITY;
  extremes.Big = INT64_MIN;
  Sample back;
  ASSERT_TRUE(FromXmlString(ToXmlString(extremes), back, &error)) << error;
  EXPECT_EQ(back.Ratio, extremes.Ratio);
  EXPECT_EQ(back.Precise, -INFINITY);
  EXPECT_EQ(back.Big, INT64_MIN);
}

TEST(XmlCodec, ReadingToleratesOrderUnknownsAndAbsence) {
  const char* text =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Sample Feeling=\"Sad\" Other=\"1\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" Count=\" 12 \" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" Limit=\"+4\">\n"
      "  <Unknown><Line Speaker=\"x\" /></Unknown>\n"
      "  <Line Feeling=\"Angry\" Speaker=\"乙\"><![CDATA[a<b]]></Line>\n"
      "  <Main Pinned=\"1\" />\n"
      "  <Tint><g>0.5</g></Tint>\n"
      "  <Extra Title=\"附\"><Content> 有空格 </Content></Extra>\n"
      "</Sample>";
  // Name and Notes are filled in advance because the XML has neither, and both must survive the
  // read.
  Sample s;
  s.Name = "kept";
  s.Notes = {{"kept", false, ""}};
  std::string error;
  ASSERT_TRUE(FromXmlString(text, s, &error)) << error;
  EXPECT_EQ(s.Feeling, Mood::Sad);
  EXPECT_EQ(s.Count, 12);
  EXPECT_EQ(s.Limit, 4);
  EXPECT_EQ(s.Name, "kept");
  EXPECT_EQ(s.Notes.size(), 1u);
  // There is one entry because the Line inside Unknown is skipped along with its parent.
  EXPECT_EQ(s.Lines, (std::vector<Line>{{"乙", Mood::Angry, "a<b"}}));
  EXPECT_TRUE(s.Main.Pinned);
  EXPECT_EQ(s.Tint, (Color{1, 0.5f, 1, 1}));
  ASSERT_TRUE(s.Extra);
  EXPECT_EQ(s.Extra->content, " 有空格 ");  // the setter stores what the file holds

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<Wrapper><Main Title=\"t\" /></Wrapper>"));
  Note note;
  ASSERT_TRUE(FromXml(Note::Describe(), doc.child("Wrapper").child("Main"), &note));  // an element: any name
  EXPECT_EQ(note.Title, "t");
  EXPECT_FALSE(FromXml(Note::Describe(), doc, &note, &error));  // a document: the root must match
  EXPECT_EQ(error, "Note: the root element is <Wrapper>, expected <Note>");
}

TEST(XmlCodec, MalformedValuesFailWithThePath) {
  struct Case {
    const char* body;
    const char* error;
  };
  // Messages are compared whole. Indexes count from zero, so Line[1] is the second line, and an
  // item of a wrapped list is named after its wrapper, as in Scores[0]. Well-formed numbers beyond
  // the type's limits, such as 3000000000 for Int32, are "out of range" rather than "not valid". A
  // wrong root or broken XML is reported under the type name.
  const Case cases[] = {
      {R"(<Sample Feeling="Happy" />)", "line 1: Sample.Feeling: 'Happy' is not a member of Mood (Calm, Angry, Sad)"},
      {R"(<Sample Feeling="calm" />)", "line 1: Sample.Feeling: 'calm' is not a member of Mood (Calm, Angry, Sad)"},
      {R"(<Sample Count="12a" />)", "line 1: Sample.Count: '12a' is not a valid Int32"},
      {R"(<Sample Count="" />)", "line 1: Sample.Count: '' is not a valid Int32"},
      {R"(<Sample Count="3000000000" />)", "line 1: Sample.Count: '3000000000' is out of range for Int32"},
      {R"(<Sample Mask="-1" />)", "line 1: Sample.Mask: '-1' is not a valid UInt32"},
      {R"(<Sample Ratio="1e39" />)", "line 1: Sample.Ratio: '1e39' is out of range for Single"},
      {R"(<Sample Flag="yes" />)", "line 1: Sample.Flag: 'yes' is not a valid Boolean"},
      {R"(<Sample><Line /><Line Feeling="Happy" /></Sample>)",
       "line 1: Sample.Line[1].Feeling: 'Happy' is not a member of Mood (Calm, Angry, Sad)"},
      {R"(<Sample><Scores><Int32>x</Int32></Scores></Sample>)", "line 1: Sample.Scores[0]: 'x' is not a valid Int32"},
      {R"(<Sample><Pos><y>.</y></Pos></Sample>)", "line 1: Sample.Pos.y: '.' is not a valid Single"},
      {"<Sample>\n  <Line />\n  <Line Feeling=\"Happy\" />\n</Sample>",
       "line 3: Sample.Line[1].Feeling: 'Happy' is not a member of Mood (Calm, Angry, Sad)"},
      {R"(<Other />)", "Sample: the root element is <Other>, expected <Sample>"},
      {"<Sample>\n  <Main>\n</Sample>", "Sample: XML parse error at line 3, column 3: Start-end tags mismatch"},
      {"", "Sample: XML parse error at line 1, column 1: No document element found"},
  };
  for (const Case& c : cases) {
    Sample s;
    std::string error;
    EXPECT_FALSE(FromXmlString(c.body, s, &error)) << c.body;
    EXPECT_EQ(error, c.error);
  }

  LogCapture log;
  Sample s;
  EXPECT_FALSE(FromXmlString(R"(<Sample Feeling="Happy" />)", s));
  EXPECT_TRUE(log.Contains("Sample.Feeling: 'Happy' is not a member of Mood", LogSeverity::Error));
}

TEST(XmlCodec, HostileNestingFailsCleanly) {
  std::string text;
  // The tags are balanced, so the XML itself is well formed and it is the depth limit that makes
  // the read fail.
  for (int i = 0; i < 200; ++i) text += "<Deep>";
  for (int i = 0; i < 200; ++i) text += "</Deep>";
  Deep d;
  std::string error;
  EXPECT_FALSE(FromXmlString(DeepType(), text, &d, &error));
  EXPECT_THAT(error, ::testing::EndsWith("]: nesting deeper than 128 levels"));

  Deep thirty = Nested(30), shallow;
  ASSERT_TRUE(FromXmlString(DeepType(), ToXmlString(DeepType(), &thirty), &shallow, &error)) << error;
  EXPECT_EQ(Depth(shallow), 30);

  LogCapture log;
  Deep tall = Nested(200);
  std::string cut = ToXmlString(DeepType(), &tall);
  // The writer logs once and cuts the output instead of failing. What remains must be readable,
  // which ties its depth limit to the reader's.
  EXPECT_EQ(log.Count("nests deeper than 128 levels"), 1);
  EXPECT_TRUE(FromXmlString(DeepType(), cut, &d));
}

}  // namespace
}  // namespace engine::rec
