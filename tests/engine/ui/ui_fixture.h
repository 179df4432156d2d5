#pragma once
// A runtime with a 1920 × 1080 screen, a UI camera at (0, 0, -100), a scaled canvas drawn by it
// and an event system; helpers place controls in canvas units from the canvas centre and drive
// the pointer there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event.h"

namespace engine::uitest {

/// Records every pointer notice it gets as "<object>.<notice>".
class Probe : public Component, public PointerHandler {
  NOLT_COMPONENT("Probe")
 public:
  std::vector<std::string>* log = nullptr;
  std::vector<PointerEventData> received;

  void OnPointerDown(PointerEventData& d) override { Note("down", d); }
  void OnPointerUp(PointerEventData& d) override { Note("up", d); }
  void OnPointerClick(PointerEventData& d) override { Note("click", d); }
  void OnDrag(PointerEventData& d) override { Note("drag", d); }

 private:
  void Note(const char* what, const PointerEventData& d) {
    if (log) log->push_back(GetSceneObject()->Name() + "." + what);
    received.push_back(d);
  }
};

class UiFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  UiFixture() {
    runtime.GetPlatform().SetScreenSize(1920, 1080);
    cameraObject = world.CreateObject("UICamera");
    cameraObject->SetTag("UICamera");
    cameraObject->SetLocalPosition({0, 0, -100});
    camera = cameraObject->AddComponent<Camera>();
    root = world.CreateObject("UIRoot");
    scaler = root->AddComponent<CanvasScaler>();
    canvas = root->AddComponent<Canvas>();
    canvas->worldCamera = camera;
    canvas->Refresh();
    events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
  }

  /// A layout node under parent (the canvas root when null), centred at pos, of that size.
  SceneObject* AddRect(const std::string& name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* so = world.CreateObject(name, parent ? parent : root);
    LayoutData& l = so->AddLayout();
    l.anchoredPosition = pos;
    l.sizeDelta = size;
    return so;
  }
  Image* AddImage(const std::string& name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
    return AddRect(name, pos, size, parent)->AddComponent<Image>();
  }
  Probe* AddProbe(SceneObject* so) {
    auto* p = so->AddComponent<Probe>();
    p->log = &notices;
    return p;
  }

  /// Screen pixels of a point given in canvas units from the canvas centre.
  Vec2 ScreenOf(Vec2 canvasPoint) const { return canvas->WorldToScreen(root->TransformPoint(canvasPoint)); }
  void MoveTo(Vec2 canvasPoint) {
    input.MovePointer(ScreenOf(canvasPoint));
    runtime.Frame(kDt);
  }
  void Down(Vec2 canvasPoint, PointerButton b = PointerButton::Primary) {
    input.MovePointer(ScreenOf(canvasPoint));
    input.PressPointer(b);
    runtime.Frame(kDt);
  }
  void Up(Vec2 canvasPoint, PointerButton b = PointerButton::Primary) {
    input.MovePointer(ScreenOf(canvasPoint));
    input.ReleasePointer(b);
    runtime.Frame(kDt);
  }
  void Click(Vec2 canvasPoint, PointerButton b = PointerButton::Primary) {
    Down(canvasPoint, b);
    Up(canvasPoint, b);
  }

  Runtime runtime;
  World& world = runtime.GetWorld();
  Input& input = runtime.GetInput();
  SceneObject* cameraObject = nullptr;
  Camera* camera = nullptr;
  SceneObject* root = nullptr;
  CanvasScaler* scaler = nullptr;
  Canvas* canvas = nullptr;
  EventSystem* events = nullptr;
  std::vector<std::string> notices;
};

}  // namespace engine::uitest
