// nolt-pack: builds the game's bundles and binary tables from Assets/GameData/ into the packaged
// data folder.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "app/command_line.h"
#include "engine/platform/program.h"
#include "tools/common/progress.h"
#include "tools/nolt-pack/packer.h"

namespace {

// Turns the command line into pack options, runs the packer once and maps its report to console
// lines and an exit code. Warnings and errors go to stderr, the closing summary to stdout. main
// calls it between StartProgram and FinishProgram, which receives the code.
int Run(int argc, char** argv) {
  CLI::App cli{"Builds the game's asset bundles, their index \"assetbundleconfig\" and the binary tables."};
  GameData::Scripts::AddVersion(cli, "nolt-pack");
  NoltTools::PackOptions o;
  // The option is bound to the field by reference, so o must outlive the parse; the help shows the
  // value the field holds now.
  cli.add_option("--project", o.projectRoot, "Project root, where Assets/ is")->capture_default_str();
  cli.add_option("--layout", o.layoutFile, "Bundle layout file, relative to the project root")->capture_default_str();
  cli.add_option("--output", o.outputDir, "Folder the bundles are written to")->capture_default_str();
  cli.footer("Exit codes: 0 packed; 1 something could not be read, checked or written (one line each says what); "
             "2 a bad command line.");
  if (std::optional<int> code = GameData::Scripts::ParseCommandLine(cli, argc, argv)) return *code;

  NoltTools::PackReport r;
  // Whatever goes wrong inside (memory, the file system) ends in one line, never an abort.
  try {
    // Destroyed when the try block ends, before any line below is printed. The callback in o
    // refers to it and must not be called after that.
    NoltTools::Progress progress("nolt-pack");
    o.progress = [&progress](const std::string& status) { progress.Show(status); };
    r = NoltTools::Pack(o);
  } catch (const std::exception& e) {
    std::cerr << "nolt-pack: error: " << e.what() << "\n";
    return engine::kExitFailed;
  }
  for (const std::string& w : r.warnings) std::cerr << "nolt-pack: warning: " << w << "\n";
  for (const std::string& e : r.errors) std::cerr << "nolt-pack: error: " << e << "\n";
  // Warnings alone still exit as packed. With errors, some bundles may already be written, since
  // one failed bundle does not stop the next.
  if (!r.errors.empty()) return engine::kExitFailed;
  std::cout << "nolt-pack: " << r.assets << " assets in " << r.bundles << " bundles (" << r.bundlesWritten
            << " rewritten), " << r.tables << " tables, into " << o.outputDir << "\n";
  return engine::kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  engine::StartProgram();
  return engine::FinishProgram("nolt-pack", Run(argc, argv));
}
