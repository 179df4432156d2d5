#pragma once
// The scene script language as text: a script is commands separated by ";", a command is a type
// and an argument separated by ":", an argument is items separated by "|", an item is fields
// separated by ",". This module reads that text into commands and typed items; ScriptSys runs
// them and the story checker (nolt-plot check) checks them without a scene.
//
// Reading rules: a command without ":" has the whole command as both type and argument, one with
// several ":" keeps the first piece as type and the last as argument. White space around a
// command, an item and a field is dropped, and empty commands (a trailing ";") are skipped, so
// scripts may be written over several lines. Numbers are decimal with "." as the point; a number
// that does not read, is not finite or is out of range makes its item malformed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace GameData::Scripts::Model::SceneScript {

/// The command kinds. Every type is matched exactly except InsUIListener, which is any type that
/// contains "insUIListener" (the type text becomes part of the plot id the tap jumps to).
enum class Kind { Ins, InsAround, Rel, Move, MoveRelease, Point, InsUIListener, RelUIListener, Pro, Ef, Unknown };

/// One command: its own text, its type and its argument.
struct Command {
  std::string text;
  std::string type;
  std::string argument;
  Kind kind = Kind::Unknown;
};

/// The commands of a script, in text order (empty commands left out).
std::vector<Command> Parse(std::string_view script);
/// The kind a command type names.
Kind KindOf(std::string_view type);
/// The "|"-separated items of an argument, in order, each trimmed (empty items kept).
std::vector<std::string> Items(std::string_view argument);
/// The ","-separated fields of an item, each trimmed.
std::vector<std::string> Fields(std::string_view item);

/// A finite single-precision decimal number, or nothing.
std::optional<float> Number(std::string_view text);

/// An item read into its typed fields, or the reason it cannot be (error non-empty).
template <class T>
struct Parsed {
  std::optional<T> value;
  std::string error;
};

/// "ins": name,x,y — or PointTarget,x,y,width,height; LineRender needs no coordinates. The name
/// is as written ("兵+" keeps its "+").
struct InsItem {
  std::string name;
  engine::Vec2 position;
  engine::Vec2 size;
};
Parsed<InsItem> ParseIns(std::string_view item);

/// "ins-ar": name, or name,seconds (a whole number, 0 or more) after which the ring goes off.
struct AroundItem {
  std::string name;
  std::optional<int32_t> seconds;
};
Parsed<AroundItem> ParseAround(std::string_view item);

/// "move" and "mr": name,x,y,seconds (seconds 0 or more).
struct MoveItem {
  std::string name;
  engine::Vec2 position;
  float seconds = 0;
};
Parsed<MoveItem> ParseMove(std::string_view item);

/// "point": width,height,x,y (the whole argument is one item).
struct PointItem {
  engine::Vec2 size;
  engine::Vec2 position;
};
Parsed<PointItem> ParsePoint(std::string_view argument);

/// "pro": id,amount (a 32-bit whole number).
struct PropertyItem {
  std::string id;
  int32_t amount = 0;
};
Parsed<PropertyItem> ParseProperty(std::string_view item);

/// The object name of an "ins" item: the name without its last character when it contains "+"
/// (the ring-on mark), else the name.
std::string ObjectName(const std::string& name);

/// What makes each item of the script malformed, one text per problem ("move:危,a,0,1: …"), and
/// commands whose type names no command (they would do nothing). Names are not checked against
/// a scene.
std::vector<std::string> Check(std::string_view script);

}  // namespace GameData::Scripts::Model::SceneScript
