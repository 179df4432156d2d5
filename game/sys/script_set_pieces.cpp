// What the chapter set pieces need of the scene: a dragged character following the pointer, the
// drop judged against the tap target's bounds, and the barrage's shots. Their rules are the story
// model's.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "framework/util/math_util.h"
#include "framework/util/nolt_log.h"
#include "game/config/tag_const.h"
#include "game/sys/script_sys.h"
#include "game/sys/shot.h"

namespace GameData::Scripts::Sys {
namespace {

using engine::PointerEventData;
using engine::Ref;
using engine::SceneObject;
using NoltFramework::Util::NoltLog;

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

// 慕 takes aim first; then one task per target fires its shots, and each task leaves tidList with
// its last shot, so a spent task's id (which the timer hands out again) is never deleted later. A
// task that runs after its barrage stopped (a deletion waits for the timer's next tick) does
// nothing: every task knows the barrage it belongs to.
void ScriptSys::StartBarrage(const Model::StoryState& state) {
  Service::TimerSvc* timer = timerSvc.Get();
  if (!timer) {
    NoltLog::LogError("ScriptSys: no timer service; the barrage does not start");
    return;
  }
  firing_ = true;
  const uint32_t barrage = ++barrage_;
  std::vector<Ref<SceneObject>> aims;
  for (const Model::StageActor& actor : state.stage) {
    SceneObject* target = ObjectOf(actor.id);
    if (actor.tag == Config::TagConst::Target && target && target->ActiveInHierarchy()) aims.emplace_back(target);
  }
  const Ref<ScriptSys> self(this);
  const int32_t aiming = timer->AddTimeTask(
      [self, aims, barrage](int32_t tid) {
        ScriptSys* sys = self.Get();
        if (!sys || sys->barrage_ != barrage) return;
        sys->ForgetTask(tid);
        sys->Fire(aims);
      },
      Model::Story::kBarrageAimSeconds - kShotSeconds, Service::TimerSvc::TimeUnit::Second, 1);
  tidList.push_back(aiming);
}

void ScriptSys::Fire(const std::vector<Ref<SceneObject>>& aims) {
  Service::TimerSvc* timer = timerSvc.Get();
  if (!timer) return;
  const Ref<ScriptSys> self(this);
  const uint32_t barrage = barrage_;
  for (const Ref<SceneObject>& aim : aims) {
    auto fired = std::make_shared<int32_t>(0);
    const int32_t tid = timer->AddTimeTask(
        [self, aim, fired, barrage](int32_t task) {
          ScriptSys* sys = self.Get();
          if (!sys || sys->barrage_ != barrage) return;
          sys->FireAt(aim);
          if (++*fired == kShotsPerTarget) sys->ForgetTask(task);
        },
        kShotSeconds, Service::TimerSvc::TimeUnit::Second, kShotsPerTarget);
    tidList.push_back(tid);
  }
}

void ScriptSys::ForgetTask(int32_t tid) { std::erase(tidList, tid); }

void ScriptSys::StopBarrage() {
  firing_ = false;
  ++barrage_;
  if (Service::TimerSvc* timer = timerSvc.Get()) {
    for (int32_t tid : tidList) timer->DelTimeTask(tid);
  }
  tidList.clear();
}

// A shot is fired only while both 慕 and the target stand in the scene: a task that outlives
// its scene (a chapter end, a load) fires nothing.
void ScriptSys::FireAt(const Ref<SceneObject>& target) {
  SceneObject* aim = target.Get();
  SceneObject* shooter = FindGo("慕");  // untranslated: a cast name
  SceneObject* scene = sceneTrs.Get();
  if (!aim || !shooter || !scene || aim->Parent() != scene || !aim->ActiveInHierarchy()) return;
  SceneObject* shot = Take(BULLET_PATH);
  if (!shot) return;
  auto* flight = shot->GetComponent<Shot>();
  if (!flight) {
    NoltLog::LogError(std::string("ScriptSys: the shot ") + BULLET_PATH + " has no BulletCtro; it is put back");
    if (Service::ResSvc* res = resSvc.Get()) res->ReleaseObject(shot);
    return;
  }
  shot->SetParent(scene, true);
  shot->SetPosition(shooter->Position());
  shot->SetLocalScale({1, 1, 1});
  ClearTrails(shot);
  flight->Aim(aim, NoltFramework::Framework::Util::MathUtil::GetRandomValueFrom(std::span<const float>(randomValue)));
}

}  // namespace GameData::Scripts::Sys
