#include "game/service/content_faults.h"

#include <algorithm>
#include <filesystem>

#include "engine/asset/asset.h"
#include "engine/core/clock.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/res_frame_config.h"
#include "framework/resource/resource_manager.h"
#include "framework/util/crc32.h"
#include "framework/util/nolt_log.h"
#include "game/model/interface_text.h"

namespace GameData::Scripts::Service {

using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;

namespace {

int64_t Frame() { return engine::Runtime::Exists() ? engine::Runtime::Get().GetClock().FrameCount() : 0; }

}  // namespace

void ContentFaults::Report(const std::string& tip) {
  NoltLog::LogError(tip);
  ContentFaults& self = *Instance();
  if (std::find(self.faults_.begin(), self.faults_.end(), tip) == self.faults_.end()) self.faults_.push_back(tip);
  // The first fault of a frame is its cause; the same tip asked for again (after the windows it
  // stood over were closed) is shown again.
  int64_t frame = Frame();
  if (frame == self.shownFrame_ && tip != self.shownText_) return;
  self.shownFrame_ = frame;
  self.shownText_ = tip;
  self.pending_ = tip;
  self.TryShow();
}

void ContentFaults::ReportWindow(UIWndType type) {
  std::string path = UIManager::Instance()->RegisteredPath(type);
  Report(Model::UiText("fault.window", {path.empty() ? NoltFramework::UIFram::WndTypeName(type) : path}));
}

void ContentFaults::ShowPending() { Instance()->TryShow(); }

std::string ContentFaults::FileProblem(const std::string& path) {
  std::error_code ec;
  return Model::UiText(std::filesystem::exists(path, ec) ? "fault.unreadable" : "fault.missing");
}

std::optional<std::string> ContentFaults::TemplateProblem(const std::string& path) {
  using NoltFramework::ResFram::Manager::ResourceManager;
  ResourceManager* resources = ResourceManager::Instance();
  if (engine::Template* loaded = resources->LoadResource<engine::Template>(path)) {
    resources->ReleaseResouce(loaded);
    return std::nullopt;
  }
  if (!NoltFramework::ResFram::ResFrameConfig::LoadFormAB()) {
    return FileProblem(engine::Runtime::Get().GetPlatform().ProjectFile(path));
  }
  const bool indexed = NoltFramework::ResFram::Manager::AssetBundleManager::Instance()->FindResourceItme(
                           NoltFramework::Util::Crc32::GetCrc32(path)) != nullptr;
  return Model::UiText(indexed ? "fault.unreadable" : "fault.missing");
}

std::string ContentFaults::TableProblem(const std::string& loadError) {
  // SerializeOpt's line for a text asset that is not in the bundles.
  return Model::UiText(loadError.starts_with("cant load TextAsset") ? "fault.missing" : "fault.unreadable");
}

void ContentFaults::TryShow() {
  if (pending_.empty() || !teller_ || !UIManager::Instance()->WndRoot()) return;
  teller_(pending_);
  pending_.clear();
}

}  // namespace GameData::Scripts::Service
