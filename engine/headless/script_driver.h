#pragma once
// Runs an input script against a headless app, one command a line:
//   frames N | wait SECONDS | tap PATH | down PATH | up PATH | hold SECONDS | rclick | mclick |
//   key K | keydown K | keyup K | wheel up|down [N] | drag NAME X Y | draw X1 Y1 X2 Y2 … | dump |
//   screenshot FILE
// drag takes a scene object by name to (X, Y); draw presses at the first point, moves through
// the others a frame each and lets go at the last, as a finger strokes a line. Both give points
// in the space the drag resolver and the draw space name (the game's scene node).
// key takes a key name in any case ("Return", "F1") or a chord of them ("alt+return": pressed in
// order on one frame, released on the next); keydown and keyup press or release one key and run a
// frame, so a key can be held across other commands; a name no key has is an error. wheel turns
// the mouse wheel N steps (default 1), a frame each.
// Blank lines and lines starting with '#' are skipped. A command that cannot be carried out is an
// error line on standard error; the script goes on, and Run reports how many there were. Numbers
// are decimal and finite: N a whole number up to kMaxFrames, SECONDS up to kMaxSeconds, the X and
// Y of drag and draw within kMaxCoordinate of 0; anything else is a usage error, never a clamp.
// A dump holds the log lines since the last dump (the last kDumpLogLines of them, with
// "logDropped": the number of earlier ones left out, when there were more), the active effects
// ("effects": lines, trails and particle emitters by path), then the sections added.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {

class HeadlessApp;
class SceneObject;

class ScriptDriver {
 public:
  /// The most frames one "frames" command runs (about 4.6 hours at 60 frames a second).
  static constexpr int kMaxFrames = 1'000'000;
  /// The most seconds one "wait" or "hold" command runs.
  static constexpr double kMaxSeconds = 10'000;
  /// The farthest from 0 a "drag" target or a "draw" point may lie.
  static constexpr double kMaxCoordinate = 1'000'000;
  /// The most log lines one dump shows: the last ones since the dump before.
  static constexpr size_t kDumpLogLines = 1'000;
  /// The most steps one "wheel" command turns.
  static constexpr int kMaxWheelSteps = 1'000;

  /// Finds the object a tap, down or up path names; the default looks it up from the scene roots.
  using PathResolver = std::function<SceneObject*(std::string_view path)>;
  /// Finds the object a drag names and turns its scene-local target into a world point.
  using DragResolver = std::function<SceneObject*(std::string_view name, Vec2 local, Vec3* worldTarget)>;
  /// The node in whose local space draw's points are given; null when there is none now.
  using DrawSpace = std::function<SceneObject*()>;
  /// Adds one member to every dump.
  using DumpSection = std::function<nlohmann::ordered_json()>;
  /// Writes a screenshot to a file; false with the reason in *error when it could not.
  using ScreenshotHandler = std::function<bool(const std::string& file, std::string* error)>;

  ScriptDriver(HeadlessApp& app, std::ostream& out, std::ostream& err);

  void SetPathResolver(PathResolver resolver) { pathResolver_ = std::move(resolver); }
  void SetDragResolver(DragResolver resolver) { dragResolver_ = std::move(resolver); }
  void SetDrawSpace(DrawSpace space) { drawSpace_ = std::move(space); }
  void SetScreenshotHandler(ScreenshotHandler handler) { screenshot_ = std::move(handler); }
  /// Sections appear in the order they are added, after "log" and "effects".
  void AddDumpSection(std::string name, DumpSection section);

  /// Runs every line of the script; returns the number of failed commands.
  int Run(std::istream& script);
  /// Runs one line; false when it failed (the error line is already written).
  bool RunLine(std::string_view line);
  /// The dump object: the log lines since the last dump, the effects, then the sections.
  nlohmann::ordered_json Dump();

 private:
  bool Fail(const std::string& message);
  bool PointAt(std::string_view path, Vec2* screen);
  bool Draw(const std::vector<std::string>& words);

  HeadlessApp& app_;
  std::ostream& out_;
  std::ostream& err_;
  PathResolver pathResolver_;
  DragResolver dragResolver_;
  DrawSpace drawSpace_;
  ScreenshotHandler screenshot_;
  std::vector<std::pair<std::string, DumpSection>> sections_;
  LogCapture log_{kDumpLogLines};
  int lineNumber_ = 0;
};

}  // namespace engine
