/*
 * Drives a button and a slider with simulated pointer moves, presses and releases, and checks what
 * their listeners hear and what state they show. The fixtures place each control in the middle of
 * the test canvas and attach a listener that counts clicks or collects values. Pointer positions
 * are offsets from that middle, so a control's size tells which of them hit it. A last test sizes
 * an image by its sprite.
 */
#include <gtest/gtest.h>

#include "engine/asset/asset_system.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/png_writer.h"

namespace engine::uitest {
namespace {

class ButtonTest : public UiFixture {
 protected:
  // The button reaches 150 units to each side and 50 up and down, so the pointer at {500, 0} is
  // well outside it. The probe on the same object notes the pointer events that arrive there,
  // whatever the button does with them.
  ButtonTest() {
    SceneObject* so = AddRect("btn", {0, 0}, {300, 100});
    so->AddComponent<Image>();
    button = so->AddComponent<Button>();
    probe = AddProbe(so);
    button->onClick.AddListener([this] { ++clicks; });
  }
  Button* button = nullptr;
  Probe* probe = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, ClicksCallListenersOnlyWhenInteractableAndActive) {
  Click({0, 0});
  EXPECT_EQ(clicks, 1);

  button->interactable = false;
  Click({0, 0});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(notices.back(), "btn.click");  // other handlers on the object still hear it
  EXPECT_EQ(button->CurrentTint(), button->disabledColor);

  button->interactable = true;
  // Two more clicks that must not count: one while the component is disabled, one with the
  // secondary button after it is enabled again.
  button->SetEnabled(false);
  Click({0, 0});
  button->SetEnabled(true);
  Click({0, 0}, PointerButton::Secondary);
  EXPECT_EQ(clicks, 1);

  // A primary click counts again, so neither of the switched-off states has stuck.
  Click({0, 0});
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, TintFollowsThePointerAndThePressAndListenersCanBeCleared) {
  MoveTo({500, 0});
  EXPECT_EQ(button->CurrentTint(), button->normalColor);
  MoveTo({100, 20});
  EXPECT_TRUE(button->IsHovered());
  EXPECT_EQ(button->CurrentTint(), button->highlightedColor);
  Down({0, 0});
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(button->CurrentTint(), button->pressedColor);
  // A press released outside the button is no click, which is why the count is still 0 below.
  Up({500, 0});
  EXPECT_FALSE(button->IsPressed());
  EXPECT_FALSE(button->IsHovered());
  EXPECT_EQ(button->CurrentTint(), button->normalColor);
  EXPECT_EQ(clicks, 0);

  // Covered by another control, hidden, or not interactable, it is not lit under the pointer.
  MoveTo({0, 0});
  Image* cover = AddImage("cover", {0, 0}, {50, 50});
  // The pointer stays where it was, but a new move makes the fixture look again at what lies under
  // it, now the cover.
  MoveTo({0, 0});
  EXPECT_EQ(button->CurrentTint(), button->normalColor);
  cover->GetSceneObject()->SetActive(false);
  MoveTo({0, 0});
  EXPECT_EQ(button->CurrentTint(), button->highlightedColor);
  button->GetSceneObject()->SetActive(false);
  // Hiding the object ends the hover at once, without another pointer move.
  EXPECT_FALSE(button->IsHovered());
  button->GetSceneObject()->SetActive(true);
  button->interactable = false;
  EXPECT_EQ(button->CurrentTint(), button->disabledColor);
  button->interactable = true;

  button->onClick.RemoveAllListeners();
  Click({0, 0});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->onClick.ListenerCount(), 0u);
}

class SliderTest : public UiFixture {
 protected:
  // The slider spans x from -200 to 200. The fill area stretches over all of it, so anchors set on
  // the fill and the handle are fractions of the slider's full length.
  SliderTest() {
    SceneObject* so = AddRect("Slider", {0, 0}, {400, 40});
    so->AddComponent<Image>();
    slider = so->AddComponent<Slider>();
    SceneObject* fillArea = AddRect("Fill Area", {0, 0}, {0, 0}, so);
    fillArea->Layout().anchorMin = {0, 0};
    fillArea->Layout().anchorMax = {1, 1};
    fill = AddRect("Fill", {0, 0}, {0, 0}, fillArea);
    handle = AddRect("Handle", {0, 0}, {20, 40}, fillArea);
    slider->fillRect = fill;
    slider->handleRect = handle;
    // Collects announced changes only; a value set without notice leaves the list as it is.
    slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
  }
  Slider* slider = nullptr;
  SceneObject* fill = nullptr;
  SceneObject* handle = nullptr;
  std::vector<float> changes;
};

TEST_F(SliderTest, ValueIsClampedAndEveryChangeIsAnnounced) {
  struct Step {
    float set;
    bool notify;
    float value;
    std::vector<float> changes;
  };
  // The steps build on each other: each starts from the value the one before it left, which is
  // what makes the repeated 0.4 and the second clamp to 1 count as no change.
  const std::vector<Step> steps = {
      {0.4f, true, 0.4f, {0.4f}},
      {0.4f, true, 0.4f, {}},  // no change, no notice
      {1.5f, true, 1, {1}},
      {2, true, 1, {}},  // clamped to the same value
      {-3, true, 0, {0}},
      {0.3f, false, 0.3f, {}},
  };
  for (const Step& s : steps) {
    changes.clear();
    s.notify ? slider->SetValue(s.set) : slider->SetValueWithoutNotify(s.set);
    EXPECT_FLOAT_EQ(slider->Value(), s.value) << "set " << s.set;
    EXPECT_EQ(changes, s.changes) << "set " << s.set;
  }
  // The fill and the handle follow even a silent change.
  EXPECT_FLOAT_EQ(fill->Layout().anchorMax.x, 0.3f);
  EXPECT_FLOAT_EQ(handle->Layout().anchorMin.x, 0.3f);
  EXPECT_FLOAT_EQ(handle->Layout().anchorMax.x, 0.3f);

  slider->minValue = 10;
  slider->maxValue = 20;
  // 15 lies halfway between 10 and 20. The normalized value is a share of the range, not the value
  // itself.
  slider->SetValue(15);
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.5f);
}

TEST_F(SliderTest, PressAndDragSetTheValueAlongTheRectangle) {
  Down({-100, 0});  // a quarter of the way along
  // (-100 + 200) / 400 = 0.25.
  EXPECT_NEAR(slider->Value(), 0.25f, 1e-4f);
  // A y of 30 is outside the slider's 20 units of half height, but a drag that has begun goes on
  // following x: (100 + 200) / 400 = 0.75.
  MoveTo({100, 30});
  EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
  MoveTo({900, 0});  // past the end
  Up({900, 0});
  EXPECT_FLOAT_EQ(slider->Value(), 1);
  // One change each for the press and the two moves. The release at the same spot adds none.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_NEAR(changes[0], 0.25f, 1e-4f);
  // The handle's centre sits at the right end of the slider.
  EXPECT_NEAR(handle->Position().x, root->TransformPoint({200, 0}).x, 1e-4f);

  slider->interactable = false;
  // The left end, which would set 0 if the slider still took input.
  Click({-200, 0});
  EXPECT_FLOAT_EQ(slider->Value(), 1);
}

TEST_F(UiFixture, ImageTakesItsSpriteSizeAsNativeSize) {
  Image* image = AddImage("img", {0, 0}, {10, 10});
  {
    LogCapture log;
    // Without a sprite there is no size to take, so the call reports failure and logs an error.
    EXPECT_FALSE(image->SetNativeSize());
    EXPECT_TRUE(log.Contains("SetNativeSize", LogSeverity::Error));
  }
  Asset* sprite =
      runtime.Assets().LoadFromMemory("Assets/GameData/Images/t.png", AssetKind::Sprite, nolt::testing::MakePng(3, 2));
  ASSERT_NE(sprite, nullptr);
  image->sprite = sprite->As<Sprite>();
  EXPECT_TRUE(image->SetNativeSize());
  // The 10 × 10 rectangle takes on the 3 × 2 pixels of the picture.
  EXPECT_EQ(image->GetSceneObject()->RectSize(), (Vec2{3, 2}));
}

}  // namespace
}  // namespace engine::uitest
