#pragma once
// Platform services: data folders, clipboard, screen size, culture-aware comparison.
// Front ends replace the parts they own (the desktop one puts in the system clipboard and the
// window size); everything else works the same headless.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// The one way a project path becomes a file path: a relative path (an asset path
/// "Assets/GameData/…", a layout file) is taken from root, an absolute one stays; lexically normal.
std::string ProjectFilePath(const std::string& root, const std::string& path);

class Platform {
 public:
  Platform();
  virtual ~Platform() = default;

  /// Folder for saves and settings, without a trailing separator: $NOLT_PERSISTENT_DIR, else
  /// $XDG_DATA_HOME/nolt-story, else ~/.local/share/nolt-story.
  const std::string& PersistentDataPath() const { return persistentDataPath_; }
  void SetPersistentDataPath(std::string path) { persistentDataPath_ = std::move(path); }

  /// The project's "Assets" folder (the working directory's Assets by default), no trailing separator.
  const std::string& DataPath() const { return dataPath_; }
  void SetDataPath(std::string path) { dataPath_ = std::move(path); }
  /// The project root: the folder that holds DataPath(), where asset paths start.
  std::string ProjectRoot() const;
  /// A project path ("Assets/GameData/…") as a file path below ProjectRoot(); see ProjectFilePath.
  std::string ProjectFile(const std::string& path) const { return ProjectFilePath(ProjectRoot(), path); }

  /// Folder of the built asset bundles: $NOLT_PACKAGED_DIR, else "build/StreamingAssets" under
  /// the working directory.
  const std::string& PackagedDataPath() const { return packagedDataPath_; }
  void SetPackagedDataPath(std::string path) { packagedDataPath_ = std::move(path); }

  /// The clipboard's text. The default keeps it in the process; the desktop front end uses the system's.
  virtual std::string GetClipboardText() const { return clipboard_; }
  virtual void SetClipboardText(std::string_view text) { clipboard_ = std::string(text); }

  /// Screen (window) size in pixels.
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);

  /// Culture-aware comparison of UTF-8 texts (the C library's collation for the current locale):
  /// negative, zero or positive.
  static int CompareCulture(std::string_view a, std::string_view b);

 private:
  std::string persistentDataPath_;
  std::string dataPath_;
  std::string packagedDataPath_;
  std::string clipboard_;
  int screenWidth_ = 1920;
  int screenHeight_ = 1080;
};

/// The default services described above.
std::unique_ptr<Platform> MakeDefaultPlatform();

}  // namespace engine
