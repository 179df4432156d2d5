/*
 * Checks the conversion between described records and JSON in both directions, along with the text
 * parser and the field-by-field copy. Records go through ToJson and DumpJson to text, and back
 * through ParseJson and FromJson, driven by their type descriptions. Reading updates an existing
 * record in place, so many cases start from a filled one to tell a kept value from a cleared one.
 * Errors carry the path to the bad member, and both directions stop at the same nesting limit.
 */
#include "engine/record/json_codec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/sample_records.h"

namespace engine::rec {
namespace {

namespace fixture = nolt::testing::records;

using fixture::Deep;
using fixture::DeepType;
using fixture::Depth;
using fixture::Nested;
using fixture::Mood;
using fixture::Note;
using fixture::Sample;
using Json = nlohmann::ordered_json;

// The ordered JSON type keeps members as inserted, so comparing this list checks their order as
// well as their names.
std::vector<std::string> Keys(const Json& j) {
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(JsonCodec, RoundTripThroughTextKeepsEveryValue) {
  Sample in = fixture::FilledSample();
  // Without hooks a reference is written as null and read back as id 0, so a nonzero id could not
  // survive this round trip.
  in.Target = Ref<Object>::FromId(0);
  std::string text = DumpJson(ToJson(in));
  std::optional<Json> parsed = ParseJson(text);
  ASSERT_TRUE(parsed);
  Sample out;
  std::string error;
  ASSERT_TRUE(FromJson(*parsed, out, &error)) << error;
  EXPECT_EQ(out, in);
  // This is 2^53 + 1, which a double cannot hold; a detour through floating point would give
  // 9007199254740992.
  EXPECT_EQ(out.Big, 9007199254740993);
  EXPECT_EQ(out.Internal, 42);  // XmlForm::Ignore does not concern JSON
}

TEST(JsonCodec, WritesTheDescribedForms) {
  Sample s;
  s.Feeling = Mood::Angry;
  s.Ratio = 0.1f;
  s.Tint = {1, 0.5f, 0, 1};
  s.Main.content = "  正文  ";
  Json j = ToJson(s);
  EXPECT_EQ(Keys(j), (std::vector<std::string>{"Flag", "Count", "Mask", "Big", "Ratio", "Precise", "Name", "Feeling",
                                               "Limit", "Pos", "Offset", "Tint", "Main", "Extra", "Lines", "Notes",
                                               "Scores", "script", "Internal", "Target"}));
  EXPECT_EQ(j["Feeling"], "Angry");
  EXPECT_EQ(j["Name"], "");
  EXPECT_TRUE(j["Limit"].is_null());
  EXPECT_TRUE(j["Extra"].is_null());
  EXPECT_TRUE(j["Target"].is_null());
  EXPECT_EQ(j["Main"]["Content"], "正文");  // through the property's getter
  EXPECT_TRUE(j["Lines"].is_array() && j["Lines"].empty());
  EXPECT_EQ(DumpJson(j["Pos"], -1), R"({"x":0.0,"y":0.0})");
  EXPECT_EQ(DumpJson(j["Tint"], -1), R"({"r":1.0,"g":0.5,"b":0.0,"a":1.0})");
  EXPECT_EQ(DumpJson(j["Ratio"]), "0.1");  // the float's shortest text, not 0.10000000149011612

  s.Feeling = static_cast<Mood>(9);
  EXPECT_EQ(ToJson(s)["Feeling"], 9);  // a value without a name stays a number
}

TEST(JsonCodec, ReadingForgivesMissingUnknownAndNullMembers) {
  Sample s = fixture::FilledSample();
  // Null resets a member, while an absent one keeps its value, also inside nested records: Pos
  // names just y, so x stays 1e-05, and Main keeps its content under a new title. A number with a
  // zero fraction, such as 3.0, is accepted for an integer.
  Json j = {{"Count", 3.0},
            {"Feeling", 1},
            {"Name", nullptr},
            {"Limit", nullptr},
            {"Lines", nullptr},
            {"Main", {{"Title", "新"}, {"Unknown", {1, 2, 3}}}},
            {"Pos", {{"y", 9}}},
            {"NotAField", "x"}};
  ASSERT_TRUE(FromJson(j, s));
  EXPECT_EQ(s.Count, 3);
  EXPECT_EQ(s.Feeling, Mood::Angry);
  EXPECT_EQ(s.Name, "");
  EXPECT_FALSE(s.Limit);
  EXPECT_TRUE(s.Lines.empty());
  EXPECT_EQ(s.Main, (Note{"新", true, "正文"}));
  EXPECT_EQ(s.Pos, (Vec2{1e-05f, 9}));
  EXPECT_EQ(s.Notes, fixture::FilledSample().Notes);
  EXPECT_EQ(s.Mask, 4294967295u);
}

TEST(JsonCodec, MismatchesFailWithThePath) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Several numbers lie just outside a type's range: -2147483649 is one below the Int32 minimum,
  // and 4294967296 is 2^32, which would wrap to 0 if it were cut to 32 bits before the check. The
  // Lines case has a valid first element, so the path must give index 1.
  const Case cases[] = {
      {R"({"Name": 5})", "Sample.Name: expected a string"},
      {R"({"Count": 3000000000})", "Sample.Count: 3000000000 is out of range for Int32"},
      {R"({"Count": -2147483649})", "Sample.Count: -2147483649 is out of range for Int32"},
      {R"({"Count": 1.5})", "Sample.Count: 1.5 is not an integer"},
      {R"({"Count": "1"})", "Sample.Count: expected an integer"},
      {R"({"Mask": -1})", "Sample.Mask: -1 is out of range for UInt32"},
      {R"({"Big": 9.3e18})", "Sample.Big: 9.3e+18 is out of range for Int64"},
      {R"({"Ratio": 1e39})", "Sample.Ratio: 1e+39 is out of range for Single"},
      {R"({"Flag": 1})", "Sample.Flag: expected true or false"},
      {R"({"Feeling": "Happy"})", "Sample.Feeling: 'Happy' is not a member of Mood"},
      {R"({"Feeling": 4294967296})", "Sample.Feeling: 4294967296 is out of range for Mood"},
      {R"({"Main": []})", "Sample.Main: expected an object"},
      {R"({"Lines": [{}, {"Speaker": false}]})", "Sample.Lines[1].Speaker: expected a string"},
      {R"({"Extra": {"Content": 1}})", "Sample.Extra.Content: expected a string"},
      {R"({"Tint": {"g": "red"}})", "Sample.Tint.g: expected a number"},
      {R"({"Scores": {}})", "Sample.Scores: expected an array"},
  };
  for (const Case& c : cases) {
    Sample s;
    std::string error;
    EXPECT_FALSE(FromJson(Json::parse(c.json), s, &error)) << c.json;
    EXPECT_EQ(error, c.error);
  }

  // With no error string to fill, the same message goes to the log at error severity.
  LogCapture log;
  Sample s;
  EXPECT_FALSE(FromJson(Json::parse(R"({"Name": 5})"), s));
  EXPECT_TRUE(log.Contains("Sample.Name: expected a string", LogSeverity::Error));
}

TEST(JsonCodec, ObjectRefsGoThroughHooks) {
  Sample s;
  s.Target = Ref<Object>::FromId(17);
  JsonRefHooks hooks;
  hooks.write = [](ObjectId id) { return Json("obj/" + std::to_string(id)); };
  hooks.read = [](const Json& j) { return j == "obj/17" ? ObjectId{17} : ObjectId{0}; };
  Json j = ToJson(Sample::Describe(), &s, &hooks);
  EXPECT_EQ(j["Target"], "obj/17");
  EXPECT_TRUE(ToJson(s)["Target"].is_null());

  Sample back;
  ASSERT_TRUE(FromJson(Sample::Describe(), j, &back, nullptr, &hooks));
  EXPECT_EQ(back.Target.Id(), 17);
  // A nonzero id is put in first, so the 0 below proves that reading without hooks clears the
  // reference instead of skipping the member, although the JSON holds text there.
  back.Target = Ref<Object>::FromId(5);
  ASSERT_TRUE(FromJson(j, back));
  EXPECT_EQ(back.Target.Id(), 0);
}

TEST(JsonCodec, CopyFieldsCopiesDescribedFieldsOfUncopyableRecords) {
  // The unique_ptr makes the struct impossible to copy as a whole. It is left out of the
  // description, so the copy must leave it alone in both records.
  struct Holder {
    std::unique_ptr<int> own;
    int32_t Count = 0;
    Note Main;
    // The label is computed from Count and stored into Main.Title, so the order of fields and
    // properties shows in the result: Count 4 gives "L4", which replaces the copied title "t".
    static std::string GetLabel(const Holder& h) { return "L" + std::to_string(h.Count); }
    static void SetLabel(Holder& h, const std::string& label) { h.Main.Title = label; }
  };
  static const TypeDesc& desc = RecordBuilder<Holder>("Holder")
                                    .Field("Count", &Holder::Count)
                                    .Field("Main", &Holder::Main)
                                    .Property("Label", &Holder::GetLabel, &Holder::SetLabel)
                                    .Build();
  Holder src, dst;
  src.own = std::make_unique<int>(1);
  src.Count = 4;
  src.Main = {"t", true, " c "};
  CopyFields(desc, &src, &dst);
  EXPECT_EQ(dst.Count, 4);
  EXPECT_EQ(dst.Main, (Note{"L4", true, " c "}));  // the property ran after Main was copied
  EXPECT_EQ(dst.own, nullptr);
}

TEST(JsonCodec, HostileNestingFailsCleanly) {
  std::string error;
  // None of these brackets is closed, yet the error names the depth and not the syntax: the limit
  // is hit before the end of the text matters.
  EXPECT_FALSE(ParseJson(std::string(100000, '['), &error));
  EXPECT_EQ(error, "nesting deeper than 128 levels");
  EXPECT_FALSE(ParseJson(R"({"a": [1, 2)", &error));
  EXPECT_THAT(error, ::testing::HasSubstr("parse error"));
  EXPECT_TRUE(ParseJson(R"({"text": ")" + std::string(200, '[') + R"(\""})"));  // brackets in strings do not count

  Json j = Json::object();
  // Each turn wraps the value in an array and an object, so 100 turns add 200 levels to the first
  // object, well past 128.
  for (int i = 0; i < 100; ++i) {
    Json items = Json::array();
    items.push_back(std::move(j));
    j = Json::object();
    j["Items"] = std::move(items);
  }
  Deep d;
  EXPECT_FALSE(FromJson(DeepType(), j, &d, &error));
  EXPECT_THAT(error, ::testing::StartsWith("Deep.Items[0].Items[0].Items[0]"));
  EXPECT_THAT(error, ::testing::EndsWith(".Items: nesting deeper than 128 levels"));
  Deep thirty = Nested(30), shallow;
  EXPECT_TRUE(FromJson(DeepType(), ToJson(DeepType(), &thirty), &shallow));
  EXPECT_EQ(Depth(shallow), 30);

  // Writing too deep a record does not fail: the output is cut at the limit with a single log
  // entry, and what remains is still shallow enough to be read back.
  LogCapture log;
  Deep tall = Nested(100);
  Json cut = ToJson(DeepType(), &tall);
  EXPECT_EQ(log.Count("nests deeper than 128 levels"), 1);
  EXPECT_TRUE(FromJson(DeepType(), cut, &d));
}

}  // namespace
}  // namespace engine::rec
