/*
 * Finds the string tables of the language being played and turns them into what the player reads:
 * an edition of the plot data and a set of interface words. Choose only records the language; the
 * story changes at the next Apply or Reapply, the interface at the next ApplyInterface. Both get
 * their tables through ReadTable, and two maps keep its result for each language, a failure too,
 * so a table's trouble is reported once.
 */
#include "game/service/story_language.h"

#include <filesystem>
#include <set>
#include <string_view>

#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/configer_manager.h"
#include "framework/resource/res_frame_config.h"
#include "framework/util/crc32.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/model/interface_text.h"
#include "game/service/content_faults.h"
#include "game/service/game_shell.h"

namespace GameData::Scripts::Service {
namespace {

using Config::PathDefine;
using NoltFramework::Util::NoltLog;

/// A language's table from the bundles (in developer mode, from the project's XML); nullopt when
/// there is none (one line says so) or it does not read (broken content).
std::optional<Model::StringTable> ReadTable(const std::string& xmlPath, const std::string& bytesPath,
                                            const std::string& language, const char* what) {
  std::optional<Model::StringTable> table;
  std::string source, why;
  bool missing = false;
  if (GameShell::EditorTestOn()) {
    source = xmlPath;
    const std::string file = engine::Runtime::Get().GetPlatform().ProjectFile(source);
    std::error_code ec;
    missing = !std::filesystem::exists(file, ec);
    if (!missing) table = Model::ReadStringTableFile(file, &why);
  } else {
    source = bytesPath;
    using NoltFramework::ResFram::Manager::AssetBundleManager;
    // The bundle index is asked by the CRC32 of the path, and only when assets load from bundles;
    // otherwise missing stays false and a failed load counts as content that does not read.
    missing = NoltFramework::ResFram::ResFrameConfig::LoadFormAB() &&
              !AssetBundleManager::Instance()->FindResourceItme(NoltFramework::Util::Crc32::GetCrc32(source));
    if (!missing) {
      std::shared_ptr<Model::StringTable> read =
          NoltFramework::ResFram::Manager::ConfigerManager::Instance()->LoadData<Model::StringTable>(source, &why);
      if (read) table = *read;
    }
  }
  // An absent table only logs, since the source text stands in; one that is there but fails to
  // read also goes to ContentFaults.
  if (missing) {
    NoltLog::LogError("StoryLanguage: the " + std::string(what) + " has no string table for \"" + language + "\" (" +
                      source + "); it " + (std::string_view(what) == "story" ? "plays in" : "shows") + " its source text (" +
                      Model::kSourceLanguage + ")");
  } else if (!table) {
    NoltLog::LogError("StoryLanguage: " + source + ": " + why);
    ContentFaults::Report(Model::UiText("fault.language", {source, ContentFaults::TableProblem(why)}));
  }
  return table;
}

}  // namespace

StoryLanguage::~StoryLanguage() { Model::InstallInterface(nullptr); }

void StoryLanguage::Choose(const std::string& language) {
  if (!Model::IsLanguageTag(language)) {
    NoltLog::LogError("StoryLanguage: \"" + language + "\" names no language (such as en or zh); the story stays in " +
                      language_);
    return;
  }
  if (language == language_) return;
  language_ = language;
  // With no edition data, Typography goes back to the source language's marks until Apply builds
  // the next edition. Choosing the same language again returns earlier and keeps the edition.
  edition_ = {};
}

const Model::StringTable* StoryLanguage::Table() {
  // The slot is made before the read, so a language without a table keeps its nullopt and is not
  // read again. Map entries do not move, so the returned pointer stays good when other languages
  // are added.
  auto [at, fresh] = storyTables_.try_emplace(language_);
  if (fresh) at->second = ReadTable(PathDefine::StringsXmlPath(language_), PathDefine::StringsBytePath(language_), language_, "story");
  return at->second ? &*at->second : nullptr;
}

std::shared_ptr<Model::PlotData> StoryLanguage::Apply(std::shared_ptr<Model::PlotData> source) {
  // Kept ahead of the early returns, so Reapply starts from the source plot data and not from an
  // edition of it.
  source_ = source;
  edition_ = {};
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

std::shared_ptr<Model::PlotData> StoryLanguage::Reapply() { return Apply(source_); }

void StoryLanguage::ApplyInterface() {
  if (language_ == Model::kSourceLanguage) {
    Model::InstallInterface(nullptr);
    return;
  }
  auto [at, fresh] = interfaces_.try_emplace(language_);
  if (fresh) {
    std::optional<Model::StringTable> table =
        ReadTable(PathDefine::InterfaceXmlPath(language_), PathDefine::InterfaceBytePath(language_), language_, "interface");
    if (table) {
      table->Language = language_;
      at->second = std::make_shared<Model::InterfaceText>(*table);
    }
  }
  Model::InstallInterface(at->second);
}

std::vector<std::string> StoryLanguage::Languages() const {
  std::set<std::string> languages{Model::kSourceLanguage};
  auto add = [&](std::string_view name, std::string_view prefix, std::string_view suffix) {
    // The name must be longer than both ends together: "en.xml" has 6 characters against 4 and
    // gives "en", while ".xml" has 4 and is dropped.
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size()) return;
    const std::string language(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    if (Model::IsLanguageTag(language)) languages.insert(language);
  };
  if (GameShell::EditorTestOn()) {
    std::error_code ec;
    const std::string folder = engine::Runtime::Get().GetPlatform().ProjectFile(PathDefine::INTERFACE_XML_FOLDER);
    // With ec passed, a folder that cannot be opened gives an empty walk instead of an exception,
    // and just the source language is listed.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      add(entry.path().filename().string(), "", ".xml");
    }
  } else {
    using NoltFramework::ResFram::Manager::AssetBundleManager;
    for (const std::string& name : AssetBundleManager::Instance()->AssetNames()) {
      add(name, PathDefine::INTERFACE_BYTE_PREFIX, ".bytes");
    }
  }
  return {languages.begin(), languages.end()};
}

}  // namespace GameData::Scripts::Service
