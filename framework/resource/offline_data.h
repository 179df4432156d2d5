#pragma once
// Offline data: a snapshot of a template's node tree, taken when the template is authored and
// stored in the template file through the components' described fields, so every instance
// carries it. The object manager restores a pooled instance from it (ResetProp) before handing
// the instance out again: one pass over its nodes instead of a new instantiation.
//
// The snapshot's arrays are parallel: index i of every per-node array describes allPoint[i],
// the nodes of the tree in depth-first order, the root first, inactive ones included. Rotations
// are the nodes' local Euler angles in degrees, the form the engine's nodes hold.
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/trail_renderer.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace engine::rec {
struct TypeDesc;
}

namespace NoltFramework::ResFram::OfflineData {

/// The snapshot of a plain template: placement, active state and child count of every node, and
/// its first rigid body and collider.
class OfflineDataBase : public engine::Component {
  NOLT_COMPONENT("OfflineDataBase")
 public:
  /// The first rigid body and the first collider of the tree, inactive parts included.
  engine::Ref<engine::Rigidbody2D> rigi;
  engine::Ref<engine::Collider2D> coll;
  std::vector<engine::Ref<engine::SceneObject>> allPoint;
  std::vector<int32_t> allPointChildCount;
  std::vector<bool> allPointActive;  ///< own active state; files hold it as 1 / 0
  std::vector<engine::Vec3> v3Pos;
  std::vector<engine::Vec3> v3Scale;
  std::vector<engine::Vec3> rot;

  /// Puts the tree back into its recorded shape: placement and active state of every recorded
  /// node still there, and destroys children added since, except instances of the object manager
  /// (their owners release them); the rigid body stops moving. The collider needs nothing: it
  /// follows its object's restored placement. A snapshot whose arrays disagree in length
  /// restores nothing.
  virtual void ResetProp();
  /// Takes the snapshot of this object's tree (an authoring step; the game never calls it).
  virtual void BindData();

  /// The fields template files carry (Fields() returns the same).
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  /// Whether every per-node array of the base snapshot has allPoint's length; logs when not.
  bool BaseArraysAgree() const;
  /// Active state and extra children of node i, as the base restore does them.
  void RestoreActiveAndChildren(size_t i, engine::SceneObject& node) const;
  /// Logs that the snapshot on this object is inconsistent.
  void LogBadSnapshot(std::string_view what) const;
  /// Clears and restarts every emitter of the list (the variants' effects restore).
  static void RestartEmitters(const std::vector<engine::Ref<engine::ParticleEmitter>>& emitters);
};

/// The snapshot of a window template: every node becomes a layout node, and its rectangle is
/// recorded too (pivot, anchors, size, anchored position with the node's z); and every particle
/// emitter of the tree.
class UIOfflineDataBase : public OfflineDataBase {
  NOLT_COMPONENT("UIOfflineDataBase")
 public:
  std::vector<engine::Ref<engine::ParticleEmitter>> particle;
  std::vector<engine::Vec2> anchorMax;
  std::vector<engine::Vec2> anchorMin;
  std::vector<engine::Vec2> pivot;
  std::vector<engine::Vec2> sizeDelta;
  std::vector<engine::Vec3> anchoredPos;

  /// Restores the placement and rectangle of every recorded layout node, then active states and
  /// extra children as the base restore does; stops the rigid body; clears and restarts every emitter.
  void ResetProp() override;
  /// Makes every node of the tree a layout node, then records it with its rectangle, and the emitters.
  void BindData() override;

  /// The fields template files carry, the base snapshot's first.
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }
};

/// The snapshot of an effect template: the base snapshot, and every particle emitter and trail of
/// the tree (inactive parts included).
class EffectOfflineData : public OfflineDataBase {
  NOLT_COMPONENT("EffectOfflineData")
 public:
  std::vector<engine::Ref<engine::ParticleEmitter>> particle;
  std::vector<engine::Ref<engine::TrailRenderer>> trailRe;

  /// The base restore, then every emitter cleared and restarted and every trail cleared.
  void ResetProp() override;
  /// The base snapshot, then the emitters and trails.
  void BindData() override;

  /// The fields template files carry, the base snapshot's first.
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }
};

/// Registers the three component types so template files can name them. Safe to call again.
void RegisterOfflineDataComponents();

/// The authoring step: instantiates the template document, takes the snapshot with the BindData
/// of its root's offline-data component, and writes the snapshot back into the document (the
/// component's fields, and the layouts the window variant adds). False (logged, document left as
/// it was) when the document does not instantiate, its root has no offline data, or two sibling
/// nodes share a name, which would make the stored node paths ambiguous.
bool BindTemplateOfflineData(nlohmann::ordered_json& document, std::string_view source);

}  // namespace NoltFramework::ResFram::OfflineData
