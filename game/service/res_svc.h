#pragma once
// The resource service: starts the resource framework at boot and turns short names into asset
// paths for the windows, systems and scene scripts (sounds under "Assets/GameData/Sounds/",
// sprites by path and image type, scene objects from templates, effects by name).
#include <string>

#include "engine/asset/asset.h"
#include "engine/core/scene_object.h"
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
  /// file name), or null. In developer mode a missing file is reported first.
  engine::AudioClip* LoadAudio(const std::string& name);
  /// The sprite at path + "." + the suffix's name, or null.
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
};

}  // namespace GameData::Scripts::Service
