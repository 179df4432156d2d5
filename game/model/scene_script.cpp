/*
 * Splits a scene script into commands and answers questions about them without running anything.
 * ParseSceneScript does the first cut, and the two query functions at the end parse the script
 * afresh on each call, so nothing is kept between calls. A command's argument stays raw text until
 * Items splits it.
 */
#include "game/model/scene_script.h"

#include <array>

namespace GameData::Scripts::Model {
namespace {

// Gives one more piece than there are separators: "a;;b" becomes "a", "" and "b", and an empty
// text one empty piece. ListenerTargets relies on this when it takes front() unchecked.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    pieces.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

}  // namespace

std::vector<std::vector<std::string>> SceneCommand::Items() const {
  std::vector<std::vector<std::string>> items;
  for (const std::string& item : Split(argument, '|')) items.push_back(Split(item, ','));
  return items;
}

bool SceneCommand::IsKnown() const {
  // Compared in full, not by prefix; "relUIListener" must be listed because it does not contain
  // "insUIListener".
  static constexpr std::array<std::string_view, 9> kTypes = {"ins", "ins-ar", "rel",           "move", "mr",
                                                             "point", "relUIListener", "pro", "ef"};
  for (std::string_view known : kTypes) {
    if (type == known) return true;
  }
  return IsListener();
}

std::vector<SceneCommand> ParseSceneScript(std::string_view script) {
  std::vector<SceneCommand> commands;
  for (const std::string& command : Split(script, ';')) {
    size_t first = command.find(':');
    size_t last = command.rfind(':');
    if (first == std::string::npos) {
      commands.push_back({command, command});
    } else {
      commands.push_back({command.substr(0, first), command.substr(last + 1)});
    }
  }
  return commands;
}

std::vector<std::string> ListenerTargets(std::string_view script) {
  std::vector<std::string> targets;
  for (const SceneCommand& command : ParseSceneScript(script)) {
    if (!command.IsListener()) continue;
    // "insUIListener:a,1|b,2" adds "insUIListener-a" and "insUIListener-b"; later fields are
    // ignored.
    for (const auto& item : command.Items()) targets.push_back(command.type + "-" + item.front());
  }
  return targets;
}

bool PlacesHiddenEventTarget(std::string_view script) {
  for (const SceneCommand& command : ParseSceneScript(script)) {
    if (command.type == "point") return true;
  }
  return false;
}

}  // namespace GameData::Scripts::Model
