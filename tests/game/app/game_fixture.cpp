/*
 * Packs project content into bundles and boots the game headless on top of them. The first fixture
 * constructed triggers the packing, and later ones in the same process reuse the folder. The
 * constructor registers the component types, sets the platform's data paths and installs the
 * driver hooks; a test then calls Boot or BootDocument, and after that feeds driver lines through
 * Run. The paths must be set before a scene is loaded, since the first frame already boots the
 * game.
 */
#include "game/app/game_fixture.h"

#include <fstream>
#include <stdexcept>

#include "app/driver_hooks.h"
#include "app/game_components.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene_file.h"
#include "game/sys/save_and_load_sys.h"
#include "tools/nolt-pack/packer.h"

namespace GameData::Scripts::testing {
namespace {

/// The window and scripted-object templates, interface, effect and figure images, sounds and the
/// character table, packed once per run.
const std::string& BundleDir() {
  // A function-local static is built on the first call and destroyed at process exit, so the temp
  // folder outlives each fixture that points at it. If packing throws, the static stays unbuilt
  // and the next call tries again.
  static const PackedBundles packed(
      {{"bundles",
        {{{"name", "uiwnd"}, {"paths", {"Assets/GameData/Prefabs/UIWnd"}}},
         {{"name", "prefabs"}, {"paths", {"Assets/GameData/Prefabs"}}},
         {{"name", "ui"}, {"paths", {"Assets/GameData/Images/UI"}}},
         {{"name", "effect"}, {"paths", {"Assets/GameData/Images/Effect"}}},
         {{"name", "figure"}, {"paths", {"Assets/GameData/Images/Figure"}}},
         {{"name", "bgm"}, {"paths", {"Assets/GameData/Sounds/BGM"}}},
         {{"name", "sounds"}, {"paths", {"Assets/GameData/Sounds"}}},
         {{"name", "data"}, {"paths", {"Assets/GameData/Data/Binary"}}}}},
       // The build makes the same table in the same place.
       {"tables",
        {{{"source", "Assets/GameData/Data/Xml/Characters.xml"},
          {"record", "Characters"},
          {"output", "Assets/GameData/Data/Binary/Characters.bytes"}}}}});
  return packed.Dir();
}

}  // namespace

// The bundles path is derived from folder_, which the class declares first and so constructs
// first; swapping the two members would read an unbuilt TempDir.
PackedBundles::PackedBundles(const Json& layout) : bundles_(folder_ / "bundles") {
  NoltTools::PackOptions options;
  options.projectRoot = NOLT_SOURCE_DIR;
  options.layoutFile = folder_.Write("layout.json", layout.dump());
  options.outputDir = bundles_;
  NoltTools::PackReport report = NoltTools::Pack(options);
  if (!report.errors.empty()) throw std::runtime_error("packing the test bundles failed: " + report.errors.front());
}

Json ReadProjectJson(const std::string& relativePath) {
  std::ifstream in(std::string(NOLT_SOURCE_DIR) + "/" + relativePath);
  if (!in) throw std::runtime_error("cannot read " + relativePath);
  return Json::parse(in);
}

GameFixture::GameFixture()
    : runtime(app.GetRuntime()), world(runtime.GetWorld()), driver(app, driverOut, driverErr) {
  RegisterGameComponents();
  engine::Platform& platform = runtime.GetPlatform();
  platform.SetDataPath(std::string(NOLT_SOURCE_DIR) + "/Assets");
  platform.SetPackagedDataPath(BundleDir());
  platform.SetPersistentDataPath(persistent.Path());
  platform.SetConfigPath(persistent.Path() + "/config");
  InstallDriverHooks(driver);
}

GameFixture::~GameFixture() = default;

void GameFixture::Boot(const char* scene) { BootDocument(ReadProjectJson(scene)); }

void GameFixture::BootDocument(const Json& scene) {
  engine::LoadScene(world, scene, "test scene");
  app.Step();
}

void GameFixture::Run(const std::string& line) {
  // A refused line fails the test without stopping it. The stream is not cleared between lines, so
  // the message can also carry errors from earlier ones.
  EXPECT_TRUE(driver.RunLine(line)) << line << ": " << driverErr.str();
  // Every tap's autosave is written before the next line, so a case sees the same slots each run.
  if (Sys::SaveAndLoadSys* saves = Sys::SaveAndLoadSys::Instance()) saves->WaitForWriter();
}

}  // namespace GameData::Scripts::testing
