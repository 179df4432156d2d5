/*
 * Animates the alpha of text controls: the two one-way fades share a helper and differ in their
 * target alpha, while the blink chains both directions into a looping sequence. The handle goes
 * back to the caller, who can stop the animation with it.
 */
#include "game/ui/text_fades.h"

#include <string>
#include <utility>

#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "framework/util/nolt_log.h"

namespace GameData::Scripts::UIWnd {
namespace {

using NoltFramework::Util::NoltLog;

engine::Tween Fade(engine::Text* text, float alpha, float duration, std::function<void()> onComplete,
                   const char* operation) {
  // An early return drops the callback, so code that waits for it must test the control first, as
  // TypeWritingWnd::ShowBottomTitle does.
  if (!text) {
    NoltLog::LogError(std::string("TextFades.") + operation + ": no text control; nothing faded");
    return {};
  }
  engine::Tween tween = engine::DoFade(text, alpha, duration);
  if (onComplete) tween.OnComplete(std::move(onComplete));
  return tween;
}

}  // namespace

engine::Tween TextFades::DurationColorShow(engine::Text* text, float duration, std::function<void()> onComplete) {
  return Fade(text, 1, duration, std::move(onComplete), "DurationColorShow");
}

engine::Tween TextFades::DurationColorHide(engine::Text* text, float duration, std::function<void()> onComplete) {
  return Fade(text, 0, duration, std::move(onComplete), "DurationColorHide");
}

engine::Sequence TextFades::TextBling(engine::Text* text) {
  if (!text) {
    NoltLog::LogError("TextFades.TextBling: no text control; nothing blinks");
    return {};
  }
  engine::Sequence blink = engine::NewSequence();
  // The second fade is appended, so it starts when the first ends and one cycle takes 1 + 1 = 2
  // seconds; a loop count of -1 means no end.
  blink.Append(engine::DoFade(text, 1, 1)).Append(engine::DoFade(text, 0, 1)).SetLoops(-1);
  return blink;
}

}  // namespace GameData::Scripts::UIWnd
