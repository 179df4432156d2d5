/*
 * Turns scene script text into typed values in layers. One splitter cuts the text at ";", then
 * ":", then "|", then ",", trimming at each level, and the Parse functions for each command turn
 * the last level's fields into an item. Errors travel as text: an empty reason means success, and
 * each reader runs only while the reason is still empty, so the first failure is the one reported.
 * The checker walks the same commands through the same parsers and collects those reasons. Nothing
 * is shared between calls.
 */
#include "game/model/scene_script.h"

#include <charconv>
#include <cmath>

#include "game/model/text_util.h"

namespace GameData::Scripts::Model::SceneScript {
namespace {

using NoltFramework::Util::TextUtil;

// The result has at least one piece, even for empty text, which is why callers may use front(),
// back() and fields[0] without a size check. Empty pieces are kept: "a,,b" gives "a", "" and "b",
// so a field's index does not shift when one before it is blank.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    pieces.push_back(TextUtil::Trim(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

/// The quoted field for a reason text.
std::string Quoted(const std::string& field) { return "\"" + field + "\""; }

/// Reads fields[index] as a number into *out; the reason when it cannot.
std::string ReadNumber(const std::vector<std::string>& fields, size_t index, const char* what, float* out) {
  // The index is not checked here, so the field count must have been verified first; *out keeps
  // its old value on failure.
  std::optional<float> value = Number(fields[index]);
  if (!value) return std::string(what) + " " + Quoted(fields[index]) + " is not a number";
  *out = *value;
  return "";
}

/// The reason an item has fewer fields than it needs, or "".
std::string NeedFields(const std::vector<std::string>& fields, size_t count, const char* form) {
  // An empty first field fails as well, since it is the name or id. Fields beyond count are
  // accepted and ignored.
  if (fields.size() >= count && !fields[0].empty()) return "";
  return std::string("needs ") + form;
}

template <class T>
Parsed<T> Fail(std::string reason) {
  return {std::nullopt, std::move(reason)};
}

}  // namespace

// Matching is case-sensitive. The substring test comes after the exact names, so a type such as
// "insUIListener2" is still a listener, while "ins" and "ins-ar" have already been taken by their
// own kinds.
Kind KindOf(std::string_view type) {
  if (type == "ins") return Kind::Ins;
  if (type == "ins-ar") return Kind::InsAround;
  if (type == "rel") return Kind::Rel;
  if (type == "move") return Kind::Move;
  if (type == "mr") return Kind::MoveRelease;
  if (type == "point") return Kind::Point;
  if (type == "relUIListener") return Kind::RelUIListener;
  if (type == "pro") return Kind::Pro;
  if (type == "ef") return Kind::Ef;
  if (type.find("insUIListener") != std::string_view::npos) return Kind::InsUIListener;
  return Kind::Unknown;
}

std::vector<Command> Parse(std::string_view script) {
  std::vector<Command> commands;
  for (std::string& text : Split(script, ';')) {
    if (text.empty()) continue;
    std::vector<std::string> pieces = Split(text, ':');
    Command command;
    command.type = pieces.front();
    command.argument = pieces.back();
    command.kind = KindOf(command.type);
    // The pieces own copies of their characters, so the command's text can be moved here once they
    // have been cut from it.
    command.text = std::move(text);
    commands.push_back(std::move(command));
  }
  return commands;
}

std::vector<std::string> Items(std::string_view argument) { return Split(argument, '|'); }

std::vector<std::string> Fields(std::string_view item) { return Split(item, ','); }

std::optional<float> Number(std::string_view text) {
  // std::from_chars accepts a leading "-" but not a "+", so one "+" is taken off: "+5" reads as 5,
  // while "++5" still fails.
  if (text.starts_with('+')) text.remove_prefix(1);
  float value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // All of the text must be used, so "12px" fails because reading stops at "p". The finite test is
  // needed because from_chars also reads "inf" and "nan".
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

Parsed<InsItem> ParseIns(std::string_view item) {
  std::vector<std::string> fields = Fields(item);
  InsItem ins;
  ins.name = fields[0];
  // Returns before the field count is checked, so any coordinates written after this name are not
  // read.
  if (ins.name == "LineRender") return {ins, ""};
  const bool target = ins.name == "PointTarget";
  // The tap target needs two more fields than other names, for its width and height; for those
  // other names the size is left as it was constructed.
  std::string reason = NeedFields(fields, target ? 5 : 3, target ? "PointTarget,x,y,width,height" : "name,x,y");
  if (reason.empty()) reason = ReadNumber(fields, 1, "x", &ins.position.x);
  if (reason.empty()) reason = ReadNumber(fields, 2, "y", &ins.position.y);
  if (target && reason.empty()) reason = ReadNumber(fields, 3, "width", &ins.size.x);
  if (target && reason.empty()) reason = ReadNumber(fields, 4, "height", &ins.size.y);
  if (!reason.empty()) return Fail<InsItem>(reason);
  return {ins, ""};
}

Parsed<AroundItem> ParseAround(std::string_view item) {
  std::vector<std::string> fields = Fields(item);
  if (fields[0].empty()) return Fail<AroundItem>("needs name or name,seconds");
  // No seconds and 0 seconds are different results: "兵" leaves the optional empty, "兵,0" holds 0,
  // and the script runner treats the two differently.
  AroundItem around{fields[0], std::nullopt};
  if (fields.size() > 1) {
    std::optional<int32_t> seconds = TextUtil::ParseInt32(fields[1]);
    if (!seconds || *seconds < 0) return Fail<AroundItem>("seconds " + Quoted(fields[1]) + " is not a whole number of 0 or more");
    around.seconds = seconds;
  }
  return {around, ""};
}

Parsed<MoveItem> ParseMove(std::string_view item) {
  std::vector<std::string> fields = Fields(item);
  MoveItem move;
  std::string reason = NeedFields(fields, 4, "name,x,y,seconds");
  if (reason.empty()) reason = ReadNumber(fields, 1, "x", &move.position.x);
  if (reason.empty()) reason = ReadNumber(fields, 2, "y", &move.position.y);
  if (reason.empty()) reason = ReadNumber(fields, 3, "seconds", &move.seconds);
  // The text is quoted from the field, so the message shows the number as written. Zero passes and
  // means an immediate move.
  if (reason.empty() && move.seconds < 0) reason = "seconds " + Quoted(fields[3]) + " is negative";
  if (!reason.empty()) return Fail<MoveItem>(reason);
  move.name = fields[0];
  return {move, ""};
}

Parsed<PointItem> ParsePoint(std::string_view argument) {
  std::vector<std::string> fields = Fields(argument);
  PointItem point;
  // The count is tested directly because the first field is a width, not a name; a blank one is
  // then reported by ReadNumber as not a number.
  std::string reason = fields.size() >= 4 ? "" : "needs width,height,x,y";
  if (reason.empty()) reason = ReadNumber(fields, 0, "width", &point.size.x);
  if (reason.empty()) reason = ReadNumber(fields, 1, "height", &point.size.y);
  if (reason.empty()) reason = ReadNumber(fields, 2, "x", &point.position.x);
  if (reason.empty()) reason = ReadNumber(fields, 3, "y", &point.position.y);
  if (!reason.empty()) return Fail<PointItem>(reason);
  return {point, ""};
}

Parsed<PropertyItem> ParseProperty(std::string_view item) {
  std::vector<std::string> fields = Fields(item);
  std::string reason = NeedFields(fields, 2, "id,amount");
  if (!reason.empty()) return Fail<PropertyItem>(reason);
  std::optional<int32_t> amount = TextUtil::ParseInt32(fields[1]);
  if (!amount) return Fail<PropertyItem>("amount " + Quoted(fields[1]) + " is not a 32-bit whole number");
  return {PropertyItem{fields[0], *amount}, ""};
}

// The "+" is looked for anywhere, but it is the last character that goes. "兵+" gives "兵"; for "+兵"
// the loop steps back over the two continuation bytes of "兵" and the cut removes its lead byte,
// leaving "+".
std::string ObjectName(const std::string& name) {
  if (name.find('+') == std::string::npos) return name;
  // Drop the last UTF-8 character with its continuation bytes.
  size_t end = name.size();
  while (end > 0 && (static_cast<unsigned char>(name[end - 1]) & 0xC0) == 0x80) --end;
  return name.substr(0, end > 0 ? end - 1 : 0);
}

std::vector<std::string> Check(std::string_view script) {
  std::vector<std::string> problems;
  // Drops empty reasons, so each parser's error can be passed straight in without testing it.
  // Commands that take no items pass an empty item, which leaves out the quoted part.
  auto note = [&problems](const Command& command, const std::string& item, const std::string& reason) {
    if (!reason.empty()) problems.push_back(command.text + ": " + (item.empty() ? "" : Quoted(item) + " ") + reason);
  };
  for (const Command& command : Parse(script)) {
    switch (command.kind) {
      case Kind::Unknown:
        note(command, "", "names no command, so it does nothing");
        break;
      case Kind::Ins:
        for (const std::string& item : Items(command.argument)) note(command, item, ParseIns(item).error);
        break;
      case Kind::InsAround:
        for (const std::string& item : Items(command.argument)) note(command, item, ParseAround(item).error);
        break;
      case Kind::Move:
      case Kind::MoveRelease:
        for (const std::string& item : Items(command.argument)) note(command, item, ParseMove(item).error);
        break;
      case Kind::Point:
        note(command, "", ParsePoint(command.argument).error);
        break;
      case Kind::Pro:
        for (const std::string& item : Items(command.argument)) note(command, item, ParseProperty(item).error);
        break;
      case Kind::Rel:
      case Kind::InsUIListener:
        for (const std::string& item : Items(command.argument)) {
          if (item.empty()) note(command, item, "names no object");
        }
        break;
      case Kind::Ef:
        if (command.argument.empty()) note(command, "", "names no effect");
        break;
      case Kind::RelUIListener:
        break;
    }
  }
  return problems;
}

}  // namespace GameData::Scripts::Model::SceneScript
