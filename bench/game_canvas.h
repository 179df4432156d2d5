#pragma once
// The game's space for benchmarks: a 1920 × 1080 screen, and a scaled canvas drawn by a UI camera
// inside it (100 canvas units to the world unit), as the game's scene has them.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"

namespace bench {

/// The canvas root, made in an open load batch of the runtime's world (the caller ends it once
/// the scene is built, so every field is set before anything wakes).
inline engine::SceneObject* BeginGameCanvas(engine::Runtime& runtime) {
  engine::Log::SetStderrEnabled(false);
  runtime.GetPlatform().SetScreenSize(1920, 1080);
  engine::World& world = runtime.GetWorld();
  world.BeginLoad();
  engine::SceneObject* root = world.CreateObject("UIRoot");
  engine::SceneObject* eye = world.CreateObject("UICamera", root);
  eye->SetLocalPosition({0, 0, -100});
  root->AddComponent<engine::CanvasScaler>();
  root->AddComponent<engine::Canvas>()->worldCamera = eye->AddComponent<engine::Camera>();
  return root;
}

}  // namespace bench
