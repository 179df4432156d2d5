#pragma once
// Platform services: data folders, clipboard, screen size, the window's fullscreen state,
// culture-aware comparison. Front ends replace the parts they own (the desktop one puts in the
// system clipboard, the window size and fullscreen); everything else works the same headless.
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <string_view>

namespace engine {

/// The one way a project path becomes a file path: a relative path (an asset path
/// "Assets/GameData/…", a layout file) is taken from root, an absolute one stays; lexically normal.
std::string ProjectFilePath(const std::string& root, const std::string& path);

/// Where the game finds its data: the project root, which holds Assets/ (the scene, the window's
/// icon), and the folder of the built bundles.
struct DataFolders {
  std::string projectRoot;
  std::string packaged;
};

/// The data folders of the game whose executable is at executable, all absolute: an installed
/// game's share/nolt-story/ beside its bin/ (the bundles in share/nolt-story/StreamingAssets),
/// else the checkout whose build folder holds it in app/ (the checkout, the build's
/// StreamingAssets), else the working directory and its build/StreamingAssets.
DataFolders LocateDataFolders(const std::string& executable);

/// The running program's executable (/proc/self/exe); "" when it cannot be told.
std::string ExecutablePath();

class Platform {
 public:
  Platform();
  virtual ~Platform() = default;

  /// Folder for saves and what the game remembers of a player's reading, without a trailing
  /// separator: $NOLT_PERSISTENT_DIR, else $XDG_DATA_HOME/nolt-story, else
  /// ~/.local/share/nolt-story.
  const std::string& PersistentDataPath() const { return persistentDataPath_; }
  void SetPersistentDataPath(std::string path) { persistentDataPath_ = std::move(path); }
  /// Folder for the player's preferences, without a trailing separator: $NOLT_CONFIG_DIR, else
  /// $XDG_CONFIG_HOME/nolt-story, else ~/.config/nolt-story.
  const std::string& ConfigPath() const { return configPath_; }
  void SetConfigPath(std::string path) { configPath_ = std::move(path); }

  /// The project's "Assets" folder, no trailing separator: by default that of the data folders of
  /// the running program (LocateDataFolders).
  const std::string& DataPath() const { return dataPath_; }
  void SetDataPath(std::string path) { dataPath_ = std::move(path); }
  /// The project root: the folder that holds DataPath(), where asset paths start.
  std::string ProjectRoot() const;
  /// A project path ("Assets/GameData/…") as a file path below ProjectRoot(); see ProjectFilePath.
  std::string ProjectFile(const std::string& path) const { return ProjectFilePath(ProjectRoot(), path); }

  /// Folder of the built asset bundles: $NOLT_PACKAGED_DIR, else that of the data folders of the
  /// running program (LocateDataFolders).
  const std::string& PackagedDataPath() const { return packagedDataPath_; }
  void SetPackagedDataPath(std::string path) { packagedDataPath_ = std::move(path); }

  /// The clipboard's text. The default keeps it in the process; the desktop front end uses the system's.
  virtual std::string GetClipboardText() const { return clipboard_; }
  virtual void SetClipboardText(std::string_view text) { clipboard_ = std::string(text); }

  /// Screen (window) size in pixels.
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);

  /// The window: fullscreen on the desktop's own resolution, or a window of its windowed size.
  /// Without a window (headless) the wish is only kept; the desktop front end applies it.
  bool Fullscreen() const { return fullscreen_; }
  virtual void SetFullscreen(bool fullscreen);
  /// The window's size in window coordinates when it is not fullscreen, as the player last left
  /// it (the front end keeps it up to date); nothing before a window was opened.
  std::optional<std::pair<int, int>> WindowedSize() const { return windowedSize_; }
  void SetWindowedSize(int width, int height);

  /// Culture-aware comparison of UTF-8 texts (the C library's collation for the current locale):
  /// negative, zero or positive.
  static int CompareCulture(std::string_view a, std::string_view b);

 private:
  std::string persistentDataPath_;
  std::string dataPath_;
  std::string packagedDataPath_;
  std::string configPath_;
  std::string clipboard_;
  bool fullscreen_ = false;
  std::optional<std::pair<int, int>> windowedSize_;
  int screenWidth_ = 1920;
  int screenHeight_ = 1080;
};

/// The default services described above.
std::unique_ptr<Platform> MakeDefaultPlatform();

}  // namespace engine
