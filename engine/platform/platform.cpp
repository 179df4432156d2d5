/*
 * Works out where the program finds its assets and keeps its data and settings, from environment
 * variables, the executable's place and the working directory. The Platform constructor runs these
 * lookups and stores the resulting paths, and ProjectRoot derives its answer back from the stored
 * Assets path. The rest keeps screen and window sizes valid and compares text by locale.
 */
#include "engine/platform/platform.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

/// The game's folder name under the XDG folders and an installation's share/.
constexpr const char* kGameFolder = "nolt-story";

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to nothing counts as unset, so callers move on to their next choice.
  return v && *v ? std::string(v) : std::string();
}

std::string DefaultPersistentPath() {
  // The first non-empty variable wins; this one is used as it stands, while XDG_DATA_HOME=/d gives
  // /d/nolt-story.
  if (auto p = Env("NOLT_PERSISTENT_DIR"); !p.empty()) return p;
  if (auto p = Env("XDG_DATA_HOME"); !p.empty()) return p + "/" + kGameFolder;
  if (auto home = Env("HOME"); !home.empty()) return home + "/.local/share/" + kGameFolder;
  return (std::filesystem::current_path() / ("." + std::string(kGameFolder))).string();
}

std::string DefaultConfigPath() {
  if (auto p = Env("NOLT_CONFIG_DIR"); !p.empty()) return p;
  if (auto p = Env("XDG_CONFIG_HOME"); !p.empty()) return p + "/" + kGameFolder;
  if (auto home = Env("HOME"); !home.empty()) return home + "/.config/" + kGameFolder;
  return (std::filesystem::current_path() / ("." + std::string(kGameFolder)) / "config").string();
}

std::filesystem::path Cwd() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : p;
}

bool IsFolder(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

// Tries an installation, then a build tree, then the working directory: /usr/bin/x gives
// /usr/share/nolt-story, and /src/build/app/x gives root /src with /src/build/StreamingAssets. An
// Assets folder must exist for either of the first two to be chosen; an empty executable path
// falls through to the last.
DataFolders LocateDataFolders(const std::string& executable) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(executable).parent_path();
  if (folder.filename() == "bin") {
    const fs::path share = folder.parent_path() / "share" / kGameFolder;
    if (IsFolder(share / "Assets")) return {share.string(), (share / "StreamingAssets").string()};
  }
  if (folder.filename() == "app") {
    const fs::path build = folder.parent_path();
    const fs::path checkout = build.parent_path();
    if (IsFolder(checkout / "Assets")) return {checkout.string(), (build / "StreamingAssets").string()};
  }
  const fs::path here = Cwd();
  return {here.string(), (here / "build" / "StreamingAssets").string()};
}

std::string ExecutablePath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

Platform::Platform() : persistentDataPath_(DefaultPersistentPath()), configPath_(DefaultConfigPath()) {
  const DataFolders folders = LocateDataFolders(ExecutablePath());
  dataPath_ = (std::filesystem::path(folders.projectRoot) / "Assets").string();
  // Replaces the packaged folder alone; Assets stays where it was located.
  const std::string packaged = Env("NOLT_PACKAGED_DIR");
  packagedDataPath_ = packaged.empty() ? folders.packaged : packaged;
}

std::string ProjectFilePath(const std::string& root, const std::string& path) {
  std::filesystem::path p(path);
  // An absolute path ignores root. Normalizing is purely textual, so the file need not exist: /r
  // with a/../b gives /r/b.
  return (p.is_absolute() ? p : std::filesystem::path(root) / p).lexically_normal().string();
}

std::string Platform::ProjectRoot() const { return std::filesystem::path(dataPath_).parent_path().string(); }

void Platform::SetScreenSize(int width, int height) {
  screenWidth_ = width > 0 ? width : 1;
  screenHeight_ = height > 0 ? height : 1;
}

void Platform::SetFullscreen(bool fullscreen) { fullscreen_ = fullscreen; }

void Platform::SetWindowedSize(int width, int height) {
  // Both sides must be positive or the earlier size stays, whereas SetScreenSize raises each bad
  // side to 1.
  if (width > 0 && height > 0) windowedSize_ = {width, height};
}

int Platform::CompareCulture(std::string_view a, std::string_view b) {
  // strcoll needs terminated strings.
  std::string sa(a), sb(b);
  // The order follows the process's current LC_COLLATE locale, and text after an embedded null is
  // not compared.
  return std::strcoll(sa.c_str(), sb.c_str());
}

std::unique_ptr<Platform> MakeDefaultPlatform() { return std::make_unique<Platform>(); }

}  // namespace engine
