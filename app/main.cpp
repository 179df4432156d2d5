// nolt-game: plays the game in a desktop window, or runs it headless under an input script.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/driver_hooks.h"
#include "app/game_components.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/headless/headless_app.h"
#include "engine/headless/script_driver.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene_file.h"

namespace {

struct Options {
  bool headless = false;
  std::string project = ".";
  std::string scene = "Assets/GameData/Scenes/Game.scene";
  std::string packaged;
  std::string persistent;
  std::string input;
};

/// Applies the folder options to the platform of a fresh runtime.
void ApplyFolders(const Options& o, engine::Platform& platform) {
  platform.SetDataPath((std::filesystem::current_path() / "Assets").string());
  if (!o.packaged.empty()) platform.SetPackagedDataPath(std::filesystem::absolute(o.packaged).string());
  if (!o.persistent.empty()) platform.SetPersistentDataPath(std::filesystem::absolute(o.persistent).string());
}

int RunHeadless(const Options& o) {
  engine::HeadlessApp app;
  ApplyFolders(o, app.GetRuntime().GetPlatform());
  if (!engine::LoadSceneFile(app.GetRuntime().GetWorld(), o.scene)) {
    std::cerr << "nolt-game: cannot load the scene \"" << o.scene << "\"\n";
    return 1;
  }
  engine::ScriptDriver driver(app, std::cout, std::cerr);
  GameData::Scripts::InstallDriverHooks(driver);
  app.Step();
  int failures = 0;
  if (o.input.empty()) {
    driver.RunLine("dump");
  } else if (o.input == "-") {
    failures = driver.Run(std::cin);
  } else {
    std::ifstream script(o.input);
    if (!script) {
      std::cerr << "nolt-game: cannot read the input script \"" << o.input << "\"\n";
      return 1;
    }
    failures = driver.Run(script);
  }
  if (failures > 0) std::cerr << "nolt-game: " << failures << " script command(s) failed\n";
  return failures > 0 ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Plays the story in a window, or runs it headless under an input script."};
  Options o;
  cli.add_flag("--headless", o.headless, "Run without a display (reads the input script, prints dumps)");
  cli.add_option("--project", o.project, "Project root, where Assets/ is (default: the working directory)");
  cli.add_option("--scene", o.scene, "Scene file, relative to the project root")->capture_default_str();
  cli.add_option("--packaged", o.packaged, "Folder of the built asset bundles");
  cli.add_option("--persistent", o.persistent, "Folder for saves (default: the XDG data folder)");
  cli.add_option("--input", o.input, "Input script file for the headless driver, or - for standard input");
  CLI11_PARSE(cli, argc, argv);

  std::error_code ec;
  std::filesystem::current_path(o.project, ec);
  if (ec) {
    std::cerr << "nolt-game: cannot enter the project folder \"" << o.project << "\": " << ec.message() << "\n";
    return 1;
  }
  GameData::Scripts::RegisterGameComponents();
  if (o.headless) return RunHeadless(o);
  std::cerr << "nolt-game: the desktop window is not available in this build; use --headless\n";
  return 1;
}
