// nolt-plot: the story author's tool.
//   nolt-plot convert [--project DIR] [--input FILE] [--output FILE]   Plot.xml → PlotData.xml
//   nolt-plot check FILE...                                             the rules plot data must keep
// Exit codes: 0 done (check: no errors, warnings allowed), 1 failed or errors found, 2 bad command line.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "tools/nolt-plot/plot_check.h"
#include "tools/nolt-plot/plot_convert.h"

int main(int argc, char** argv) {
  CLI::App cli{"The story author's tool: converts the plot text into plot data, and checks plot data."};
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
  cli.footer("Exit codes: 0 done, 1 failed or errors found, 2 bad command line.");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }

  // Whatever goes wrong below (memory, the file system) ends in one line, never an abort.
  try {
    if (*checkCmd) return NoltTools::RunCheck(files, std::cout);
    // The converter logs through the game's log, whose lines carry the engine clock's time; its
    // failures come out as the converter's own one-line report.
    engine::Log::SetStderrEnabled(false);
    engine::Runtime runtime;
    NoltFramework::Util::NoltLog::InitEngine();
    return NoltTools::RunConvert(convert, std::cout);
  } catch (const std::exception& e) {
    std::cout << "nolt-plot: error: " << e.what() << "\n";
    return 1;
  }
}
