#pragma once
// The scene-script system: stages the story window's scene. It runs scene scripts (the language
// of scene_script.h) that stand scripted objects up under the scene node, move and release them,
// show and hide a character's orbit ring, put down tap targets that fire the current item's
// hidden event, make objects tappable so a tap jumps the story, add to properties and spawn
// effects; it hosts the four chapter set pieces (script_set_pieces.cpp); and it answers the story
// window's look-ups of script methods by exact name. Main thread only.
//
// Where a script does not fit the scene, the command item is skipped with one warning naming the
// command, the item and the plot item that ran it, and the rest of the script runs: a name that
// stands nowhere in the scene ("ins-ar", "move", "mr", "insUIListener"), a number that does not
// read, too few fields. A type that names no command is ignored silently, as are "rel" of a name
// not in the scene and "ins" of a name that already stands there. With no scene node (no story
// window) a script does nothing but warn once per run of Script.
//
// A set piece whose characters are not in the scene warns once, naming them, and does nothing.
//
// Every object a script makes comes from the object manager through ResSvc and goes back to its
// pool. An object taken from the pool is made fresh: its tweens from an earlier use are killed,
// its pointer listener is removed and its text catches the pointer again.
#include <cstdint>
#include <functional>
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
  static constexpr const char* BLACK_MASK = "BlackMask";
  static constexpr const char* POINT_TARGET = "PointTarget";
  static constexpr const char* LINE_RENDER = "LineRender";
  /// Folder of the scripted objects' templates.
  static constexpr const char* NPC_PRE_PATH = "Assets/GameData/Prefabs/Npc/";
  /// The template an "ins" item of this name is made from: the black mask, tap target and line
  /// drawing have their own, every other name is a character on the common template.
  static std::string TemplateFor(const std::string& insName);
  /// The template of the effect an "ef:NAME" command makes.
  static std::string EffectTemplate(const std::string& name);
  /// Glyph size of a one-character name on a character's disc.
  static constexpr int kNameFontSize = 84;
  /// The shot template of the chapter-3 barrage.
  static constexpr const char* BULLET_PATH = "Assets/GameData/Prefabs/UI/Bullet.prefab";

  engine::Ref<Service::ResSvc> resSvc;
  engine::Ref<Service::AudioSvc> audioSvc;
  engine::Ref<Service::TimerSvc> timerSvc;
  /// The camera of the object tagged "UICamera": pointer positions become scene positions through it.
  engine::Ref<engine::Camera> uiCamera;
  /// The story window's "Scene/SceneTrs": every scripted object is a direct child of it.
  engine::Ref<engine::SceneObject> sceneTrs;
  /// The story window's "Scene/RecyclePoolTrs", where released objects wait.
  engine::Ref<engine::SceneObject> uiRecyclePoolTrs;
  /// Repeating timer tasks started by set pieces, ended together by "rel:tid".
  std::vector<int32_t> tidList;

  /// Takes the three services and the UI camera. Once, at boot, before PlotSys.InitSys.
  void InitSys();

  /// The script method of that exact name ("Script", or a set piece "Script_c3_RepairTheDoor"),
  /// bound to this system; empty for any other name.
  Method GetMethod(std::string_view methodName);
  /// Whether a script method of that exact name exists (the table is fixed at build time).
  static bool HasMethod(std::string_view methodName);

  /// Runs every command of a scene script, in order.
  void Script(const std::string& scriptText);

  // --- Command handlers (the argument text of one command) -----------------------------------
  /// "ins": stands characters, the black mask, a tap target or the line drawing up.
  void ScriptInsGo(const std::string& scriptText);
  /// "ins-ar": shows orbit rings, for good or for a whole number of seconds.
  void ScriptInsAround(const std::string& scriptText);
  /// "rel": releases objects by name; the item tid ends the set pieces' timers (see the .cpp).
  void ScriptRelGo(const std::string& scriptText);
  /// "move" (isRel false) and "mr" (true): tweens objects to positions, releasing them after for "mr".
  void ScriptMoveGo(const std::string& scriptText, bool isRel);
  /// "point": a tap target whose press fires the hidden event.
  void PointTargetHideEvent(const std::string& scriptText);
  /// Types containing "insUIListener": a press on the object jumps the story to type + "-" + name.
  void ScriptInsUIListener(const std::string& scriptText, const std::string& type);
  /// "relUIListener": every scene object stops reacting to the pointer.
  void ScriptRelUIListener(const std::string& scriptText);
  /// "pro": adds whole numbers to properties.
  void ScriptProperty(const std::string& scriptText);
  /// "ef": spawns "EF_" + name from the effect templates; the effect releases itself.
  void ScriptEffect(const std::string& scriptText);

  // --- Objects --------------------------------------------------------------------------------
  /// The first direct child of the scene node with exactly that name, or null.
  engine::SceneObject* FindGo(std::string_view name) const;
  /// A fresh instance of NPC_PRE_PATH + name + ".prefab" under the scene node, named name and
  /// tagged "Npc"; null when the template does not load.
  engine::SceneObject* InstantiateGo(const std::string& name);
  /// A character ("兵+": named 兵, ring on; "兵": ring off; its text shows the name) or, for
  /// "BlackMask", the black mask, at local position (x, y, 0); null when the template does not load.
  engine::SceneObject* InstantiateGo(const std::string& name, float x, float y);
  /// Gives the object back to the object manager; nothing for null or an object no longer in the scene.
  void ReleaseGo(engine::SceneObject* go);
  /// The tap target standing in the scene, or a new one of that size at that position, without
  /// a listener.
  engine::SceneObject* InsPointTarget(engine::Vec2 size, engine::Vec2 position);
  /// A new line drawing at its template's own place, named "LineRender".
  engine::SceneObject* InsLineRender();
  /// A new tap target of that size at that position (even when one stands) whose press fires the
  /// hidden event and releases the target.
  engine::SceneObject* PointTargetHideEvent(engine::Vec2 size, engine::Vec2 position);
  /// The story window applies the current item's hidden event, if it has one.
  void TargetHideEvent();
  /// Tags "Target" every object of the "|"-separated names that stands in the scene.
  void AddTargetTag(const std::string& names);

  // --- Pointer listeners (one callback per kind and object, replacing an earlier one) --------
  void OnClickDown(engine::SceneObject* go, PointerCallback callback);
  void OnClickUp(engine::SceneObject* go, PointerCallback callback);
  void OnDrag(engine::SceneObject* go, PointerCallback callback);
  /// Removes the object's pointer listener, so it no longer reacts to the pointer.
  void ReleaseUIListener(engine::SceneObject* go);
  /// The object's component of kind T, added first when it has none; null for a null object.
  template <class T>
  T* GetOrAddComponect(engine::SceneObject* go) {
    return go ? go->GetOrAddComponent<T>() : nullptr;
  }

  // --- Chapter set pieces (script_set_pieces.cpp); the argument is ignored --------------------
  /// Chapter 3: drag 危 onto the door.
  void Script_c3_RepairTheDoor(const std::string& scriptText);
  /// Chapter 3: 慕's barrage at 兵, 危, 巡, 逻 and 营.
  void Script_c3_FjmOutbreakByYsg(const std::string& scriptText);
  /// Chapter 4: 危 runs east; catch it and drag it into the target.
  void Script_c4_WyaRunEastByFyf(const std::string& scriptText);
  /// Chapter 4: records that the interface sound is muted.
  void Script_c4_SayHelloToQiro(const std::string& scriptText);

  /// The vertical offsets the barrage's shots draw from, in this order.
  static constexpr float randomValue[8] = {0.5f, -0.5f, 1, -1, 2, -3, 4, -4};
  /// The barrage's targets, and the one whose hit sets the switch.
  static constexpr const char* BARRAGE_TARGETS = "兵|危|巡|逻|营";
  /// The switch a shot on 兵 sets to "false", and the switch of a muted greeting.
  static constexpr const char* OUTBREAK_SWITCH = "c3-FjmOutbreakByYsg";
  static constexpr const char* MUTED_HELLO_SWITCH = "c4-关闭音效和Qiro打招呼";

 private:
  /// Warns that one item of a command was skipped, naming the command and the plot item.
  void Skip(const std::string& command, const std::string& item, const std::string& reason) const;
  /// The object named name, or null with the skip warning.
  engine::SceneObject* Standing(const std::string& command, const std::string& item, const std::string& name) const;
  /// A character object takes its name (without "+"), its tag, its ring on or off, its disc in
  /// the character's colour and its name as text, shrunk for names longer than one character.
  void DressCharacter(engine::SceneObject* go, const std::string& name);
  /// Drops the trails of an object that was just put in its place, so that a pooled object draws
  /// no streak from where it stood before.
  static void ClearTrails(engine::SceneObject* go);
  /// An instance of the template at path from the pool, made fresh (see the file comment).
  engine::SceneObject* Take(const std::string& path);
  /// A new tap target of that size at that position, its box collider of the same size.
  engine::SceneObject* MakePointTarget(engine::Vec2 size, engine::Vec2 position);
  /// The names among the list that stand nowhere in the scene, joined by "、"; "" when all stand.
  std::string Missing(std::initializer_list<const char*> names) const;
  /// Moves a dragged object so its world position is the pointer's, on the world plane z = 0.
  void DragTo(engine::SceneObject* go, const engine::PointerEventData& eventData) const;
  /// Whether the object's world position lies inside the tap target's world bounds.
  static bool Inside(const engine::SceneObject* go, const engine::SceneObject* target);
  /// One shot of the barrage at target, from 慕; nothing when either has left the scene.
  void FireAt(const engine::Ref<engine::SceneObject>& target);

  /// The command the handlers are running, for the skip warnings.
  std::string running_;
};

}  // namespace GameData::Scripts::Sys
