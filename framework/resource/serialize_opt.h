#pragma once
// The serialization facade: writes a described record graph to a file and reads it back, as XML
// (the XML record codec) or as [MS-NRBF] (the binary record codec). Reads come from a file path
// or from a text asset loaded through the resource manager. Every failure writes one error line
// and gives false or null; nothing throws.
//
// A write replaces its file whole (engine/platform/file_io.h: a temporary beside it, flushed, then
// renamed over it), so a failed write (a full disk) leaves the old file as it was and no temporary.
// Data files are treated as files the tools own and may rewrite: a read-only file fails even a read.
// A file whose permission bits grant no writing counts as read-only whoever runs the process, the
// superuser included. Reads refuse folders, devices and files over kMaxFileBytes. Relative paths
// are taken from the working directory.
#include <memory>
#include <string>

#include "engine/record/record.h"

namespace NoltFramework::ResFram::ConifigFrame {

class SerializeOpt {
 public:
  /// The largest file XmlDeserialize reads (a story of a million items is about 300 MB of XML).
  static constexpr size_t kMaxFileBytes = size_t{1} << 30;

  /// Replaces the file at path with obj as UTF-8 XML with a byte-order mark. False (logged, with
  /// the system's reason) when the file is read-only or cannot be written; the old file is kept.
  template <class T>
  static bool Xmlserialize(const std::string& path, const T& obj) {
    return Xmlserialize(path, engine::rec::TypeOf<T>(), &obj);
  }
  /// Xmlserialize for a record of a type known at run time.
  static bool Xmlserialize(const std::string& path, const engine::rec::TypeDesc& type, const void* obj);

  /// Reads the existing file at path as XML of a T; null (logged) when it is missing, read-only,
  /// not a regular file, too large, malformed, or holds a document of another root type.
  template <class T>
  static std::unique_ptr<T> XmlDeserialize(const std::string& path) {
    auto value = std::make_unique<T>();
    return XmlDeserialize(path, engine::rec::TypeOf<T>(), value.get()) ? std::move(value) : nullptr;
  }
  /// XmlDeserialize into *value, a record of a type known at run time; false (logged) as above,
  /// and *value may then be partly filled.
  static bool XmlDeserialize(const std::string& path, const engine::rec::TypeDesc& type, void* value);

  /// Reads the text asset at asset path as XML of a T, then releases the asset (dropping it from
  /// the cache). Null (logged) when it does not load or does not read; the asset is then kept.
  template <class T>
  static std::unique_ptr<T> XmlDeserializeRun(const std::string& path) {
    auto value = std::make_unique<T>();
    return ReadTextAsset(path, engine::rec::TypeOf<T>(), value.get(), false) ? std::move(value) : nullptr;
  }

  /// Replaces the file at path with obj as [MS-NRBF]. False (logged) when the file is read-only or
  /// cannot be written, or the record has no binary form; the old file is then kept.
  template <class T>
  static bool BinarySerilize(const std::string& path, const T& obj) {
    return BinarySerilize(path, engine::rec::TypeOf<T>(), &obj);
  }
  /// BinarySerilize for a record of a type known at run time.
  static bool BinarySerilize(const std::string& path, const engine::rec::TypeDesc& type, const void* obj);

  /// Reads the text asset at asset path as [MS-NRBF] of a T, then releases the asset (dropping it
  /// from the cache). Null (logged, and the logged line in *error when given) when it does not load
  /// or does not read; the asset is then kept.
  template <class T>
  static std::unique_ptr<T> BinaryDeserilize(const std::string& path, std::string* error = nullptr) {
    auto value = std::make_unique<T>();
    return ReadTextAsset(path, engine::rec::TypeOf<T>(), value.get(), true, error) ? std::move(value) : nullptr;
  }

 private:
  /// How a binary table's streamed read went: read, to be read whole instead (another layout, or
  /// not found: the whole read words it), or failed (too big to read whole; *error says why).
  enum class Streamed { Read, ReadWhole, Failed };
  /// Reads the binary table at asset path straight from its bundle in pieces into *value.
  static Streamed ReadTableStreamed(const std::string& path, const engine::rec::TypeDesc& type, void* value,
                                    std::string* error);
  static bool ReadTextAsset(const std::string& path, const engine::rec::TypeDesc& type, void* value, bool binary,
                            std::string* error = nullptr);
};

}  // namespace NoltFramework::ResFram::ConifigFrame
