#include "game/service/story_language.h"

#include <filesystem>

#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/configer_manager.h"
#include "framework/resource/res_frame_config.h"
#include "framework/util/crc32.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/service/content_faults.h"
#include "game/service/game_shell.h"

namespace GameData::Scripts::Service {
namespace {

using Config::PathDefine;
using NoltFramework::Util::NoltLog;

}  // namespace

void StoryLanguage::Choose(const std::string& language) {
  if (!Model::IsLanguageTag(language)) {
    NoltLog::LogError("StoryLanguage: \"" + language + "\" names no language (such as en or zh); the story stays in " +
                      language_);
    return;
  }
  if (language == language_) return;
  language_ = language;
  tableRead_ = false;
  table_.reset();
  edition_ = {};
}

const Model::StringTable* StoryLanguage::Table() {
  if (tableRead_) return table_ ? &*table_ : nullptr;
  tableRead_ = true;
  std::string source, why;
  bool missing = false;
  if (GameShell::EditorTestOn()) {
    source = PathDefine::StringsXmlPath(language_);
    const std::string file = engine::Runtime::Get().GetPlatform().ProjectFile(source);
    std::error_code ec;
    missing = !std::filesystem::exists(file, ec);
    if (!missing) table_ = Model::ReadStringTableFile(file, &why);
  } else {
    source = PathDefine::StringsBytePath(language_);
    using NoltFramework::ResFram::Manager::AssetBundleManager;
    missing = NoltFramework::ResFram::ResFrameConfig::LoadFormAB() &&
              !AssetBundleManager::Instance()->FindResourceItme(NoltFramework::Util::Crc32::GetCrc32(source));
    if (!missing) {
      std::shared_ptr<Model::StringTable> read =
          NoltFramework::ResFram::Manager::ConfigerManager::Instance()->LoadData<Model::StringTable>(source, &why);
      if (read) table_ = *read;
    }
  }
  if (missing) {
    NoltLog::LogError("StoryLanguage: the story has no string table for \"" + language_ + "\" (" + source +
                      "); it plays in its source text (" + Model::kSourceLanguage + ")");
  } else if (!table_) {
    NoltLog::LogError("StoryLanguage: " + source + ": " + why);
    ContentFaults::Report("读取语言表失败：" + source + ContentFaults::TableProblem(why));
  }
  return table_ ? &*table_ : nullptr;
}

std::shared_ptr<Model::PlotData> StoryLanguage::Apply(std::shared_ptr<Model::PlotData> source) {
  if (!source || language_ == Model::kSourceLanguage) return source;
  const Model::StringTable* table = Table();
  if (!table) return source;
  edition_ = Model::MakeEdition(*source, *table);
  edition_.language = language_;
  if (edition_.Translated() == edition_.strings) {
    NoltLog::Log("StoryLanguage: " + edition_.Summary());
  } else {
    NoltLog::LogWarn("StoryLanguage: " + edition_.Summary() + " (nolt-plot strings check --language " + language_ +
                     " lists them)");
  }
  return edition_.data;
}

}  // namespace GameData::Scripts::Service
