/*
 * Starts the resource framework and serves sounds, sprites and scene objects by name. InitSvc
 * checks the bundles, starts the managers and then routes scene assets through them. Sounds and
 * sprites share LoadKept, which remembers the resource item behind each name, while scene objects
 * go to and from the object manager's pool. Bundle trouble is reported to ContentFaults and does
 * not stop the boot; OnDestroy undoes the routing and drops the remembered items.
 */
#include "game/service/res_svc.h"

#include <filesystem>

#include "engine/asset/asset_bundle.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_file.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/object_manager.h"
#include "framework/resource/resource_manager.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/model/interface_text.h"
#include "game/service/content_faults.h"
#include "game/service/game_shell.h"

namespace GameData::Scripts::Config::Enum {

// Whatever is not wav counts as mp3, so a new member of the enum needs a case here.
const char* SuffixName(SoundsType type) { return type == SoundsType::wav ? "wav" : "mp3"; }

const char* SuffixName(ImgType type) { return type == ImgType::png ? "png" : "jpg"; }

}  // namespace GameData::Scripts::Config::Enum

namespace GameData::Scripts::Service {
namespace {

using NoltFramework::ResFram::Manager::AssetBundleManager;
using NoltFramework::ResFram::Manager::ObjectManager;
using NoltFramework::ResFram::Manager::ResourceManager;
using NoltFramework::Util::NoltLog;

/// Scene and template assets (sprites on images, clips on channels) come through the resource
/// manager, so in release mode they are read from the bundles like every other asset.
engine::ObjectId ResolveThroughResourceManager(const std::string& path, std::string_view) {
  engine::Asset* asset = ResourceManager::Instance()->LoadResource(path, engine::KindForPath(path));
  // An id of 0 tells the scene loader that there is no asset.
  return asset ? asset->GetInstanceId() : 0;
}

/// The configuration bundle's file, with what is wrong with it.
std::string ConfigPath(const AssetBundleManager& index) {
  std::string path = index.ABLoadPath() + AssetBundleManager::abConfigABName;
  return path + Service::ContentFaults::FileProblem(path);
}

/// Reads the asset index, then opens each bundle it names once: what keeps the game from its
/// assets (no bundle folder, an index or a bundle that does not open) is a content fault, told
/// at boot rather than as a black screen or a missing picture later.
void ReadAssetIndex() {
  AssetBundleManager* index = AssetBundleManager::Instance();
  const std::string folder = engine::Runtime::Get().GetPlatform().PackagedDataPath();
  std::error_code ec;
  // Looked up before the index is loaded, and used only to choose the message: a missing folder is
  // named itself, otherwise the index file is.
  bool hasFolder = std::filesystem::is_directory(folder, ec);
  if (!index->LoadAssetBundleConfig()) {
    Service::ContentFaults::Report(hasFolder ? Model::UiText("fault.index", {ConfigPath(*index)})
                                         : Model::UiText("fault.no_bundles", {folder}));
    // Without the index there are no bundle names to try.
    return;
  }
  for (const std::string& name : index->BundleNames()) {
    std::string path = index->ABLoadPath() + name;
    if (engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path)) {
      // Opening it was the whole test, so the bundle is let go before the next one is tried.
      bundle->Unload(false);
    } else {
      Service::ContentFaults::Report(Model::UiText("fault.bundle", {path, Service::ContentFaults::FileProblem(path)}));
    }
  }
}

}  // namespace

// The order matters: the index is read before the managers start, and the resolver is set last
// because it calls the resource manager.
void ResSvc::InitSvc() {
  ReadAssetIndex();
  ResourceManager::Instance()->Init(this);
  ResetObjectNodes();
  engine::SetSceneAssetResolver(ResolveThroughResourceManager);
}

// A missing child is logged and not replaced, so the returned node is null when "RecyclePoolTrs"
// is absent.
engine::SceneObject* ResSvc::ResetObjectNodes() {
  engine::SceneObject* so = GetSceneObject();
  engine::SceneObject* recyclePoolTrs = so->Find("RecyclePoolTrs");
  engine::SceneObject* sceneTrs = so->Find("SceneTrs");
  if (!recyclePoolTrs || !sceneTrs) {
    NoltLog::LogError("ResSvc: the service's object needs the children \"RecyclePoolTrs\" and \"SceneTrs\"");
  }
  ObjectManager::Instance()->Init(recyclePoolTrs, sceneTrs);
  return recyclePoolTrs;
}

void ResSvc::OnDestroy() {
  // Taken away first, so scene loading no longer leads to the resource manager while the kept
  // items are dropped.
  engine::SetSceneAssetResolver(nullptr);
  clips_.clear();
  for (Handles& handles : sprites_) handles.clear();
}

// Tries the kept item first. When that is no longer cached, the path is built, the asset loaded,
// and the old entry pointed at the new item instead of a second one being added. A failed load
// returns null and leaves the map as it was, so the next call tries again.
template <class T, class PathOf>
T* ResSvc::LoadKept(Handles& handles, const std::string& name, PathOf pathOf) {
  ResourceManager* resources = ResourceManager::Instance();
  auto kept = handles.find(name);
  if (kept != handles.end()) {
    if (engine::Asset* asset = resources->LoadCached(kept->second, T::kKind)) return asset->template As<T>();
  }
  const std::string path = pathOf(name);
  T* asset = resources->LoadResource<T>(path);
  if (!asset) return nullptr;
  if (kept != handles.end()) {
    kept->second = resources->CachedItem(path);
  } else {
    handles.emplace(name, resources->CachedItem(path));
  }
  return asset;
}

engine::AudioClip* ResSvc::LoadAudio(const std::string& name) {
  auto pathOf = [](const std::string& file) { return std::string(Config::PathDefine::SOUNDS_PATH) + file; };
  // The check only logs; the load is tried whatever it finds.
  if (GameShell::EditorTestOn()) {
    const std::string path = pathOf(name);
    std::error_code ec;
    if (!std::filesystem::exists(engine::Runtime::Get().GetPlatform().ProjectFile(path), ec)) {
      NoltLog::LogError("声音资源不存在：" + path);
    }
  }
  return LoadKept<engine::AudioClip>(clips_, name, pathOf);
}

engine::Sprite* ResSvc::LoadSprite(const std::string& path, Config::Enum::ImgType suffix) {
  const bool png = suffix == Config::Enum::ImgType::png;
  // The type chooses the map, since the key lacks the extension: the same path as jpg and as png
  // would otherwise share one entry.
  return LoadKept<engine::Sprite>(sprites_[png ? 1 : 0], path, [suffix](const std::string& stem) {
    return stem + "." + Config::Enum::SuffixName(suffix);
  });
}

engine::SceneObject* ResSvc::InstantiateObject(const std::string& path) {
  return ObjectManager::Instance()->InstantiateObject(path, true, true);
}

engine::SceneObject* ResSvc::InstantiateEffect(const std::string& name) {
  return InstantiateObject(std::string(Config::PathDefine::EFFECT_PRE_PATH) + name + ".prefab");
}

void ResSvc::ReleaseObject(engine::SceneObject* obj) { ObjectManager::Instance()->ReleaseObject(obj, -1, false, true); }

}  // namespace GameData::Scripts::Service
