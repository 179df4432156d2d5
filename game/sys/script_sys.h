#pragma once
// The scene-script system: the story's stage on screen. The story model runs the scene scripts
// and the set pieces' rules and keeps the stage's state (Model::StageActor); ScriptSys makes the
// story window's scene objects agree with it: it stands the actors up under the scene node from
// their templates (from the object manager's pools), moves them, shows and hides their orbit
// rings, binds their pointer reactions (a press, a set piece's drag and drop) back to the story,
// fires the barrage's shots and spawns effects, and releases what leaves the stage. It also
// answers the look-ups of script methods by exact name. Main thread only.
//
// With no scene node (no story window) the stage is not shown; the model's stage is whole all the
// same, and shows when the window opens. An object taken from the pool is made fresh: its tweens
// from an earlier use are killed, its pointer listener is removed and its text catches the pointer
// again.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/camera.h"
#include "engine/ui/pointer_event.h"
#include "framework/ui/ui_listener.h"
#include "framework/util/singleton.h"
#include "game/model/stage.h"
#include "game/model/story.h"
#include "game/model/story_state.h"
#include "game/service/audio_svc.h"
#include "game/service/res_svc.h"
#include "game/service/timer_svc.h"

namespace GameData::Scripts::Sys {

class ScriptSys : public NoltFramework::Util::MonoSingleton<ScriptSys> {
  NOLT_COMPONENT("ScriptSys")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Sys.ScriptSys";
  /// A script method: one text argument, no result.
  using Method = std::function<void(const std::string& scriptText)>;
  /// Pointer callbacks bound to scene objects.
  using PointerCallback = NoltFramework::UIFram::PointerCallback;

  /// Names of the black mask, tap target and line drawing templates and objects.
  static constexpr const char* BLACK_MASK = Model::Stage::kBlackMask;
  static constexpr const char* POINT_TARGET = Model::Stage::kPointTarget;
  static constexpr const char* LINE_RENDER = Model::Stage::kLineRender;
  /// Folder of the scripted objects' templates.
  static constexpr const char* NPC_PRE_PATH = Model::Stage::kNpcTemplateFolder;
  /// The shot template of the chapter-3 barrage.
  static constexpr const char* BULLET_PATH = Model::Stage::kBulletTemplate;
  /// The vertical offsets the barrage's shots draw from, in this order.
  static constexpr float randomValue[8] = {0.5f, -0.5f, 1, -1, 2, -3, 4, -4};
  /// Seconds between two shots of the barrage at one target, and the shots each target draws
  /// while 慕 fires (Model::Story::kBarrageFireSeconds).
  static constexpr double kShotSeconds = 0.2;
  /// Seconds a character dropped off its target takes to glide back.
  static constexpr float kMissedDropSeconds = 0.3f;
  /// The shake of a hit: seconds, and how far the stage jolts (canvas units).
  static constexpr float kShakeSeconds = 1;
  static constexpr float kShakeStrength = 10;
  static constexpr int32_t kShotsPerTarget =
      static_cast<int32_t>(Model::Story::kBarrageFireSeconds / kShotSeconds + 0.5);

  engine::Ref<Service::ResSvc> resSvc;
  engine::Ref<Service::AudioSvc> audioSvc;
  engine::Ref<Service::TimerSvc> timerSvc;
  /// The camera of the object tagged "UICamera": pointer positions become scene positions through it.
  engine::Ref<engine::Camera> uiCamera;
  /// The story window's "Scene/SceneTrs": every scripted object is a direct child of it.
  engine::Ref<engine::SceneObject> sceneTrs;
  /// The story window's "Scene/RecyclePoolTrs", where released objects wait.
  engine::Ref<engine::SceneObject> uiRecyclePoolTrs;
  /// The barrage's timer tasks while they run: 慕's aim, then one per target while she fires.
  std::vector<int32_t> tidList;

  /// Takes the three services and the UI camera. Once, at boot, before PlotSys.InitSys.
  void InitSys();

  /// The script method of that exact name ("Script", or a set piece "Script_c3_RepairTheDoor"),
  /// run on the story's stage; empty for any other name.
  Method GetMethod(std::string_view methodName);
  /// Whether a script method of that exact name exists (the table is fixed at build time).
  static bool HasMethod(std::string_view methodName);
  /// Runs every command of a scene script on the story's stage, in order.
  void Script(const std::string& scriptText);

  // --- The stage on screen --------------------------------------------------------------------
  /// Makes the scene's objects agree with the state's stage: actors that left are released, new
  /// ones stood up, the rest moved, ringed, tagged and bound as the state says; the barrage fires
  /// while the state says it does.
  void SyncStage(const Model::StoryState& state);
  /// Releases every object of the scene node and stands the state's stage up anew (a load).
  void RebuildStage(const Model::StoryState& state);
  /// Releases every object of the scene node and forgets the stage shown (the window closes).
  void ClearStage();
  /// The shake of a hit: the stage (the scene node and everything on it) jolts around its place
  /// for kShakeSeconds and comes back to it. The camera shows the interface too and stays put,
  /// and the background stays, so no control moves and no band shows at any screen shape. A
  /// shake still running ends first: quick hits never walk the stage away from its place.
  void ShakeStage();
  /// "ef": spawns "EF_" + name from the effect templates; the effect releases itself.
  void ScriptEffect(const std::string& name);
  /// The scene object that shows the actor with that id, or null.
  engine::SceneObject* ObjectOf(int32_t actorId) const;

  // --- Objects --------------------------------------------------------------------------------
  /// The first direct child of the scene node with exactly that name, or null.
  engine::SceneObject* FindGo(std::string_view name) const;
  /// Gives the object back to the object manager; nothing for null or an object no longer in the scene.
  void ReleaseGo(engine::SceneObject* go);
  /// The object's component of kind T, added first when it has none; null for a null object.
  template <class T>
  T* GetOrAddComponect(engine::SceneObject* go) {
    return go ? go->GetOrAddComponent<T>() : nullptr;
  }

 private:
  /// An actor as shown: its object and the state it was last brought to.
  struct Shown {
    engine::Ref<engine::SceneObject> object;
    Model::StageActor actor;
  };

  /// A new object for the actor (null when its template does not load).
  engine::SceneObject* Make(const Model::StageActor& actor);
  /// Brings the object to the actor's state; fresh: it was just made.
  void Apply(const Model::StageActor& actor, const Model::StageActor* last, engine::SceneObject* go);
  /// Binds the object's pointer reactions to the actor's.
  void Bind(const Model::StageActor& actor, engine::SceneObject* go);
  /// A character ("兵": named 兵; its text shows the name) or, for "BlackMask", the black mask;
  /// null when the template does not load.
  engine::SceneObject* InstantiateGo(const std::string& name);
  /// A character object takes its name, its tag, its disc in the character's colour and its name
  /// as text, shrunk for names longer than one character.
  void DressCharacter(engine::SceneObject* go, const std::string& name);
  /// Drops the trails of an object that was just put in its place, so that a pooled object draws
  /// no streak from where it stood before.
  static void ClearTrails(engine::SceneObject* go);
  /// An instance of the template at path from the pool, made fresh (see the file comment).
  engine::SceneObject* Take(const std::string& path);
  /// A new tap target of that size, its box collider of the same size.
  engine::SceneObject* MakePointTarget(engine::Vec2 size);
  /// Moves a dragged object so its world position is the pointer's, on the world plane z = 0.
  void DragTo(engine::SceneObject* go, const engine::PointerEventData& eventData) const;
  /// Whether the object's world position lies inside the tap target's world bounds.
  static bool Inside(const engine::SceneObject* go, const engine::SceneObject* target);
  /// The barrage starts (慕 aims, then fires at the objects of the actors tagged "Target"), or
  /// stops.
  void StartBarrage(const Model::StoryState& state);
  void StopBarrage();
  /// 慕 fires at each of aims: kShotsPerTarget shots, one every kShotSeconds.
  void Fire(const std::vector<engine::Ref<engine::SceneObject>>& aims);
  /// The timer task has run for the last time: tidList lets it go.
  void ForgetTask(int32_t tid);
  /// One shot of the barrage at target, from 慕; nothing when either has left the scene.
  void FireAt(const engine::Ref<engine::SceneObject>& target);

  std::map<int32_t, Shown> shown_;
  /// Actors just dropped off their target, until the stage next shows them.
  std::set<int32_t> missedDrops_;
  bool firing_ = false;
  /// Counts the barrages started and stopped; a timer task of an earlier one does nothing.
  uint32_t barrage_ = 0;
};

}  // namespace GameData::Scripts::Sys
