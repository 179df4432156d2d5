#pragma once
// The resource service: starts the resource framework at boot and turns short names into asset
// paths for the windows, systems and scene scripts (sounds under "Assets/GameData/Sounds/",
// sprites by path and image type, scene objects from templates, effects by name).
#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/asset/asset.h"
#include "engine/core/scene_object.h"
#include "framework/resource/resource_items.h"
#include "framework/util/singleton.h"

namespace GameData::Scripts::Config::Enum {

/// Sound file types; a member's name is the file extension.
enum class SoundsType : int32_t { mp3 = 0, wav = 1 };
/// Image file types; a member's name is the file extension.
enum class ImgType : int32_t { jpg = 0, png = 1 };

/// "mp3" or "wav".
const char* SuffixName(SoundsType type);
/// "jpg" or "png".
const char* SuffixName(ImgType type);

}  // namespace GameData::Scripts::Config::Enum

namespace GameData::Scripts::Service {

class ResSvc : public NoltFramework::Util::MonoSingleton<ResSvc> {
  NOLT_COMPONENT("ResSvc")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Service.ResSvc";

  /// Reads the asset index and opens each bundle it names once (what does not open is a content
  /// fault, Service::ContentFaults), starts the resource manager's loading routine on this component,
  /// brings up the object manager with this object's children "RecyclePoolTrs" and "SceneTrs",
  /// and makes scene and template files take their assets through the resource manager.
  void InitSvc();
  /// Points the object manager at this object's children "RecyclePoolTrs" and "SceneTrs" (boot,
  /// and whenever the story window that held the scene closes); returns the recycle node.
  engine::SceneObject* ResetObjectNodes();

  /// The clip "Assets/GameData/Sounds/" + name (extension included; music passes "BGM/" + its
  /// file name), or null. In developer mode a missing file is reported first. A clip loaded
  /// before and still cached costs one look-up by name (the resource manager counts the
  /// reference all the same).
  engine::AudioClip* LoadAudio(const std::string& name);
  /// The sprite at path + "." + the suffix's name, or null; one look-up when loaded before and
  /// still cached, as LoadAudio.
  engine::Sprite* LoadSprite(const std::string& path, Config::Enum::ImgType suffix);
  /// A new (or pooled) instance of the template at path, under the scene node; null when the
  /// template does not load.
  engine::SceneObject* InstantiateObject(const std::string& path);
  /// An instance of "Assets/GameData/Prefabs/Effect/" + name + ".prefab", as InstantiateObject.
  engine::SceneObject* InstantiateEffect(const std::string& name);
  /// Gives an instance back to the object manager's pool (under the recycle node).
  void ReleaseObject(engine::SceneObject* obj);

 protected:
  /// Gives scene and template files back their default asset loading.
  void OnDestroy() override;

 private:
  /// The resource manager's item of each asset loaded through this service, by the name the
  /// caller gave, so that asking again builds no path and works out no CRC.
  using Handles = std::unordered_map<std::string, std::shared_ptr<NoltFramework::ResFram::Item::ResouceItem>>;
  /// The asset of name through its kept item while that stays cached; else loaded by
  /// pathOf(name), its item kept for the next time.
  template <class T, class PathOf>
  T* LoadKept(Handles& handles, const std::string& name, PathOf pathOf);

  Handles clips_;
  std::array<Handles, 2> sprites_;  ///< by image type
};

}  // namespace GameData::Scripts::Service
