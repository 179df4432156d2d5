// nolt-plot: the story author's tool.
//   nolt-plot convert [--project DIR] [--input FILE] [--output FILE]   Plot.xml → PlotData.xml
//   nolt-plot check FILE... [--project DIR] [--layout F]                the rules plot data must keep
//   nolt-plot graph [FILE] [--dot F] [--svg F] [--png F] [--every-item]  the story graph
//   nolt-plot play [FILE] [--seed N [--runs N]] [--json] [--language L [--translated]]  the machine play-through
//   nolt-plot events export [FILE] [--output-dir DIR]                   the two event tables
//   nolt-plot events list [FILE]                                        every switch and property, where set and tested
//   nolt-plot strings export|import|check --language L                  the string table of a language
//   nolt-plot strings glyphs [--font F]                                 the font has every character's glyph
// Exit codes: 0 done (check: no errors, warnings allowed), 1 failed or errors found, 2 bad command line.
#include <CLI/CLI.hpp>
#include <clocale>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/core/log.h"
#include "engine/platform/program.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "tools/nolt-plot/plot_check_assets.h"
#include "tools/nolt-plot/plot_convert.h"
#include "tools/nolt-plot/plot_events.h"
#include "tools/nolt-plot/story_graph.h"
#include "tools/nolt-plot/story_play.h"
#include "tools/nolt-plot/story_strings.h"

namespace {

/// The most runs one play may be asked for.
constexpr int64_t kMostRuns = 1'000'000;

/// The strings commands: a language's table for translators, and the font's glyphs for them all.
struct StringsCommands {
  NoltTools::StringsOptions options;
  CLI::App* exportCmd = nullptr;
  CLI::App* importCmd = nullptr;
  CLI::App* checkCmd = nullptr;
  CLI::App* glyphsCmd = nullptr;

  explicit StringsCommands(CLI::App& cli) {
    CLI::App* strings = cli.add_subcommand(
        "strings", "The story's string tables: every text a player reads, keyed by its line's id (docs/content.md).");
    strings->require_subcommand(1);
    exportCmd = strings->add_subcommand(
        "export",
        "Writes the story's strings as a CSV table (id, hash, source, translation), in story order, with the "
        "language's translations so far.");
    exportCmd->add_option("--output", options.file, "Write the table here (default: standard output)")->type_name("FILE");
    importCmd = strings->add_subcommand(
        "import",
        "Reads a translated CSV table into the project's table of the language, Assets/GameData/Data/Xml/Strings/"
        "LANGUAGE.xml. Exit code 1, and nothing written, when the table is broken.");
    importCmd->add_option("file", options.file, "The translated CSV table")->required();
    checkCmd = strings->add_subcommand(
        "check",
        "Holds the project's table of the language to the story: untranslated and stale strings and colour tags "
        "unlike the source's are errors, orphaned strings warnings. Exit code 1 on errors.");
    glyphsCmd = strings->add_subcommand(
        "glyphs",
        "Checks that the game's font has a glyph for every character of the story's strings and of every language's "
        "table. Exit code 1 when one is missing.");
    glyphsCmd->add_option("--font", options.font, "The font file (default: the one the game draws with)")->type_name("FILE");
    for (CLI::App* c : {exportCmd, importCmd, checkCmd}) {
      c->add_option("--language", options.language, "The table's language, such as en")->required();
    }
    for (CLI::App* c : {exportCmd, importCmd}) {
      c->add_flag("--interface", options.interface,
                  "The interface's table (Assets/GameData/Data/Xml/Interface/LANGUAGE.xml), its strings those of zh.xml");
    }
    for (CLI::App* c : {exportCmd, importCmd, checkCmd, glyphsCmd}) {
      c->add_option("--project", options.project, "Project root, where Assets/ is")->capture_default_str();
      c->add_option("--story", options.story, "PlotData XML or binary table (default: the project's PlotData.xml)")
          ->type_name("FILE");
    }
  }

  /// The exit code of the command given, or nothing when none of these was.
  std::optional<int> Run(std::ostream& out) const {
    if (*exportCmd) return NoltTools::RunStringsExport(options, out);
    if (*importCmd) return NoltTools::RunStringsImport(options, out);
    if (*checkCmd) return NoltTools::RunStringsCheck(options, out);
    if (*glyphsCmd) return NoltTools::RunStringsGlyphs(options, out);
    return std::nullopt;
  }
};

int Run(int argc, char** argv) {
  CLI::App cli{"The story author's tool: converts the plot text into plot data, and checks plot data."};
  GameData::Scripts::AddVersion(cli, "nolt-plot");
  cli.require_subcommand(1);

  NoltTools::ConvertOptions convert;
  CLI::App* convertCmd = cli.add_subcommand(
      "convert",
      "Converts the authoring plot text into PlotData XML, exactly as the game's converter does. Exit code 0 on "
      "success, 1 when a file cannot be read or written.");
  convertCmd->add_option("--project", convert.projectRoot, "Project root; relative paths are taken from here")
      ->capture_default_str();
  convertCmd->add_option("--input", convert.input, "Authoring plot text")->capture_default_str();
  convertCmd->add_option("--output", convert.output, "PlotData XML to write")->capture_default_str();
  convertCmd->add_option("--characters", convert.characters, "Character table XML, for default portraits")
      ->capture_default_str();

  std::vector<std::string> files;
  CLI::App* checkCmd = cli.add_subcommand(
      "check",
      "Checks PlotData XML files or binary tables and prints every break of the rules, one line each. Exit code 1 "
      "when some file has errors or cannot be read; warnings alone exit 0.");
  checkCmd->add_option("files", files, "PlotData XML or binary table files")->required();
  NoltTools::PackOptions packing;
  CLI::Option* checkProject =
      checkCmd
          ->add_option("--project", packing.projectRoot,
                       "Project root: the portraits, sounds, backgrounds, templates and effects the data names are "
                       "checked against the content its bundle layout packs (skipped when the default project has "
                       "no layout)")
          ->capture_default_str();
  CLI::Option* checkLayout =
      checkCmd->add_option("--layout", packing.layoutFile, "Bundle layout, relative to the project root")
          ->capture_default_str();

  NoltTools::GraphCommand graph;
  CLI::App* graphCmd = cli.add_subcommand(
      "graph",
      "Draws the story graph: one cluster per chapter, item kinds by shape, gates, choices, hidden events, scene-script "
      "jumps, next- and end, dangling targets in red. Without --dot, --svg or --png it prints the DOT document.");
  graphCmd->add_option("file", graph.input, "PlotData XML or binary table")->capture_default_str();
  graphCmd->add_option("--dot", graph.dotFile, "Write the Graphviz DOT document here");
  graphCmd->add_option("--svg", graph.svgFile, "Render with Graphviz's dot and write the SVG picture here");
  graphCmd->add_option("--png", graph.pngFile, "Render with Graphviz's dot and write a PNG picture here");
  graphCmd->add_flag("--every-item", graph.options.everyItem, "One node per item (plain runs of lines are not folded)");

  NoltTools::PlayOptions play;
  uint32_t seed = 0;
  CLI::App* playCmd = cli.add_subcommand(
      "play",
      "Plays the story in the headless game, from a new game back to the start menu, through every branch it can "
      "reach, and reports per chapter the items reached and never reached, the endings reached (by the name the "
      "switch 结局 gives each) and every step that logged an error or a warning. Exit code 1 when an item is never "
      "reached, a step logged an error, or a run got stuck.");
  playCmd->add_option("file", play.input, "PlotData XML or binary table")->capture_default_str();
  CLI::Option* seedOption = playCmd->add_option("--seed", seed, "Random play with this seed instead of every branch");
  playCmd->add_option("--runs", play.runs, "Runs of random play")->capture_default_str()->check(GameData::Scripts::WholeNumberIn(1, kMostRuns));
  playCmd->add_option("--max-runs", play.maxRuns, "Every-branch play stops after this many runs")
      ->capture_default_str()
      ->check(GameData::Scripts::WholeNumberIn(1, kMostRuns));
  playCmd->add_flag("--json", play.json, "Print the report as JSON");
  playCmd->add_option("--project", play.project, "Project root: the character table and the string tables in Assets/")
      ->capture_default_str();
  playCmd->add_option("--language", play.language, "Play in this language (its string table in the project)")
      ->capture_default_str();
  playCmd->add_flag("--translated", play.translated,
                    "With --language: exit code 1 as well when a string shows the source text (untranslated or "
                    "stale)");

  CLI::App* eventsCmd = cli.add_subcommand("events", "The story's switch and property events.");
  eventsCmd->require_subcommand(1);
  NoltTools::EventsExportOptions events;
  CLI::App* exportCmd = eventsCmd->add_subcommand(
      "export",
      "Writes SwitchEventData.xml and PropertyEventData.xml: every event the story's choices set, the first of each "
      "id, sorted by id (the game's developer button 4 does the same).");
  exportCmd->add_option("file", events.plotData, "PlotData XML or binary table")->capture_default_str();
  exportCmd->add_option("--output-dir", events.outputDir, "Folder to write the two tables into")->capture_default_str();
  std::string listFile = events.plotData;
  CLI::App* listCmd = eventsCmd->add_subcommand(
      "list", "Prints every switch and property with each place that sets it and each gate that tests it.");
  listCmd->add_option("file", listFile, "PlotData XML or binary table")->capture_default_str();
  const StringsCommands strings(cli);
  cli.footer("Exit codes: 0 done; 1 a file could not be read or written, or errors were found; 2 a bad command line.");
  if (std::optional<int> code = GameData::Scripts::ParseCommandLine(cli, argc, argv)) return *code;

  // Event ids sort with the user's collation, as in the game.
  std::setlocale(LC_COLLATE, "");
  // Whatever goes wrong below (memory, the file system) ends in one line, never an abort.
  try {
    if (*checkCmd) return NoltTools::RunCheckWithAssets(files, packing, *checkProject || *checkLayout, std::cout);
    if (*listCmd) return NoltTools::RunEventsList(listFile, std::cout);
    if (*graphCmd) return NoltTools::RunGraph(graph, std::cout);
    if (std::optional<int> code = strings.Run(std::cout)) return *code;
    if (*playCmd) {
      if (*seedOption) play.seed = seed;
      return NoltTools::RunPlay(play, std::cout);
    }
    // The converter and the table writer log through the game's log, whose lines carry the engine
    // clock's time; the converter's failures come out as its own one-line report.
    engine::Runtime runtime;
    NoltFramework::Util::NoltLog::InitEngine();
    if (*exportCmd) return NoltTools::RunEventsExport(events, std::cout);
    engine::Log::SetStderrEnabled(false);
    return NoltTools::RunConvert(convert, std::cout);
  } catch (const std::exception& e) {
    std::cout << "nolt-plot: error: " << e.what() << "\n";
    return engine::kExitFailed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  engine::StartProgram();
  return engine::FinishProgram("nolt-plot", Run(argc, argv));
}
