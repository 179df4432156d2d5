// The settings window: opened over the story and over the start menu, its volume sliders, its
// slot labels, saving and loading from it, and closing it.
#include "game/model/interface_text.h"
#include "game/ui/set_wnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "framework/ui/ui_manager.h"
#include "game/service/audio_svc.h"
#include "game/service/preferences.h"
#include "game/sys/save_and_load_sys.h"
#include "game/ui/story_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using Sys::SaveAndLoadSys;

class SetWndTest : public StoryFixture {
 protected:
  // Prepares the story without opening a window, so each test picks its own way in. The place item
  // c1-s supplies the name 营地 that the slot labels show, and opening there comes to rest on the
  // line c1-a.
  SetWndTest() {
    SetStory({{Place("c1-s", "c1-a", "营地"), Line("c1-a", "c1-b", "先歇一晚。"), Line("c1-b", "end", "天亮了。")}});
    NewGame();
  }
  // Null until the window has been created. A closed window may still be found, so Shown also asks
  // whether it is active.
  engine::SceneObject* Window() {
    auto* wnd = UIManager::Instance()->FindWnd(UIWndType::SetWnd);
    return wnd ? wnd->GetSceneObject() : nullptr;
  }
  bool Shown() { return Window() && Window()->ActiveInHierarchy(); }
  // Takes a path relative to the window, without the "SetWnd/" that taps and TextAt need. It
  // yields null if the window, the path or the component is missing, so callers make sure that the
  // window is up first.
  template <class T>
  T* Control(const std::string& path) {
    engine::SceneObject* so = Window() ? Window()->Find(path) : nullptr;
    return so ? so->GetComponent<T>() : nullptr;
  }
  /// The name and date labels of a slot.
  std::pair<std::string, std::string> Labels(int slot) {
    const std::string at = "SetWnd/WndBg/Archive/" + std::to_string(slot) + "/ArchiveName/";
    return {TextAt(at + "txtName"), TextAt(at + "txtDate")};
  }
  /// A primary press and release at a screen point.
  void PressAt(engine::Vec2 screen) {
    // Press and release get a step each, so the interface sees them in separate frames.
    app.PointerDown(screen);
    app.Step();
    app.PointerUp(screen);
    app.Step();
  }
  /// A press on the slider at a fraction of its width.
  void Slide(const std::string& path, float fraction) {
    engine::SceneObject* slider = Window()->Find(path);
    engine::Vec2 centre;
    // A failed assertion returns from this helper alone, which is why the helper returns void; the
    // test itself carries on.
    ASSERT_TRUE(app.ScreenPointOf(slider, &centre));
    // RectSize is in canvas units, 1920 across the screen, and the pointer works in pixels. On a
    // screen 960 wide, a slider of 400 units spans 200 pixels, so a fraction of 0.75 presses 50
    // pixels right of the centre.
    const float width = slider->RectSize().x * runtime.GetPlatform().ScreenWidth() / 1920.0f;
    PressAt({centre.x + (fraction - 0.5f) * width, centre.y});
  }
  engine::AudioSource& Music() { return *Service::AudioSvc::Instance()->bgAudio.Get(); }
  engine::AudioSource& Sounds() { return *Service::AudioSvc::Instance()->uiAudio.Get(); }
};

TEST_F(SetWndTest, TheSettingsLabelOpensTheWindowOverTheStory) {
  OpenAt("c1-s");
  Run("tap PlotWnd/TopInfo/txtSet");
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(Wnd()->GetSceneObject()->ActiveInHierarchy()) << "the story stays underneath";
  // Being the last sibling puts the window in front of the others under the same parent.
  EXPECT_EQ(Window()->SiblingIndex(), static_cast<int>(Window()->Parent()->ChildCount()) - 1);
  EXPECT_FLOAT_EQ(Control<engine::Slider>("WndBg/Sound/BGM/Slider")->Value(), 0.1f);
  EXPECT_FLOAT_EQ(Control<engine::Slider>("WndBg/Sound/Audio/Slider")->Value(), 0.2f);
  EXPECT_TRUE(Control<engine::Button>("WndBg/Archive/0/btnSave")->interactable);
  EXPECT_EQ(Labels(0), (std::pair<std::string, std::string>{"空", "暂无存档"})) << "no file, template labels";
}

TEST_F(SetWndTest, TheSlidersSetTheVolumesAtOnceAsPreferencesAndFollowThem) {
  OpenAt("c1-s");
  Run("tap PlotWnd/TopInfo/txtSet");
  Slide("WndBg/Sound/BGM/Slider", 0.75f);
  // The tolerance allows for a press that does not land on the exact fraction of the slider.
  EXPECT_NEAR(Music().Volume(), 0.75f, 0.01f);
  Slide("WndBg/Sound/Audio/Slider", 0.25f);
  EXPECT_NEAR(Sounds().Volume(), 0.25f, 0.01f);
  EXPECT_NEAR(Music().Volume(), 0.75f, 0.01f);
  EXPECT_FALSE(std::filesystem::exists(persistent / "SAVE DATA/SaveData.json")) << "no save for a volume";

  Run("tap SetWnd/WndBg/txtClose");
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(std::filesystem::exists(persistent / "config/Preferences.json")) << "closing writes the preferences";
  // Changes the volume behind the closed window's back. The channel must follow at once, and the
  // slider must show 0.3 when the window is next opened.
  Service::PrefsSvc::Instance()->Change([](Service::Preferences& p) { p.MusicVolume = 0.3f; });
  EXPECT_FLOAT_EQ(Music().Volume(), 0.3f) << "a preference changed elsewhere reaches the channel";
  Run("tap PlotWnd/TopInfo/txtSet");
  EXPECT_FLOAT_EQ(Control<engine::Slider>("WndBg/Sound/BGM/Slider")->Value(), 0.3f);
  // Opening sets the slider to the stored value, and that must not come back as a volume change.
  EXPECT_FLOAT_EQ(Music().Volume(), 0.3f) << "showing the window changes no volume";
}

TEST_F(SetWndTest, TheBackdropAndTheCloseLabelCloseItButThePanelDoesNot) {
  OpenAt("c1-s");
  Run("tap PlotWnd/TopInfo/txtSet");
  // Taps the panel itself, which has to absorb the press and not pass it to the backdrop that
  // closes the window.
  Run("tap SetWnd/WndBg");
  EXPECT_TRUE(Shown());
  PressAt({40, 40});  // the backdrop, outside the panel
  EXPECT_FALSE(Shown());
  // c1-a is where OpenAt came to rest. A press that fell through to the dialogue box would have
  // moved the story to c1-b.
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-a") << "the press did not reach the story";
  Run("tap PlotWnd/TopInfo/txtSet");
  ASSERT_TRUE(Shown());
  Run("tap SetWnd/WndBg/txtClose");
  EXPECT_FALSE(Shown());
}

TEST_F(SetWndTest, TheLabelsShowTheStoredSlotsAndASaveUpdatesOnlyItsOwn) {
  OpenAt("c1-s");
  ASSERT_TRUE(SaveAndLoadSys::Instance()->Save(1));  // slots 0 and 1
  Run("tap PlotWnd/TopInfo/txtSet");
  const auto stored = Labels(0);
  EXPECT_EQ(stored.first, "营地");
  // Compares the length, 19 characters, because the time itself differs on each run.
  EXPECT_EQ(stored.second.size(), std::string("yyyy/MM/dd HH:mm:ss").size()) << stored.second;
  EXPECT_EQ(Labels(1), stored);
  EXPECT_EQ(Labels(2), (std::pair<std::string, std::string>{"空", "暂无存档"}));

  // The label counts whole seconds, so a wait of more than one makes the new save's date differ
  // from the stored one.
  Wait(1.5f);
  Run("tap SetWnd/WndBg/Archive/2/btnSave");
  EXPECT_TRUE(Shown()) << "the window stays open";
  EXPECT_EQ(Labels(2).first, "营地");
  EXPECT_NE(Labels(2).second, stored.second) << "the time of this save";
  EXPECT_EQ(Labels(0), stored);
  EXPECT_EQ(Labels(1), stored);
  EXPECT_EQ(SaveAndLoadSys::Instance()->ReadSaveData()->ArchiveList.size(), 3u);
}

// Saves c1-a in slot 1, moves on to c1-b and loads. Refusing the question must leave c1-b in
// place, and accepting it must bring back c1-a with its text.
TEST_F(SetWndTest, ALoadFromTheWindowBringsTheSlotBackAndHidesTheWindow) {
  OpenAt("c1-s");
  Run("tap PlotWnd/TopInfo/txtSet");
  Run("tap SetWnd/WndBg/Archive/1/btnSave");
  Run("tap SetWnd/WndBg/txtClose");
  Run("tap PlotWnd/btnDialogue");
  ASSERT_EQ(Plot().CurrentPlotId(), "c1-b");
  Run("tap PlotWnd/TopInfo/txtSet");
  Run("tap SetWnd/WndBg/Archive/1/btnLoad");
  EXPECT_TRUE(Shown()) << "a load over a running story asks first";
  EXPECT_EQ(TextAt("ConfirmWnd/WndBg/txtMessage"), Model::UiText("question.load"));
  Run("tap ConfirmWnd/WndBg/btnNo");
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b") << "no means no";
  Run("tap SetWnd/WndBg/Archive/1/btnLoad");
  Run("tap ConfirmWnd/WndBg/btnYes");
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-a");
  EXPECT_NE(TextAt("PlotWnd/btnDialogue/dialog/textDialog").find("先歇一晚。"), std::string::npos);

  Run("tap PlotWnd/TopInfo/txtSet");
  // Slot 2 was never written in this test, so its load button has to be disabled.
  EXPECT_FALSE(Control<engine::Button>("WndBg/Archive/2/btnLoad")->interactable) << "an empty slot offers no load";
  Run("tap SetWnd/WndBg/Archive/2/btnLoad");
  EXPECT_TRUE(Shown()) << "the disabled button does nothing";
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-a");
}

TEST_F(SetWndTest, FromTheStartMenuSavesAreNotOfferedAndALoadStartsTheStory) {
  OpenAt("c1-s");
  Run("tap PlotWnd/btnDialogue");  // the autosave of c1-a
  // Leaves the story for the start menu with the autosave in slot 0 as the one stored archive.
  UIManager::Instance()->ShowWndAndCloseOtherWnd(UIWndType::StartMenuWnd);
  app.Step();
  Run("tap StartMenuWnd/btnLoad");
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Labels(0).first, "营地");
  for (int slot = 0; slot < 3; ++slot) {
    const std::string at = "WndBg/Archive/" + std::to_string(slot);
    // With no story running there is nothing to save, so the save buttons are disabled in all
    // three slots, and their captions are dimmed as well.
    EXPECT_FALSE(Control<engine::Button>(at + "/btnSave")->interactable);
    EXPECT_LT(Control<engine::Text>(at + "/btnSave/Text")->Alpha(), 1.0f);
    EXPECT_EQ(Control<engine::Button>(at + "/btnLoad")->interactable, slot == 0) << "only the autosave holds one";
  }
  Run("tap SetWnd/WndBg/Archive/1/btnSave");
  EXPECT_EQ(SaveAndLoadSys::Instance()->ReadSaveData()->ArchiveList.size(), 1u) << "nothing was saved";
  EXPECT_EQ(Labels(1).first, "空");

  // No question is answered here: from the start menu the load goes straight through, unlike a
  // load over a running story.
  Run("tap SetWnd/WndBg/Archive/0/btnLoad");
  EXPECT_FALSE(Shown());
  ASSERT_NE(Wnd(), nullptr);
  EXPECT_TRUE(Wnd()->GetSceneObject()->ActiveInHierarchy());
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-a");
  EXPECT_NE(TextAt("PlotWnd/btnDialogue/dialog/textDialog").find("先歇一晚。"), std::string::npos);
  // The place name was set by c1-s, before the saved item, so it has to come from the archive and
  // not from replaying c1-a.
  EXPECT_EQ(TextAt("PlotWnd/TopInfo/txtScenceName"), "营地");

  Run("tap PlotWnd/TopInfo/txtSet");
  // The same window was shown with saving disabled a moment ago, so the buttons must be set anew
  // when it opens.
  EXPECT_TRUE(Control<engine::Button>("WndBg/Archive/1/btnSave")->interactable) << "over a story they are offered";
  EXPECT_FLOAT_EQ(Control<engine::Text>("WndBg/Archive/1/btnSave/Text")->Alpha(), 1.0f);
}

}  // namespace
}  // namespace GameData::Scripts::testing
