#pragma once
// The story's data: PlotData → Chapter → PlotItem with one payload per kind (Dialog, Narrator,
// Scene, Book, Option of Selects) and the switch and property events that gate and are set by
// items and choices.
//
// Ids: chapter N (1-based) is the N-th Chapter, whatever its Id; the runtime's chapter id is
// "c" + N, its first item "c" + N + "-p1" (a Book). A next id names an item of the same chapter,
// or is "end" (the story is over) or begins with "next-" (the next chapter begins). An Option's
// own next id is not followed: the chosen Select's is.
//
// The records belong to the root namespace of the data files: their binary class names carry no
// namespace (library kDefaultLibrary). In C++ they live in GameData::Scripts::Model.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/record/record.h"
#include "framework/resource/excel_base.h"

namespace GameData::Scripts::Model {

enum class PlotType : int32_t { Dialog = 0, Book = 1, Scene = 2, Narrator = 3, Option = 4 };
enum class EventType : int32_t { SwitchBool = 0, SwitchValue = 1, Property = 2, SpecialHide = 3 };
enum class DialogType : int32_t { Dialogue = 0, Psychological = 1, Action = 2 };
enum class PicLocation : int32_t { Left = 0, Right = 1 };
enum class AudioType : int32_t { Ui = 0, LoopUi = 1, StopLoopUi = 2, Bgm = 3 };

/// The enumerations by member name in XML; binary enum classes named as the C++ types.
const engine::rec::TypeDesc& DescribeEnum(PlotType*);
const engine::rec::TypeDesc& DescribeEnum(EventType*);
const engine::rec::TypeDesc& DescribeEnum(DialogType*);
const engine::rec::TypeDesc& DescribeEnum(PicLocation*);
const engine::rec::TypeDesc& DescribeEnum(AudioType*);

/// One condition of a gate: a switch equal to Value, or a property at least Value (decimal).
struct GetEvent {
  std::string Id;
  std::string Value;
  Model::EventType EventType = Model::EventType::SwitchBool;

  bool operator==(const GetEvent&) const = default;
  /// Attributes Id, Value, EventType; binary class "GetEvent".
  static const engine::rec::TypeDesc& Describe();
};

/// A gate: every event must hold; a failing switch test goes to NoMatchNextPlotId.
struct GetEvents {
  std::string Des;
  std::string NoMatchNextPlotId;
  std::vector<GetEvent> GetEventList;

  bool operator==(const GetEvents&) const = default;
  /// Attributes Des, NoMatchNextPlotId and GetEvent children; binary class "GetEvents".
  static const engine::rec::TypeDesc& Describe();
};

/// One effect: sets a switch (set once) or adds a signed decimal amount to a property.
struct SetEvent {
  std::string Id;
  std::string Value;
  Model::EventType EventType = Model::EventType::SwitchBool;
  std::string Des;

  bool operator==(const SetEvent&) const = default;
  /// Attributes Id, Value, EventType, Des; binary class "SetEvent".
  static const engine::rec::TypeDesc& Describe();
};

/// Effects applied when an item is shown; Type SpecialHide waits for a hidden-event target.
struct SetEvents {
  EventType Type = EventType::SwitchBool;
  std::vector<SetEvent> SetEventList;

  bool operator==(const SetEvents&) const = default;
  /// Attribute Type and SetEvent children; binary class "SetEvents".
  static const engine::rec::TypeDesc& Describe();
};

/// One choice of an option; Type SpecialHide marks the hidden choice.
struct Select {
  EventType Type = EventType::SwitchBool;
  std::string NextPlotId;
  std::string ToId;
  engine::rec::Boxed<Model::SetEvents> SetEvents;
  engine::rec::Boxed<Model::GetEvents> GetEvents;

  /// The stored text, trimmed (colour markers are left as written).
  std::string Content() const;
  /// Stores the text unchanged.
  void SetContent(std::string text) { content_ = std::move(text); }
  /// The text as stored: as the data file holds it, untrimmed, markers unreplaced.
  const std::string& StoredContent() const { return content_; }

  bool operator==(const Select&) const = default;
  /// Attributes Type, NextPlotId, ToId; SetEvents, GetEvents, Content children; binary class "Select"
  /// with the text in the field "content".
  static const engine::rec::TypeDesc& Describe();

 private:
  std::string content_;
};

struct Option {
  std::string Id;
  std::vector<Select> SelectList;

  bool operator==(const Option&) const = default;
  /// Attribute Id and Select children; binary class "Option".
  static const engine::rec::TypeDesc& Describe();
};

/// The chapter intro's book page.
struct Book {
  std::string BookName;
  bool CanSkip = false;

  /// The stored text, trimmed, with colour markers replaced by colour tags.
  std::string Content() const;
  /// Stores the text unchanged.
  void SetContent(std::string text) { content_ = std::move(text); }
  /// The text as stored: as the data file holds it, untrimmed, markers unreplaced.
  const std::string& StoredContent() const { return content_; }

  bool operator==(const Book&) const = default;
  /// Attributes BookName, CanSkip and a Content child; binary class "Book" with the text in "content".
  static const engine::rec::TypeDesc& Describe();

 private:
  std::string content_;
};

/// A change of scene: place name, background image (below Images/Location/, png), story date.
struct Scene {
  std::string SceneName;
  std::string BgPath;
  std::string Date;

  bool operator==(const Scene&) const = default;
  /// Attributes SceneName, BgPath, Date; binary class "Scene".
  static const engine::rec::TypeDesc& Describe();
};

/// A dialogue line: the speaker, the side and file (below Images/Npc/, png) of the portrait.
struct Dialog {
  Model::PicLocation PicLocation = Model::PicLocation::Left;
  std::string PicPath;
  std::string Name;
  Model::DialogType DialogType = Model::DialogType::Dialogue;

  /// The stored text, trimmed, with colour markers replaced by colour tags.
  std::string Content() const;
  /// Stores the text unchanged.
  void SetContent(std::string text) { content_ = std::move(text); }
  /// The text as stored: as the data file holds it, untrimmed, markers unreplaced.
  const std::string& StoredContent() const { return content_; }

  bool operator==(const Dialog&) const = default;
  /// Attributes PicLocation, PicPath, Name, DialogType and a Content child; binary class "Dialog"
  /// with the text in "content".
  static const engine::rec::TypeDesc& Describe();

 private:
  std::string content_;
};

struct Narrator {
  bool CanSkip = false;

  /// The stored text, trimmed, with colour markers replaced by colour tags.
  std::string Content() const;
  /// Stores the text unchanged.
  void SetContent(std::string text) { content_ = std::move(text); }
  /// The text as stored: as the data file holds it, untrimmed, markers unreplaced.
  const std::string& StoredContent() const { return content_; }

  bool operator==(const Narrator&) const = default;
  /// Attribute CanSkip and a Content child; binary class "Narrator" with the text in "content".
  static const engine::rec::TypeDesc& Describe();

 private:
  std::string content_;
};

/// One step of the story. Exactly the payload that matches PlotType is expected to be present.
struct PlotItem {
  std::string PlotId;
  std::string NextPlotId;
  float Hide = 0;  ///< seconds of fade to the mask when the player taps past this item
  float Show = 0;  ///< seconds of fade back from the mask when this item is shown
  std::string ScriptId;
  std::string AudioPath;
  Model::AudioType AudioType = Model::AudioType::Ui;
  Model::PlotType PlotType = Model::PlotType::Dialog;
  // The gate, the effects and the payloads are boxed: an item carries one payload of five and
  // seldom a gate, so an empty part costs a pointer rather than the part's full size.
  engine::rec::Boxed<Model::GetEvents> GetEvents;
  engine::rec::Boxed<Model::SetEvents> SetEvents;
  engine::rec::Boxed<Model::Book> Book;
  engine::rec::Boxed<Model::Scene> Scene;
  engine::rec::Boxed<Model::Dialog> Dialog;
  engine::rec::Boxed<Model::Narrator> Narrator;
  engine::rec::Boxed<Model::Option> Option;
  std::string Script;  ///< a scene script run when the item is shown; empty for none

  PlotItem() = default;
  /// Sets the kind and both ids, and creates the empty payload of that kind (none for a value
  /// that names no kind).
  PlotItem(Model::PlotType plotType, std::string plotId, std::string nextPlotId);

  /// The text the developer copy key takes, plain (colour tags taken out): a dialogue's content
  /// (without the full-width parentheses around a thought), a narration's content, a scene's
  /// name; "未知类型..." for any other kind or an item without its payload.
  std::string ToString() const;

  bool operator==(const PlotItem&) const = default;
  /// The element Plot: eight attributes, then the optional GetEvents, SetEvents, Book, Scene,
  /// Dialog, Narrator, Option and Script children; binary class "PlotItem".
  static const engine::rec::TypeDesc& Describe();
};

struct Chapter {
  std::string Id;
  std::string Title;
  std::string Date;
  std::vector<PlotItem> PlotItemList;

  bool operator==(const Chapter&) const = default;
  /// Attributes Id, Title, Date and Plot children; binary class "Chapter".
  static const engine::rec::TypeDesc& Describe();
};

/// The whole story: the root element PlotData, one Chapter element per chapter.
struct PlotData : NoltFramework::ResFram::ConifigFrame::ExcelBase {
  std::vector<Chapter> ChapterList;
  /// In a translation (an edition), the endings' names by the value their switch holds; the
  /// value itself is part of the story's rules and stays. Not stored in the plot files.
  std::map<std::string, std::string> EndingNames;

  /// The name an ending shows on its card: its translation, else its switch value.
  const std::string& EndingName(const std::string& value) const {
    auto it = EndingNames.find(value);
    return it == EndingNames.end() ? value : it->second;
  }
  bool operator==(const PlotData& other) const { return ChapterList == other.ChapterList; }
  /// The root element PlotData with Chapter children; binary class "PlotData".
  static const engine::rec::TypeDesc& Describe();
};

/// A record of three scene-script texts that the data model declares; no other record uses it.
struct Script {
  std::string InsGo;
  std::string RelGo;
  std::string MoveGo;

  bool operator==(const Script&) const = default;
  /// Elements InsGo, RelGo, MoveGo; binary class "Script".
  static const engine::rec::TypeDesc& Describe();
};

}  // namespace GameData::Scripts::Model
