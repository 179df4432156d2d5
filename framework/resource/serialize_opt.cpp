#include "framework/resource/serialize_opt.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/asset/asset_bundle.h"
#include "engine/core/log.h"
#include "engine/platform/file_io.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/xml_codec.h"
#include "framework/resource/resource_manager.h"

namespace NoltFramework::ResFram::ConifigFrame {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kWriteBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

/// Empty when path may be opened for writing as the tools expect of a data file they own; else
/// the reason: a file whose permission bits grant no writing is read-only for everyone.
std::string WritableProblem(const std::string& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (fs::exists(status) && fs::is_regular_file(status) && (status.permissions() & kWriteBits) == fs::perms::none) {
    return "the file is read-only: " + path;
  }
  return "";
}

/// The class name a failure line gives for a type.
std::string FullName(const engine::rec::TypeDesc& type) { return type.nrbfClass.empty() ? type.name : type.nrbfClass; }

/// Replaces the file at path with bytes (see WriteFileAtomic); false with *error set when it
/// cannot, the old file then kept as it was.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
  error = WritableProblem(path);
  return error.empty() && engine::WriteFileAtomic(path, bytes, &error);
}

}  // namespace

bool SerializeOpt::Xmlserialize(const std::string& path, const engine::rec::TypeDesc& type, const void* obj) {
  std::string error;
  if (ReplaceFile(path, "\xEF\xBB\xBF" + engine::rec::ToXmlString(type, obj), error)) return true;
  engine::Log::Error("此类无法转换成 xml " + FullName(type) + "，" + error);
  return false;
}

bool SerializeOpt::XmlDeserialize(const std::string& path, const engine::rec::TypeDesc& type, void* value) {
  std::string error = WritableProblem(path);
  std::string text;
  if (error.empty() && engine::ReadFileLimited(path, kMaxFileBytes, &text, &error) &&
      engine::rec::FromXmlString(type, text, value, &error)) {
    return true;
  }
  engine::Log::Error("此 xml 无法转成 类: " + path + "，" + error);
  return false;
}

bool SerializeOpt::BinarySerilize(const std::string& path, const engine::rec::TypeDesc& type, const void* obj) {
  std::string error;
  std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(type, obj, &error);
  if (!bytes.empty() &&
      ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error)) {
    return true;
  }
  engine::Log::Error("此类无法转换成二进制 " + FullName(type) + "," + error);
  return false;
}

SerializeOpt::Streamed SerializeOpt::ReadTableStreamed(const std::string& path, const engine::rec::TypeDesc& type,
                                                       void* value, std::string* error) {
  std::unique_ptr<Manager::ResourceStream> opened = Manager::ResourceManager::Instance()->OpenStream(path, error);
  if (!opened) return Streamed::ReadWhole;  // the whole load says why
  engine::AssetStream& stream = opened->Stream();
  auto read = [&stream](uint8_t* dst, size_t n) { return stream.Read(dst, n); };
  if (engine::nrbf::ReadRecordStreamed(stream.Size(), read, type, value)) return Streamed::Read;
  if (stream.Size() <= engine::kMaxAssetBytes) return Streamed::ReadWhole;
  *error = !stream.Error().empty() ? stream.Error()
                                   : "the table is " + std::to_string(stream.Size()) +
                                         " bytes, and a table over " + std::to_string(engine::kMaxAssetBytes) +
                                         " bytes is read only as nolt-pack lays it out";
  return Streamed::Failed;
}

bool SerializeOpt::ReadTextAsset(const std::string& path, const engine::rec::TypeDesc& type, void* value,
                                 bool binary, std::string* error) {
  Manager::ResourceManager& resources = *Manager::ResourceManager::Instance();
  auto fail = [&](const std::string& line) {
    engine::Log::Error(line);
    if (error) *error = line;
    return false;
  };
  // A binary table streams from its bundle into the record, never held whole; one laid out
  // otherwise (a .NET file) is read whole below, which also words what is wrong with it.
  if (binary) {
    std::string why;
    Streamed streamed = ReadTableStreamed(path, type, value, &why);
    if (streamed == Streamed::Read) return true;
    if (streamed == Streamed::Failed) return fail("load TextAsset exception: " + path + "," + why);
  }
  engine::TextAsset* asset = resources.LoadResource<engine::TextAsset>(path);
  if (!asset) return fail("cant load TextAsset: " + path);
  std::string why;
  bool read = binary ? engine::nrbf::ReadRecord(asset->Bytes(), type, value, &why)
                     : engine::rec::FromXmlString(type, asset->Text(), value, &why);
  if (!read) return fail("load TextAsset exception: " + path + "," + why);
  resources.ReleaseResouce(path, true);
  return true;
}

}  // namespace NoltFramework::ResFram::ConifigFrame
