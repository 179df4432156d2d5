#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kDegrees = 180.0f / b2_pi;
// Placements this close (relative, and radians) count as unchanged: the object of a dynamic body,
// moved to the body, reads back with rounding and must not be teleported for it.
constexpr float kPoseEpsilon = 1e-5f;
// Outline corners this close (world units) count as unchanged: no new fixture.
constexpr float kShapeEpsilon = 1e-5f;
// Box2D merges corners closer than half a linear slop; shapes need edges clearly longer.
constexpr float kMinEdge = 2 * b2_linearSlop;

struct Pose {
  b2Vec2 position;
  float angle = 0;
};

Pose PoseOf(const Affine2D& m) { return {{m.tx, m.ty}, std::atan2(m.b, m.a)}; }

bool Near(float a, float b) { return std::fabs(a - b) <= kPoseEpsilon * (1 + std::fabs(a)); }

bool SamePose(const Pose& a, const Pose& b) {
  return Near(a.position.x, b.position.x) && Near(a.position.y, b.position.y) &&
         std::fabs(std::remainder(a.angle - b.angle, 2 * b2_pi)) <= kPoseEpsilon;
}

bool SameShape(const std::vector<b2Vec2>& a, const std::vector<b2Vec2>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i].x - b[i].x) > kShapeEpsilon || std::fabs(a[i].y - b[i].y) > kShapeEpsilon) return false;
  }
  return true;
}

// Whether Box2D can take the outline as a polygon: 3–8 finite corners, edges and area clearly
// above its tolerances (a flat or tiny shape would trip its checks).
bool UsableShape(const std::vector<b2Vec2>& outline) {
  size_t n = outline.size();
  if (n < 3 || n > b2_maxPolygonVertices) return false;
  float twiceArea = 0;
  for (size_t i = 0; i < n; ++i) {
    const b2Vec2& p = outline[i];
    const b2Vec2& q = outline[(i + 1) % n];
    if (!p.IsValid() || (q - p).Length() < kMinEdge) return false;
    twiceArea += p.x * q.y - q.x * p.y;
  }
  return std::fabs(twiceArea) / 2 >= kMinEdge * kMinEdge;
}

bool OnLayer(int32_t mask, int layer) {
  return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
}

b2BodyType Box2DType(RigidbodyType2D type) {
  switch (type) {
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

// The key of an unordered pair of collider ids.
uint64_t PairKey(ObjectId a, ObjectId b) {
  auto lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
  return static_cast<uint64_t>(lo) << 32 | hi;
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

struct PhysicsWorld::Impl {
  /// The Box2D body of one Rigidbody2D.
  struct BodyRec {
    Rigidbody2D* rigidbody;
    b2Body* body;
    Pose pose;  // the placement last exchanged with the object
  };
  /// One collider in the world: its fixture on its rigid body's Box2D body, or on a static body
  /// of its own.
  struct ColliderRec {
    Collider2D* collider;
    ObjectId id;
    uint64_t order;               // entry order: the first to enter wins ties
    BodyRec* attached = nullptr;  // null: the fixture is on ownBody
    b2Body* ownBody = nullptr;
    Pose ownPose;
    b2Fixture* fixture = nullptr;
    std::vector<b2Vec2> shape;  // the outline the fixture was made from, in its body's frame
    bool reportedFlat = false;
  };

  b2World world{b2Vec2(0, -9.81f)};
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::unordered_map<const SceneObject*, BodyRec*> bodyOf;
  std::vector<std::unique_ptr<ColliderRec>> colliders;  // entry order
  std::unordered_map<const Collider2D*, ColliderRec*> colliderIndex;
  std::vector<uint64_t> touching;  // sorted keys of the trigger pairs overlapping after the last step
  uint64_t nextOrder = 0;
  int64_t syncedFrame = -1;
  bool reportedBadRay = false;

  static ColliderRec* RecOf(b2Fixture* fixture) {
    return reinterpret_cast<ColliderRec*>(fixture->GetUserData().pointer);
  }

  BodyRec* BodyAbove(const SceneObject* so) const {
    for (; so; so = so->Parent()) {
      if (auto it = bodyOf.find(so); it != bodyOf.end()) return it->second;
    }
    return nullptr;
  }

  void SyncBody(BodyRec& rec) {
    const Rigidbody2D& rb = *rec.rigidbody;
    b2Body* body = rec.body;
    b2BodyType type = Box2DType(rb.bodyType);
    if (body->GetType() != type) body->SetType(type);
    Pose now = PoseOf(rb.GetSceneObject()->WorldMatrix());
    if (!SamePose(now, rec.pose)) {
      body->SetTransform(now.position, now.angle);
      rec.pose = now;
    }
    if (type != b2_dynamicBody) return;
    body->SetGravityScale(rb.gravityScale);
    if (body->IsFixedRotation() != rb.freezeRotation) body->SetFixedRotation(rb.freezeRotation);
    body->SetLinearVelocity({rb.velocity_.x, rb.velocity_.y});
    body->SetAngularVelocity(rb.angularVelocity_ / kDegrees);
  }

  void Detach(ColliderRec& rec) {
    if (rec.fixture) rec.fixture->GetBody()->DestroyFixture(rec.fixture);
    rec.fixture = nullptr;
    if (rec.ownBody) world.DestroyBody(rec.ownBody);
    rec.ownBody = nullptr;
    rec.attached = nullptr;
    rec.shape.clear();
  }

  /// Puts the collider on the right body, where its object stands, with its shape now. A shape
  /// without area is reported only when asked (at the physics step: code that adds a collider
  /// often sizes it right after).
  void SyncCollider(ColliderRec& rec, bool reportFlat = false) {
    Collider2D& collider = *rec.collider;
    const SceneObject* so = collider.GetSceneObject();
    if (so->IsDestroying()) {
      Detach(rec);
      return;
    }
    BodyRec* attached = BodyAbove(so);
    if (attached != rec.attached || (!attached && !rec.ownBody)) {
      Detach(rec);
      rec.attached = attached;
    }
    Affine2D m = so->WorldMatrix();
    b2Body* body = attached ? attached->body : nullptr;
    if (!body) {
      Pose own = PoseOf(m);
      if (!rec.ownBody) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = own.position;
        def.angle = own.angle;
        rec.ownBody = world.CreateBody(&def);
        rec.ownPose = own;
      } else if (!SamePose(own, rec.ownPose)) {
        rec.ownBody->SetTransform(own.position, own.angle);
        rec.ownPose = own;
      }
      body = rec.ownBody;
    }
    const b2Transform& frame = body->GetTransform();
    std::vector<Vec2> local = collider.LocalOutline();
    std::vector<b2Vec2> shape(local.size());
    for (size_t i = 0; i < local.size(); ++i) {
      Vec3 w = m.Apply(local[i]);
      shape[i] = b2MulT(frame, b2Vec2(w.x, w.y));
    }
    bool changed = !SameShape(shape, rec.shape);
    if (!changed && (rec.fixture || rec.reportedFlat || !reportFlat)) {
      if (rec.fixture && rec.fixture->IsSensor() != collider.isTrigger) rec.fixture->SetSensor(collider.isTrigger);
      return;
    }
    if (rec.fixture) body->DestroyFixture(rec.fixture);
    rec.fixture = nullptr;
    rec.shape = shape;
    if (!UsableShape(shape)) {
      if (!reportFlat) return;
      if (!rec.reportedFlat) {
        Log::Warning(std::string(collider.TypeName()) + " on " + so->Path() +
                     ": its shape is too small or flat for the physics world; it takes no part until it has an area");
      }
      rec.reportedFlat = true;
      return;
    }
    rec.reportedFlat = false;
    b2PolygonShape polygon;
    polygon.Set(shape.data(), static_cast<int32>(shape.size()));
    b2FixtureDef def;
    def.shape = &polygon;
    def.density = 1;
    def.friction = 0.4f;
    def.isSensor = collider.isTrigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
    rec.fixture = body->CreateFixture(&def);
  }

  void Sync(bool reportFlat) {
    for (auto& body : bodies) SyncBody(*body);
    for (auto& collider : colliders) SyncCollider(*collider, reportFlat);
    syncedFrame = Runtime::Exists() ? Runtime::Get().GetClock().FrameCount() : syncedFrame;
  }

  /// Queries see the colliders as of the last sync; the first query of a frame syncs them.
  void SyncForQuery() {
    if (!Runtime::Exists() || Runtime::Get().GetClock().FrameCount() != syncedFrame) Sync(false);
  }

  /// Dynamic bodies carry their objects to where the simulation put them.
  void WriteBack() {
    for (auto& rec : bodies) {
      b2Body* body = rec->body;
      if (body->GetType() != b2_dynamicBody) continue;
      Rigidbody2D& rb = *rec->rigidbody;
      b2Vec2 v = body->GetLinearVelocity();
      rb.velocity_ = {v.x, v.y};
      rb.angularVelocity_ = body->GetAngularVelocity() * kDegrees;
      Pose now{body->GetPosition(), body->GetAngle()};
      if (SamePose(now, rec->pose)) continue;
      SceneObject* so = rb.GetSceneObject();
      if (!rb.freezeRotation) {
        float parentDegrees = so->Parent() ? so->Parent()->WorldMatrix().RotationDegrees() : 0;
        Vec3 euler = so->LocalEulerAngles();
        so->SetLocalEulerAngles({euler.x, euler.y, now.angle * kDegrees - parentDegrees});
      }
      so->SetPosition({now.position.x, now.position.y, so->Position().z});
      rec->pose = now;
    }
  }

  /// The trigger pairs that started to overlap since the last step, in key order. Every pair
  /// needs a dynamic or kinematic body on one side, so only those colliders look around.
  std::vector<uint64_t> FindBegins() {
    std::vector<uint64_t> now;
    for (auto& recPtr : colliders) {
      ColliderRec& rec = *recPtr;
      if (!rec.fixture || !rec.attached || !rec.attached->rigidbody->IsMoving()) continue;
      b2Fixture* mine = rec.fixture;
      const b2Transform& xf = mine->GetBody()->GetTransform();
      b2AABB box;
      mine->GetShape()->ComputeAABB(&box, xf, 0);
      struct Overlaps final : b2QueryCallback {
        b2Fixture* mine;
        ObjectId id;
        std::vector<uint64_t>* out;
        bool ReportFixture(b2Fixture* other) override {
          if (other->GetBody() == mine->GetBody() || (!mine->IsSensor() && !other->IsSensor())) return true;
          if (b2TestOverlap(mine->GetShape(), 0, other->GetShape(), 0, mine->GetBody()->GetTransform(),
                            other->GetBody()->GetTransform())) {
            out->push_back(PairKey(id, RecOf(other)->id));
          }
          return true;
        }
      } query;
      query.mine = mine;
      query.id = rec.id;
      query.out = &now;
      world.QueryAABB(&query, box);
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::vector<uint64_t> begins;
    std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(), std::back_inserter(begins));
    touching = std::move(now);
    return begins;
  }

  /// The collider with that id if it is in the world and not being destroyed, else null.
  Collider2D* InWorld(ObjectId id) const {
    auto* collider = dynamic_cast<Collider2D*>(Object::Find(id));
    if (!collider) return nullptr;
    auto it = colliderIndex.find(collider);
    if (it == colliderIndex.end() || !it->second->fixture || collider->GetSceneObject()->IsDestroying()) return nullptr;
    return collider;
  }

  /// OnTriggerEnter2D(other) to the components of self's object (and of its rigid body's object
  /// when that is another), each only while both colliders are still in the world.
  void Notify(ObjectId selfId, ObjectId otherId) {
    Collider2D* self = InWorld(selfId);
    if (!self || !InWorld(otherId)) return;
    std::vector<Ref<Component>> receivers;
    std::vector<SceneObject*> objects{self->GetSceneObject()};
    if (Rigidbody2D* rb = self->AttachedRigidbody(); rb && rb->GetSceneObject() != objects.front()) {
      objects.push_back(rb->GetSceneObject());
    }
    for (SceneObject* so : objects) {
      for (Component* c : so->Components()) receivers.emplace_back(c);
    }
    for (const Ref<Component>& ref : receivers) {
      Component* receiver = ref.Get();
      if (!receiver || !receiver->IsActiveAndEnabled() || receiver->IsDestroying() || !InWorld(selfId)) continue;
      Collider2D* other = InWorld(otherId);
      if (!other) return;
      receiver->OnTriggerEnter2D(other);
    }
  }

  ColliderRec* PointHit(b2Vec2 point, int32_t mask) {
    struct Contains final : b2QueryCallback {
      b2Vec2 point;
      int32_t mask;
      ColliderRec* best = nullptr;
      bool ReportFixture(b2Fixture* fixture) override {
        ColliderRec* rec = RecOf(fixture);
        if (best && best->order < rec->order) return true;
        const SceneObject* so = rec->collider->GetSceneObject();
        if (OnLayer(mask, so->Layer()) && !so->IsDestroying() && fixture->TestPoint(point)) best = rec;
        return true;
      }
    } query;
    query.point = point;
    query.mask = mask;
    b2AABB box;
    box.lowerBound = point - b2Vec2(b2_epsilon, b2_epsilon);
    box.upperBound = point + b2Vec2(b2_epsilon, b2_epsilon);
    world.QueryAABB(&query, box);
    return query.best;
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

int32_t PhysicsWorld::LayerMask(std::initializer_list<int> layers) {
  uint32_t mask = 0;
  for (int layer : layers) {
    if (layer >= 0 && layer < 32) mask |= 1u << layer;
  }
  return static_cast<int32_t>(mask);
}

void PhysicsWorld::Step(float dt) {
  impl_->Sync(true);
  // A world without bodies has nothing to simulate (most frames of a story): skip Box2D's step.
  if (impl_->world.GetBodyCount() == 0) return;
  impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
  impl_->WriteBack();
  // Box2D's world is unlocked again: handlers may change anything, the world included.
  for (uint64_t key : impl_->FindBegins()) {
    auto a = static_cast<ObjectId>(key >> 32), b = static_cast<ObjectId>(key & 0xffffffffu);
    impl_->Notify(a, b);
    impl_->Notify(b, a);
  }
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(false); }

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, int32_t layerMask) {
  if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) {
    if (!impl_->reportedBadRay) Log::Error("PhysicsWorld::Raycast: the ray is not made of numbers; it hits nothing");
    impl_->reportedBadRay = true;
    return {};
  }
  impl_->SyncForQuery();
  float length = direction.Length();
  if (length == 0 || distance <= 0) {
    Impl::ColliderRec* rec = impl_->PointHit({origin.x, origin.y}, layerMask);
    return rec ? RaycastHit2D{rec->collider, origin, {}, 0, 0} : RaycastHit2D{};
  }
  Vec2 unit = direction * (1 / length);
  if (Impl::ColliderRec* rec = impl_->PointHit({origin.x, origin.y}, layerMask)) {
    return {rec->collider, origin, unit * -1, 0, 0};
  }
  float reach = std::min(distance, kMaxRayLength);
  struct Closest final : b2RayCastCallback {
    int32_t mask;
    b2Fixture* hit = nullptr;
    b2Vec2 point, normal;
    float fraction = 1;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& p, const b2Vec2& n, float f) override {
      const SceneObject* so = Impl::RecOf(fixture)->collider->GetSceneObject();
      if (!OnLayer(mask, so->Layer()) || so->IsDestroying()) return -1;
      if (!hit || f < fraction) {
        hit = fixture;
        point = p;
        normal = n;
        fraction = f;
      }
      return f;
    }
  } ray;
  ray.mask = layerMask;
  b2Vec2 from(origin.x, origin.y);
  impl_->world.RayCast(&ray, from, from + reach * b2Vec2(unit.x, unit.y));
  if (!ray.hit) return {};
  return {Impl::RecOf(ray.hit)->collider, {ray.point.x, ray.point.y}, {ray.normal.x, ray.normal.y}, ray.fraction * reach,
          ray.fraction};
}

Collider2D* PhysicsWorld::OverlapPoint(Vec2 point, int32_t layerMask) {
  if (!Finite(point)) return nullptr;
  impl_->SyncForQuery();
  Impl::ColliderRec* rec = impl_->PointHit({point.x, point.y}, layerMask);
  return rec ? rec->collider : nullptr;
}

Vec2 PhysicsWorld::Gravity() const {
  b2Vec2 g = impl_->world.GetGravity();
  return {g.x, g.y};
}

void PhysicsWorld::SetGravity(Vec2 gravity) { impl_->world.SetGravity({gravity.x, gravity.y}); }

size_t PhysicsWorld::ColliderCount() const {
  return static_cast<size_t>(std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                                           [](auto& rec) { return rec->fixture != nullptr; }));
}

size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }

size_t PhysicsWorld::TouchingCount() const { return impl_->touching.size(); }

void PhysicsWorld::Add(Collider2D* collider) {
  if (impl_->colliderIndex.count(collider)) return;
  auto rec = std::make_unique<Impl::ColliderRec>(Impl::ColliderRec{collider, collider->GetInstanceId(), impl_->nextOrder++});
  Impl::ColliderRec* raw = rec.get();
  impl_->colliders.push_back(std::move(rec));
  impl_->colliderIndex[collider] = raw;
  impl_->SyncCollider(*raw);
}

void PhysicsWorld::Remove(Collider2D* collider) {
  auto it = impl_->colliderIndex.find(collider);
  if (it == impl_->colliderIndex.end()) return;
  Impl::ColliderRec* rec = it->second;
  impl_->Detach(*rec);
  auto mine = static_cast<uint32_t>(rec->id);
  std::erase_if(impl_->touching, [mine](uint64_t key) { return (key >> 32) == mine || (key & 0xffffffffu) == mine; });
  impl_->colliderIndex.erase(it);
  std::erase_if(impl_->colliders, [rec](auto& r) { return r.get() == rec; });
}

void PhysicsWorld::Add(Rigidbody2D* rigidbody) {
  SceneObject* so = rigidbody->GetSceneObject();
  if (impl_->bodyOf.count(so)) {
    Log::Warning("Rigidbody2D: " + so->Path() + " has a second rigid body; only the first one moves it");
    return;
  }
  Pose pose = PoseOf(so->WorldMatrix());
  b2BodyDef def;
  def.type = Box2DType(rigidbody->bodyType);
  def.position = pose.position;
  def.angle = pose.angle;
  def.gravityScale = rigidbody->gravityScale;
  def.fixedRotation = rigidbody->freezeRotation;
  if (def.type == b2_dynamicBody) {
    def.linearVelocity = {rigidbody->velocity_.x, rigidbody->velocity_.y};
    def.angularVelocity = rigidbody->angularVelocity_ / kDegrees;
  }
  auto rec = std::make_unique<Impl::BodyRec>(Impl::BodyRec{rigidbody, impl_->world.CreateBody(&def), pose});
  impl_->bodyOf[so] = rec.get();
  impl_->bodies.push_back(std::move(rec));
  // Colliders on the object and below it now belong to this body.
  for (auto& collider : impl_->colliders) {
    if (collider->collider->GetSceneObject()->IsChildOf(so)) impl_->SyncCollider(*collider);
  }
}

void PhysicsWorld::Remove(Rigidbody2D* rigidbody) {
  auto it = std::find_if(impl_->bodies.begin(), impl_->bodies.end(),
                         [rigidbody](auto& rec) { return rec->rigidbody == rigidbody; });
  if (it == impl_->bodies.end()) return;
  Impl::BodyRec* rec = it->get();
  // The body's fixtures go with it; its colliders stand on their own (or on a body above) at once.
  std::vector<Impl::ColliderRec*> orphans;
  for (auto& collider : impl_->colliders) {
    if (collider->attached != rec) continue;
    collider->fixture = nullptr;
    collider->attached = nullptr;
    collider->shape.clear();
    orphans.push_back(collider.get());
  }
  impl_->world.DestroyBody(rec->body);
  impl_->bodyOf.erase(rigidbody->GetSceneObject());
  impl_->bodies.erase(it);
  for (Impl::ColliderRec* orphan : orphans) impl_->SyncCollider(*orphan);
}

void RegisterPhysicsComponents() {
  ComponentRegistry::Register<Rigidbody2D>();
  ComponentRegistry::Register<Collider2D>();
  ComponentRegistry::Register<BoxCollider2D>();
}

}  // namespace engine
