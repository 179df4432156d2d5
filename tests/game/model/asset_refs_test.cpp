/*
 * Checks that the asset paths worked out from a plot item are the expected ones, and that the plot
 * checker reports those the bundles lack. The first test calls AssetRefsOf on items built in
 * memory and compares whole path lists. The second runs the nolt-plot program on a temporary
 * project and compares its exit code and full output, so a change in the wording, line or order of
 * a message fails it.
 */
#include "game/model/asset_refs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace GameData::Scripts::Model {
namespace {

struct RefCase {
  const char* name;
  PlotItem item;
  std::vector<std::string> paths;  ///< what the item names, in field order
};

PlotItem WithSound(const char* path, AudioType type) {
  PlotItem item(PlotType::Narrator, "p", "end");
  item.AudioPath = path;
  item.AudioType = type;
  return item;
}

PlotItem WithScript(const char* script) {
  PlotItem item(PlotType::Narrator, "p", "end");
  item.Script = script;
  return item;
}

TEST(AssetRefsTest, EachFieldNamesTheAssetTheGameLoads) {
  PlotItem line(PlotType::Dialog, "p", "end");
  line.Dialog->PicPath = "慕";
  PlotItem scene(PlotType::Scene, "p", "end");
  scene.Scene->BgPath = "城门";
  // Lists are compared in order and with repeats. In the scripted case 危+ loses its plus and gives
  // the common Npc prefab and a figure image, BlackMask has a prefab of its own, point: names
  // PointTarget a second time, and ef: without a name gives nothing. Music gets the BGM folder put
  // in front, while the UI sound keeps its path as written.
  const RefCase cases[] = {
      {"a sound", WithSound("UI/Bell.mp3", AudioType::LoopUi), {"Assets/GameData/Sounds/UI/Bell.mp3"}},
      {"music", WithSound("Chase.mp3", AudioType::Bgm), {"Assets/GameData/Sounds/BGM/Chase.mp3"}},
      {"a portrait", line, {"Assets/GameData/Images/Npc/慕.png"}},
      {"a background", scene, {"Assets/GameData/Images/Location/城门.png"}},
      {"scripted objects",
       WithScript("ins:危+,0,0|BlackMask,0,0|PointTarget,1,2,3,4|LineRender; point:1,2,3,4; ef:Ink; ef:"),
       {"Assets/GameData/Prefabs/Npc/Npc.prefab", "Assets/GameData/Images/Figure/危.png",
        "Assets/GameData/Prefabs/Npc/BlackMask.prefab",
        "Assets/GameData/Prefabs/Npc/PointTarget.prefab", "Assets/GameData/Prefabs/Npc/LineRender.prefab",
        "Assets/GameData/Prefabs/Npc/PointTarget.prefab", "Assets/GameData/Prefabs/Effect/EF_Ink.prefab"}},
      {"nothing named", PlotItem(PlotType::Dialog, "p", "end"), {}},
  };
  for (const RefCase& c : cases) {
    std::vector<std::string> paths;
    for (const AssetRef& ref : AssetRefsOf(c.item)) paths.push_back(ref.path);
    EXPECT_EQ(paths, c.paths) << c.name;
  }
}

// A misspelt portrait once showed an empty picture in the game and passed every check.
TEST(AssetRefsTest, CheckNamesEveryMissingAssetWithItsItemAndLine) {
  nolt::testing::TempDir project("nolt-refs");
  project.Write("Assets/GameData/BundleLayout.json",
                R"({"bundles": [{"name": "npc", "paths": ["Assets/GameData/Images/Npc"]},
                                {"name": "sounds", "paths": ["Assets/GameData/Sounds"]}]})");
  project.Write("Assets/GameData/Images/Npc/慕.png", "png");
  project.Write("Assets/GameData/Sounds/UI/Bell.mp3", "mp3");
  const std::string plot = project.Write("PlotData.xml", R"(<PlotData>
  <Chapter Id="c1">
    <Plot PlotId="c1-p1" NextPlotId="c1-p2" PlotType="Book"><Book><Content>序</Content></Book></Plot>
    <Plot PlotId="c1-p2" NextPlotId="c1-p3" PlotType="Dialog" AudioPath="UI/Bell.mp3">
      <Dialog PicPath="慕" Name="慕遥"><Content>你来了。</Content></Dialog>
    </Plot>
    <Plot PlotId="c1-p3" NextPlotId="end" PlotType="Dialog" AudioPath="UI/Bel.mp3">
      <Dialog PicPath="慕容" Name="慕遥"><Content>走吧。</Content></Dialog>
    </Plot>
  </Chapter>
</PlotData>)");
  nolt::testing::ProcessResult r = nolt::testing::RunProcess({NOLT_PLOT_EXE, "check", plot, "--project", project.Path()});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_EQ(r.err, "") << "no progress line when standard error is not a terminal";
  EXPECT_EQ(r.out, plot + ":7: c1 c1-p3: error: AudioPath \"UI/Bel.mp3\" names Assets/GameData/Sounds/UI/Bel.mp3, "
                          "which the bundles do not hold\n" +
                       plot + ":7: c1 c1-p3: error: PicPath \"慕容\" names Assets/GameData/Images/Npc/慕容.png, "
                              "which the bundles do not hold\n"
                              "nolt-plot: checked 1 file: 2 errors, 0 warnings\n");
  // A project without a layout must fail the check, not let the names go by unchecked.
  r = nolt::testing::RunProcess({NOLT_PLOT_EXE, "check", plot, "--project", project / "nowhere"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("nolt-plot: error: the names cannot be checked against the packed content: the bundle layout: "),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace GameData::Scripts::Model
