#pragma once
// Canvases: roots of UI trees. A canvas with a camera is drawn by that camera: its rectangle fills
// the camera's view (at the reference 1920 × 1080 and an orthographic size of 5.4 the root carries
// scale 0.01, so 100 canvas units are one world unit), centred on the camera, on the plane of the
// root's own z (z = 0 in the game's scene). A view that reaches past the screen's edges (a 16:9
// band on a 4:3 screen) keeps its scale, and the rectangle shrinks to the part on the screen:
// controls anchored to the canvas edges stay visible, art wider than the canvas is cropped. A camera placed inside the canvas's tree moves with the
// canvas, so there the canvas keeps its position and the camera must sit at local x = y = 0.
// A canvas without a camera lies over the screen: world units are screen pixels.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Camera;
class Graphic;
class LayoutController;
class SceneObject;

class Canvas : public Component {
  NOLT_COMPONENT("Canvas")
 public:
  /// The camera that draws this canvas; null: the canvas lies over the screen.
  Ref<Camera> worldCamera;
  /// Canvases with a higher order are drawn later, over the others (ties: hierarchy order).
  int sortingOrder = 0;

  /// Sizes and places the canvas root from the screen (or camera viewport), its canvas scaler
  /// and its camera, then lets the tree's layout controllers arrange it (layout.h). The scale
  /// follows the whole viewport; the rectangle covers the part of it on the screen. Runs when
  /// enabled and once a frame, before pointer input is routed (EventSystem::ProcessCurrent), so
  /// what is hit and what is drawn that frame agree.
  void Refresh();
  /// Screen pixels per canvas unit (the canvas scaler's factor; 1 without a scaler).
  float ScaleFactor() const { return scaleFactor_; }
  /// Whether the canvas is the topmost active one of its tree (only those are placed and drawn).
  bool IsRoot() const;

  /// World point on the canvas plane under a screen point.
  Vec3 ScreenToWorld(Vec2 screen) const;
  /// Screen point of a world point, through the canvas's camera.
  Vec2 WorldToScreen(Vec3 world) const;
  /// Whether the screen point lies where this canvas is drawn (its camera's viewport).
  bool CoversScreenPoint(Vec2 screen) const;
  /// The active graphics of this canvas's tree in drawing order: depth first, parents before
  /// children, siblings in order; what is drawn last is on top. Kept from one call to the next
  /// while the tree's structure is unchanged (World::StructureVersion), so it costs a walk only
  /// after a change; valid until the next change, so walk it without changing the tree.
  const std::vector<Graphic*>& GraphicsInDrawOrder() const;

  /// The root canvas above (or on) an object; null when it is under none.
  static Canvas* Of(const SceneObject* object);
  /// Every active root canvas of the scene, in drawing order (sorting order, then hierarchy);
  /// valid as GraphicsInDrawOrder is.
  static const std::vector<Canvas*>& RootCanvases();
  /// Refreshes every root canvas.
  static void RefreshAll();
  /// The point in an object's local space under a screen point, through its canvas; false
  /// (logged) when the object is under no canvas.
  static bool ScreenToLocalPoint(const SceneObject& object, Vec2 screen, Vec2* local);

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float scaleFactor_ = 1;
  bool reportedEmptyView_ = false;  // refreshes run every frame: say it once
  mutable std::vector<Graphic*> drawOrder_;
  mutable uint64_t drawOrderVersion_ = 0;  // the structure version drawOrder_ was built at
  std::vector<LayoutController*> layouts_;  // active layout controllers, parents first
  uint64_t layoutsVersion_ = 0;             // the structure version layouts_ was built at
};

}  // namespace engine
