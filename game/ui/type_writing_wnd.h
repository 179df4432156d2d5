#pragma once
// The chapter intro: types a text onto the screen with a typing sound, then hands over to the
// story window. The whole text is laid out at once and shown a character at a time (Latin ones
// faster: Model::TypingShare), so nothing moves as it types. Book mode (shown without parameters)
// types the chapter's book page, fades in its title and waits for the player to press; title
// mode (shown with one text) types a scene's date card, centred and slower, and goes on by itself.
#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/ui/wnd_base.h"

namespace GameData::Scripts::UIWnd {

class TypeWritingWnd : public NoltFramework::UIFram::WndBase {
  NOLT_COMPONENT("TypeWritingWnd")

 public:
  /// Seconds a typed card stays in title mode before the story goes on, unless the second
  /// parameter gives its own.
  static constexpr float kTitleHoldSeconds = 0.8f;

  /// Finds the controls and binds a press on the skip button.
  void InitWnd(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Resets every state and starts typing: title mode with a parameter (its text form is typed),
  /// book mode without (the book of the current chapter's first item; back to the start menu,
  /// logged, when that item is not a book).
  void OnShow(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Book mode, once everything is shown: enables the tip and hands over while the primary
  /// pointer (or a touch) is held down.
  void OnUpdate() override;
  /// Book mode: Return, Space and the wheel down show the whole page at once while it is typed,
  /// and turn it over once it is all shown (as a press on it does). A date card takes no keys.
  bool OnKey(const std::string& key) override;

  // --- Read-only views (tests, the driver's dump) -------------------------------------------
  bool IsBook() const { return isBook; }
  bool IsAllFinish() const { return isAllFinish; }
  /// The characters shown so far while typing.
  int32_t CurrentPos() const { return currentPos; }

 private:
  /// Sets the whole text with none of it shown and starts the repeating typing task: a step a
  /// frame in book mode (Model::kBookCharSeconds, a Chinese character a step), a Latin
  /// character's time in title mode (a quarter of Model::kCardCharSeconds).
  void StartWriting();
  /// One typing step (the timer callback): the characters its time pays for shown, or the end of
  /// typing. Steps of a task other than the current typing task do nothing.
  void Writing(int32_t tid);
  /// Stops typing: the task deleted, the whole text shown, the sound stopped; in title mode the
  /// hand-over follows after 0.8 seconds.
  void FinishMainPlotWriting();
  /// Fades the bottom title in over 2 seconds; everything is shown when it completes.
  void ShowBottomTitle();
  /// A press on the skip button: the whole text and the hand-over at once.
  void BtnSkipClick();
  /// Book mode: the page turns and the story goes on past the book (a tap on it). Title mode: the
  /// mask fades out over 1 second and the story goes on after the card.
  void ShowContentFinish();

  bool isBook = false;
  engine::Ref<engine::Text> txtContent;
  engine::Ref<engine::Text> txtBookName;
  engine::Ref<engine::Text> txtTip;
  engine::Ref<engine::Button> btnSkip;
  /// The mode's seconds a Chinese character, and the typing task's period.
  double charSeconds_ = 0, stepSeconds_ = 0;
  std::string words;
  /// words without their colour tags, and how much of it is typed, in Chinese characters' time.
  std::string plain_;
  double plainLength_ = 0, typed_ = 0;
  bool startMainPlotWrite = false;
  int32_t currentPos = 0;
  bool isAllFinish = false;
  int32_t writingTid = -1;
  /// The date card's hand-over timer while it is due.
  int32_t finishTid = -1;
  float holdSeconds_ = kTitleHoldSeconds;
  int designedFontSize_ = 40;
  /// The tip's endless blink and the bottom title's fade, stopped when the window is shown again.
  engine::Sequence tipBling_;
  engine::Tween titleFade_;
};

}  // namespace GameData::Scripts::UIWnd
