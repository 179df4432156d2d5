/*
 * Steers a pooled shot frame by frame until something ends its flight. Update asks AimPoint for a
 * fresh point from the current positions, turns the shot towards it and moves it one step, so the
 * curve follows a moving target. A contact, or the loss of the target, leads to Release. The
 * services are fetched in Awake and looked up again at each use, and a missing one merely skips
 * its effect.
 */
#include "game/controller/bullet_ctro.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/physics/collider2d.h"
#include "engine/runtime/runtime.h"
#include "game/config/tag_const.h"
#include "game/model/stage.h"
#include "game/sys/plot_sys.h"
#include "game/sys/script_sys.h"

namespace GameData::Scripts::Controller {
namespace {

constexpr float kPi = 3.14159265358979f;

/// Spherical interpolation of two vectors of the xy plane: the direction turns by the shorter
/// way (half a turn counter-clockwise when they are opposite), the length goes linearly.
engine::Vec3 Slerp(engine::Vec3 from, engine::Vec3 to, float t) {
  const float fromLength = from.xy().Length(), toLength = to.xy().Length();
  const float length = engine::Lerp(fromLength, toLength, t);
  // A vector without length has no direction to turn from or to, so the blend is a straight one.
  if (fromLength == 0 || toLength == 0) return engine::Lerp(from, to, t);
  const float fromAngle = std::atan2(from.y, from.x);
  // The difference of two angles can exceed half a turn, so the loops fold it into (-pi, pi]: from
  // 170 to -170 degrees gives -340, which becomes a turn of 20.
  float turn = std::atan2(to.y, to.x) - fromAngle;
  while (turn > kPi) turn -= 2 * kPi;
  while (turn <= -kPi) turn += 2 * kPi;
  const float angle = fromAngle + turn * t;
  return {std::cos(angle) * length, std::sin(angle) * length, engine::Lerp(from.z, to.z, t)};
}

}  // namespace

const engine::rec::TypeDesc& BulletCtro::Describe() {
  static const engine::rec::TypeDesc& d = engine::rec::RecordBuilder<BulletCtro>("BulletCtro")
                                              .Field("offset", &BulletCtro::offset)
                                              .Field("speed", &BulletCtro::speed)
                                              .Build();
  return d;
}

// A positive offset bows a level flight upwards. From (0, 0) to (10, 0) with offset 5 the centre
// is (5, -5), the arc runs from 135 to 45 degrees, and 0.85 of it ends at 58.5 degrees, about
// (8.7, 1.0).
engine::Vec3 BulletCtro::AimPoint(engine::Vec3 p, engine::Vec3 t, float offset) {
  const engine::Vec3 centre = (p + t) * 0.5f - engine::Vec3{0, offset, 0};
  return centre + Slerp(p - centre, t - centre, kArcFraction);
}

void BulletCtro::Awake() {
  audioSvc = Service::AudioSvc::Instance();
  resSvc = Service::ResSvc::Instance();
}

void BulletCtro::OnEnable() {
  if (Service::AudioSvc* audio = audioSvc.Get()) audio->PlayUIAudio("子弹飞过.mp3", false);  // untranslated: a sound file
}

void BulletCtro::Spark() const {
  Service::ResSvc* res = resSvc.Get();
  if (!res) return;
  engine::SceneObject* spark = res->InstantiateObject(Model::Stage::EffectTemplate(Model::Stage::kBlockedShotEffect));
  if (!spark) return;
  const engine::Vec3 at = GetSceneObject()->Position();
  spark->SetPosition({at.x, at.y, 0});
}

void BulletCtro::Release() {
  if (Service::ResSvc* res = resSvc.Get()) res->ReleaseObject(GetSceneObject());
}

void BulletCtro::OnTriggerEnter2D(engine::Collider2D* other) {
  engine::SceneObject* shot = GetSceneObject();
  if (!other || shot->Name().find("Recycle") != std::string::npos) return;
  const engine::SceneObject* touched = other->GetSceneObject();
  if (touched->CompareTag(Config::TagConst::Shield)) {
    // Spark reads the shot's position, so it comes before the shot is given back to the pool.
    Spark();
    Release();
  } else if (touched == target.Get() && touched->CompareTag(Config::TagConst::Target)) {
    if (Sys::ScriptSys* stage = Sys::ScriptSys::Instance()) stage->ShakeStage();
    Release();
    if (Sys::PlotSys* plot = Sys::PlotSys::Instance()) plot->HitActor(touched->Name());
  }
}

void BulletCtro::Update() {
  const engine::SceneObject* aim = target.Get();
  if (!aim || !aim->ActiveInHierarchy()) {
    Release();
    return;
  }
  engine::SceneObject* shot = GetSceneObject();
  const engine::Vec3 p = shot->Position();
  const engine::Vec3 a = AimPoint(p, aim->Position(), offset);
  const engine::Vec3 way = a - p;
  const float distance = way.Length();
  // With no way to go there is no heading, and the division by distance below would fail.
  if (distance == 0) return;
  const engine::Vec3 euler = shot->LocalEulerAngles();
  const float parentTurn = shot->Parent() ? shot->Parent()->WorldMatrix().RotationDegrees() : 0;
  // The heading is a world angle but the object takes a local one, so the parent's turn comes off:
  // heading 90 under a parent turned by 30 is set as 60.
  shot->SetLocalEulerAngles({euler.x, euler.y, std::atan2(way.y, way.x) * 180.0f / kPi - parentTurn});
  const float step = static_cast<float>(speed) * engine::Runtime::Get().GetClock().DeltaTime();
  // A step that would pass the aim point lands on it instead. At speed 5 and 1/60 s a step is
  // about 0.083 units.
  shot->SetPosition(step >= distance ? a : p + way * (step / distance));
}

}  // namespace GameData::Scripts::Controller
