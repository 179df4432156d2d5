// The layer check as `make test` and CI run it: a planted upward include fails it, with the line
// that names it, and the same tree without it passes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

using nolt::testing::RunProcess;
using nolt::testing::TempDir;

// One planted include: file is written with include as its only line, and both strings also appear
// in the message expected from the script.
struct Case {
  const char* name;
  const char* file;
  const char* include;
  const char* says;  ///< "" when the include is allowed
};

TEST(CheckLayers, AnIncludeUpARankOfTheGameFails) {
  const Case cases[] = {
      {"model up to sys", "game/model/story.h", "game/sys/plot_sys.h", "game/model is below game/sys"},
      {"sys up to ui", "game/sys/plot_sys.cpp", "game/ui/plot_wnd.h", "game/sys is below game/ui"},
      {"service up to sys", "game/service/res_svc.cpp", "game/sys/plot_sys.h", "game/service is below game/sys"},
      {"model to the window framework", "game/model/story.cpp", "framework/ui/ui_manager.h",
       "the story model includes no window framework"},
      {"engine up to game", "engine/core/world.cpp", "game/model/story.h", "engine is below game"},
      {"ui down to sys", "game/ui/plot_wnd.cpp", "game/sys/plot_sys.h", ""},
      {"controller down to ui", "game/controller/bullet_ctro.cpp", "game/ui/plot_wnd.h", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tree for each case, deleted at the end of the iteration, so no planted include
    // reaches the next one.
    TempDir tree("nolt-layers");
    for (const char* header : {"game/sys/plot_sys.h", "game/ui/plot_wnd.h", "game/model/story.h",
                               "framework/ui/ui_manager.h"}) {
      tree.Write(header, "#pragma once\n");
    }
    // Must follow the headers: the first case plants its include in game/model/story.h, which the
    // loop above also writes, and the reverse order would erase it.
    tree.Write(c.file, std::string("#include \"") + c.include + "\"\n");
    const auto result = RunProcess({"/bin/bash", NOLT_SOURCE_DIR "/scripts/check_layers.sh", tree.Path()});
    if (*c.says == '\0') {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      // An allowed include has no message to look for.
      continue;
    }
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(std::string(c.file) + ":1: includes \"" + c.include + "\": " + c.says), std::string::npos)
        << result.err;
  }
}

}  // namespace
