#pragma once
// Helpers called on scene objects, nodes, components and maps. A scene object is its own node,
// so the node forms take the same SceneObject*. A null object writes an error line and is skipped.
#include "engine/core/scene_object.h"

namespace NoltFramework::Extension {

class SceneObjectExtension {
 public:
  /// Activates the scene object.
  static void Show(engine::SceneObject* obj);
  /// Deactivates the scene object.
  static void Hide(engine::SceneObject* obj);
  /// Activates the component's scene object.
  static void Show(engine::Component* component);
  /// Deactivates the component's scene object.
  static void Hide(engine::Component* component);
};

class NodeExtension {
 public:
  /// Replaces x of the local position, keeping y and z.
  static void SetLocalPosX(engine::SceneObject* node, float x);
  /// Replaces y of the local position, keeping x and z.
  static void SetLocalPosY(engine::SceneObject* node, float y);
  /// Replaces z of the local position, keeping x and y.
  static void SetLocalPosZ(engine::SceneObject* node, float z);
  /// Replaces x and y of the local position, keeping z.
  static void SetLocalPosXY(engine::SceneObject* node, float x, float y);
  /// Replaces x and z of the local position, keeping y.
  static void SetLocalPosXZ(engine::SceneObject* node, float x, float z);
  /// Replaces y and z of the local position, keeping x.
  static void SetLocalPosYZ(engine::SceneObject* node, float y, float z);
  /// Local position (0, 0, 0), scale (1, 1, 1), no rotation.
  static void Identity(engine::SceneObject* node);
  /// Identity on the component's node.
  static void Identity(engine::Component* component);
  /// Makes childTrans a child of node, keeping its world placement.
  static void AddChild(engine::SceneObject* node, engine::SceneObject* childTrans);
};

class DictionaryExtension {
 public:
  /// The value under key, or the empty value (null, 0, "") when the key is absent.
  template <class Map, class Key>
  static typename Map::mapped_type TryGet(const Map& dict, const Key& key) {
    auto it = dict.find(key);
    return it == dict.end() ? typename Map::mapped_type{} : it->second;
  }
};

}  // namespace NoltFramework::Extension
