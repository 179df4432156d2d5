#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::uitest {
namespace {

using Notices = std::vector<std::string>;

class EventSystemTest : public UiFixture {};

TEST_F(EventSystemTest, ClickReachesOnlyTheTopmostRaycastTarget) {
  Image* back = AddImage("back", {0, 0}, {400, 400});
  Image* front = AddImage("front", {100, 0}, {400, 400});
  AddProbe(back->GetSceneObject());
  AddProbe(front->GetSceneObject());

  Click({150, 0});  // where both overlap: the later sibling is drawn on top
  Click({-150, 0});  // only the back one is there
  EXPECT_EQ(notices, (Notices{"front.down", "front.up", "front.click", "back.down", "back.up", "back.click"}));

  notices.clear();
  front->raycastTarget = false;
  Click({150, 0});
  front->raycastTarget = true;
  front->GetSceneObject()->SetActive(false);
  Click({150, 0});
  EXPECT_EQ(notices, (Notices{"back.down", "back.up", "back.click", "back.down", "back.up", "back.click"}));

  notices.clear();
  Click({0, 400});  // over nothing
  EXPECT_TRUE(notices.empty());
}

TEST_F(EventSystemTest, HitsGoToTheNearestAncestorWithHandlersAndToAllOfThem) {
  SceneObject* box = AddRect("box", {0, 0}, {600, 200});
  box->AddComponent<Image>();
  auto* button = box->AddComponent<Button>();
  Probe* probe = AddProbe(box);
  SceneObject* label = AddRect("label", {0, 0}, {300, 100}, box);
  label->AddComponent<Text>();  // a graphic without handlers of its own
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  Click({0, 0});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(notices, (Notices{"box.down", "box.up", "box.click"}));
  ASSERT_EQ(probe->received.size(), 3u);
  EXPECT_EQ(probe->received[0].currentTarget.Get(), label);
  EXPECT_EQ(probe->received[0].pressTarget.Get(), box);

  // A handler that switches its object off stops the later handlers of the same notice.
  notices.clear();
  button->onClick.AddListener([&] { box->SetActive(false); });
  Click({0, 0});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(notices, (Notices{"box.down", "box.up"}));
}

TEST_F(EventSystemTest, FullScreenRaycastTargetBlocksEverythingBelow) {
  SceneObject* buttonObject = AddRect("btn", {0, 0}, {300, 100});
  buttonObject->AddComponent<Image>();
  int clicks = 0;
  buttonObject->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  SceneObject* maskObject = AddRect("imgMask", {0, 0}, {0, 0});
  LayoutData& l = maskObject->Layout();
  l.anchorMin = {0, 0};
  l.anchorMax = {1, 1};
  auto* mask = maskObject->AddComponent<Image>();
  mask->color = Color::Clear();  // invisible, yet still in the way while it is a raycast target

  Click({0, 0});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(EventSystem::RaycastAll(ScreenOf({0, 0})).front(), mask);
  EXPECT_EQ(EventSystem::RaycastAll({1, 1}).front(), mask);
  EXPECT_EQ(EventSystem::RaycastAll({1919, 1079}).front(), mask);

  mask->raycastTarget = false;
  Click({0, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, DragsAndReleaseGoToThePressedObjectAndClickNeedsTheSameObject) {
  Image* a = AddImage("a", {-300, 0}, {200, 200});
  Image* b = AddImage("b", {300, 0}, {200, 200});
  Probe* pa = AddProbe(a->GetSceneObject());
  AddProbe(b->GetSceneObject());

  Down({-300, 0});
  MoveTo({-250, 0});
  MoveTo({-250, 0});  // no movement: no drag
  MoveTo({300, 0});
  Up({300, 0});
  EXPECT_EQ(notices, (Notices{"a.down", "a.drag", "a.drag", "a.up"}));
  ASSERT_EQ(pa->received.size(), 4u);
  const PointerEventData& drag = pa->received[1];
  EXPECT_EQ(drag.pressPosition, ScreenOf({-300, 0}));
  EXPECT_EQ(drag.position, ScreenOf({-250, 0}));
  EXPECT_EQ(drag.delta, ScreenOf({-250, 0}) - ScreenOf({-300, 0}));
  EXPECT_EQ(pa->received[2].currentTarget.Get(), b->GetSceneObject());
  EXPECT_EQ(pa->received[3].position, ScreenOf({300, 0}));

  // Leaving and coming back before the release still clicks.
  notices.clear();
  Down({-300, 0});
  MoveTo({0, 0});
  MoveTo({-290, 10});
  Up({-290, 10});
  EXPECT_EQ(notices, (Notices{"a.down", "a.drag", "a.drag", "a.up", "a.click"}));
}

TEST_F(EventSystemTest, SecondaryButtonAndRepeatedClicks) {
  Image* a = AddImage("a", {0, 0}, {200, 200});
  Probe* p = AddProbe(a->GetSceneObject());

  Click({0, 0}, PointerButton::Secondary);
  ASSERT_EQ(notices, (Notices{"a.down", "a.up", "a.click"}));
  for (const PointerEventData& d : p->received) EXPECT_EQ(d.button, PointerButton::Secondary);

  // A second press within 0.3 s counts up; a later one starts again.
  p->received.clear();
  Click({0, 0});
  Click({0, 0});
  for (int i = 0; i < 30; ++i) runtime.Frame(kDt);
  Click({0, 0});
  ASSERT_EQ(p->received.size(), 9u);
  EXPECT_EQ(p->received[0].clickCount, 1);
  EXPECT_EQ(p->received[3].clickCount, 2);
  EXPECT_EQ(p->received[6].clickCount, 1);
}

TEST_F(EventSystemTest, ReleaseWhileTheTargetIsGoneOrTheSystemOff) {
  Image* a = AddImage("a", {0, 0}, {200, 200});
  AddProbe(a->GetSceneObject());

  // The pressed object is destroyed before the release: nothing more is delivered, nothing breaks.
  Down({0, 0});
  world.Destroy(a->GetSceneObject());
  runtime.Frame(kDt);
  Up({0, 0});
  EXPECT_EQ(notices, (Notices{"a.down"}));

  Image* b = AddImage("b", {0, 0}, {200, 200});
  AddProbe(b->GetSceneObject());
  notices.clear();
  events->SetEnabled(false);
  EXPECT_EQ(EventSystem::Current(), nullptr);
  Click({0, 0});
  EXPECT_TRUE(notices.empty());
}

TEST_F(EventSystemTest, CurrentIsTheLastEnabledSystem) {
  auto* second = world.CreateObject("EventSystem2")->AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::Current(), second);
  second->SetEnabled(false);
  EXPECT_EQ(EventSystem::Current(), events);
  second->SetEnabled(true);
  world.DestroyImmediate(second->GetSceneObject());
  EXPECT_EQ(EventSystem::Current(), events);

  SceneObject* focus = world.CreateObject("focus");
  events->SetSelected(focus);
  EXPECT_EQ(events->Selected(), focus);
  world.DestroyImmediate(focus);
  EXPECT_EQ(events->Selected(), nullptr);
}

// The draw order the hits are read from is kept between frames: every kind of change to the tree
// made after it was read shows in the next hit.
TEST_F(EventSystemTest, HitsFollowEveryChangeToTheTreeAfterTheDrawOrderWasKept) {
  Image* back = AddImage("back", {0, 0}, {400, 400});
  Image* front = AddImage("front", {0, 0}, {400, 400});
  auto top = [&] {
    std::vector<Graphic*> hits = EventSystem::RaycastAll(ScreenOf({0, 0}));
    return hits.empty() ? std::string("none") : hits.front()->GetSceneObject()->Name();
  };
  EXPECT_EQ(top(), "front");
  front->GetSceneObject()->SetAsFirstSibling();
  EXPECT_EQ(top(), "back");
  back->SetEnabled(false);
  EXPECT_EQ(top(), "front");
  back->SetEnabled(true);
  Image* added = AddImage("added", {0, 0}, {100, 100});
  EXPECT_EQ(top(), "added");
  added->GetSceneObject()->SetParent(front->GetSceneObject());
  EXPECT_EQ(top(), "back");  // under front, which is drawn below back
  world.DestroyImmediate(back);
  EXPECT_EQ(top(), "added");
  front->GetSceneObject()->SetActive(false);
  EXPECT_EQ(top(), "none");

  // Canvases: a second one over the screen draws above the first by its sorting order alone.
  SceneObject* overlayRoot = world.CreateObject("overlay");
  auto* overlay = overlayRoot->AddComponent<Canvas>();
  Image* cover = world.CreateObject("cover", overlayRoot)->AddComponent<Image>();
  cover->GetSceneObject()->AddLayout().sizeDelta = {4000, 4000};
  front->GetSceneObject()->SetActive(true);
  overlay->sortingOrder = -1;
  EXPECT_EQ(top(), "added");
  overlay->sortingOrder = 1;
  EXPECT_EQ(top(), "cover");
  EXPECT_EQ(Canvas::RootCanvases(), (std::vector<Canvas*>{canvas, overlay}));
}

// A click handler that closes its window at once, event system included: the routing stops there,
// the handlers after it hear nothing, and the handler's own memory lasts until the frame ends.
TEST_F(EventSystemTest, AClickHandlerMayDestroyItsObjectAndTheEventSystemAtOnce) {
  struct Closer : Component, PointerHandler {
    World* world = nullptr;
    EventSystem* system = nullptr;
    int closed = 0;
    void OnPointerClick(PointerEventData&) override {
      world->DestroyImmediate(system->GetSceneObject());
      world->DestroyImmediate(GetSceneObject());
      ++closed;
    }
  };
  SceneObject* window = AddImage("window", {0, 0}, {200, 200})->GetSceneObject();
  auto* closer = window->AddComponent<Closer>();
  closer->world = &world;
  closer->system = events;
  AddProbe(window);
  Ref<SceneObject> refWindow(window);
  Click({0, 0});
  EXPECT_FALSE(refWindow);
  EXPECT_EQ(EventSystem::Current(), nullptr);
  EXPECT_EQ(notices, (Notices{"window.down", "window.up"}));
}

}  // namespace
}  // namespace engine::uitest
