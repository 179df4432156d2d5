#pragma once
// What the game's systems and windows need of the root that composes them: the developer switch
// and the full-screen fade mask. The root component (GameRoot, in app/) installs itself as the
// shell when it wakes, so the game reaches it without including the composition root.
#include <functional>

namespace engine {
class Component;
}

namespace GameData::Scripts {

class GameShell {
 public:
  virtual ~GameShell() = default;

  /// The developer switch: XML plot data, the scene's first chapter, the test and NPC buttons.
  virtual bool IsEditorTest() const = 0;
  /// Fades the mask in: the screen goes to the mask's colour over time seconds while taps are
  /// blocked, then taps pass again and onComplete (may be empty) runs. The mask stays opaque.
  virtual void DurationHideWnd(std::function<void()> onComplete, float time) = 0;
  /// Fades the mask out from opaque over time seconds, blocking taps meanwhile.
  virtual void DurationShowWnd(float time) = 0;
  /// Whether the mask covers the screen at all (its alpha is above 0).
  virtual bool IsMaskShown() const = 0;

  /// The shell installed in the live runtime while its host component lives, else null.
  static GameShell* Current();
  /// Whether a shell is installed and in developer mode.
  static bool EditorTestOn();
  /// Makes shell the current one for as long as host lives (a later install replaces it).
  static void Install(GameShell* shell, const engine::Component& host);
};

}  // namespace GameData::Scripts
