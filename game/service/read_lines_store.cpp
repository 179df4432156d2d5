#include "game/service/read_lines_store.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>

#include "engine/platform/file_io.h"
#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Service {
namespace {

using NoltFramework::Util::NoltLog;
namespace fs = std::filesystem;

/// Far more than every line of a long story could take.
constexpr size_t kMaxFileBytes = 64 * 1024 * 1024;

}  // namespace

ReadLinesStore::ReadLinesStore(std::string folder)
    : folder_(std::move(folder)), path_((fs::path(folder_) / kFileName).string()) {
  std::error_code ec;
  if (!fs::exists(path_, ec)) return;
  std::string text, why;
  std::optional<Model::ReadLines> read;
  if (engine::ReadFileLimited(path_, kMaxFileBytes, &text, &why)) read = Model::ReadLines::FromText(text, &why);
  if (read) {
    lines_ = std::move(*read);
    return;
  }
  const std::string aside = path_ + ".broken";
  fs::rename(path_, aside, ec);
  NoltLog::LogWarn("已读记录 " + path_ + " 无法读取（" + why + "）；已改名为 " + aside + "，从头记起" +
                   (ec ? "（改名失败：" + ec.message() + "）" : ""));
}

ReadLinesStore::~ReadLinesStore() { Save(); }

double ReadLinesStore::RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ReadLinesStore::Mark(std::string_view chapterId, std::string_view plotId, double now) {
  if (!lines_.Mark(chapterId, plotId)) return;
  if (!unsaved_) unsavedSince_ = now;
  unsaved_ = true;
  SaveIfDue(now);
}

void ReadLinesStore::SaveIfDue(double now) {
  // A write that fails is tried again after as long, not on every mark.
  if (unsaved_ && now - unsavedSince_ >= kSaveEverySeconds && !Save()) unsavedSince_ = now;
}

bool ReadLinesStore::Save() {
  if (!unsaved_) return true;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  std::string why;
  // What a crash of the machine could cost is a few lines to read again: no flush to the disk.
  if (!engine::WriteFileAtomic(path_, lines_.ToText(), &why, engine::Durability::NoFlush)) {
    NoltLog::LogError("已读记录未能保存：" + why);
    return false;
  }
  unsaved_ = false;
  return true;
}

}  // namespace GameData::Scripts::Service
