#pragma once
// The root component of the game's one scene: when the scene starts it brings up the services,
// the game systems and the window manager in a fixed order and opens the start menu (content that
// keeps any of it from working is told in the tip, Service::ContentFaults); each frame it drives the
// window manager; it owns the full-screen fade mask and the developer switch, which the game
// reaches through the GameShell it installs when it wakes.
#include <functional>
#include <set>
#include <string>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/record/record.h"
#include "engine/routine/routine.h"
#include "engine/ui/image.h"
#include "framework/util/singleton.h"
#include "game/service/game_shell.h"

namespace GameData::Scripts {

class GameRoot : public NoltFramework::Util::MonoSingleton<GameRoot>, public GameShell {
  NOLT_COMPONENT("GameRoot")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.GameRoot";

  /// The full-screen fade mask, found at boot at "UIRoot/imgMask".
  engine::Ref<engine::Image> imgMask;
  /// The parent of every window, found at boot at "UIRoot/WndRoot".
  engine::Ref<engine::SceneObject> wndRoot;
  /// The developer switch, data of the scene: XML plot data, the test buttons and the NPC button
  /// shown, assets straight from the project (false: release mode, assets from the bundles).
  bool isEditorTest = false;

  /// Fades the mask in: the screen goes to the mask's colour over time seconds while taps are
  /// blocked, then taps pass again and onComplete (may be empty) runs. The mask stays opaque.
  void DurationHideWnd(std::function<void()> onComplete, float time) override;
  /// Fades the mask out from opaque over time seconds, blocking taps meanwhile.
  void DurationShowWnd(float time) override;
  /// isEditorTest.
  bool IsEditorTest() const override { return isEditorTest; }
  /// Whether the fade mask's alpha is above 0.
  bool IsMaskShown() const override;

  /// The fields the scene sets: isEditorTest.
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  /// Registers the singleton and, when it is the registered one, installs itself as the shell.
  void Awake() override;
  /// The boot sequence.
  void Start() override;
  /// Ticks the window manager.
  void Update() override;
  /// Clears the object manager's cache, then the resource manager's.
  void OnDestroy() override;

 private:
  /// The log, the services and the game systems, in boot order.
  void InitSvcAndSys();
  /// The window manager, the fade mask, the window registrations and the start menu.
  void InitWnd();
  /// Registers the tip, start menu and settings windows with their default templates.
  void RegisterWnd();
  /// Reads the character table into the player data (its names indexed).
  void ReadConf();
  /// Checks that the templates of every window and of the scene scripts' objects load.
  void CheckTemplates();
  /// Checks that the effects the story's scene scripts name load, each once, when a story comes
  /// (the plot table read in the background, a reloaded story).
  void CheckStoryTemplates();
  /// CheckStoryTemplates in every frame's routine tick.
  engine::Routine CheckEveryStory();

  /// The story whose templates were checked last.
  const void* checkedStory_ = nullptr;
  /// The templates checked so far.
  std::set<std::string> checkedTemplates_;
};

}  // namespace GameData::Scripts
