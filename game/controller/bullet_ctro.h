#pragma once
// A shot of the chapter-3 barrage: it flies on a curve towards its target object, turning to
// face where it goes, is stopped by a drawn line ("Shield", with a spark where it hits) and,
// when it reaches its target
// (tagged "Target"), shakes the camera, tells the story whom it hit (a shot that reaches 兵
// marks the switch "c3-FjmOutbreakByYsg" = "false" once) and goes back to the pool. It is aimed
// at one: it flies past the other targets, so a line in front of one shields that one whatever
// flies at the others (Model::Story's barrage constants say how the set piece is tuned).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/record/record.h"
#include "game/service/audio_svc.h"
#include "game/service/res_svc.h"
#include "game/sys/shot.h"

namespace GameData::Scripts::Controller {

class BulletCtro : public engine::Component, public Sys::Shot {
  NOLT_COMPONENT("BulletCtro")

 public:
  engine::Ref<Service::AudioSvc> audioSvc;
  engine::Ref<Service::ResSvc> resSvc;
  /// How far below the midpoint of shot and target the curve's centre lies (world units).
  float offset = 0;
  /// What the shot flies at.
  engine::Ref<engine::SceneObject> target;
  /// World units per second.
  int32_t speed = 5;

  /// Flies at target on a curve offset world units below the midpoint.
  void Aim(engine::SceneObject* aim, float curveOffset) override {
    target = aim;
    offset = curveOffset;
  }

  /// How far along its arc a shot aims each frame: the nearer the target, the straighter its way
  /// (at 0.85 the shots at one target keep within about a sixth of their way's length across).
  static constexpr float kArcFraction = 0.85f;

  /// The point the shot heads for from p when its target stands at t: kArcFraction of the way
  /// along the arc from p to t around the midpoint lowered by offset.
  static engine::Vec3 AimPoint(engine::Vec3 p, engine::Vec3 t, float offset);

  /// The fields template files set: offset, speed.
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  /// Takes the audio and resource services.
  void Awake() override;
  /// Plays the flight sound, on every reuse from the pool as well.
  void OnEnable() override;
  /// One step of the flight towards the target; a shot whose target has left the scene (been
  /// released or destroyed) goes back to the pool.
  void Update() override;
  /// A drawn line ("Shield") stops the shot with a spark; its target takes it, shakes the stage
  /// and tells the story. A shot named with "Recycle" ignores every contact.
  void OnTriggerEnter2D(engine::Collider2D* other) override;

 private:
  /// Back to the object pool.
  void Release();
  /// The blocked shot's spark where it stands (the effect releases itself).
  void Spark() const;
};

}  // namespace GameData::Scripts::Controller
