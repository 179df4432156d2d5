#include "game/ui/story_fixture.h"

#include <memory>
#include <utility>

#include "framework/ui/ui_manager.h"
#include "game/sys/player_data.h"

namespace GameData::Scripts::testing {



StoryFixture::StoryFixture() { Boot(kReleaseScene); }

// PlayerData is a singleton that outlives the fixture, so the test's plot is dropped here.
StoryFixture::~StoryFixture() { Model::PlayerData::Instance()->plotData = nullptr; }

void StoryFixture::SetStory(std::vector<std::vector<Model::PlotItem>> chapters) {
  auto data = std::make_shared<Model::PlotData>();
  for (size_t n = 0; n < chapters.size(); ++n) {
    Model::Chapter chapter;
    // Ids follow list position: the third list becomes "c3".
    chapter.Id = "c" + std::to_string(n + 1);
    chapter.PlotItemList = std::move(chapters[n]);
    data->ChapterList.push_back(std::move(chapter));
  }
  Model::PlayerData::Instance()->plotData = std::move(data);
}

void StoryFixture::NewGame() {
  Model::PlayerData::Instance()->InitPlayerData();
  // Set after the reset and before the load, which indexes the chapter named here.
  Model::PlayerData::Instance()->story.chapterId = "c1";
  EXPECT_TRUE(Plot().LoadChapterData());
}

void StoryFixture::OpenAt(const std::string& plotId) {
  // The window comes first, so the arriving item has somewhere to draw.
  NoltFramework::UIFram::UIManager::Instance()->ShowWndAndHideOtherWnd(NoltFramework::UIFram::UIWndType::PlotWnd,
                                                                        true);
  Plot().GoTo(plotId);
}

UIWnd::PlotWnd* StoryFixture::Wnd() {
  return dynamic_cast<UIWnd::PlotWnd*>(
      NoltFramework::UIFram::UIManager::Instance()->FindWnd(NoltFramework::UIFram::UIWndType::PlotWnd));
}

UIWnd::TypeWritingWnd* StoryFixture::Intro() {
  return dynamic_cast<UIWnd::TypeWritingWnd*>(
      NoltFramework::UIFram::UIManager::Instance()->FindWnd(NoltFramework::UIFram::UIWndType::TypeWritingWnd));
}

int32_t StoryFixture::Property(const std::string& id) {
  const auto* properties = Model::PlayerData::Instance()->PropertyEventDic();
  const int32_t* value = properties ? properties->Find(id) : nullptr;
  // -9999 keeps a missing property apart from one that is 0.
  return value ? *value : -9999;
}

std::string StoryFixture::Switch(const std::string& id) {
  const auto* switches = Model::PlayerData::Instance()->SwitchEventDic();
  const std::string* value = switches ? switches->Find(id) : nullptr;
  return value ? *value : "<unset>";
}

std::vector<std::string> StoryFixture::SceneObjects() {
  std::vector<std::string> names;
  const UIWnd::PlotWnd* wnd = Wnd();
  if (!wnd || !wnd->SceneTrs()) return names;
  for (const engine::SceneObject* child : wnd->SceneTrs()->Children()) {
    // An object without an "Around" child gets its plain name.
    const engine::SceneObject* ring = child->Find("Around");
    names.push_back(child->Name() + (ring && ring->ActiveSelf() ? "+" : ""));
  }
  return names;
}

std::string StoryFixture::TextAt(const std::string& path) {
  Json texts = Dump()["texts"];
  return texts.contains(path) ? texts[path].get<std::string>() : "";
}

}  // namespace GameData::Scripts::testing
