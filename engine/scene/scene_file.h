#pragma once
// Scene and template files: JSON documents of object trees.
//
// An object:
//   {"name": "imgMask", "tag": "Untagged", "layer": 5, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//    "layout": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//               "sizeDelta": [0, 0], "anchoredPosition": [0, 0]},
//    "components": [{"type": "Image", "enabled": true, "fields": {"color": {"r": 0, "g": 0, "b": 0, "a": 1}}}],
//    "children": [ ...objects... ]}
// Every member but "name" is optional. A scene document is {"roots": [ ...objects... ]}; a
// template document (".prefab") is one object. Component fields are the component's described
// fields by JSON name; a reference to an object or component is its path: from the scene roots
// in a scene ("GameRoot/UIRoot/imgMask"), from the template root in a template ("" is the root).
// A reference to an asset (a sprite on an image, a clip on an audio source) is
// {"asset": "Assets/GameData/Images/UI/Button.png"}, resolved through the scene asset resolver.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/scene_object.h"

namespace engine {

class World;

/// Turns an asset path of a scene or template file into a loaded asset's id (0 when it cannot).
/// refTarget is the field's asset type ("Sprite", "AudioClip", …).
using SceneAssetResolver = std::function<ObjectId(const std::string& path, std::string_view refTarget)>;
/// Replaces the resolver (null: back to the default, which loads from the project's files
/// through the asset system).
/// The game installs one that goes through its resource framework.
void SetSceneAssetResolver(SceneAssetResolver resolver);

/// Builds a scene document's objects as new scene roots. Every component of the document is
/// created, and its fields set, before any of them wakes. Malformed parts are skipped with an
/// error line naming the source; returns the roots made.
std::vector<SceneObject*> LoadScene(World& world, const nlohmann::ordered_json& document, std::string_view source);
/// Reads and loads a scene file; false (with an error line) when it cannot be read or parsed.
bool LoadSceneFile(World& world, const std::string& path);

/// A new copy of a template document's tree under parent (null: a scene root); null when the
/// document is not an object tree, when parent is being destroyed (logged), or when the copy's
/// own components destroyed it at once while waking.
SceneObject* InstantiateTemplate(World& world, const nlohmann::ordered_json& root, SceneObject* parent,
                                 std::string_view source);

/// A deep copy of a live tree under parent: objects, placement, layout, components and their
/// described fields. References to objects and components inside the tree point to the copies.
/// Null as for InstantiateTemplate.
SceneObject* Clone(const SceneObject* original, SceneObject* parent);

}  // namespace engine
