/*
 * Checks how file paths are built from a project root, and how the project and packaged folders
 * are worked out from where the executable lies. The first test uses roots that need not exist;
 * the second builds folder trees on disk for the lookup to find.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/platform.h"
#include "tests/support/temp_dir.h"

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
  // The joined path comes out normalised: "/game/tools/.." with "./Assets/x.png" gives
  // "/game/Assets/x.png". An empty root leaves a relative path relative.
  for (const auto& c : cases) EXPECT_EQ(ProjectFilePath(c.root, c.path), c.file) << c.root << " + " << c.path;

  Platform platform;
  // The project root is the parent of the data path, so a project path that itself begins with
  // Assets does not get that folder twice.
  platform.SetDataPath("/game/Assets");
  EXPECT_EQ(platform.ProjectRoot(), "/game");
  EXPECT_EQ(platform.ProjectFile("Assets/GameData/Sounds/a.mp3"), "/game/Assets/GameData/Sounds/a.mp3");
}

// Started from any folder but the project's, the game once looked for its scene in that folder.
TEST(ProjectPathTest, TheDataFoldersAreFoundFromTheExecutable) {
  nolt::testing::TempDir dir;
  std::filesystem::create_directories(dir / "usr/share/nolt-story/Assets");
  std::filesystem::create_directories(dir / "checkout/Assets");
  std::filesystem::create_directories(dir / "checkout/build-asan/app");
  std::filesystem::create_directories(dir / "opt/bin");
  const std::string here = std::filesystem::current_path().string();
  const struct {
    std::string executable;
    std::string projectRoot;
    std::string packaged;
  } cases[] = {
      {dir / "usr/bin/nolt-game", dir / "usr/share/nolt-story", dir / "usr/share/nolt-story/StreamingAssets"},
      {dir / "checkout/build-asan/app/nolt-game", dir / "checkout", dir / "checkout/build-asan/StreamingAssets"},
      // Beside neither layout, the working directory is the project.
      {dir / "opt/bin/nolt-game", here, here + "/build/StreamingAssets"},
      {dir / "checkout/build-asan/nolt-game", here, here + "/build/StreamingAssets"},
      {"", here, here + "/build/StreamingAssets"},
  };
  // The executables and the StreamingAssets folders are not created, so the answers rest on the
  // path given and the Assets folders. An executable directly in build-asan, without the app
  // level, falls back to the working directory.
  for (const auto& c : cases) {
    const DataFolders folders = LocateDataFolders(c.executable);
    EXPECT_EQ(folders.projectRoot, c.projectRoot) << c.executable;
    EXPECT_EQ(folders.packaged, c.packaged) << c.executable;
  }
}

}  // namespace
}  // namespace engine
