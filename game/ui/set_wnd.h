#pragma once
// The settings window, in two pages. 存档: the music and effects volume sliders and the three
// save slots, each with a save and a load button and the saved scene's name and date. 偏好: the
// text speed, the auto-advance delay, the text size, fullscreen, self-voicing and the language. Every control
// changes the player's preferences (Service::PrefsSvc), which outlast the run; the volumes are
// the preferences' too. Opened over the story by its settings label or Escape and over the start
// menu by its load button; closed by its close label, Escape, or a press on the backdrop around
// the panel. The story's time stands while it is open.
//
// Before a story is on screen (opened from the start menu) there is nothing to save: the save
// buttons are shown disabled (greyed, ignoring clicks), and a load starts the story at the slot.
// The load button of an empty slot is disabled. Overwriting a filled slot and loading over a
// running story ask first (ConfirmWnd).
#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "framework/ui/wnd_base.h"
#include "game/sys/save_and_load_sys.h"

namespace GameData::Scripts::UIWnd {

class SetWnd : public NoltFramework::UIFram::WndBase {
  NOLT_COMPONENT("SetWnd")

 public:
  static constexpr int32_t kSlotCount = Sys::SaveAndLoadSys::kSlotCount;

  /// Finds the controls, binds the close presses and the slot buttons, sets the sliders to the
  /// channels' volumes and only then makes them change the volumes.
  void InitWnd(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Sets the sliders to the channels' volumes (changing none), offers the save buttons only over
  /// a story on screen, and fills the labels of every slot the save store holds.
  void OnShow(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Keeps the controls in step with the preferences while shown (F11 and V change them too).
  void OnUpdate() override;

  /// Saves into the slot (asking first when it holds a save) and shows its new name and the
  /// time; the window stays open. A disabled button does nothing; a failed save shows the tip
  /// "存档失败...".
  void ClickBtnArchiveSave(int32_t index);
  /// Loads the slot (asking first over a running story), then hides the window whether or not the
  /// load succeeded. A disabled button (an empty slot) does nothing.
  void ClickBtnArchiveLoad(int32_t index);
  /// Flushes the saves to the disk (the autosave pending or not yet flushed) and the preferences,
  /// and hides the window.
  void ClickTxtClose();
  /// Plays in the next language the game offers (StoryLanguage::Languages), and keeps it as the
  /// player's preference.
  void ClickBtnLanguage();
  /// Shows the 偏好 page (true) or the 存档 page.
  void ShowPrefsPage(bool prefs);
  bool OnKey(const std::string& key) override;
  bool IsModal() const override { return true; }


 private:
  /// Saves into the slot at once.
  void SaveInto(int32_t index);
  /// Loads the slot at once and hides the window.
  void LoadFrom(int32_t index);
  /// Shows the preferences on the 偏好 page's controls.
  void ShowPrefs();
  /// Fills every slot's name and date labels from the save store.
  void ShowSlots();
  /// Enables the load buttons of the slots that hold a save.
  void OfferLoads();
  /// Looks up the slot's name and date labels into txtArchiveName and txtArchiveDate.
  void FindArchiveLabels(int32_t index);
  /// Enables or disables the save buttons, greying their labels with them.
  void OfferSaves(bool offered);

  engine::Ref<engine::Text> txtClose;
  engine::Ref<engine::Text> txtArchiveName;
  engine::Ref<engine::Text> txtArchiveDate;
  engine::Ref<engine::Image> imgFullMask;
  engine::Ref<engine::Slider> bgmSlider;
  engine::Ref<engine::Slider> audioSlider;
  std::array<engine::Ref<engine::Button>, kSlotCount> btnArchiveSave;
  std::array<engine::Ref<engine::Button>, kSlotCount> btnArchiveLoad;
  engine::Ref<engine::SceneObject> soundPage;
  engine::Ref<engine::SceneObject> archivePage;
  engine::Ref<engine::SceneObject> prefsPage;
  engine::Ref<engine::Text> tabSaves;
  engine::Ref<engine::Text> tabPrefs;
  engine::Ref<engine::Slider> autoDelaySlider;
  engine::Ref<engine::Text> txtAutoDelay;
  std::array<engine::Ref<engine::Button>, 4> btnTextSpeed;
  std::array<engine::Ref<engine::Button>, 3> btnTextSize;
  engine::Ref<engine::Button> btnFullscreen;
  engine::Ref<engine::Button> btnSelfVoicing;
  engine::Ref<engine::Button> btnLanguage;
};

}  // namespace GameData::Scripts::UIWnd
