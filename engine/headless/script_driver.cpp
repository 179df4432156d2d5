/*
 * Plays a text script against a HeadlessApp, one command per line. RunLine splits a line into
 * words, checks the arguments, then turns them into app and input calls that run frames; a bad
 * line writes a numbered message and the script goes on. Paths, drag targets, the drawing space
 * and screenshots go through functions held by the driver, called when a command needs them. Dump
 * gathers the log, the effects and the added sections into one JSON object.
 */
#include "engine/headless/script_driver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <istream>
#include <ostream>
#include <sstream>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/trail_renderer.h"
#include "engine/headless/headless_app.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/record/json_codec.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

// Splits at any run of whitespace and knows no quoting, so an argument cannot contain a space. A
// blank line gives an empty list.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

/// text as a finite decimal number in [min, max]; nullopt for anything else ("inf", "nan",
/// "1e30", "2x").
std::optional<double> ParseNumber(const std::string& text, double min, double max) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so ptr short of end means trailing
  // text, as in "2x". It does accept "inf" and "nan", and NaN would slip through both range
  // comparisons, hence the isfinite test.
  if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < min || value > max) return std::nullopt;
  return value;
}

/// text as a whole number in [0, max]; nullopt for anything else.
std::optional<int> ParseCount(const std::string& text, int max) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // For "2.5" parsing stops at the dot and ptr is not end, so fractions are refused, not cut. A
  // number too large for int sets ec.
  if (ec != std::errc() || ptr != end || value < 0 || value > max) return std::nullopt;
  return value;
}

/// "\"WORDS\" is not what CMD takes; " for a command given its argument(s), "" for one given
/// the wrong number of them (the usage says it all).
std::string Given(const std::vector<std::string>& words, size_t wanted) {
  // words also holds the command itself, hence the + 1. For "frames x" with one argument wanted
  // the result is "\"x\" is not what frames takes; ".
  if (words.size() != wanted + 1) return "";
  std::string given;
  for (size_t i = 1; i < words.size(); ++i) given += (i > 1 ? " " : "") + words[i];
  return "\"" + given + "\" is not what " + words[0] + " takes; ";
}

/// The keys of a chord "alt+return", in order; a single key is a chord of one.
std::vector<std::string> SplitChord(std::string_view chord) {
  // Empty parts are kept: "alt+" gives "alt" and "", and the empty name then goes through
  // ParseKeyName like any other part.
  std::vector<std::string> keys;
  size_t start = 0;
  while (true) {
    const size_t plus = chord.find('+', start);
    keys.emplace_back(chord.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    if (plus == std::string_view::npos) return keys;
    start = plus + 1;
  }
}

/// Every key name, comma-separated, for the error of an unknown key.
std::string KeyNameList() {
  std::string list;
  for (const KeyName& name : AllKeyNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// Stream formatting keeps messages short: 0.5 prints as 0.5, where std::to_string would give
// 0.500000. At most six significant digits are shown.
std::string Decimal(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

/// Every active, enabled component of type T in the scene, in hierarchy order.
template <class T>
std::vector<T*> ActiveOfType(World& world) {
  std::vector<T*> out;
  for (SceneObject* root : world.Roots()) {
    for (T* c : root->GetComponentsInChildren<T>()) {
      if (c->IsActiveAndEnabled()) out.push_back(c);
    }
  }
  return out;
}

/// What the effects show: each line's points, each trail's recorded points, each emitter's
/// emission and living particles, by object path.
nlohmann::ordered_json Effects(World& world) {
  using Json = nlohmann::ordered_json;
  // Starting from explicit arrays makes a kind with nothing to show appear as [] and not as null.
  Json lines = Json::array(), trails = Json::array(), emitters = Json::array();
  for (LineRenderer* l : ActiveOfType<LineRenderer>(world)) {
    lines.push_back({{"path", l->GetSceneObject()->Path()}, {"points", l->PositionCount()}});
  }
  for (TrailRenderer* t : ActiveOfType<TrailRenderer>(world)) {
    trails.push_back({{"path", t->GetSceneObject()->Path()}, {"points", t->PointCount()}, {"emitting", t->emitting}});
  }
  for (ParticleEmitter* e : ActiveOfType<ParticleEmitter>(world)) {
    emitters.push_back(
        {{"path", e->GetSceneObject()->Path()}, {"emitting", e->IsEmitting()}, {"particles", e->ParticleCount()}});
  }
  // The JSON library turns a braced list into an object when each entry is a pair that starts with
  // a string; the entries pushed above rely on the same rule.
  return {{"lines", std::move(lines)}, {"trails", std::move(trails)}, {"emitters", std::move(emitters)}};
}

}  // namespace

ScriptDriver::ScriptDriver(HeadlessApp& app, std::ostream& out, std::ostream& err)
    : app_(app), out_(out), err_(err) {
  // The default resolver asks the runtime for its world at each lookup instead of holding on to
  // one. It captures this, so it is tied to this driver's address.
  pathResolver_ = [this](std::string_view path) { return app_.GetRuntime().GetWorld().Find(path); };
}

void ScriptDriver::AddDumpSection(std::string name, DumpSection section) {
  sections_.emplace_back(std::move(name), std::move(section));
}

// Returns the number of failed lines, 0 when all went well. Run does not reset lineNumber_ itself,
// so a second script read by the same driver would go on counting from the first.
int ScriptDriver::Run(std::istream& script) {
  int failures = 0;
  std::string line;
  while (std::getline(script, line)) {
    if (!RunLine(line)) ++failures;
  }
  return failures;
}

// Returns false in every case, so a caller can report and leave with a single return Fail(...).
// The flush brings the message out before later commands run.
bool ScriptDriver::Fail(const std::string& message) {
  err_ << "script line " << lineNumber_ << ": " << message << "\n";
  err_.flush();
  return false;
}

// Turns a path into the pixel to aim at, reporting its own failure, so callers just return false.
// An unset resolver counts as finding no object.
bool ScriptDriver::PointAt(std::string_view path, Vec2* screen) {
  SceneObject* target = pathResolver_ ? pathResolver_(path) : nullptr;
  if (!target) return Fail("no object at path \"" + std::string(path) + "\"");
  if (!target->ActiveInHierarchy()) return Fail("the object at \"" + std::string(path) + "\" is not active");
  // Aim where the control will be drawn: windows changed since the last frame are laid out first.
  Canvas::RefreshAll();
  if (!app_.ScreenPointOf(target, screen)) return Fail("no camera shows \"" + std::string(path) + "\"");
  return true;
}

// Converts and projects every point before the button goes down, so a bad value late in the line
// leaves no half-drawn stroke and no held button. Two points take three frames: press at the
// first, move to the second, release there.
bool ScriptDriver::Draw(const std::vector<std::string>& words) {
  const size_t values = words.size() - 1;
  // Values come in pairs and a stroke needs two points: "draw 0 0 1" has three values and is
  // refused.
  if (values < 4 || values % 2 != 0) return Fail("usage: draw X1 Y1 X2 Y2 … (two points or more)");
  SceneObject* space = drawSpace_ ? drawSpace_() : nullptr;
  if (!space) return Fail("there is no scene to draw on now");
  std::vector<Vec2> points;
  for (size_t i = 1; i < words.size(); i += 2) {
    std::optional<double> x = ParseNumber(words[i], -kMaxCoordinate, kMaxCoordinate);
    std::optional<double> y = ParseNumber(words[i + 1], -kMaxCoordinate, kMaxCoordinate);
    if (!x || !y) {
      return Fail("usage: draw X1 Y1 X2 Y2 … (\"" + words[i] + " " + words[i + 1] + "\" is not a point: X and Y are " +
                  "numbers from -" + Decimal(kMaxCoordinate) + " to " + Decimal(kMaxCoordinate) + ")");
    }
    Vec2 local{static_cast<float>(*x), static_cast<float>(*y)};
    Vec2 screen;
    // The coordinates are in the local space of the drawing object, so its transform is applied
    // before the camera's.
    if (!app_.WorldToScreen(space, space->TransformPoint({local.x, local.y, 0}), &screen)) {
      return Fail("no camera shows the scene to draw on");
    }
    points.push_back(screen);
  }
  app_.PointerDown(points.front());
  // Every point is reached with the button held; the release follows on a frame of its own.
  for (size_t i = 1; i < points.size(); ++i) {
    app_.MovePointer(points[i]);
    app_.Step();
  }
  app_.PointerUp(points.back());
  return true;
}

bool ScriptDriver::RunLine(std::string_view line) {
  // Counted before anything is skipped, so blank and comment lines keep the reported number in
  // step with the script.
  ++lineNumber_;
  auto words = Words(line);
  // The empty test must come first, since words[0] does not exist on a blank line. A # marks a
  // comment only at the start of the first word; further on it is part of an argument.
  if (words.empty() || words[0][0] == '#') return true;
  const std::string& cmd = words[0];
  auto argc = words.size() - 1;
  Input& input = app_.GetRuntime().GetInput();

  if (cmd == "frames") {
    std::optional<int> n = argc == 1 ? ParseCount(words[1], kMaxFrames) : std::nullopt;
    // Tests for a missing value and not for zero: "frames 0" is valid and runs nothing.
    if (!n) {
      return Fail(Given(words, 1) + "usage: frames N (N a whole number from 0 to " + std::to_string(kMaxFrames) + ")");
    }
    app_.Step(*n);
  } else if (cmd == "wait" || cmd == "hold") {
    // Zero is allowed, but StepSeconds runs at least one frame, so "wait 0" still moves the engine
    // on by one.
    std::optional<double> s = argc == 1 ? ParseNumber(words[1], 0, kMaxSeconds) : std::nullopt;
    if (!s) {
      return Fail(Given(words, 1) + "usage: " + cmd + " SECONDS (SECONDS a number from 0 to " + Decimal(kMaxSeconds) +
                  ", such as 0.5)");
    }
    if (cmd == "hold") {
      // The press happens wherever the pointer already is, so a script places it with an earlier
      // command. The release gets a frame of its own after the wait.
      input.PressPointer(PointerButton::Primary);
      app_.StepSeconds(static_cast<float>(*s));
      input.ReleasePointer(PointerButton::Primary);
      app_.Step();
    } else {
      app_.StepSeconds(static_cast<float>(*s));
    }
  } else if (cmd == "tap" || cmd == "down" || cmd == "up") {
    if (argc != 1) return Fail("usage: " + cmd + " PATH");
    Vec2 p;
    if (!PointAt(words[1], &p)) return false;
    if (cmd == "tap") {
      app_.Click(p);
    } else if (cmd == "down") {
      app_.PointerDown(p);
    } else {
      app_.PointerUp(p);
    }
  } else if (cmd == "rclick") {
    if (argc != 0) return Fail("usage: rclick");
    // Takes no path: the click goes where the last pointer command left the pointer.
    app_.Click(input.PointerPosition(), PointerButton::Secondary);
  } else if (cmd == "mclick") {
    if (argc != 0) return Fail("usage: mclick");
    app_.Click(input.PointerPosition(), PointerButton::Middle);
  } else if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
    if (argc != 1) {
      return Fail("usage: " + cmd + " K (a key name: a-z, 0-9, space, return, escape, ...; key takes a chord such as alt+return)");
    }
    // The whole chord is parsed before any key goes down, so an unknown name in it leaves no key
    // pressed.
    std::vector<KeyName> keys;
    for (const std::string& part : SplitChord(words[1])) {
      std::optional<KeyName> key = ParseKeyName(part);
      if (!key) return Fail("unknown key \"" + part + "\"; the keys are " + KeyNameList());
      keys.push_back(*key);
    }
    if (cmd != "key" && keys.size() != 1) return Fail("usage: " + cmd + " K (one key, not a chord)");
    if (cmd == "keydown") {
      // The key stays down over the following commands until a keyup names it, which lets a script
      // combine a held key with taps or drags.
      input.PressKey(keys.front());
      app_.Step();
    } else if (cmd == "keyup") {
      input.ReleaseKey(keys.front());
      app_.Step();
    } else {
      app_.TapChord(keys);
    }
  } else if (cmd == "wheel") {
    // 0 stands for bad input: a wrong argument count, a count that does not parse and an explicit
    // 0 all end there, while leaving N out means 1.
    int steps = 0;
    if (argc == 1) {
      steps = 1;
    } else if (argc == 2) {
      steps = ParseCount(words[2], kMaxWheelSteps).value_or(0);
    }
    // steps is tested first because words[1] does not exist when the command came without
    // arguments.
    if (steps < 1 || (words[1] != "up" && words[1] != "down")) {
      return Fail("usage: wheel up|down [N] (N steps, 1 to " + std::to_string(kMaxWheelSteps) + ", a frame each)");
    }
    for (int i = 0; i < steps; ++i) {
      // One step per frame, so the scene meets them one at a time: "wheel down 3" adds -1 on each
      // of three frames.
      input.AddScroll(words[1] == "up" ? 1.0f : -1.0f);
      app_.Step();
    }
  } else if (cmd == "drag") {
    // With a wrong argument count both values stay empty without words[2] or words[3] being read,
    // and the usage message covers that case too.
    std::optional<double> x = argc == 3 ? ParseNumber(words[2], -kMaxCoordinate, kMaxCoordinate) : std::nullopt;
    std::optional<double> y = argc == 3 ? ParseNumber(words[3], -kMaxCoordinate, kMaxCoordinate) : std::nullopt;
    if (!x || !y) {
      return Fail(Given(words, 3) + "usage: drag NAME X Y (X and Y numbers from -" + Decimal(kMaxCoordinate) + " to " +
                  Decimal(kMaxCoordinate) + ")");
    }
    Vec3 world;
    // The resolver gives back two things: the object to grab, and through world the point where it
    // is to be dropped.
    SceneObject* target =
        dragResolver_ ? dragResolver_(words[1], {static_cast<float>(*x), static_cast<float>(*y)}, &world) : nullptr;
    if (!target) return Fail("no scene object named \"" + words[1] + "\" to drag");
    Vec2 from, to;
    // Both ends are projected with the target as context, so the same choice of camera applies to
    // the start and the destination.
    if (!app_.ScreenPointOf(target, &from) || !app_.WorldToScreen(target, world, &to)) {
      return Fail("no camera shows \"" + words[1] + "\"");
    }
    // An object standing half off the screen is taken by its visible part, as a player would.
    const Platform& platform = app_.GetRuntime().GetPlatform();
    // On a screen 1920 wide, x = -40 becomes 0 and x = 2000 becomes 1919, the last pixel. Only the
    // start is clamped; the destination may lie outside the screen.
    from = {std::clamp(from.x, 0.0f, static_cast<float>(platform.ScreenWidth() - 1)),
            std::clamp(from.y, 0.0f, static_cast<float>(platform.ScreenHeight() - 1))};
    app_.Drag(from, to);
  } else if (cmd == "draw") {
    return Draw(words);
  } else if (cmd == "dump") {
    if (argc != 0) return Fail("usage: dump");
    out_ << rec::DumpJson(Dump(), -1) << "\n";
    // Flushed at once so that a program reading the output through a pipe gets the dump while the
    // script is still running.
    out_.flush();
  } else if (cmd == "screenshot") {
    if (argc != 1) return Fail("usage: screenshot FILE");
    if (!screenshot_) return Fail("screenshots need the desktop renderer, which this run does not have");
    std::string error;
    if (!screenshot_(words[1], &error)) return Fail("could not write the screenshot: " + error);
  } else {
    return Fail("unknown command \"" + cmd + "\"");
  }
  return true;
}

nlohmann::ordered_json ScriptDriver::Dump() {
  nlohmann::ordered_json dump = nlohmann::ordered_json::object();
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  size_t dropped = 0;
  for (const LogLine& l : log_.Take(&dropped)) lines.push_back({{"level", SeverityName(l.severity)}, {"text", l.text}});
  dump["log"] = std::move(lines);
  // The key is written only when lines were dropped, so a reader must take its absence as none.
  if (dropped > 0) dump["logDropped"] = dropped;
  dump["effects"] = Effects(app_.GetRuntime().GetWorld());
  // Sections are called here, in the order they were added, so each dump shows the state of its
  // moment. One named "log" or "effects" would replace the value set above.
  for (auto& [name, section] : sections_) dump[name] = section();
  return dump;
}

}  // namespace engine
