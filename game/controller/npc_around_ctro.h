#pragma once
// The orbit ring of a scripted character (its child "Around"): a halo and two glowing dots that
// circle the character, all in the character's colour from the character table.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/record/record.h"

namespace GameData::Scripts::Controller {

class NpcAroundCtro : public engine::Component {
  NOLT_COMPONENT("NpcAroundCtro")

 public:
  /// The ring's parent: the character.
  engine::Ref<engine::SceneObject> targetNpc;
  /// The ring's child 0, the halo.
  engine::Ref<engine::SceneObject> npcSmoke;
  /// The ring's children 1 and 2, the circling dots.
  engine::Ref<engine::SceneObject> npcRotate1;
  engine::Ref<engine::SceneObject> npcRotate2;
  /// Degrees per second.
  int32_t speed = 100;

  /// The fields template files set: speed.
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  /// Takes the character and the ring's three parts.
  void Awake() override;
  /// Colours the halo and the dots (images and trails) after the character, by its name.
  void OnEnable() override;
  /// Turns both dots about the character, counter-clockwise on screen.
  void FixedUpdate() override;

 private:
  /// The ring's child at index, or null.
  engine::SceneObject* Part(size_t index) const;
};

}  // namespace GameData::Scripts::Controller
