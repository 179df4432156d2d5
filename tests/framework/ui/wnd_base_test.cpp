/*
 * Drives a test window through simulated pointer input and through a resource fixture, then checks
 * which callbacks ran and what its controls and images show. OpenWnd makes protected members of
 * WndBase callable, and two fixtures host it: one puts a button under the window and sends
 * presses, the other registers an image and runs frames. Callbacks append to local lists or
 * counters captured by reference, so the order of entries shows which binding answered.
 */
#include "framework/ui/wnd_base.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fixture.h"
#include "framework/resource/resource_fixture.h"
#include "framework/ui/ui_listener.h"

namespace NoltFramework::UIFram {
namespace {

using engine::PointerEventData;
using engine::Vec2;

/// Opens the protected utilities to the tests and counts its two life-cycle hooks.
class OpenWnd : public WndBase {
  NOLT_COMPONENT("WndBaseTestWnd")

 public:
  using WndBase::CheckBtnIsDontInteractable;
  using WndBase::GetBtn;
  using WndBase::GetGo;
  using WndBase::GetText;
  using WndBase::OnClick;
  using WndBase::OnClickDown;
  using WndBase::OnClickUp;
  using WndBase::OnDrag;
  using WndBase::SetActive;
  using WndBase::SetText;

  int inits = 0;
  int closes = 0;
  void InitWnd(const ParaList& p) override {
    WndBase::InitWnd(p);
    ++inits;
  }
  void OnClose() override { ++closes; }
};

// Places a 200 by 80 button in the middle of a 1920 by 1080 window, so the point {0, 0} presses
// the button. The raw pointers only refer to scene objects made through the fixture.
class WndBaseInputTest : public engine::uitest::UiFixture {
 protected:
  WndBaseInputTest() {
    wnd = AddRect("Wnd", {0, 0}, {1920, 1080})->AddComponent<OpenWnd>();
    button = AddImage("btnOk", {0, 0}, {200, 80}, wnd->GetSceneObject())->GetSceneObject();
  }
  OpenWnd* wnd = nullptr;
  engine::SceneObject* button = nullptr;
  engine::LogCapture log;
};

TEST_F(WndBaseInputTest, ARebindReplacesTheCallbackAndArgsStayUntilGiven) {
  std::vector<std::string> calls;
  wnd->OnClick(button, [&](const std::any&) { calls.push_back("cb1"); });
  wnd->OnClick(button, [&](const std::any&) { calls.push_back("cb2"); });
  Click({0, 0});
  EXPECT_EQ(calls, (std::vector<std::string>{"cb2"}));
  // Both bindings share one listener component, so the second bind overwrites the callback and
  // adds nothing to the button.
  EXPECT_EQ(button->GetComponentsInChildren<UIListener>().size(), 1u);

  wnd->OnClick(
      button, [&](const std::any& a) { calls.push_back("cb3:" + std::to_string(std::any_cast<int>(a))); }, 3);
  Click({0, 0});
  // No argument is passed here, so the 3 stored by the previous bind stays and reaches the new
  // callback as "cb4:3". Had it been cleared, the any_cast would throw.
  wnd->OnClick(button, [&](const std::any& a) { calls.push_back("cb4:" + std::to_string(std::any_cast<int>(a))); });
  Click({0, 0});
  EXPECT_EQ(calls, (std::vector<std::string>{"cb2", "cb3:3", "cb4:3"}));
  // The secondary button is the developer skip: it never counts as a click.
  Click({0, 0}, engine::PointerButton::Secondary);
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(WndBaseInputTest, PressReleaseAndDragReachTheirCallbacksInEitherForm) {
  std::vector<std::string> calls;
  wnd->OnClickDown(button, [&](const std::any& a) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a wrong
    // payload shows up as a different string in the list.
    const auto* data = std::any_cast<PointerEventData>(&a);
    calls.push_back(data && data->pressTarget.Get() == button ? "down(object form)" : "down(wrong object)");
  });
  wnd->OnClickUp(button, [&](PointerEventData& d) { calls.push_back(d.pressTarget.Get() == button ? "up" : "up?"); });
  wnd->OnDrag(button, [&](PointerEventData&) { calls.push_back("drag"); });
  Down({0, 0});
  MoveTo({30, 0});
  // The release lands at {300, 300}, outside the button's 200 by 80 area, and is still delivered
  // to the button where the press began.
  Up({300, 300});
  EXPECT_EQ(calls, (std::vector<std::string>{"down(object form)", "drag", "up"}));

  wnd->OnClickDown(button, [&](PointerEventData&) { calls.push_back("down(notice form)"); });
  Down({0, 0});
  EXPECT_EQ(calls.back(), "down(notice form)");
}

TEST_F(WndBaseInputTest, PressesBoundOnButtonsPlayTheirSoundWhileTheButtonTakesThem) {
  std::vector<std::string> sounds;
  // The player is set on the class, not on this window, and captures the local list by reference.
  // It has to be cleared before the test returns, or later presses could write to a list that is
  // gone.
  WndBase::SetClickSoundPlayer([&](const std::string& sound) { sounds.push_back(sound); });
  auto* ok = button->AddComponent<engine::Button>();
  engine::SceneObject* page = AddImage("btnPage", {0, 200}, {200, 80}, wnd->GetSceneObject())->GetSceneObject();
  page->AddComponent<engine::Button>()->clickSound = "Page";
  engine::SceneObject* plain = AddImage("imgPlain", {0, -200}, {200, 80}, wnd->GetSceneObject())->GetSceneObject();
  int calls = 0;
  wnd->OnClick(button, [&](const std::any&) { ++calls; });
  wnd->OnClickDown(page, [&](const std::any&) { ++calls; });
  wnd->OnClick(plain, [&](const std::any&) { ++calls; });
  Click({0, 0});
  Down({0, 200});
  EXPECT_EQ(sounds, (std::vector<std::string>{"Click", "Page"})) << "the press bound with OnClickDown sounds on the press";
  Up({0, 200});
  Click({0, -200});
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(sounds.size(), 2u) << "a control without a button makes no sound";

  ok->interactable = false;
  Click({0, 0});
  ok->interactable = true;
  ok->clickSound.clear();
  Click({0, 0});
  // Both clicks count, 3 + 2 = 5: the interactable flag and an empty sound name affect the sound,
  // not the callback.
  EXPECT_EQ(calls, 5) << "the callback still runs";
  EXPECT_EQ(sounds.size(), 2u) << "silent when not interactable or when it has no sound";
  WndBase::SetClickSoundPlayer(nullptr);
}

TEST_F(WndBaseInputTest, ControlsAreFoundByPathAndSet) {
  engine::SceneObject* top = AddRect("Top", {0, 0}, {10, 10}, wnd->GetSceneObject());
  engine::SceneObject* label = AddRect("txtName", {0, 0}, {100, 40}, top);
  auto* text = label->AddComponent<engine::Text>();
  // Switching off the parent makes the label inactive in the hierarchy while its own flag stays
  // on, so the lookups below have to walk through inactive objects.
  top->SetActive(false);
  EXPECT_EQ(wnd->GetText("Top/txtName"), text) << "inactive controls are found too";
  EXPECT_EQ(wnd->GetText("Top/missing"), nullptr);
  EXPECT_EQ(wnd->GetBtn("Top/txtName"), nullptr);
  EXPECT_TRUE(log.Contains("no control at \"Top/missing\""));
  EXPECT_TRUE(log.Contains("\"Top/txtName\" has no button"));

  wnd->SetText(text, 42);
  EXPECT_EQ(text->GetText(), "42");
  wnd->SetText(label, "你好");
  EXPECT_EQ(text->GetText(), "你好");
  wnd->SetText(text);
  EXPECT_EQ(text->GetText(), "");
  wnd->SetActive(text, true);
  EXPECT_TRUE(label->ActiveSelf());
  wnd->SetText(static_cast<engine::Text*>(nullptr), "x");
  EXPECT_TRUE(log.Contains("SetText was given no control"));
}

TEST_F(WndBaseInputTest, WindowStateAndButtonInteractability) {
  wnd->SetWndState(true);
  EXPECT_EQ(wnd->inits, 1) << "an active window is set up again without being toggled";
  EXPECT_TRUE(wnd->GetWndState());
  wnd->SetWndState(false);
  EXPECT_EQ(wnd->closes, 1);
  EXPECT_FALSE(wnd->GetWndState());
  wnd->SetWndState(true);
  EXPECT_EQ(wnd->inits, 2);

  auto* ok = button->AddComponent<engine::Button>();
  runtime.Frame(kDt);
  EXPECT_FALSE(wnd->CheckBtnIsDontInteractable(ok));
  ok->interactable = false;
  EXPECT_TRUE(wnd->CheckBtnIsDontInteractable(ok));
  // A null button counts as not interactable, so a caller gets the same answer as for a disabled
  // one.
  EXPECT_TRUE(wnd->CheckBtnIsDontInteractable(nullptr));
}

TEST(ParaToTextTest, EachKindHasItsTextForm) {
  engine::LogCapture log;
  EXPECT_EQ(ParaToText(std::string("未完待续...")), "未完待续...");
  EXPECT_EQ(ParaToText("text"), "text");
  EXPECT_EQ(ParaToText(7), "7");
  // The short form is expected, not the "0.500000" that std::to_string would give.
  EXPECT_EQ(ParaToText(0.5f), "0.5");
  EXPECT_EQ(ParaToText(true), "True");
  EXPECT_EQ(ParaToText(std::any()), "");
  EXPECT_EQ(ParaToText(std::vector<int>{}), "");
  EXPECT_TRUE(log.Contains("has no text form", engine::LogSeverity::Warning));
}

constexpr const char* kIcon = "Assets/GameData/Images/UI/Icon.png";

class WndBaseSpriteTest : public ResFram::testing::ResourceFixture {
 protected:
  // The 6 by 4 image is registered before Build, and the routine is started before a test asks for
  // an asynchronous load. The width of 6 tells a native-size change from the rect's own 100.
  void SetUp() override {
    AddAsset("ui", kIcon, ResFram::testing::MakePng(6, 4));
    Build();
    StartRoutine();
    image = runtime.GetWorld().CreateObject("img")->AddComponent<engine::Image>();
    image->GetSceneObject()->AddLayout();
    wnd = runtime.GetWorld().CreateObject("Wnd")->AddComponent<OpenWnd>();
  }
  engine::Image* image = nullptr;
  OpenWnd* wnd = nullptr;
};

TEST_F(WndBaseSpriteTest, SynchronousChangeShowsTheSpriteOrKeepsTheOld) {
  EXPECT_FALSE(wnd->ChangeImageSprite(kIcon, nullptr));
  EXPECT_EQ(Count(kIcon), -99) << "a null image loads nothing";

  ASSERT_TRUE(wnd->ChangeImageSprite(kIcon, image, true));
  ASSERT_NE(image->sprite.Get(), nullptr);
  EXPECT_EQ(image->GetSceneObject()->RectSize().x, 6);
  EXPECT_EQ(Count(kIcon), 1);

  EXPECT_FALSE(wnd->ChangeImageSprite("Assets/GameData/Images/UI/None.png", image));
  EXPECT_EQ(image->sprite->Path(), kIcon);
}

TEST_F(WndBaseSpriteTest, AsynchronousChangeCompletesLaterAndSkipsAGoneImage) {
  wnd->ChangImageSpriteAsync(kIcon, image);
  EXPECT_EQ(image->sprite.Get(), nullptr);
  Frames(3);
  ASSERT_NE(image->sprite.Get(), nullptr);
  EXPECT_EQ(image->GetSceneObject()->RectSize().x, 100) << "no native size asked for";

  // Cached now: the change completes inside the call.
  auto* second = runtime.GetWorld().CreateObject("img2")->AddComponent<engine::Image>();
  wnd->ChangImageSpriteAsync(kIcon, second);
  EXPECT_NE(second->sprite.Get(), nullptr);

  // Two changes took a reference each, so two releases are needed before the next change has to
  // load again rather than finish inside the call.
  rm.ReleaseResouce(std::string(kIcon), true);
  rm.ReleaseResouce(std::string(kIcon), true);
  auto* doomed = runtime.GetWorld().CreateObject("img3")->AddComponent<engine::Image>();
  wnd->ChangImageSpriteAsync(kIcon, doomed);
  // The image is destroyed while its load is pending; the completion must notice this and not
  // write to it.
  runtime.GetWorld().Destroy(doomed->GetSceneObject());
  Frames(3);
  EXPECT_EQ(Count(kIcon), 1) << "the load completed and kept its reference";
}

}  // namespace
}  // namespace NoltFramework::UIFram
