#pragma once
// Alpha fades and the tap-hint blink of text controls, as the story windows use them.
#include <functional>

#include "engine/tween/tween.h"

namespace engine {
class Text;
}

namespace GameData::Scripts::UIWnd {

class TextFades {
 public:
  /// Fades the control's alpha to 1 over duration seconds, then calls onComplete (when given).
  /// Without a control: an error line, and onComplete is not called.
  static engine::Tween DurationColorShow(engine::Text* text, float duration, std::function<void()> onComplete);
  /// Fades the control's alpha to 0 over duration seconds, then calls onComplete (when given).
  /// Without a control: an error line, and onComplete is not called.
  static engine::Tween DurationColorHide(engine::Text* text, float duration, std::function<void()> onComplete);
  /// Starts an endless blink: alpha to 1 over 1 second, then to 0 over 1 second, repeated until the
  /// returned sequence is killed or the control is gone. A null sequence (logged) without a control.
  static engine::Sequence TextBling(engine::Text* text);
};

}  // namespace GameData::Scripts::UIWnd
