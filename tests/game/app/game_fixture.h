#pragma once
// The game booted headless on one of the project's scene files, with the project's window
// templates, interface and figure images, sounds and character table packed into real bundles
// (once per test run) in a temp packaged-data folder, and a temp persistent folder of its own for
// the saves. Each case has its own runtime, so its singletons start fresh; the input-script driver
// with the game's hooks taps controls by window path and takes dumps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/headless/headless_app.h"
#include "engine/headless/script_driver.h"
#include "engine/runtime/runtime.h"
#include "support/temp_dir.h"

namespace GameData::Scripts::testing {

using Json = nlohmann::ordered_json;

/// The two scene files of the project.
inline constexpr const char* kReleaseScene = "Assets/GameData/Scenes/Game.scene";
inline constexpr const char* kDeveloperScene = "Assets/GameData/Scenes/GameDev.scene";

/// A project file's JSON document (a scene or a template), read from the source tree.
Json ReadProjectJson(const std::string& relativePath);

/// The project's content packed by a bundle layout into bundles in a temp folder, which lives as
/// long as the object (tests keep one for the whole run). Throws when the packer reports errors.
class PackedBundles {
 public:
  explicit PackedBundles(const Json& layout);
  /// The folder of the bundles.
  const std::string& Dir() const { return bundles_; }

 private:
  nolt::testing::TempDir folder_{"nolt-bundles"};
  std::string bundles_;
};

class GameFixture : public ::testing::Test {
 protected:
  GameFixture();
  ~GameFixture() override;

  /// Loads a scene file of the project and runs the first frame, which boots the game.
  void Boot(const char* scene);
  /// Loads a scene document and runs the first frame.
  void BootDocument(const Json& scene);

  /// Runs one driver line ("tap StartMenuWnd/btnStart", "wait 0.5"); fails the test when the
  /// driver refuses it.
  void Run(const std::string& line);
  /// The driver's dump (log lines since the last dump, windows, texts, audio, mask).
  Json Dump() { return driver.Dump(); }
  /// Seconds of frames at 60 per second.
  void Wait(float seconds) { app.StepSeconds(seconds); }

  engine::LogCapture log;
  /// The persistent data folder of the case: saves never reach the user's own.
  nolt::testing::TempDir persistent{"nolt-game-saves"};
  engine::HeadlessApp app;
  engine::Runtime& runtime;
  engine::World& world;
  std::ostringstream driverOut;
  std::ostringstream driverErr;
  engine::ScriptDriver driver;
};

}  // namespace GameData::Scripts::testing
