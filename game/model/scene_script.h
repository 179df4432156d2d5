#pragma once
// The scene-script language's command grammar, in one place for the interpreter and the story
// tools: ";" separates commands (empty pieces included); in each command the type is the piece
// before the first ":" and the argument the piece after the last one (a command without ":" is
// both); in an argument "|" separates items and "," an item's fields. No trimming happens here:
// the story window trims the item's whole script before it runs it.
#include <string>
#include <string_view>
#include <vector>

namespace GameData::Scripts::Model {

struct SceneCommand {
  std::string type;
  std::string argument;

  /// The argument's items ("|"-separated), each split into its fields (","-separated).
  std::vector<std::vector<std::string>> Items() const;
  /// A type that the interpreter runs: "ins", "ins-ar", "rel", "move", "mr", "point",
  /// "relUIListener", "pro", "ef", or any type containing "insUIListener".
  bool IsKnown() const;
  /// A type containing "insUIListener": a tap on each named object jumps the story.
  bool IsListener() const { return type.find("insUIListener") != std::string::npos; }
};

/// The script's commands in text order, empty ones included.
std::vector<SceneCommand> ParseSceneScript(std::string_view script);

/// The plot ids that the script's tap listeners jump to: the command's whole type, "-" and the
/// object's name, for each item of each listener command (insUIListener:危 → "insUIListener-危").
std::vector<std::string> ListenerTargets(std::string_view script);

/// Whether the script puts down a tap target that fires the item's hidden event ("point").
bool PlacesHiddenEventTarget(std::string_view script);

}  // namespace GameData::Scripts::Model
