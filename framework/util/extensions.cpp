/*
 * Changes a scene object's active state, local transform or parent, tolerating null targets. Each
 * public helper first passes its target through a guard that logs the helper's name and makes the
 * call do nothing. Component overloads look up the owning scene object and then apply the same
 * change to it. The position setters share one read-modify-write helper and differ only in the
 * lambda that edits the axes.
 */
#include "framework/util/extensions.h"

#include <string>

#include "engine/core/log.h"

namespace NoltFramework::Extension {
namespace {

// Takes an untyped pointer so scene objects and components share one guard; operation names the
// public helper in the log line.
bool Present(const void* target, const char* operation) {
  if (target) return true;
  engine::Log::Error(std::string(operation) + ": the target is null, nothing changed");
  return false;
}

// The component's scene object; null (with one error line) for a null or unattached component.
engine::SceneObject* OwnerOf(engine::Component* component, const char* operation) {
  if (!Present(component, operation)) return nullptr;
  engine::SceneObject* owner = component->GetSceneObject();
  // The error is logged here, so callers only test the result for null and add no second line.
  if (!owner) engine::Log::Error(std::string(operation) + ": the component has no scene object, nothing changed");
  return owner;
}

void SetActive(engine::SceneObject* obj, bool active, const char* operation) {
  if (Present(obj, operation)) obj->SetActive(active);
}

// Reads the local position, lets change edit the copy by reference, then writes the whole vector
// back, so axes the lambda leaves alone survive. SetLocalPosXZ with 7 and 9 on (1, 2, 3) stores
// (7, 2, 9).
template <class Change>
void ChangeLocalPosition(engine::SceneObject* node, const char* operation, Change change) {
  if (!Present(node, operation)) return;
  engine::Vec3 p = node->LocalPosition();
  change(p);
  node->SetLocalPosition(p);
}

}  // namespace

void SceneObjectExtension::Show(engine::SceneObject* obj) { SetActive(obj, true, "SceneObjectExtension.Show"); }
void SceneObjectExtension::Hide(engine::SceneObject* obj) { SetActive(obj, false, "SceneObjectExtension.Hide"); }
void SceneObjectExtension::Show(engine::Component* component) {
  if (engine::SceneObject* obj = OwnerOf(component, "SceneObjectExtension.Show")) obj->SetActive(true);
}
void SceneObjectExtension::Hide(engine::Component* component) {
  if (engine::SceneObject* obj = OwnerOf(component, "SceneObjectExtension.Hide")) obj->SetActive(false);
}

void NodeExtension::SetLocalPosX(engine::SceneObject* node, float x) {
  ChangeLocalPosition(node, "NodeExtension.SetLocalPosX", [&](engine::Vec3& p) { p.x = x; });
}
void NodeExtension::SetLocalPosY(engine::SceneObject* node, float y) {
  ChangeLocalPosition(node, "NodeExtension.SetLocalPosY", [&](engine::Vec3& p) { p.y = y; });
}
void NodeExtension::SetLocalPosZ(engine::SceneObject* node, float z) {
  ChangeLocalPosition(node, "NodeExtension.SetLocalPosZ", [&](engine::Vec3& p) { p.z = z; });
}
void NodeExtension::SetLocalPosXY(engine::SceneObject* node, float x, float y) {
  ChangeLocalPosition(node, "NodeExtension.SetLocalPosXY", [&](engine::Vec3& p) {
    p.x = x;
    p.y = y;
  });
}
void NodeExtension::SetLocalPosXZ(engine::SceneObject* node, float x, float z) {
  ChangeLocalPosition(node, "NodeExtension.SetLocalPosXZ", [&](engine::Vec3& p) {
    p.x = x;
    p.z = z;
  });
}
void NodeExtension::SetLocalPosYZ(engine::SceneObject* node, float y, float z) {
  ChangeLocalPosition(node, "NodeExtension.SetLocalPosYZ", [&](engine::Vec3& p) {
    p.y = y;
    p.z = z;
  });
}

// The three values are relative to the parent, so the node lines up with its parent rather than
// with the world origin.
void NodeExtension::Identity(engine::SceneObject* node) {
  if (!Present(node, "NodeExtension.Identity")) return;
  node->SetLocalPosition({0, 0, 0});
  node->SetLocalScale({1, 1, 1});
  node->SetLocalEulerAngles({0, 0, 0});
}

void NodeExtension::Identity(engine::Component* component) {
  // The argument is a SceneObject*, so this picks the other overload and does not recurse.
  if (engine::SceneObject* node = OwnerOf(component, "NodeExtension.Identity")) Identity(node);
}

void NodeExtension::AddChild(engine::SceneObject* node, engine::SceneObject* childTrans) {
  // The test stops at the first null, so two null arguments still log one line.
  if (!Present(node, "NodeExtension.AddChild") || !Present(childTrans, "NodeExtension.AddChild")) return;
  childTrans->SetParent(node, true);
}

}  // namespace NoltFramework::Extension
