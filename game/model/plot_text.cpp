/*
 * Tells the record library how the authoring form of the story maps to XML and to binary classes.
 * The descriptors follow the document's nesting: PlotText repeats Chapter elements, ChapterText
 * repeats Plot elements, and PlotTextItem takes most of its fields from attributes, with the two
 * enumerations spelled by the names given here. No parsing happens in these functions; each
 * returns a table of names and member pointers that the library's readers work from.
 */
#include "game/model/plot_text.h"

#include "engine/record/nrbf/nrbf_record.h"

namespace GameData::Scripts::Model {
namespace {

using engine::rec::EnumBuilder;
using engine::rec::RecordBuilder;
using engine::rec::TypeDesc;
using engine::rec::XmlForm;

constexpr const char* kLibrary = engine::nrbf::kDefaultLibrary;
// Shared by the fields whose XML name is the field name. A field with another name in XML spells
// out its own options with xmlName.
const engine::rec::FieldOptions kAttribute{.xml = XmlForm::Attribute};
const engine::rec::FieldOptions kElement{.xml = XmlForm::Element};

}  // namespace

// The pointer parameter is unnamed and never read; its type alone selects the overload for the
// enumeration.
const TypeDesc& DescribeEnum(PlotTextType*) {
  // A local static, so the builder chain runs on the first call and later calls return the same
  // descriptor.
  static const auto& d = EnumBuilder<PlotTextType>("PlotTextType")
                             .Nrbf("GameData.Scripts.Model.PlotTextType", kLibrary)
                             .Value("L", PlotTextType::L)
                             .Value("R", PlotTextType::R)
                             .Value("B", PlotTextType::B)
                             .Value("S", PlotTextType::S)
                             .Value("N", PlotTextType::N)
                             .Value("O", PlotTextType::O)
                             .Build();
  return d;
}

const TypeDesc& DescribeEnum(DialogTextType*) {
  static const auto& d = EnumBuilder<DialogTextType>("DialogTextType")
                             .Nrbf("GameData.Scripts.Model.DialogTextType", kLibrary)
                             .Value("D", DialogTextType::D)
                             .Value("P", DialogTextType::P)
                             .Value("A", DialogTextType::A)
                             .Build();
  return d;
}

// Two fields have one name in the binary class and another in XML: PlotTextType is the attribute
// PlotType, and DialogTextType is DialogType. A Plot element with PlotType B and the text "Once"
// thus gives PlotTextType::B and Content "Once".
const TypeDesc& PlotTextItem::Describe() {
  static const auto& d =
      RecordBuilder<PlotTextItem>("PlotTextItem")
          .Xml("Plot")
          .Nrbf("GameData.Scripts.Model.PlotTextItem", kLibrary)
          .Field("PlotTextType", &PlotTextItem::PlotTextType, {.xml = XmlForm::Attribute, .xmlName = "PlotType"})
          .Field("AudioPath", &PlotTextItem::AudioPath, kAttribute)
          .Field("AudioType", &PlotTextItem::AudioType, kAttribute)
          .Field("Name", &PlotTextItem::Name, kAttribute)
          .Field("Hide", &PlotTextItem::Hide, kAttribute)
          .Field("Show", &PlotTextItem::Show, kAttribute)
          .Field("ScriptId", &PlotTextItem::ScriptId, kAttribute)
          .Field("Date", &PlotTextItem::Date, kAttribute)
          .Field("PicPath", &PlotTextItem::PicPath, kAttribute)
          .Field("DialogTextType", &PlotTextItem::DialogTextType, {.xml = XmlForm::Attribute, .xmlName = "DialogType"})
          .Field("TargetId", &PlotTextItem::TargetId, kAttribute)
          .Field("ToId", &PlotTextItem::ToId, kAttribute)
          .Field("Option", &PlotTextItem::Option, kElement)
          .Field("GetEvents", &PlotTextItem::GetEvents, kElement)
          .Field("SetEvents", &PlotTextItem::SetEvents, kElement)
          .Field("Content", &PlotTextItem::Content, {.xml = XmlForm::Text})
          .Field("Script", &PlotTextItem::Script, kElement)
          .Build();
  return d;
}

// Repeated puts the Plot elements directly under Chapter with no element around the list, so a
// chapter with two Plot children gives a list of two items in their order.
const TypeDesc& ChapterText::Describe() {
  static const auto& d = RecordBuilder<ChapterText>("ChapterText")
                             .Xml("Chapter")
                             .Nrbf("GameData.Scripts.Model.ChapterText", kLibrary)
                             .Field("Id", &ChapterText::Id, kAttribute)
                             .Field("Title", &ChapterText::Title, kAttribute)
                             .Field("PlotTextItemList", &ChapterText::PlotTextItemList,
                                    {.xml = XmlForm::Repeated, .xmlName = "Plot"})
                             .Build();
  return d;
}

// No Xml name is set here, unlike for Chapter and Plot: the root element goes by the record's own
// name, PlotText.
const TypeDesc& PlotText::Describe() {
  static const auto& d = RecordBuilder<PlotText>("PlotText")
                             .Nrbf("GameData.Scripts.Model.PlotText", kLibrary)
                             .Field("ChapterList", &PlotText::ChapterList, {.xml = XmlForm::Repeated, .xmlName = "Chapter"})
                             .Build();
  return d;
}

}  // namespace GameData::Scripts::Model
