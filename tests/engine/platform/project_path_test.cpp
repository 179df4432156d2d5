/*
 * Checks how a path is joined to the project root: relative paths are appended and normalised,
 * absolute ones pass unchanged, and an empty root leaves a relative path relative.
 */
#include <gtest/gtest.h>

#include "engine/platform/platform.h"

namespace engine {
namespace {

TEST(ProjectPathTest, RelativePathsStartAtTheProjectRootAndAbsoluteOnesStay) {
  const struct {
    const char* root;
    const char* path;
    const char* file;
  } cases[] = {
      {"/game", "Assets/GameData/Data/Xml/PlotData.xml", "/game/Assets/GameData/Data/Xml/PlotData.xml"},
      {"/game/tools/..", "./Assets/x.png", "/game/Assets/x.png"},
      {"/game", "/elsewhere/layout.json", "/elsewhere/layout.json"},
      {"", "Assets/x.png", "Assets/x.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProjectFilePath(c.root, c.path), c.file) << c.root << " + " << c.path;

  Platform platform;
  platform.SetDataPath("/game/Assets");
  // The root is the parent of the data path, so paths that begin with Assets do not repeat that
  // folder.
  EXPECT_EQ(platform.ProjectRoot(), "/game");
  EXPECT_EQ(platform.ProjectFile("Assets/GameData/Sounds/a.mp3"), "/game/Assets/GameData/Sounds/a.mp3");
}

}  // namespace
}  // namespace engine
