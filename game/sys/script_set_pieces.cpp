// The four chapter set pieces of ScriptSys: the chapter-3 door drag and barrage, the chapter-4
// chase and catch, and the chapter-4 muted-sound switch.
#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>

#include "engine/physics/collider2d.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "framework/util/math_util.h"
#include "framework/util/nolt_log.h"
#include "game/config/tag_const.h"
#include "game/controller/bullet_ctro.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/script_sys.h"
#include "game/ui/plot_wnd.h"

namespace GameData::Scripts::Sys {
namespace {

using engine::PointerEventData;
using engine::Ref;
using engine::SceneObject;
using NoltFramework::Util::NoltLog;

/// The story window, or null.
UIWnd::PlotWnd* StoryWindow() {
  PlotSys* plot = PlotSys::Instance();
  return plot ? plot->plotWnd.Get() : nullptr;
}

/// A dropped character's text stops catching the pointer: no further drags or taps reach it.
void StopCatchingThePointer(SceneObject* go) {
  // The change outlasts the set piece: it holds until Take turns raycastTarget back on when the
  // pooled object is handed out again.
  for (engine::Text* text : go->GetComponentsInChildren<engine::Text>(true)) text->raycastTarget = false;
}

/// The world-space bounds of the target's rectangle, for a target without a collider.
engine::Rect WorldBounds(const SceneObject* target) {
  const engine::Rect local = target->LocalRect();
  const engine::Affine2D world = target->WorldMatrix();
  // The bounds start inside out, so the first corner replaces all four values. All four corners
  // are transformed because a rotated target can have its world extremes at any of them. With a
  // plain shift of 347, a rectangle from -50 to 50 becomes 297 to 397.
  engine::Vec2 low{1e30f, 1e30f}, high{-1e30f, -1e30f};
  for (engine::Vec2 corner : {engine::Vec2{local.x, local.y}, engine::Vec2{local.x + local.width, local.y},
                              engine::Vec2{local.x, local.y + local.height},
                              engine::Vec2{local.x + local.width, local.y + local.height}}) {
    const engine::Vec3 p = world.Apply({corner.x, corner.y, 0});
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  return {low.x, low.y, high.x - low.x, high.y - low.y};
}

}  // namespace

// The result keeps the order of the names given; if 慕 and 营 are absent it is "慕、营". An inactive
// object still counts as standing, because FindGo does not look at activity.
std::string ScriptSys::Missing(std::initializer_list<const char*> names) const {
  std::string missing;
  for (const char* name : names) {
    if (FindGo(name)) continue;
    if (!missing.empty()) missing += "、";
    missing += name;
  }
  return missing;
}

void ScriptSys::DragTo(SceneObject* go, const PointerEventData& eventData) const {
  const engine::Camera* camera = uiCamera.Get();
  if (!go || !camera) return;
  // The depth is the camera's distance from the plane z = 0: a camera at z = -100 gives 100. It is
  // read at each drag event, so a camera that has moved is taken into account.
  const float depth = -camera->GetSceneObject()->Position().z;
  go->SetPosition(camera->ScreenToWorldPoint({eventData.position.x, eventData.position.y, depth}));
}

// The target must not be null; both callers test it first. The test takes one point, the object's
// position, so a character that merely overlaps the edge of the target does not count as dropped
// on it.
bool ScriptSys::Inside(const SceneObject* go, const SceneObject* target) {
  const auto* box = target->GetComponent<engine::BoxCollider2D>();
  return (box ? box->Bounds() : WorldBounds(target)).Contains(go->Position().xy());
}

namespace {

/// Warns that a set piece cannot run without its characters; true when all stand.
bool CastStands(const std::string& missing, const char* setPiece) {
  if (missing.empty()) return true;
  NoltLog::LogWarn(std::string("ScriptSys: the set piece ") + setPiece + " needs " + missing +
                   " in the scene; it does nothing");
  return false;
}

}  // namespace

// The drag callback only moves 危; the drop is judged when the pointer is let go. A target already
// standing in the scene is reused as it is, and then the size and position given here have no
// effect.
void ScriptSys::Script_c3_RepairTheDoor(const std::string&) {
  if (!CastStands(Missing({"危"}), "Script_c3_RepairTheDoor")) return;
  SceneObject* wei = FindGo("危");
  SceneObject* target = InsPointTarget({202, 274}, {347, 137});
  if (!target) return;
  // The callbacks stay on the listener after this method returns, so they hold Refs and test them
  // at each call instead of keeping plain pointers.
  const Ref<ScriptSys> self(this);
  const Ref<SceneObject> weiRef(wei), targetRef(target);
  OnDrag(wei, [self, weiRef](PointerEventData& eventData) {
    if (ScriptSys* sys = self.Get()) sys->DragTo(weiRef.Get(), eventData);
  });
  OnClickUp(wei, [self, weiRef, targetRef](PointerEventData&) {
    ScriptSys* sys = self.Get();
    SceneObject* character = weiRef.Get();
    SceneObject* door = targetRef.Get();
    if (!sys || !character) return;
    // The parent test rejects a target that has already left the scene node, so one target cannot
    // fire the hidden event for two drops.
    if (door && door->Parent() == sys->sceneTrs.Get() && Inside(character, door)) {
      sys->ReleaseGo(door);
      StopCatchingThePointer(character);
      // A good drop ends at this fixed place wherever inside the target the pointer let go.
      character->SetLocalPosition({509, 56, 0});
      sys->TargetHideEvent();
    } else {
      // A miss puts 危 back at its waiting place with both callbacks still bound, so the player can
      // try again.
      character->SetLocalPosition({963, 214, 0});
    }
  });
}

// Hides the dialogue for three seconds and starts one repeating task per target. With all five
// targets active and a shot each 0.2 seconds, that makes about 25 shots a second until "rel:tid"
// deletes the tasks.
void ScriptSys::Script_c3_FjmOutbreakByYsg(const std::string&) {
  if (!CastStands(Missing({"慕", "兵", "危", "巡", "逻", "营"}), "Script_c3_FjmOutbreakByYsg")) return;
  Service::TimerSvc* timer = timerSvc.Get();
  if (!timer) {
    NoltLog::LogError("ScriptSys: no timer service; the barrage does not start");
    return;
  }
  if (UIWnd::PlotWnd* wnd = StoryWindow()) wnd->ChangeDialogueActive(false);
  // The task looks the story window up again when it fires, since the window may have changed in
  // three seconds. Its id is not put in tidList, so "rel:tid" does not stop the dialogue from
  // coming back.
  timer->AddTimeTask(
      [](int32_t) {
        if (UIWnd::PlotWnd* wnd = StoryWindow()) wnd->ChangeDialogueActive(true);
      },
      3, Service::TimerSvc::TimeUnit::Second, 1);
  // The tags must be set before the loop, which picks its targets by tag and not by name. A child
  // that carries the tag from elsewhere gets a task too.
  AddTargetTag(BARRAGE_TARGETS);
  const Ref<ScriptSys> self(this);
  for (SceneObject* child : sceneTrs->Children()) {
    if (!child->ActiveInHierarchy() || !child->CompareTag(Config::TagConst::Target)) continue;
    const int32_t tid = timer->AddTimeTask(
        [self, target = Ref<SceneObject>(child)](int32_t) {
          if (ScriptSys* sys = self.Get()) sys->FireAt(target);
        },
        static_cast<double>(0.2f), Service::TimerSvc::TimeUnit::Second, 0);
    tidList.push_back(tid);
  }
}

// A shot is fired only while both 慕 and the target stand in the scene: a task that outlives
// its scene (a chapter end, a load) fires nothing.
void ScriptSys::FireAt(const Ref<SceneObject>& target) {
  SceneObject* aim = target.Get();
  // 慕 is looked up by name for each shot rather than captured, so the shots follow it when it
  // moves.
  SceneObject* shooter = FindGo("慕");
  SceneObject* scene = sceneTrs.Get();
  if (!aim || !shooter || !scene || aim->Parent() != scene || !aim->ActiveInHierarchy()) return;
  SceneObject* shot = Take(BULLET_PATH);
  if (!shot) return;
  auto* bullet = shot->GetComponent<Controller::BulletCtro>();
  if (!bullet) {
    NoltLog::LogError(std::string("ScriptSys: the shot ") + BULLET_PATH + " has no BulletCtro; it is put back");
    // The shot goes straight back to the resource service because it has not been put under the
    // scene node here yet, and ReleaseGo ignores objects with another parent.
    if (Service::ResSvc* res = resSvc.Get()) res->ReleaseObject(shot);
    return;
  }
  bullet->target = aim;
  shot->SetParent(scene, true);
  shot->SetPosition(shooter->Position());
  shot->SetLocalScale({1, 1, 1});
  // The trails are cleared after the shot has its position; cleared earlier, they could still
  // record the jump to 慕.
  ClearTrails(shot);
  bullet->offset = NoltFramework::Framework::Util::MathUtil::GetRandomValueFrom(std::span<const float>(randomValue));
}

// 危 moves towards the far point for four seconds while the player may grab it. Reaching the end
// releases it, a drop in the target ends the chase with the hidden event, and a drop elsewhere
// starts the run again.
void ScriptSys::Script_c4_WyaRunEastByFyf(const std::string&) {
  if (!CastStands(Missing({"危"}), "Script_c4_WyaRunEastByFyf")) return;
  SceneObject* wei = FindGo("危");
  SceneObject* target = InsPointTarget({100, 100}, {516, 400});
  if (!target) return;
  const Ref<ScriptSys> self(this);
  const Ref<SceneObject> weiRef(wei), targetRef(target);
  OnDrag(wei, [self, weiRef](PointerEventData& eventData) {
    ScriptSys* sys = self.Get();
    SceneObject* character = weiRef.Get();
    if (!sys || !character) return;
    // The run has to be paused before the object is moved, or the tween would go on pulling 危 away
    // from the pointer and could complete while it is held.
    engine::PauseTweensOf(character);
    sys->DragTo(character, eventData);
  });
  // A run left paused by an earlier catch of the same object must not restart with this one.
  engine::KillTweensOf(wei);
  // Completion means 危 got away. The object is released through ReleaseGo, which does nothing if
  // it has already left the scene.
  engine::DoLocalMove(wei, {950, 407, 0}, 4).OnComplete([self, weiRef] {
    if (ScriptSys* sys = self.Get()) sys->ReleaseGo(weiRef.Get());
  });
  OnClickUp(wei, [self, weiRef, targetRef](PointerEventData&) {
    ScriptSys* sys = self.Get();
    SceneObject* character = weiRef.Get();
    SceneObject* catchArea = targetRef.Get();
    if (!sys || !character) return;
    if (catchArea && catchArea->Parent() == sys->sceneTrs.Get() && Inside(character, catchArea)) {
      sys->ReleaseGo(catchArea);
      StopCatchingThePointer(character);
      character->SetLocalPosition({561, 350, 0});
      sys->TargetHideEvent();
    } else {
      // A missed drop starts the paused run over, so the release at its end becomes possible
      // again.
      engine::RestartTweensOf(character, true);
    }
  });
}

void ScriptSys::Script_c4_SayHelloToQiro(const std::string&) {
  Service::AudioSvc* audio = audioSvc.Get();
  const engine::AudioSource* channel = audio ? audio->uiAudio.Get() : nullptr;
  if (!channel) {
    NoltLog::LogWarn("ScriptSys: no interface sound channel; Script_c4_SayHelloToQiro records nothing");
    return;
  }
  // Any volume above zero counts as audible and records nothing; only a silent channel goes on.
  if (channel->Volume() > 0) return;
  Model::PlayerData* player = Model::PlayerData::Instance();
  const Model::PlayerData::SwitchDic* switches = player->SwitchEventDic();
  // The key alone decides: a switch that already exists keeps its value, whatever that is. With no
  // switch dictionary yet, the switch is treated as unset and is written.
  if (switches && switches->ContainsKey(MUTED_HELLO_SWITCH)) return;
  player->SetSwitchEvent(MUTED_HELLO_SWITCH, "true");
}

}  // namespace GameData::Scripts::Sys
