#pragma once
// The serialization facade: writes a described record graph to a file and reads it back, as XML
// (the XML record codec) or as [MS-NRBF] (the binary record codec). Reads come from a file path
// or from a text asset loaded through the resource manager. Every failure writes one error line
// and gives false or null; nothing throws.
//
// Files are opened for reading and writing, the way the tools expect a data file they own to be
// opened: so a read-only file fails even a read. A file whose permission bits grant no writing
// counts as read-only whoever runs the process, the superuser included. Relative paths are taken
// from the working directory.
#include <memory>
#include <string>

#include "engine/record/record.h"

namespace NoltFramework::ResFram::ConifigFrame {

class SerializeOpt {
 public:
  /// Creates (or empties) the file at path and writes obj into it as UTF-8 XML with a byte-order
  /// mark. False (logged) when the file cannot be opened or written; an emptied file stays so.
  template <class T>
  static bool Xmlserialize(const std::string& path, const T& obj) {
    return Xmlserialize(path, engine::rec::TypeOf<T>(), &obj);
  }
  /// Xmlserialize for a record of a type known at run time.
  static bool Xmlserialize(const std::string& path, const engine::rec::TypeDesc& type, const void* obj);

  /// Reads the existing file at path as XML of a T; null (logged) when it cannot be opened for
  /// reading and writing, is malformed, or holds a document of another root type.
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

  /// Creates (or empties) the file at path and writes obj into it as [MS-NRBF]. False (logged)
  /// when the file cannot be opened or written, or the record has no binary form.
  template <class T>
  static bool BinarySerilize(const std::string& path, const T& obj) {
    return BinarySerilize(path, engine::rec::TypeOf<T>(), &obj);
  }
  /// BinarySerilize for a record of a type known at run time.
  static bool BinarySerilize(const std::string& path, const engine::rec::TypeDesc& type, const void* obj);

  /// Reads the text asset at asset path as [MS-NRBF] of a T, then releases the asset (dropping it
  /// from the cache). Null (logged) when it does not load or does not read; the asset is then kept.
  template <class T>
  static std::unique_ptr<T> BinaryDeserilize(const std::string& path) {
    auto value = std::make_unique<T>();
    return ReadTextAsset(path, engine::rec::TypeOf<T>(), value.get(), true) ? std::move(value) : nullptr;
  }

 private:
  static bool ReadTextAsset(const std::string& path, const engine::rec::TypeDesc& type, void* value, bool binary);
};

}  // namespace NoltFramework::ResFram::ConifigFrame
