/*
 * Describes the plot data types to the record layer, so that one set of fields serves both the XML
 * and the binary form. Each description is built on the first call and the same object is returned
 * from then on. Larger types refer to smaller ones through their fields, from PlotData down
 * through chapters and items to events and choices. Texts are cleaned when read through the
 * Content getters, which the descriptions use too. PlotItem also creates the payload for its kind
 * and gives a short text for itself.
 */
#include "game/model/plot_data.h"

#include <string_view>

#include "engine/record/nrbf/nrbf_record.h"
#include "game/model/interface_text.h"
#include "game/model/shown_text.h"
#include "game/model/text_util.h"

namespace GameData::Scripts::Model {
namespace {

using engine::rec::EnumBuilder;
using engine::rec::RecordBuilder;
using engine::rec::TypeDesc;
using engine::rec::XmlForm;
using NoltFramework::Util::TextUtil;

// The library name that the types here are registered under in the binary form.
constexpr const char* kLibrary = engine::nrbf::kDefaultLibrary;
const engine::rec::FieldOptions kAttribute{.xml = XmlForm::Attribute};
const engine::rec::FieldOptions kElement{.xml = XmlForm::Element};

/// The Content property of a payload: an element in XML, the private field "content" in binary.
const engine::rec::FieldOptions& ContentOptions() {
  // The options live in a static so that the returned reference stays valid after the call.
  static const engine::rec::FieldOptions options{.xml = XmlForm::Element, .nrbfName = "content"};
  return options;
}

// Trimming comes first, so it works on the stored text and not on what the colour replacement
// produces. The stored string is left unchanged, and the work is done again on each read.
std::string ShownText(const std::string& stored) { return TextUtil::ReplaceTextColor(TextUtil::Trim(stored)); }

/// text without every leading open and every trailing close (multi-byte characters).
std::string_view StripAround(std::string_view text, std::string_view open, std::string_view close) {
  while (text.starts_with(open)) text.remove_prefix(open.size());
  while (text.ends_with(close)) text.remove_suffix(close.size());
  // The result is a view into the caller's characters, so they must outlive it. Both marks must be
  // non-empty: an empty one would match without shortening the text, and its loop would not end.
  return text;
}

}  // namespace

// The unnamed pointer only selects the overload for this enum; its value is not read, so a null
// pointer will do.
const TypeDesc& DescribeEnum(PlotType*) {
  static const auto& d = EnumBuilder<PlotType>("PlotType")
                             .Nrbf("PlotType", kLibrary)
                             .Value("Dialog", PlotType::Dialog)
                             .Value("Book", PlotType::Book)
                             .Value("Scene", PlotType::Scene)
                             .Value("Narrator", PlotType::Narrator)
                             .Value("Option", PlotType::Option)
                             .Build();
  return d;
}

// Each name is tied to its enumerator by hand, so a new event type has no name in this description
// until it gets a Value line.
const TypeDesc& DescribeEnum(EventType*) {
  static const auto& d = EnumBuilder<EventType>("EventType")
                             .Nrbf("EventType", kLibrary)
                             .Value("SwitchBool", EventType::SwitchBool)
                             .Value("SwitchValue", EventType::SwitchValue)
                             .Value("Property", EventType::Property)
                             .Value("SpecialHide", EventType::SpecialHide)
                             .Build();
  return d;
}

// The converter produces Action and Psychological for its A and P lines and Dialogue for the rest,
// so all three names occur in converted data.
const TypeDesc& DescribeEnum(DialogType*) {
  static const auto& d = EnumBuilder<DialogType>("DialogType")
                             .Nrbf("DialogType", kLibrary)
                             .Value("Dialogue", DialogType::Dialogue)
                             .Value("Psychological", DialogType::Psychological)
                             .Value("Action", DialogType::Action)
                             .Build();
  return d;
}

// The converter gives Right to R lines and Left to every other dialogue line.
const TypeDesc& DescribeEnum(PicLocation*) {
  static const auto& d = EnumBuilder<PicLocation>("PicLocation")
                             .Nrbf("PicLocation", kLibrary)
                             .Value("Left", PicLocation::Left)
                             .Value("Right", PicLocation::Right)
                             .Build();
  return d;
}

// The converter copies this value from the authoring line as it is, without mapping it.
const TypeDesc& DescribeEnum(AudioType*) {
  static const auto& d = EnumBuilder<AudioType>("AudioType")
                             .Nrbf("AudioType", kLibrary)
                             .Value("Ui", AudioType::Ui)
                             .Value("LoopUi", AudioType::LoopUi)
                             .Value("StopLoopUi", AudioType::StopLoopUi)
                             .Value("Bgm", AudioType::Bgm)
                             .Build();
  return d;
}

// A single condition. It is flat: all its fields are attributes, so its XML element needs no
// children.
const TypeDesc& GetEvent::Describe() {
  static const auto& d = RecordBuilder<GetEvent>("GetEvent")
                             .Nrbf("GetEvent", kLibrary)
                             .Field("Id", &GetEvent::Id, kAttribute)
                             .Field("Value", &GetEvent::Value, kAttribute)
                             .Field("EventType", &GetEvent::EventType, kAttribute)
                             .Build();
  return d;
}

// The list is written as repeated GetEvent elements directly under this one; the name GetEventList
// does not appear as an XML wrapper. NoMatchNextPlotId belongs to the group, so one fallback
// covers all its conditions.
const TypeDesc& GetEvents::Describe() {
  static const auto& d = RecordBuilder<GetEvents>("GetEvents")
                             .Nrbf("GetEvents", kLibrary)
                             .Field("Des", &GetEvents::Des, kAttribute)
                             .Field("NoMatchNextPlotId", &GetEvents::NoMatchNextPlotId, kAttribute)
                             .Field("GetEventList", &GetEvents::GetEventList,
                                    {.xml = XmlForm::Repeated, .xmlName = "GetEvent"})
                             .Build();
  return d;
}

// Unlike a GetEvent, each SetEvent carries its own Des; for conditions the description sits on the
// group.
const TypeDesc& SetEvent::Describe() {
  static const auto& d = RecordBuilder<SetEvent>("SetEvent")
                             .Nrbf("SetEvent", kLibrary)
                             .Field("Id", &SetEvent::Id, kAttribute)
                             .Field("Value", &SetEvent::Value, kAttribute)
                             .Field("EventType", &SetEvent::EventType, kAttribute)
                             .Field("Des", &SetEvent::Des, kAttribute)
                             .Build();
  return d;
}

// Type applies to the whole group, while the repeated SetEvent elements hold the single changes.
const TypeDesc& SetEvents::Describe() {
  static const auto& d = RecordBuilder<SetEvents>("SetEvents")
                             .Nrbf("SetEvents", kLibrary)
                             .Field("Type", &SetEvents::Type, kAttribute)
                             .Field("SetEventList", &SetEvents::SetEventList,
                                    {.xml = XmlForm::Repeated, .xmlName = "SetEvent"})
                             .Build();
  return d;
}

// A choice's text is only trimmed. It does not pass through ShownText as the book, dialogue and
// narrator texts do, so colour tags stay as they were stored.
std::string Select::Content() const { return TextUtil::Trim(content_); }

// Content is a property and not a field because content_ is reached through its accessors: reading
// gives the trimmed text, so outer blanks are lost when a choice is written out. The plus sign
// turns each lambda into a plain function pointer. SetEvents and GetEvents are child elements, as
// they have structure of their own.
const TypeDesc& Select::Describe() {
  static const auto& d =
      RecordBuilder<Select>("Select")
          .Nrbf("Select", kLibrary)
          .Field("Type", &Select::Type, kAttribute)
          .Field("NextPlotId", &Select::NextPlotId, kAttribute)
          .Field("ToId", &Select::ToId, kAttribute)
          .Field("SetEvents", &Select::SetEvents, kElement)
          .Field("GetEvents", &Select::GetEvents, kElement)
          .Property("Content", +[](const Select& s) -> std::string { return s.Content(); },
                    +[](Select& s, std::string text) { s.SetContent(std::move(text)); }, ContentOptions())
          .Build();
  return d;
}

// The choices appear as repeated Select elements, and their order in SelectList is their order
// under the option.
const TypeDesc& Option::Describe() {
  static const auto& d = RecordBuilder<Option>("Option")
                             .Nrbf("Option", kLibrary)
                             .Field("Id", &Option::Id, kAttribute)
                             .Field("SelectList", &Option::SelectList, {.xml = XmlForm::Repeated, .xmlName = "Select"})
                             .Build();
  return d;
}

// Callers get the text trimmed and with its colour tags replaced, not the string that was set.
std::string Book::Content() const { return ShownText(content_); }

// Reading goes through the getter, so anything that saves a book through this description writes
// the cleaned text. Loading goes through SetContent, as it does for code that fills a book
// directly.
const TypeDesc& Book::Describe() {
  static const auto& d =
      RecordBuilder<Book>("Book")
          .Nrbf("Book", kLibrary)
          .Field("BookName", &Book::BookName, kAttribute)
          .Field("CanSkip", &Book::CanSkip, kAttribute)
          .Property("Content", +[](const Book& b) -> std::string { return b.Content(); },
                    +[](Book& b, std::string text) { b.SetContent(std::move(text)); }, ContentOptions())
          .Build();
  return d;
}

// A scene has no Content, so plain attributes are enough. SceneName and BgPath are stored apart
// even though the converter fills both from one name, so data from elsewhere may give them
// different values.
const TypeDesc& Scene::Describe() {
  static const auto& d = RecordBuilder<Scene>("Scene")
                             .Nrbf("Scene", kLibrary)
                             .Field("SceneName", &Scene::SceneName, kAttribute)
                             .Field("BgPath", &Scene::BgPath, kAttribute)
                             .Field("Date", &Scene::Date, kAttribute)
                             .Build();
  return d;
}

// The brackets the converter puts around a psychological line are part of this text;
// PlotItem::ToString removes them for its own result.
std::string Dialog::Content() const { return ShownText(content_); }

// DialogType is stored beside the text, so the kind of line does not have to be worked out from
// its brackets.
const TypeDesc& Dialog::Describe() {
  static const auto& d =
      RecordBuilder<Dialog>("Dialog")
          .Nrbf("Dialog", kLibrary)
          .Field("PicLocation", &Dialog::PicLocation, kAttribute)
          .Field("PicPath", &Dialog::PicPath, kAttribute)
          .Field("Name", &Dialog::Name, kAttribute)
          .Field("DialogType", &Dialog::DialogType, kAttribute)
          .Property("Content", +[](const Dialog& g) -> std::string { return g.Content(); },
                    +[](Dialog& g, std::string text) { g.SetContent(std::move(text)); }, ContentOptions())
          .Build();
  return d;
}

// Cleaned in the same way as book and dialogue text, so a change to ShownText affects all three.
std::string Narrator::Content() const { return ShownText(content_); }

// Besides its text a narrator line holds just CanSkip, which it shares with books; the converter
// sets it on neither, so converted items keep the default.
const TypeDesc& Narrator::Describe() {
  static const auto& d =
      RecordBuilder<Narrator>("Narrator")
          .Nrbf("Narrator", kLibrary)
          .Field("CanSkip", &Narrator::CanSkip, kAttribute)
          .Property("Content", +[](const Narrator& n) -> std::string { return n.Content(); },
                    +[](Narrator& n, std::string text) { n.SetContent(std::move(text)); }, ContentOptions())
          .Build();
  return d;
}

// Creates the payload that matches the kind, so code can fill it at once without testing for it.
// Items made in another way, as in the converter, must create it themselves. The Model:: prefix is
// needed because the members have the same names as the types and hide them inside the class.
PlotItem::PlotItem(Model::PlotType plotType, std::string plotId, std::string nextPlotId)
    : PlotId(std::move(plotId)), NextPlotId(std::move(nextPlotId)), PlotType(plotType) {
  switch (plotType) {
    case Model::PlotType::Dialog: Dialog.emplace(); break;
    case Model::PlotType::Book: Book.emplace(); break;
    case Model::PlotType::Scene: Scene.emplace(); break;
    case Model::PlotType::Narrator: Narrator.emplace(); break;
    case Model::PlotType::Option: Option.emplace(); break;
  }
}

// A short plain text for the item: the line for dialogue and narrator, the name for a scene. Kinds
// without such a text, and items whose payload is absent, get the general "copy.unknown" text
// instead.
std::string PlotItem::ToString() const {
  switch (PlotType) {
    case Model::PlotType::Dialog: {
      // PlotType and the payload are separate members and can disagree in loaded data, so the
      // payload is tested before use.
      if (!Dialog) break;
      std::string content = PlainText(Dialog->Content());
      // Brackets are removed only when the text opens with one. "（hm）" gives "hm", while
      // "Well（hm）" is returned whole, with its closing bracket.
      if (!content.starts_with("（")) return content;
      // The view points into the local content, so it is copied into a string before content goes
      // away.
      return std::string(StripAround(content, "（", "）"));
    }
    case Model::PlotType::Narrator:
      if (Narrator) return PlainText(Narrator->Content());
      break;
    case Model::PlotType::Scene:
      if (Scene) return Scene->SceneName;
      break;
    // Books and options have no case of their own and take the fallback text.
    default: break;
  }
  return UiText("copy.unknown");
}

// The XML element is called Plot while the binary class is PlotItem, so the two names must be kept
// apart when either is changed. Simple values are attributes and the payloads are child elements.
// PlotType is stored as well, so a reader has to keep it in step with the payload that is present.
const TypeDesc& PlotItem::Describe() {
  static const auto& d = RecordBuilder<PlotItem>("PlotItem")
                             .Xml("Plot")
                             .Nrbf("PlotItem", kLibrary)
                             .Field("PlotId", &PlotItem::PlotId, kAttribute)
                             .Field("NextPlotId", &PlotItem::NextPlotId, kAttribute)
                             .Field("Hide", &PlotItem::Hide, kAttribute)
                             .Field("Show", &PlotItem::Show, kAttribute)
                             .Field("ScriptId", &PlotItem::ScriptId, kAttribute)
                             .Field("AudioPath", &PlotItem::AudioPath, kAttribute)
                             .Field("AudioType", &PlotItem::AudioType, kAttribute)
                             .Field("PlotType", &PlotItem::PlotType, kAttribute)
                             .Field("GetEvents", &PlotItem::GetEvents, kElement)
                             .Field("SetEvents", &PlotItem::SetEvents, kElement)
                             .Field("Book", &PlotItem::Book, kElement)
                             .Field("Scene", &PlotItem::Scene, kElement)
                             .Field("Dialog", &PlotItem::Dialog, kElement)
                             .Field("Narrator", &PlotItem::Narrator, kElement)
                             .Field("Option", &PlotItem::Option, kElement)
                             .Field("Script", &PlotItem::Script, kElement)
                             .Build();
  return d;
}

// The repeated element name "Plot" matches the XML name PlotItem gives itself; change one and the
// other must follow. Date is part of the stored form, but the converter copies just Id and Title,
// so converted chapters leave it at its default.
const TypeDesc& Chapter::Describe() {
  static const auto& d = RecordBuilder<Chapter>("Chapter")
                             .Nrbf("Chapter", kLibrary)
                             .Field("Id", &Chapter::Id, kAttribute)
                             .Field("Title", &Chapter::Title, kAttribute)
                             .Field("Date", &Chapter::Date, kAttribute)
                             .Field("PlotItemList", &Chapter::PlotItemList, {.xml = XmlForm::Repeated, .xmlName = "Plot"})
                             .Build();
  return d;
}

// The root of the data: its one field is the list of chapters, written as Chapter elements
// directly under it.
const TypeDesc& PlotData::Describe() {
  static const auto& d = RecordBuilder<PlotData>("PlotData")
                             .Nrbf("PlotData", kLibrary)
                             .Field("ChapterList", &PlotData::ChapterList,
                                    {.xml = XmlForm::Repeated, .xmlName = "Chapter"})
                             .Build();
  return d;
}

// All three parts are child elements of the script. The converter copies a line's Script whole, so
// this description also covers scripts that come from the authoring text.
const TypeDesc& Script::Describe() {
  static const auto& d = RecordBuilder<Script>("Script")
                             .Nrbf("Script", kLibrary)
                             .Field("InsGo", &Script::InsGo, kElement)
                             .Field("RelGo", &Script::RelGo, kElement)
                             .Field("MoveGo", &Script::MoveGo, kElement)
                             .Build();
  return d;
}

}  // namespace GameData::Scripts::Model
