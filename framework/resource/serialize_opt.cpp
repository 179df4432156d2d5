#include "framework/resource/serialize_opt.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/log.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/xml_codec.h"
#include "framework/resource/resource_manager.h"

namespace NoltFramework::ResFram::ConifigFrame {
namespace {

namespace fs = std::filesystem;

enum class OpenMode { CreateOrEmpty, Existing };

constexpr fs::perms kWriteBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

/// The file at path opened for reading and writing; nullopt with *error set when it cannot be.
std::optional<std::fstream> OpenReadWrite(const std::string& path, OpenMode mode, std::string& error) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  bool exists = fs::exists(status);
  if (!exists && mode == OpenMode::Existing) {
    error = "no such file: " + path;
    return std::nullopt;
  }
  if (exists && (status.permissions() & kWriteBits) == fs::perms::none) {
    error = "the file is read-only: " + path;
    return std::nullopt;
  }
  auto flags = std::ios::in | std::ios::out | std::ios::binary;
  if (mode == OpenMode::CreateOrEmpty) flags |= std::ios::trunc;
  errno = 0;
  std::fstream file(path, flags);
  if (!file.is_open()) {
    error = "cannot open " + path + " for reading and writing: " + (errno ? std::strerror(errno) : "unknown error");
    return std::nullopt;
  }
  return file;
}

bool WriteAll(std::fstream& file, const char* data, size_t size, const std::string& path, std::string& error) {
  errno = 0;
  file.write(data, static_cast<std::streamsize>(size));
  file.flush();
  if (file) return true;
  error = "cannot write " + path + ": " + (errno ? std::strerror(errno) : "unknown error");
  return false;
}

/// The class name a failure line gives for a type.
std::string FullName(const engine::rec::TypeDesc& type) { return type.nrbfClass.empty() ? type.name : type.nrbfClass; }

}  // namespace

bool SerializeOpt::Xmlserialize(const std::string& path, const engine::rec::TypeDesc& type, const void* obj) {
  std::string error;
  std::optional<std::fstream> file = OpenReadWrite(path, OpenMode::CreateOrEmpty, error);
  if (file) {
    std::string text = "\xEF\xBB\xBF" + engine::rec::ToXmlString(type, obj);
    if (WriteAll(*file, text.data(), text.size(), path, error)) return true;
  }
  engine::Log::Error("此类无法转换成 xml " + FullName(type) + "，" + error);
  return false;
}

bool SerializeOpt::XmlDeserialize(const std::string& path, const engine::rec::TypeDesc& type, void* value) {
  std::string error;
  if (std::optional<std::fstream> file = OpenReadWrite(path, OpenMode::Existing, error)) {
    std::string text((std::istreambuf_iterator<char>(*file)), std::istreambuf_iterator<char>());
    if (file->bad()) {
      error = "cannot read " + path;
    } else if (engine::rec::FromXmlString(type, text, value, &error)) {
      return true;
    }
  }
  engine::Log::Error("此 xml 无法转成 类: " + path + "，" + error);
  return false;
}

bool SerializeOpt::BinarySerilize(const std::string& path, const engine::rec::TypeDesc& type, const void* obj) {
  std::string error;
  if (std::optional<std::fstream> file = OpenReadWrite(path, OpenMode::CreateOrEmpty, error)) {
    std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(type, obj, &error);
    if (!bytes.empty() &&
        WriteAll(*file, reinterpret_cast<const char*>(bytes.data()), bytes.size(), path, error)) {
      return true;
    }
  }
  engine::Log::Error("此类无法转换成二进制 " + FullName(type) + "," + error);
  return false;
}

bool SerializeOpt::ReadTextAsset(const std::string& path, const engine::rec::TypeDesc& type, void* value,
                                 bool binary) {
  Manager::ResourceManager& resources = *Manager::ResourceManager::Instance();
  engine::TextAsset* asset = resources.LoadResource<engine::TextAsset>(path);
  if (!asset) {
    engine::Log::Error("cant load TextAsset: " + path);
    return false;
  }
  std::string error;
  bool read = binary ? engine::nrbf::ReadRecord(asset->Bytes(), type, value, &error)
                     : engine::rec::FromXmlString(type, asset->Text(), value, &error);
  if (!read) {
    engine::Log::Error("load TextAsset exception: " + path + "," + error);
    return false;
  }
  resources.ReleaseResouce(path, true);
  return true;
}

}  // namespace NoltFramework::ResFram::ConifigFrame
