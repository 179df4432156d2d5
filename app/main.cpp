// nolt-game: plays the game in a desktop window or in the terminal, runs it headless under an
// input script, or draws a screenshot of it without a display.
#include <CLI/CLI.hpp>
#include <charconv>
#include <clocale>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include "app/command_line.h"
#include "app/driver_hooks.h"
#include "app/game_components.h"
#include "app/terminal_play.h"
#include "engine/asset/asset_system.h"
#include "engine/core/world.h"
#include "engine/core/log.h"
#include "engine/frontend/desktop_front_end.h"
#include "engine/headless/headless_app.h"
#include "engine/headless/script_driver.h"
#include "engine/platform/file_io.h"
#include "engine/platform/platform.h"
#include "engine/platform/program.h"
#include "engine/platform/version.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_file.h"
#include "game/config/window_const.h"
#include "framework/resource/asset_bundle_manager.h"
#include "game/model/string_table.h"
#include "game/service/content_faults.h"
#include "game/service/preferences.h"
#include "game/service/story_language.h"

namespace {

using NoltFramework::ResFram::Manager::AssetBundleManager;

struct Options {
  bool headless = false;
  bool terminal = false;
  /// The project root (default: the installed game's data, or the checkout it was built in).
  std::string project;
  /// The program as it was started, for the hints that name it.
  std::string program = "nolt-game";
  std::string scene = "Assets/GameData/Scenes/Game.scene";
  std::string packaged;
  std::string persistent;
  std::string config;
  std::string input;
  std::string screenshot;
  /// The language played in for this run ("": the player's preference).
  std::string language;
  /// Where nolt-game was started: a script's relative paths are taken from here too.
  std::filesystem::path workingDirectory;
  int64_t frames = 0;
  /// Screen (headless) or window (desktop) size in pixels.
  int width = 0;
  int height = 0;
};

/// "WIDTHxHEIGHT" in pixels, each 1 to 16384; false for anything else.
bool ParseSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto number = [](std::string_view digits, int* out) {
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), *out);
    return ec == std::errc() && end == digits.data() + digits.size() && *out >= 1 && *out <= 16384;
  };
  const std::string_view all(text);
  return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

/// The folder of built bundles a run uses when it holds no asset index ("" when it does): a
/// checkout that was never built, or a wrong --packaged.
std::string MissingBundles(const engine::Platform& platform) {
  std::error_code ec;
  const std::filesystem::path folder = platform.PackagedDataPath();
  if (std::filesystem::is_regular_file(folder / AssetBundleManager::abConfigABName, ec)) return "";
  return folder.string();
}

/// Sets the runtime's folders and the story's language from the options. Every mode starts through here.
void SetFolders(const Options& o, engine::Runtime& runtime) {
  engine::Platform& platform = runtime.GetPlatform();
  platform.SetDataPath((std::filesystem::current_path() / "Assets").string());
  if (!o.packaged.empty()) platform.SetPackagedDataPath(o.packaged);
  if (!o.persistent.empty()) platform.SetPersistentDataPath(o.persistent);
  if (!o.config.empty()) platform.SetConfigPath(o.config);
  if (!o.language.empty()) GameData::Scripts::Service::StoryLanguage::Instance()->ChooseForRun(o.language);
}

/// Sets the runtime's folders from the options and loads the scene; false (reported) when the
/// scene cannot be loaded. Every mode with a scene starts the game through here.
bool StartGame(const Options& o, engine::Runtime& runtime) {
  SetFolders(o, runtime);
  const engine::Platform& platform = runtime.GetPlatform();
  // Without built bundles the boot's error lines all follow from that one fault: they stay in the
  // log, and the run's last line says how to get the bundles.
  if (!MissingBundles(platform).empty()) engine::Log::SetStderrEnabled(false);
  if (!engine::LoadSceneFile(runtime.GetWorld(), o.scene)) {
    std::cerr << "nolt-game: cannot load the scene \"" << o.scene << "\"\n";
    return false;
  }
  return true;
}

/// The exit code of a run that met broken or missing content.
constexpr int kExitContent = 4;

/// The largest input script read from a file.
constexpr size_t kMaxScriptBytes = size_t{64} << 20;

/// Runs the input script (a file, or - for standard input); the number of failed commands.
int RunScript(engine::ScriptDriver& driver, const std::string& input, const std::string& script) {
  if (input == "-") return driver.Run(std::cin);
  std::istringstream lines(script);
  return driver.Run(lines);
}

/// The line of a run without built bundles in folder, and its exit code.
int NoBuiltBundles(const std::string& folder) {
  std::cerr << "nolt-game: the game's content is missing: no built bundles in " << folder
            << "; build them with `make build`, or give their folder with --packaged DIR\n";
  return kExitContent;
}

/// The run's exit code with its content faults counted: a run that met broken content (the tip
/// told the player what) ends with 4 and one line naming the first fault, or saying how to build
/// the bundles when there were none.
int WithContentFaults(int code, const engine::Platform& platform) {
  const std::vector<std::string>& faults = GameData::Scripts::Service::ContentFaults::All();
  if (faults.empty()) return code;
  if (const std::string missingBundles = MissingBundles(platform); !missingBundles.empty()) {
    NoBuiltBundles(missingBundles);
  } else {
    std::cerr << "nolt-game: the game's content is broken: " << faults.front();
    if (faults.size() > 1) std::cerr << " (and " << faults.size() - 1 << " more; see the log)";
    std::cerr << "\n";
  }
  return code == 0 || code == 2 ? kExitContent : code;
}

/// A picture of the screen in file, drawn by the desktop front end (loaded for the first one);
/// false with the reason in *error.
bool WriteScreenshot(const std::string& file, std::string* error) {
  std::string problem;
  engine::DesktopFrontEnd* frontEnd = engine::LoadDesktopFrontEnd(&problem);
  if (!frontEnd) {
    *error = "cannot draw \"" + file + "\": " + problem;
    return false;
  }
  return frontEnd->WriteScreenshot(file, error);
}

/// The headless driver, and the screenshot mode (the script, then more frames, then the picture).
int RunHeadless(const Options& o) {
  // The script is read before the game boots, so a folder or a special file given as the script
  // stops the run with one line instead of running nothing.
  std::string script;
  if (!o.input.empty() && o.input != "-") {
    std::string error;
    if (!engine::ReadFileLimited(o.input, kMaxScriptBytes, &script, &error)) {
      std::cerr << "nolt-game: the input script: " << error << "\n";
      return 1;
    }
  }
  engine::HeadlessOptions screen;
  if (o.width > 0) {
    screen.screenWidth = o.width;
    screen.screenHeight = o.height;
  }
  engine::HeadlessApp app(screen);
  if (!StartGame(o, app.GetRuntime())) return 1;
  // Without built bundles every command would fail for that one reason: the run says so and
  // stops (a screenshot is still drawn, of the tip that tells it).
  const std::string missingBundles = MissingBundles(app.GetRuntime().GetPlatform());
  if (!missingBundles.empty() && o.screenshot.empty()) return NoBuiltBundles(missingBundles);
  engine::ScriptDriver driver(app, std::cout, std::cerr);
  GameData::Scripts::InstallDriverHooks(driver);
  driver.SetScreenshotHandler([&o](const std::string& file, std::string* error) {
    return WriteScreenshot((o.workingDirectory / file).lexically_normal().string(), error);
  });
  // The script starts once the boot is over: its first frame, and the one in which the loads it
  // started in the background complete (the plot table), so a run sees the same game every time.
  app.Step();
  if (app.GetRuntime().Assets().Busy()) app.Step();
  int failures = 0;
  if (!o.input.empty() && missingBundles.empty()) {
    failures = RunScript(driver, o.input, script);
  } else if (o.screenshot.empty()) {
    driver.RunLine("dump");
  }
  if (failures > 0) std::cerr << "nolt-game: " << failures << " script command(s) failed\n";
  if (!o.screenshot.empty()) {
    app.Step(static_cast<int>(o.frames));
    std::string error;
    if (!WriteScreenshot(o.screenshot, &error)) {
      std::cerr << "nolt-game: the screenshot: " << error << "\n";
      return 1;
    }
  }
  return WithContentFaults(failures > 0 ? 2 : 0, app.GetRuntime().GetPlatform());
}

/// Plays in the terminal on the story model, with no scene. Only errors of the log reach the
/// terminal (on standard error); the story's own warnings would drown the text.
int RunInTerminal(const Options& o) {
  engine::Runtime runtime;
  SetFolders(o, runtime);
  if (const std::string missing = MissingBundles(runtime.GetPlatform()); !missing.empty()) {
    return NoBuiltBundles(missing);
  }
  engine::Log::SetStderrEnabled(false);
  const int errors = engine::Log::AddListener([](const engine::LogLine& line) {
    if (line.severity == engine::LogSeverity::Error) std::cerr << "〔错误〕" << line.text << "\n";  // untranslated: a log line
  });
  GameData::Scripts::TerminalOptions options;
  options.realTime = isatty(STDIN_FILENO) != 0;
  options.colour = isatty(STDOUT_FILENO) != 0;
  const int result = GameData::Scripts::RunTerminal(runtime, STDIN_FILENO, std::cout, options);
  engine::Log::RemoveListener(errors);
  engine::Log::SetStderrEnabled(true);
  return WithContentFaults(result, runtime.GetPlatform());
}

int RunDesktop(const Options& o) {
  std::string problem;
  engine::DesktopOptions window;
  window.title = std::string(GameData::Scripts::Config::WindowConst::TITLE) + " " + engine::kVersion;
  window.iconPath = GameData::Scripts::Config::WindowConst::ICON_PATH;
  // The window opens as the player left it (the preferences' size and fullscreen), unless the
  // command line gives a size.
  const GameData::Scripts::Service::PreferencesFile prefs(o.config.empty() ? engine::MakeDefaultPlatform()->ConfigPath()
                                                                           : o.config);
  window.width = prefs.Get().WindowWidth;
  window.height = prefs.Get().WindowHeight;
  window.fullscreen = prefs.Get().Fullscreen;
  if (o.width > 0) {
    window.width = o.width;
    window.height = o.height;
    window.fullscreen = false;
  }
  engine::DesktopFrontEnd* frontEnd = engine::LoadDesktopFrontEnd(&problem);
  std::unique_ptr<engine::DesktopWindow> app = frontEnd ? frontEnd->OpenWindow(window, &problem) : nullptr;
  if (!app) {
    std::cerr << "nolt-game: cannot open the game window: " << problem << ".\n"
              << "  To play in this terminal:      " << o.program << " --terminal\n"
              << "  To play on a virtual display:  xvfb-run -a " << o.program << "\n"
              << "  To run without a window:       " << o.program << " --headless --input SCRIPT\n"
              << "  To draw a picture of it:       " << o.program << " --screenshot FILE.png --frames N\n";
    return 3;
  }
  if (!StartGame(o, app->GetRuntime())) return 1;
  const int code = app->Run(o.frames);
  return WithContentFaults(code, app->GetRuntime().GetPlatform());
}

/// Enters the project folder and runs the mode the options ask for; the exit code.
int Run(const Options& o) {
  std::error_code ec;
  std::filesystem::current_path(o.project, ec);
  if (ec) {
    std::cerr << "nolt-game: cannot enter the project folder \"" << o.project << "\": " << ec.message() << "\n";
    return 1;
  }
  // The developer tools sort event ids with the user's collation.
  std::setlocale(LC_COLLATE, "");
  GameData::Scripts::RegisterGameComponents();
  if (o.terminal) return RunInTerminal(o);
  if (o.headless || !o.screenshot.empty()) return RunHeadless(o);
  return RunDesktop(o);
}

/// path as an absolute path from the working directory, as a shell user means it ("-" and ""
/// stay as they are).
std::string FromWorkingDirectory(const std::string& path) {
  if (path.empty() || path == "-") return path;
  return std::filesystem::absolute(path).lexically_normal().string();
}

// untranslated: the help names the controls by their labels in the source language
constexpr const char* kFooter = R"(Input script (--input FILE, or - or a pipe for standard input), one command a line; # starts a comment:
  frames N          run N frames (N a whole number from 0 to 1000000)
  wait SECONDS      run the game for SECONDS of game time (0 to 10000, such as 0.5)
  tap PATH          press and release the control or scene object at PATH
  down PATH         press the pointer on PATH and keep it down
  up PATH           let the pointer go on PATH
  hold SECONDS      hold the pointer where it is for SECONDS, then let go
  rclick            right click where the pointer is (skips ahead in developer mode only)
  mclick            middle click where the pointer is (hides the interface, or shows it again)
  key K             press and release key K: a-z, 0-9, space, return, escape, tab, backspace,
                    left, right, up, down, pageup, pagedown, ctrl, alt, shift, f1-f12 (in any
                    case), or a chord of them such as alt+return
  keydown K         press key K and keep it down (keyup K lets it go), such as ctrl to skip
  wheel up|down [N] turn the mouse wheel N steps (default 1)
  drag NAME X Y     drag the scene object NAME to the scene point (X, Y), the canvas centre 0 0
  draw X1 Y1 ...    stroke through two or more scene points, as the ink line is drawn
  dump              print one JSON line of the game's state (windows, texts, audio, story, scene)
  screenshot FILE   write a PNG of the screen now (FILE from the working directory)

Common paths:
  StartMenuWnd/btnStart              the start menu's 开始游戏
  TypeWritingWnd/btnSkip             skip the typing of a chapter's book page
  TypeWritingWnd/txtPlot             go on once the book page is typed
  PlotWnd/btnDialogue                the dialogue box: the next line
  PlotWnd/btnNarrator                the narration box: the next line
  PlotWnd/btnDialogue/Option/btnSelectK   choice K of a choice menu (1 to 3)
  PlotWnd/TopInfo/txtSet             the settings (设置); SetWnd/WndBg/txtClose closes them

Keys while playing: Return, Space or the wheel go on; 1-9 choose; Up/Down and Return move and press
the focus; Escape the settings (or closes a window); L the history; PageUp/Backspace roll back,
PageDown forward; A auto-advance; Tab (or Ctrl held) skips read lines; H hides the interface;
F11 or Alt+Return fullscreen; V reads the story aloud; C copies the line.

Paths given on the command line are relative to the working directory. The game finds its data
from where it is installed (share/nolt-story/ beside its bin/ folder), or, run from a checkout's
build, in the checkout (Assets/GameData/Scenes/Game.scene) and the build (StreamingAssets/).

Exit codes: 0 done; 1 the game could not start (no scene, no project folder, an unreadable script)
or the screenshot could not be written; 2 a bad command line, or some script commands failed;
3 no window could open; 4 the game's content is broken or missing (one line says what, and how to
get it).)";

int Main(int argc, char** argv) {
  CLI::App cli{"Plays the story in a window, runs it headless under an input script, or draws a screenshot."};
  GameData::Scripts::AddVersion(cli, "nolt-game");
  Options o;
  cli.add_flag("--headless", o.headless,
               "Run without a display under the input script (--input, or standard input when it is a pipe)");
  cli.add_flag("--terminal", o.terminal,
               "Play in the terminal without a display: the story as text, Enter to go on, numbers to choose");
  cli.add_option("--project", o.project,
                 "Project root, where Assets/ is (default: the installed game's data, or the checkout it was built in)")
      ->type_name("DIR");
  CLI::Option* sceneOption =
      cli.add_option("--scene", o.scene, "Scene file (default: the project's Assets/GameData/Scenes/Game.scene)")
          ->type_name("FILE");
  cli.add_option("--packaged", o.packaged,
                 "Folder of the built asset bundles (default: the installed game's, or the build's StreamingAssets)")
      ->type_name("DIR");
  cli.add_option("--persistent", o.persistent, "Folder for saves (default: the XDG data folder)")->type_name("DIR");
  cli.add_option("--config", o.config, "Folder for the player's preferences (default: the XDG config folder)")
      ->type_name("DIR");
  cli.add_option("--input", o.input, "Input script file for the headless driver, or - for standard input")
      ->type_name("FILE");
  cli.add_option("--screenshot", o.screenshot,
                 "Without a display: run the input script and --frames frames, then write this PNG")
      ->type_name("FILE");
  cli.add_option("--frames", o.frames,
                 "Frames to run: before the screenshot, or in the window before it closes (0: until closed)")
      ->type_name("N")
      ->check(GameData::Scripts::WholeNumberIn(0, engine::ScriptDriver::kMaxFrames));
  cli.add_option("--language", o.language,
                 "Play in this language, story and interface, for this run (default: the player's choice in the settings, "
                 "first zh, the story's own)")
      ->type_name("LANG");
  std::string size;
  cli.add_option("--size", size,
                 "Screen size WIDTHxHEIGHT in pixels: the headless screen, or the window (default 1920x1080 "
                 "headless; in a window the size the player left it at, first 1280x720)")
      ->type_name("WxH");
  cli.footer(kFooter);
  if (std::optional<int> code = GameData::Scripts::ParseCommandLine(cli, argc, argv)) return *code;
  if (!size.empty() && !ParseSize(size, &o.width, &o.height)) {
    std::cerr << "nolt-game: --size wants WIDTHxHEIGHT in pixels, each 1 to 16384 (for example 2400x1080), not \""
              << size << "\"\n";
    return 2;
  }
  if (!o.language.empty() && !GameData::Scripts::Model::IsLanguageTag(o.language)) {
    std::cerr << "nolt-game: --language wants a language tag such as en or zh, not \"" << o.language << "\"\n";
    return 2;
  }
  if (!o.input.empty() && !o.headless && o.screenshot.empty()) {
    std::cerr << "nolt-game: --input drives the headless driver; add --headless or --screenshot FILE\n";
    return 2;
  }
  // A headless run fed through a pipe reads its script from it.
  if (o.headless && o.input.empty() && isatty(STDIN_FILENO) == 0) o.input = "-";

  // Whatever goes wrong below (memory, the file system) ends in one line, never an abort.
  try {
    o.workingDirectory = std::filesystem::current_path();
    if (argc > 0) o.program = argv[0];
    if (o.project.empty()) o.project = engine::LocateDataFolders(engine::ExecutablePath()).projectRoot;
    for (std::string* path : {&o.project, &o.packaged, &o.persistent, &o.config, &o.input, &o.screenshot}) {
      *path = FromWorkingDirectory(*path);
    }
    o.scene = *sceneOption ? FromWorkingDirectory(o.scene) : (std::filesystem::path(o.project) / o.scene).string();
    return Run(o);
  } catch (const std::exception& e) {
    std::cerr << "nolt-game: error: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  engine::StartProgram();
  return engine::FinishProgram("nolt-game", Main(argc, argv));
}
