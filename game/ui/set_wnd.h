#pragma once
// The settings window: the music and interface-sound volume sliders and the three save slots,
// each with a save and a load button and the saved scene's name and date. Opened over the story
// by its settings label and over the start menu by its load button; closed by its close label or
// a press on the backdrop around the panel.
//
// Before a story is on screen (opened from the start menu) there is nothing to save: the save
// buttons are shown disabled (greyed, ignoring clicks), and a load starts the story at the slot.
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
  /// The tip of a save that could not be written.
  static constexpr const char* kSaveFailedTip = "存档失败...";

  /// Finds the controls, binds the close presses and the slot buttons, sets the sliders to the
  /// channels' volumes and only then makes them change the volumes.
  void InitWnd(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Sets the sliders to the channels' volumes (changing none), offers the save buttons only over
  /// a story on screen, and fills the labels of every slot the save store holds.
  void OnShow(const NoltFramework::UIFram::ParaList& paraList) override;

  /// Saves into the slot and shows its new name and the time; the window stays open. A disabled
  /// button does nothing; a failed save shows the tip "存档失败...".
  void ClickBtnArchiveSave(int32_t index);
  /// Loads the slot, then hides the window whether or not the load succeeded.
  void ClickBtnArchiveLoad(int32_t index);
  /// Flushes the saves to the disk (the autosave pending or not yet flushed) and hides the window.
  void ClickTxtClose();

 private:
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
};

}  // namespace GameData::Scripts::UIWnd
