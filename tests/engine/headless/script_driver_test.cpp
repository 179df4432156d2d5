/*
 * Feeds short scripts to a ScriptDriver on a headless app and checks what comes out: clicks, key
 * presses, engine time, error text and JSON dumps. The fixture builds a small screen with a
 * camera, a canvas, two buttons and a label, and keeps the driver's output and error streams
 * apart. Where a script's effect lasts only some frames, a probe component on the root notes the
 * input frame by frame, and the test reads the notes once the script has run.
 */
#include "engine/headless/script_driver.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/trail_renderer.h"
#include "engine/headless/headless_app.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

class ScriptDriverTest : public ::testing::Test {
 protected:
  ScriptDriverTest() {
    World& world = app.GetRuntime().GetWorld();
    SceneObject* cam = world.CreateObject("UICamera");
    cam->SetLocalPosition({0, 0, -100});
    auto* camera = cam->AddComponent<Camera>();
    root = world.CreateObject("UIRoot");
    root->AddComponent<CanvasScaler>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->worldCamera = camera;
    canvas->Refresh();
    world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    // The centres lie 600 units apart across and 400 up and down, against a size of 200 × 80, so a
    // press on one button cannot land on the other.
    button = MakeButton("btnOk", {300, -200});
    MakeButton("btnOther", {-300, 200});
    SceneObject* label = world.CreateObject("label", root);
    label->AddLayout();
    label->AddComponent<Text>()->SetText("hello");
    // The section is a function called for a dump, so it shows the clicks made by then.
    driver.AddDumpSection("clicks", [this] { return nlohmann::ordered_json(clicks); });
  }

  Button* MakeButton(const std::string& name, Vec2 pos) {
    SceneObject* so = app.GetRuntime().GetWorld().CreateObject(name, root);
    LayoutData& l = so->AddLayout();
    l.anchoredPosition = pos;
    l.sizeDelta = {200, 80};
    so->AddComponent<Image>();
    auto* b = so->AddComponent<Button>();
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }

  // Returns how many lines failed, 0 if none did. Each call reads a new stream, but the driver,
  // its line count and the text in out and err carry on from the call before.
  int Run(const std::string& script) {
    std::istringstream in(script);
    return driver.Run(in);
  }

  HeadlessApp app;
  SceneObject* root = nullptr;
  Button* button = nullptr;
  std::vector<std::string> clicks;
  std::ostringstream out, err;
  // Declared last because it is built from app, out and err: members are made in order and
  // destroyed in reverse, so these three outlive the driver.
  ScriptDriver driver{app, out, err};
};

TEST_F(ScriptDriverTest, TapClicksTheControlAtThePathAndDumpShowsTheResult) {
  EXPECT_EQ(Run("frames 2\ntap UIRoot/btnOk\n# a comment\n\ntap UIRoot/btnOther\ndump\n"), 0);
  EXPECT_EQ(clicks, (std::vector<std::string>{"btnOk", "btnOther"}));
  // The parser rejects anything after the first value, so out must hold this one dump and nothing
  // else. The script's comment and blank line were skipped without counting as failures.
  auto dump = nlohmann::ordered_json::parse(out.str());
  EXPECT_EQ(dump["clicks"], nlohmann::ordered_json({"btnOk", "btnOther"}));
  EXPECT_TRUE(dump["log"].is_array());
  EXPECT_TRUE(err.str().empty());
}

// A long play kept every log line until the next dump (500 MB in a million-item play).
TEST_F(ScriptDriverTest, ADumpShowsTheLastLogLinesAndCountsTheOthers) {
  const size_t extra = 500;
  for (size_t i = 0; i < ScriptDriver::kDumpLogLines + extra; ++i) Log::Info("line " + std::to_string(i));
  nlohmann::ordered_json dump = driver.Dump();
  ASSERT_EQ(dump["log"].size(), ScriptDriver::kDumpLogLines);
  EXPECT_EQ(dump["log"].front()["text"], "line " + std::to_string(extra));
  EXPECT_EQ(dump["log"].back()["text"], "line " + std::to_string(ScriptDriver::kDumpLogLines + extra - 1));
  EXPECT_EQ(dump["logDropped"], extra);
  // A dump takes the lines gathered so far and the next starts afresh, so only this warning
  // appears in it.
  Log::Warning("after");
  dump = driver.Dump();
  EXPECT_EQ(dump["log"], nlohmann::ordered_json::parse(R"([{"level": "warning", "text": "after"}])"));
  EXPECT_FALSE(dump.contains("logDropped")) << "nothing was left out since the last dump";
}

TEST_F(ScriptDriverTest, DownAndUpElsewhereIsNoClick) {
  EXPECT_EQ(Run("down UIRoot/btnOk\nup UIRoot/btnOther\n"), 0);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ScriptDriverTest, WaitAdvancesEngineTime) {
  double before = app.GetRuntime().GetClock().Time();
  EXPECT_EQ(Run("wait 1.5\n"), 0);
  // Time passes in whole frames, so the result may differ from 1.5 s by up to one frame.
  EXPECT_NEAR(app.GetRuntime().GetClock().Time() - before, 1.5, 1.0 / 60);
}

TEST_F(ScriptDriverTest, BadLinesAreCountedAndReportedButTheScriptGoesOn) {
  const char* script =
      "jump 3\n"
      "tap UIRoot/nothing\n"
      "frames -1\n"
      "drag someone 1 2\n"
      "screenshot x.png\n"
      "draw 1 2 3\n"
      "draw 0 0 4 4\n"
      "tap UIRoot/btnOk\n";
  EXPECT_EQ(Run(script), 7);
  EXPECT_EQ(clicks, (std::vector<std::string>{"btnOk"}));
  std::string e = err.str();
  EXPECT_NE(e.find("script line 1: unknown command \"jump\""), std::string::npos);
  EXPECT_NE(e.find("script line 2: no object at path \"UIRoot/nothing\""), std::string::npos);
  EXPECT_NE(e.find("script line 3: \"-1\" is not what frames takes; usage: frames N"), std::string::npos);
  EXPECT_NE(e.find("script line 4"), std::string::npos);
  EXPECT_NE(e.find("script line 5"), std::string::npos);
  EXPECT_NE(e.find("script line 6: usage: draw X1 Y1 X2 Y2"), std::string::npos);
  EXPECT_NE(e.find("script line 7: there is no scene to draw on now"), std::string::npos);
}

/// Notes where the pointer is, in the canvas's space, on every frame the primary button is held.
class Stroke : public Component {
  NOLT_COMPONENT("Stroke")
 public:
  std::vector<Vec2> held;
  int releases = 0;

 protected:
  void Update() override {
    Input& input = Runtime::Get().GetInput();
    Vec2 local;
    if (input.GetPointer(PointerButton::Primary) && Canvas::ScreenToLocalPoint(*GetSceneObject(), input.PointerPosition(), &local)) {
      // Rounded to whole canvas units, because the way to the screen and back leaves small float
      // errors and the test compares exactly.
      held.push_back({std::round(local.x), std::round(local.y)});
    }
    // Counted apart from the held points: on the frame of release the button no longer counts as
    // held, so that frame adds no point.
    if (input.GetPointerUp(PointerButton::Primary)) ++releases;
  }
};

TEST_F(ScriptDriverTest, DrawStrokesThroughEveryPointWithTheButtonHeldThenLetsGo) {
  auto* stroke = root->AddComponent<Stroke>();
  // The numbers of a draw line are read in this object's local space, the same space Stroke
  // converts back to. Each point gets one held frame.
  driver.SetDrawSpace([this] { return root; });
  EXPECT_EQ(Run("draw 0 0 100 0 100 -50\n"), 0) << err.str();
  EXPECT_EQ(stroke->held, (std::vector<Vec2>{{0, 0}, {100, 0}, {100, -50}}));
  EXPECT_EQ(stroke->releases, 1);
}

// Numbers outside their range were once converted to frames regardless (undefined behaviour for
// 1e30, inf, nan and 2.4e9 seconds, which silently ran one frame).
TEST_F(ScriptDriverTest, NumbersOutOfRangeAreUsageErrorsAndRunNothing) {
  // Some values are too large or negative, some are not finite, and some have the wrong form. 0x10
  // would be 16, well in range, but hex is refused; 1000001 is one past the limit for frames.
  const char* lines[] = {"wait 1e30", "wait inf",  "wait nan",    "wait 2.4e9",   "wait -1",       "hold 1e400",
                         "hold -inf", "wait 0x10", "frames 1e3",  "frames 2.5",   "frames 1000001", "frames -1",
                         "frames 99999999999", "drag someone nan 0", "drag someone 0 1e9", "draw 0 0 nan 1",
                         "draw 0 0 1 -1e9"};
  // With a draw space set, the draw lines can fail only for their numbers and not for want of a
  // scene.
  driver.SetDrawSpace([this] { return root; });
  double before = app.GetRuntime().GetClock().Time();
  for (const char* line : lines) {
    // Emptied for each line, so that the usage text found below belongs to this line and not to an
    // earlier one.
    err.str("");
    EXPECT_EQ(Run(std::string(line) + "\n"), 1) << line;
    // No object is called "someone", so for the drag lines this also shows that the numbers are
    // checked before the path.
    EXPECT_NE(err.str().find("usage: "), std::string::npos) << line << ": " << err.str();
  }
  // Compared exactly: a single frame run by one of the lines would have moved the clock.
  EXPECT_EQ(app.GetRuntime().GetClock().Time(), before);
  err.str("");
  Run("wait 1e30\nframes 1e3\n");
  EXPECT_NE(err.str().find("\"1e30\" is not what wait takes; usage: wait SECONDS (SECONDS a number from 0 to 10000, "
                           "such as 0.5)\n"),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("\"1e3\" is not what frames takes; usage: frames N (N a whole number from 0 to 1000000)\n"),
            std::string::npos)
      << err.str();
}

/// Notes every key pressed, by name, on the frame it goes down.
class KeyLog : public Component {
  NOLT_COMPONENT("KeyLog")
 public:
  std::vector<KeyName> down;
  /// Frames on which Ctrl was held, wheel steps seen, middle presses.
  int ctrlFrames = 0;
  float scroll = 0;
  int middle = 0;

 protected:
  void Update() override {
    const Input& input = Runtime::Get().GetInput();
    // Keys that go down on the same frame are noted in the order of AllKeyNames, not in the order
    // the script names them: alt+return gives "return", then "alt".
    for (const KeyName& key : AllKeyNames()) {
      if (input.GetKeyDown(key)) down.push_back(key);
    }
    ctrlFrames += input.GetKey("ctrl");
    scroll += input.Scroll();
    middle += input.GetPointerDown(PointerButton::Middle);
  }
};

// A misspelt key once pressed a key no code listens for, silently.
TEST_F(ScriptDriverTest, KeyNamesAreCaseInsensitiveAndAnUnknownNameIsAnError) {
  auto* keys = root->AddComponent<KeyLog>();
  EXPECT_EQ(Run("key Return\nkey F12\nkey a\nkey SPACE\n"), 0) << err.str();
  EXPECT_EQ(keys->down, (std::vector<KeyName>{"return", "f12", "a", "space"}));
  EXPECT_EQ(Run("key enter\nkey f13\nkey\n"), 3);
  EXPECT_EQ(keys->down.size(), 4u);
  // Line numbers run on from the first script: it had four lines, so this one begins at 5.
  EXPECT_NE(err.str().find("script line 5: unknown key \"enter\"; the keys are a, b, "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find(", return, escape, "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("script line 6: unknown key \"f13\""), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("script line 7: usage: key K"), std::string::npos) << err.str();
}

TEST_F(ScriptDriverTest, ChordsHeldKeysTheWheelAndTheMiddleButton) {
  auto* keys = root->AddComponent<KeyLog>();
  EXPECT_EQ(Run("key alt+return\nkeydown ctrl\nframes 3\nkeyup ctrl\nframes 2\nwheel up 2\nwheel down\nmclick\n"), 0)
      << err.str();
  EXPECT_EQ(keys->down, (std::vector<KeyName>{"return", "alt", "ctrl"})) << "the chord's keys on one frame";
  // One frame for keydown and three for "frames 3"; on the keyup frame ctrl is already released.
  EXPECT_EQ(keys->ctrlFrames, 4) << "held from its keydown frame to its keyup";
  // Up counts as positive and a missing number means one step, so 2 - 1 leaves 1.
  EXPECT_EQ(keys->scroll, 1.0f) << "two steps up, one down";
  EXPECT_EQ(keys->middle, 1);
  // Four failures: a chord where one key is wanted, an unknown direction, zero steps, and a chord
  // with one bad name. The names of a chord must all be checked before a key is pressed, or alt
  // would show up in the log.
  EXPECT_EQ(Run("keydown alt+return\nwheel sideways\nwheel up 0\nkey alt+nope\n"), 4);
  EXPECT_NE(err.str().find("usage: keydown K (one key, not a chord)"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("usage: wheel up|down [N]"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("unknown key \"nope\""), std::string::npos) << err.str();
  EXPECT_EQ(keys->down.size(), 3u) << "a bad chord presses none of its keys";
}

TEST_F(ScriptDriverTest, InactiveTargetIsAnError) {
  button->GetSceneObject()->SetActive(false);
  EXPECT_EQ(Run("tap UIRoot/btnOk\n"), 1);
  // The path still finds an inactive object, so this error differs from the one for a path that
  // leads nowhere.
  EXPECT_NE(err.str().find("is not active"), std::string::npos);
}

TEST_F(ScriptDriverTest, DumpListsTheActiveEffects) {
  World& world = app.GetRuntime().GetWorld();
  world.CreateObject("line", root)->AddComponent<LineRenderer>()->SetPositionCount(3);
  world.CreateObject("trail", root)->AddComponent<TrailRenderer>();
  auto* burst = world.CreateObject("burst", root)->AddComponent<ParticleEmitter>();
  burst->rateOverTime = 0;
  burst->bursts = {{0, 4}};
  world.CreateObject("hidden", root)->AddComponent<LineRenderer>()->GetSceneObject()->SetActive(false);
  // The frame is needed before the dump: the trail records its first point and the burst gives its
  // four particles only when a frame runs. The line under "hidden" is inactive and must not be
  // listed.
  EXPECT_EQ(Run("frames 1\ndump\n"), 0);
  auto effects = nlohmann::ordered_json::parse(out.str())["effects"];
  EXPECT_EQ(effects["lines"], nlohmann::ordered_json::parse(R"([{"path": "UIRoot/line", "points": 3}])"));
  EXPECT_EQ(effects["trails"], nlohmann::ordered_json::parse(R"([{"path": "UIRoot/trail", "points": 1, "emitting": true}])"));
  EXPECT_EQ(effects["emitters"],
            nlohmann::ordered_json::parse(R"([{"path": "UIRoot/burst", "emitting": true, "particles": 4}])"));
}

}  // namespace
}  // namespace engine
