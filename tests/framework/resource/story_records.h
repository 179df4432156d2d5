/*
 * Each type carries its own description, built on the first call to Describe and shared by later
 * calls, which tells the serializers its name, its fields and their XML form. Descriptions nest
 * through the field types: Story holds scenes, a scene holds lines, and a line holds a mood. A
 * field left out of its description is not written or read, so a new field needs an entry there
 * and, in Story, in the handwritten comparison too.
 */
#pragma once
// A small described record graph for the serialization and config-table tests: a table of
// scenes of lines, with attributes, element text, an enum, nested records and lists.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/record/record.h"
#include "framework/resource/excel_base.h"

namespace NoltFramework::ResFram::testing {

enum class Mood : int32_t { Calm = 0, Angry = 1 };

// The pointer parameter has no name and is not used; its type alone selects this overload, since
// an enum cannot have a static Describe of its own.
inline const engine::rec::TypeDesc& DescribeEnum(Mood*) {
  static const auto& d = engine::rec::EnumBuilder<Mood>("Mood")
                             .Nrbf("Tests.Mood", "Tests")
                             .Value("Calm", Mood::Calm)
                             .Value("Angry", Mood::Angry)
                             .Build();
  return d;
}

struct Line {
  std::string Speaker;
  Mood Feeling = Mood::Calm;
  std::string Text;
  bool operator==(const Line&) const = default;

  static const engine::rec::TypeDesc& Describe() {
    using engine::rec::XmlForm;
    // Speaker and Feeling become attributes and Text the content of the element itself, so one
    // line exercises two XML forms.
    static const auto& d = engine::rec::RecordBuilder<Line>("Line")
                               .Nrbf("Tests.Line", "Tests")
                               .Field("Speaker", &Line::Speaker, {.xml = XmlForm::Attribute})
                               .Field("Feeling", &Line::Feeling, {.xml = XmlForm::Attribute})
                               .Field("Text", &Line::Text, {.xml = XmlForm::Text})
                               .Build();
    return d;
  }
};

struct Scene {
  std::string Id;
  std::vector<Line> Lines;
  // An absent delay differs from a delay of 0, and a round trip has to keep that difference.
  std::optional<int32_t> Delay;
  bool operator==(const Scene&) const = default;

  static const engine::rec::TypeDesc& Describe() {
    using engine::rec::XmlForm;
    // Lines uses the repeated form with the element name given by xmlName, whereas Story's Scenes
    // uses the element form with xmlItemName, so the graph covers both ways of writing a list.
    static const auto& d = engine::rec::RecordBuilder<Scene>("Scene")
                               .Nrbf("Tests.Scene", "Tests")
                               .Field("Id", &Scene::Id, {.xml = XmlForm::Attribute})
                               .Field("Lines", &Scene::Lines, {.xml = XmlForm::Repeated, .xmlName = "Line"})
                               .Field("Delay", &Scene::Delay)
                               .Build();
    return d;
  }
};

/// The table: its Init counts how often the config manager ran it.
struct Story : ConifigFrame::ExcelBase {
  std::string Title;
  int32_t Version = 0;
  std::vector<Scene> Scenes;
  std::vector<std::string> Tags;
  // Missing from both the description and the comparison: running Init changes neither what is
  // written nor whether two tables are equal.
  int initCalls = 0;

  void Init() override { ++initCalls; }
  // Written by hand because a defaulted comparison would also compare initCalls.
  bool operator==(const Story& o) const {
    return Title == o.Title && Version == o.Version && Scenes == o.Scenes && Tags == o.Tags;
  }

  static const engine::rec::TypeDesc& Describe() {
    using engine::rec::XmlForm;
    static const auto& d = engine::rec::RecordBuilder<Story>("Story")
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
struct Almanac : ConifigFrame::ExcelBase {
  int32_t Year = 0;
  static const engine::rec::TypeDesc& Describe() {
    static const auto& d = engine::rec::RecordBuilder<Almanac>("Almanac")
                               .Nrbf("Tests.Almanac", "Tests")
                               .Field("Year", &Almanac::Year)
                               .Build();
    return d;
  }
};

// The sample gathers awkward values: non-ASCII text, a line break inside a text, an empty string
// in the middle of a list, a scene without lines or delay, and both moods.
inline Story SampleStory() {
  Story s;
  s.Title = "雨夜";
  s.Version = 3;
  s.Scenes = {{"c1", {{"林", Mood::Calm, "雨还在下。"}, {"周", Mood::Angry, "你又迟到了！\n第二行"}}, 2},
              {"c2", {}, std::nullopt}};
  s.Tags = {"序章", "", "夜"};
  return s;
}

}  // namespace NoltFramework::ResFram::testing
