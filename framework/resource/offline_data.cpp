/*
 * Snapshots the state of an object tree and puts it back when a pooled instance is reused.
 * BindData fills parallel arrays in which index i means the same node throughout, and ResetProp,
 * called by the object manager, writes them back after checking that their lengths agree. The
 * window variant adds layout rectangles and emitters, the effect variant emitters and trails.
 * BindTemplateOfflineData takes the snapshot on a temporary instance and stores it in the template
 * document through the fields named in Describe. A new piece of state therefore has to be added to
 * BindData, ResetProp and Describe together.
 */
#include "framework/resource/offline_data.h"

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/record/json_codec.h"
#include "engine/record/record.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_file.h"
#include "framework/resource/object_manager.h"

namespace NoltFramework::ResFram::OfflineData {
namespace {

using engine::SceneObject;
using Json = nlohmann::ordered_json;

/// Every component of type T in the tree, inactive parts included.
template <class T>
std::vector<engine::Ref<T>> AllInTree(const SceneObject& root) {
  std::vector<engine::Ref<T>> out;
  for (T* c : root.GetComponentsInChildren<T>(true)) out.emplace_back(c);
  return out;
}

/// Every node of the tree in depth-first order, the root first, inactive ones included.
void CollectNodes(SceneObject& node, std::vector<engine::Ref<SceneObject>>& out) {
  // A parent is listed before its children, and this order fixes the index that the snapshot
  // arrays share.
  out.emplace_back(&node);
  for (size_t i = 0; i < node.ChildCount(); ++i) CollectNodes(*node.Child(i), out);
}

// UIOfflineDataBase::BindData reads Layout() on each node without asking HasLayout, so this has to
// run first. It changes the live tree; WriteLayouts later carries the layouts into the document.
void MakeLayoutNodes(SceneObject& node) {
  node.AddLayout();
  for (size_t i = 0; i < node.ChildCount(); ++i) MakeLayoutNodes(*node.Child(i));
}

Json Vec2Json(engine::Vec2 v) { return Json::array({v.x, v.y}); }

/// Writes the layouts of the tree into the document nodes it was built from; false when the two
/// trees do not pair up (the document holds nodes the scene module skipped).
bool WriteLayouts(const SceneObject& node, Json& documentNode) {
  if (node.HasLayout()) {
    const engine::LayoutData& l = node.Layout();
    documentNode["layout"] = Json{{"anchorMin", Vec2Json(l.anchorMin)},
                                  {"anchorMax", Vec2Json(l.anchorMax)},
                                  {"pivot", Vec2Json(l.pivot)},
                                  {"sizeDelta", Vec2Json(l.sizeDelta)},
                                  {"anchoredPosition", Vec2Json(l.anchoredPosition)}};
  }
  // Looked up after the layout is written, because adding a key to an ordered_json object can move
  // its elements and invalidate iterators.
  auto kids = documentNode.find("children");
  size_t documentChildren = kids != documentNode.end() && kids->is_array() ? kids->size() : 0;
  // A missing or non-array "children" counts as 0. If the document lists 3 children and the node
  // has 2, pairing by index would put layouts on the wrong nodes, so the walk stops. Layouts
  // written before that stay in documentNode, which is why the caller passes a copy.
  if (documentChildren != node.ChildCount()) return false;
  for (size_t i = 0; i < documentChildren; ++i) {
    if (!WriteLayouts(*node.Child(i), (*kids)[i])) return false;
  }
  return true;
}

/// The path of node from root as template files write references ("" for the root).
std::string RelativePath(const SceneObject& root, const SceneObject& node) {
  std::string path;
  // Climbs from the node and puts each parent's name in front: for Icon under Panel under the
  // root, path is "Icon", then "Panel/Icon". The root's own name is left out.
  for (const SceneObject* n = &node; n && n != &root; n = n->Parent()) {
    path = path.empty() ? n->Name() : n->Name() + "/" + path;
  }
  return path;
}

}  // namespace

// --- The base snapshot -------------------------------------------------------------------------

void OfflineDataBase::BindData() {
  // The first body and collider found in the tree, inactive parts included; either may be null.
  rigi = GetSceneObject()->GetComponentInChildren<engine::Rigidbody2D>(true);
  coll = GetSceneObject()->GetComponentInChildren<engine::Collider2D>(true);
  allPoint.clear();
  CollectNodes(*GetSceneObject(), allPoint);
  size_t n = allPoint.size();
  // Each array is resized to the node count and overwritten, so taking the snapshot again leaves
  // nothing of the previous one.
  allPointChildCount.assign(n, 0);
  allPointActive.assign(n, true);
  v3Pos.assign(n, {});
  v3Scale.assign(n, {});
  rot.assign(n, {});
  for (size_t i = 0; i < n; ++i) {
    const SceneObject& node = *allPoint[i].Get();
    allPointChildCount[i] = static_cast<int32_t>(node.ChildCount());
    // The node's own flag, not its effective state: a node switched on under an inactive parent is
    // recorded as active.
    allPointActive[i] = node.ActiveSelf();
    v3Pos[i] = node.LocalPosition();
    rot[i] = node.LocalEulerAngles();
    v3Scale[i] = node.LocalScale();
  }
}

void OfflineDataBase::ResetProp() {
  // Arrays of unequal length would be indexed out of range, so nothing at all is restored in that
  // case.
  if (!BaseArraysAgree()) return;
  for (size_t i = 0; i < allPoint.size(); ++i) {
    SceneObject* node = allPoint[i].Get();
    // A node destroyed since the snapshot is skipped and not recreated; the others are still
    // restored.
    if (!node) continue;
    node->SetLocalPosition(v3Pos[i]);
    node->SetLocalEulerAngles(rot[i]);
    node->SetLocalScale(v3Scale[i]);
    RestoreActiveAndChildren(i, *node);
  }
  if (engine::Rigidbody2D* body = rigi.Get()) body->ResetMotion();
}

// The arrays are separate fields in the stored record, so their lengths can disagree once loaded
// even though BindData makes them equal.
bool OfflineDataBase::BaseArraysAgree() const {
  size_t n = allPoint.size();
  bool agree = allPointChildCount.size() == n && allPointActive.size() == n && v3Pos.size() == n &&
               v3Scale.size() == n && rot.size() == n;
  if (!agree) LogBadSnapshot("its per-node arrays differ in length");
  return agree;
}

void OfflineDataBase::RestoreActiveAndChildren(size_t i, SceneObject& node) const {
  // SetActive is called only on a real change, which spares nodes that are already in the recorded
  // state.
  if (node.ActiveSelf() != allPointActive[i]) node.SetActive(allPointActive[i]);
  // A negative stored count is read as 0, since the cast to size_t would turn it into a huge
  // number.
  size_t recorded = allPointChildCount[i] < 0 ? 0 : static_cast<size_t>(allPointChildCount[i]);
  if (node.ChildCount() <= recorded) return;
  const Manager::ObjectManager& manager = *Manager::ObjectManager::Instance();
  // Walks its own copy of the child list, so destroying a child cannot disturb the loop.
  std::vector<SceneObject*> children = node.Children();
  // Children added after the snapshot are expected behind the recorded ones: with 2 recorded and 4
  // present, indexes 2 and 3 are examined.
  for (size_t c = recorded; c < children.size(); ++c) {
    // Instances the object manager made are left alone, because its records still refer to them
    // and their users release them through it.
    if (!manager.IsObjectManagerCreate(children[c])) children[c]->GetWorld().Destroy(children[c]);
  }
}

void OfflineDataBase::RestartEmitters(const std::vector<engine::Ref<engine::ParticleEmitter>>& emitters) {
  for (const engine::Ref<engine::ParticleEmitter>& ref : emitters) {
    if (engine::ParticleEmitter* emitter = ref.Get()) emitter->Restart();
  }
}

void OfflineDataBase::LogBadSnapshot(std::string_view what) const {
  const SceneObject* owner = GetSceneObject();
  engine::Log::Error(std::string(TypeName()) + " on \"" + (owner ? owner->Name() : std::string()) + "\": " +
                     std::string(what) + "; take the snapshot again with BindData");
}

const engine::rec::TypeDesc& OfflineDataBase::Describe() {
  // Built once, on the first call, and shared by later ones.
  static const engine::rec::TypeDesc& d =
      engine::rec::RecordBuilder<OfflineDataBase>("OfflineDataBase")
          .Field("rigi", &OfflineDataBase::rigi)
          .Field("coll", &OfflineDataBase::coll)
          .Field("allPoint", &OfflineDataBase::allPoint)
          .Field("allPointChildCount", &OfflineDataBase::allPointChildCount)
          .Property<std::vector<int32_t>>(
              "allPointActive",
              [](const OfflineDataBase& o) {
                // The flags are stored as integers, so true, false is written as 1, 0.
                return std::vector<int32_t>(o.allPointActive.begin(), o.allPointActive.end());
              },
              [](OfflineDataBase& o, const std::vector<int32_t>& v) {
                o.allPointActive.assign(v.begin(), v.end());
              })
          .Field("v3Pos", &OfflineDataBase::v3Pos)
          .Field("v3Scale", &OfflineDataBase::v3Scale)
          .Field("rot", &OfflineDataBase::rot)
          .Build();
  return d;
}

// --- The window snapshot -----------------------------------------------------------------------

void UIOfflineDataBase::BindData() {
  SceneObject& root = *GetSceneObject();
  // Comes before the base snapshot, so the positions in v3Pos are read from a tree that already
  // has its layouts.
  MakeLayoutNodes(root);
  OfflineDataBase::BindData();
  size_t n = allPoint.size();
  anchorMax.assign(n, {});
  anchorMin.assign(n, {});
  pivot.assign(n, {});
  sizeDelta.assign(n, {});
  anchoredPos.assign(n, {});
  for (size_t i = 0; i < n; ++i) {
    const SceneObject& node = *allPoint[i].Get();
    const engine::LayoutData& l = node.Layout();
    anchorMax[i] = l.anchorMax;
    anchorMin[i] = l.anchorMin;
    pivot[i] = l.pivot;
    sizeDelta[i] = l.sizeDelta;
    // Mixes two sources: x and y are the anchored position, z is the local position's depth, which
    // the two-dimensional layout does not hold.
    anchoredPos[i] = {l.anchoredPosition.x, l.anchoredPosition.y, node.LocalPosition().z};
  }
  particle = AllInTree<engine::ParticleEmitter>(root);
}

void UIOfflineDataBase::ResetProp() {
  // The base ResetProp is not called, because the rectangle has to be restored together with each
  // node's placement; its length check and its final steps are repeated here instead.
  if (!BaseArraysAgree()) return;
  size_t n = allPoint.size();
  if (anchorMax.size() != n || anchorMin.size() != n || pivot.size() != n || sizeDelta.size() != n ||
      anchoredPos.size() != n) {
    LogBadSnapshot("its rectangle arrays differ in length from its nodes");
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    SceneObject* node = allPoint[i].Get();
    if (!node) continue;
    // A node without a layout keeps its current placement, but its active flag and extra children
    // are still handled below.
    if (node->HasLayout()) {
      node->SetLocalPosition(v3Pos[i]);
      node->SetLocalEulerAngles(rot[i]);
      node->SetLocalScale(v3Scale[i]);
      engine::LayoutData& l = node->Layout();
      l.anchorMax = anchorMax[i];
      l.anchorMin = anchorMin[i];
      l.pivot = pivot[i];
      l.sizeDelta = sizeDelta[i];
      // z first: setting a layout node's position recomputes its anchored position.
      engine::Vec3 local = node->LocalPosition();
      // For a recorded anchoredPos of (10, 20, 5), this sets only z to 5 and keeps the current x
      // and y; the next line then writes 10 and 20 straight into the layout.
      node->SetLocalPosition({local.x, local.y, anchoredPos[i].z});
      l.anchoredPosition = {anchoredPos[i].x, anchoredPos[i].y};
    }
    RestoreActiveAndChildren(i, *node);
  }
  if (engine::Rigidbody2D* body = rigi.Get()) body->ResetMotion();
  // Runs after the loop, when the nodes already have their recorded active flags.
  RestartEmitters(particle);
}

const engine::rec::TypeDesc& UIOfflineDataBase::Describe() {
  static const engine::rec::TypeDesc& d = engine::rec::RecordBuilder<UIOfflineDataBase>("UIOfflineDataBase")
                                              .Base(OfflineDataBase::Describe())
                                              .Field("anchorMax", &UIOfflineDataBase::anchorMax)
                                              .Field("anchorMin", &UIOfflineDataBase::anchorMin)
                                              .Field("pivot", &UIOfflineDataBase::pivot)
                                              .Field("sizeDelta", &UIOfflineDataBase::sizeDelta)
                                              .Field("anchoredPos", &UIOfflineDataBase::anchoredPos)
                                              .Field("particle", &UIOfflineDataBase::particle)
                                              .Build();
  return d;
}

// --- The effect snapshot -----------------------------------------------------------------------

void EffectOfflineData::BindData() {
  OfflineDataBase::BindData();
  particle = AllInTree<engine::ParticleEmitter>(*GetSceneObject());
  trailRe = AllInTree<engine::TrailRenderer>(*GetSceneObject());
}

void EffectOfflineData::ResetProp() {
  // The base may refuse a bad snapshot and return early; the emitters and trails below are
  // restarted and cleared even then.
  OfflineDataBase::ResetProp();
  RestartEmitters(particle);
  for (const engine::Ref<engine::TrailRenderer>& ref : trailRe) {
    // Cleared after the nodes are back in place, so the trail keeps no points from where the
    // instance was before.
    if (engine::TrailRenderer* trail = ref.Get()) trail->Clear();
  }
}

const engine::rec::TypeDesc& EffectOfflineData::Describe() {
  static const engine::rec::TypeDesc& d = engine::rec::RecordBuilder<EffectOfflineData>("EffectOfflineData")
                                              .Base(OfflineDataBase::Describe())
                                              .Field("particle", &EffectOfflineData::particle)
                                              .Field("trailRe", &EffectOfflineData::trailRe)
                                              .Build();
  return d;
}

// --- Registration and the authoring step -------------------------------------------------------

void RegisterOfflineDataComponents() {
  engine::ComponentRegistry::Register<OfflineDataBase>();
  engine::ComponentRegistry::Register<UIOfflineDataBase>();
  engine::ComponentRegistry::Register<EffectOfflineData>();
}

// Instantiates the document, snapshots the instance, turns the snapshot into JSON and stores it in
// the root's matching component. The document is replaced only on success; each failure logs a
// reason, returns false and leaves it as it was.
bool BindTemplateOfflineData(Json& document, std::string_view source) {
  auto fail = [&](const std::string& why) {
    engine::Log::Error("BindTemplateOfflineData: " + std::string(source) + ": " + why);
    return false;
  };
  if (!engine::Runtime::Exists()) return fail("no engine runtime to instantiate the template in");
  engine::World& world = engine::Runtime::Get().GetWorld();
  SceneObject* root = engine::InstantiateTemplate(world, document, nullptr, source);
  if (!root) return fail("the document is not an object tree");

  // Destroys the temporary instance on every return below. DestroyImmediate removes it before the
  // function returns, and data points into that tree, so it must not be used beyond this scope.
  struct Cleanup {
    engine::World& world;
    SceneObject* root;
    ~Cleanup() { world.DestroyImmediate(root); }
  } cleanup{world, root};

  auto* data = root->GetComponent<OfflineDataBase>();
  if (!data) return fail("the root has no offline-data component");
  data->BindData();

  std::string ambiguous;
  engine::rec::JsonRefHooks hooks;
  hooks.write = [&](engine::ObjectId id) -> Json {
    // A node is written as its path; a component as the path of its node.
    engine::Object* object = engine::Object::Find(id);
    auto* node = dynamic_cast<SceneObject*>(object);
    if (auto* component = dynamic_cast<engine::Component*>(object)) node = component->GetSceneObject();
    // An id that resolves to no node or component is written as JSON null.
    if (!node) return nullptr;
    std::string path = RelativePath(*root, *node);
    // Checks that the path leads back to the same node. With two siblings named Icon both give the
    // path "Icon", but Find can return only one of them, so the other is caught. The first such
    // path is kept for the message.
    if ((path.empty() ? root : root->Find(path)) != node && ambiguous.empty()) ambiguous = path;
    return path;
  };
  // The cast to const void* gives the address of the most derived object, so the pointer matches
  // the description of the component's actual type and not that of the base.
  Json fields = engine::rec::ToJson(*data->Fields(), dynamic_cast<const void*>(data), &hooks);
  // Tested only now because the hook can return just a value; the conversion runs to its end and
  // its result is then discarded.
  if (!ambiguous.empty()) {
    return fail("node path \"" + ambiguous + "\" names more than one node; give siblings distinct names");
  }

  // All edits go to this copy, so a failure further down cannot leave the caller's document half
  // changed.
  Json updated = document;
  if (!WriteLayouts(*root, updated)) return fail("the document holds nodes that did not instantiate");
  auto components = updated.find("components");
  if (components == updated.end() || !components->is_array()) {
    return fail("the root's offline data is not in the document");
  }
  for (Json& component : *components) {
    auto type = component.is_object() ? component.find("type") : component.end();
    // Matches on the component's own type name, so a window snapshot goes into the window
    // component's entry. Entries that are not objects or have no string type are passed over.
    if (type != component.end() && type->is_string() && type->get<std::string>() == data->TypeName()) {
      // Replaces the whole fields entry, so values from an earlier snapshot do not survive.
      component["fields"] = std::move(fields);
      document = std::move(updated);
      return true;
    }
  }
  return fail("the root's offline data is not in the document");
}

}  // namespace NoltFramework::ResFram::OfflineData
