/*
 * Works out the default data folders from environment variables and the working directory once,
 * when a Platform is built; later changes to either do not reach it. Project paths are resolved
 * against the data folder's parent.
 */
#include "engine/platform/platform.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

// An empty variable counts as unset, so callers move on to their next fallback.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

std::string DefaultPersistentPath() {
  if (auto p = Env("NOLT_PERSISTENT_DIR"); !p.empty()) return p;
  if (auto p = Env("XDG_DATA_HOME"); !p.empty()) return p + "/nolt-story";
  if (auto home = Env("HOME"); !home.empty()) return home + "/.local/share/nolt-story";
  return (std::filesystem::current_path() / ".nolt-story").string();
}

std::string Cwd() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string(".") : p.string();
}

}  // namespace

Platform::Platform()
    : persistentDataPath_(DefaultPersistentPath()),
      dataPath_(Cwd() + "/Assets"),
      packagedDataPath_(Env("NOLT_PACKAGED_DIR").empty() ? Cwd() + "/build/StreamingAssets"
                                                         : Env("NOLT_PACKAGED_DIR")) {}

// Works on the text alone: root "/p" and "Assets/../a.txt" give "/p/a.txt", and links are not
// resolved.
std::string ProjectFilePath(const std::string& root, const std::string& path) {
  std::filesystem::path p(path);
  return (p.is_absolute() ? p : std::filesystem::path(root) / p).lexically_normal().string();
}

// "/p/Assets" gives "/p", but "/p/Assets/" would give "/p/Assets", hence no trailing separator.
std::string Platform::ProjectRoot() const { return std::filesystem::path(dataPath_).parent_path().string(); }

// Zero or negative sizes become 1, so neither dimension is ever zero.
void Platform::SetScreenSize(int width, int height) {
  screenWidth_ = width > 0 ? width : 1;
  screenHeight_ = height > 0 ? height : 1;
}

int Platform::CompareCulture(std::string_view a, std::string_view b) {
  // strcoll needs terminated strings.
  std::string sa(a), sb(b);
  return std::strcoll(sa.c_str(), sb.c_str());
}

std::unique_ptr<Platform> MakeDefaultPlatform() { return std::make_unique<Platform>(); }

}  // namespace engine
