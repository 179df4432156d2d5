#pragma once
// The 2D physics world of the runtime, on Box2D, in world units (100 canvas units are one).
//
// Each physics step (50 a second, right after FixedUpdate) syncs every body and collider with its
// object's world placement, simulates, moves the objects of dynamic bodies, and then delivers
// OnTriggerEnter2D for each pair of colliders that started to overlap: once per contact start, to
// the components of both objects. Notices are delivered after Box2D's step, so a handler may
// destroy, release, re-parent or deactivate either party; a notice is skipped when its collider,
// its other collider or its receiver has left the world or is being destroyed by then.
//
// Queries (ray tests, point tests) see colliders as of the last sync: the first query of a frame
// syncs them first, and SyncTransforms() syncs at any moment (after moving a collider in the
// middle of a frame, to query it at its new place at once). Layers are the objects' layers, 0–31;
// a layer mask has bit n set for layer n. Every layer meets every layer.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>

#include "engine/core/math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

/// What a ray test hit; converts to false when it hit nothing.
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  /// Where the ray met the shape (the origin when it started inside it), in world units.
  Vec2 point;
  /// The shape's outward normal there (against the ray when it started inside).
  Vec2 normal;
  /// World units from the origin to the point.
  float distance = 0;
  /// distance over the ray's length.
  float fraction = 0;

  explicit operator bool() const { return collider != nullptr; }
};

class PhysicsWorld {
 public:
  /// A mask of every layer.
  static constexpr int32_t kAllLayers = -1;
  /// The longest ray a test follows, in world units (longer or endless rays are cut to it).
  static constexpr float kMaxRayLength = 10000;

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The mask of the given layers (0–31; others are ignored).
  static int32_t LayerMask(std::initializer_list<int> layers);

  /// One physics step of dt seconds: sync, simulate, move dynamic objects, trigger notices.
  /// Called by the runtime at every fixed step.
  void Step(float dt);
  /// Puts every body and collider where its object stands now.
  void SyncTransforms();

  /// The first collider on a layer of layerMask along the ray from origin in direction (any
  /// length but zero) for distance world units. A collider containing the origin is hit at the
  /// origin. A zero direction or distance tests the point alone (as OverlapPoint).
  RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = std::numeric_limits<float>::infinity(),
                       int32_t layerMask = kAllLayers);
  /// A collider on a layer of layerMask containing the world point (the one that entered the
  /// world first when several do), or null.
  Collider2D* OverlapPoint(Vec2 point, int32_t layerMask = kAllLayers);

  /// Acceleration of dynamic bodies in world units per second squared; (0, -9.81) by default.
  Vec2 Gravity() const;
  void SetGravity(Vec2 gravity);

  /// Colliders in the world now (those whose shape has no area excluded).
  size_t ColliderCount() const;
  /// Rigid bodies in the world now.
  size_t BodyCount() const;
  /// Pairs of colliders overlapping as of the last step (trigger pairs only).
  size_t TouchingCount() const;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;

  void Add(Collider2D* collider);
  void Remove(Collider2D* collider);
  void Add(Rigidbody2D* body);
  void Remove(Rigidbody2D* body);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Registers the physics components by type name, so scene and template files can name them.
void RegisterPhysicsComponents();

}  // namespace engine
