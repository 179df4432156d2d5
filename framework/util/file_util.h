#pragma once
// Folder operations on std::filesystem. None throws: a failure writes one error line to the
// engine's log and the operation returns false.
#include <string>

namespace NoltFramework::Util {

class FileUtil {
 public:
  /// Creates the folder with its missing parents; true when it exists afterwards.
  static bool CreateDirectory(const std::string& path);
  /// Deletes every file and sub-folder inside the folder, keeping the folder; the first failure
  /// stops the walk.
  static bool DelDirFiles(const std::string& scrPath);
  /// Whether another holder keeps the file from being opened for reading and writing with an
  /// exclusive lock; false for a missing file.
  static bool FileIsUsed(const std::string& path);
  /// Copies the folder srcPath (itself, by its last name) into targetPath, overwriting files;
  /// a failure logs "无法复制：" + srcPath + "  到" + targetPath and the copy goes on elsewhere.
  static bool CopyDirFiles(const std::string& srcPath, const std::string& targetPath);
};

}  // namespace NoltFramework::Util
