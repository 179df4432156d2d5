#include "game/ui/story_fixture.h"

#include <memory>
#include <utility>

#include "framework/ui/ui_manager.h"
#include "game/sys/player_data.h"

namespace GameData::Scripts::testing {

namespace story {

PlotItem Line(const std::string& id, const std::string& next, const std::string& content, bool right,
              Model::DialogType type, const std::string& name) {
  PlotItem item(Model::PlotType::Dialog, id, next);
  item.Dialog->PicLocation = right ? Model::PicLocation::Right : Model::PicLocation::Left;
  item.Dialog->PicPath = "危";
  item.Dialog->Name = name;
  item.Dialog->DialogType = type;
  item.Dialog->SetContent(content);
  return item;
}

PlotItem Narration(const std::string& id, const std::string& next, const std::string& content) {
  PlotItem item(Model::PlotType::Narrator, id, next);
  item.Narrator->SetContent(content);
  return item;
}

PlotItem Place(const std::string& id, const std::string& next, const std::string& name, const std::string& date) {
  PlotItem item(Model::PlotType::Scene, id, next);
  item.Scene->SceneName = name;
  item.Scene->BgPath = "营地";
  item.Scene->Date = date;
  return item;
}

PlotItem Page(const std::string& id, const std::string& next, const std::string& name, const std::string& content) {
  PlotItem item(Model::PlotType::Book, id, next);
  item.Book->BookName = name;
  item.Book->SetContent(content);
  return item;
}

Model::Select Choice(const std::string& content, const std::string& next, EventType type) {
  Model::Select choice;
  choice.Type = type;
  choice.NextPlotId = next;
  choice.SetContent(content);
  return choice;
}

PlotItem Choices(const std::string& id, std::vector<Model::Select> choices) {
  PlotItem item(Model::PlotType::Option, id, "o-null");
  item.Option->SelectList = std::move(choices);
  return item;
}

Model::GetEvents Gate(EventType type, const std::string& id, const std::string& value, const std::string& noMatch,
                      const std::string& des) {
  Model::GetEvents gate;
  gate.Des = des;
  gate.NoMatchNextPlotId = noMatch;
  gate.GetEventList.push_back({id, value, type});
  return gate;
}

Model::SetEvents Sets(std::initializer_list<Model::SetEvent> events, EventType type) {
  Model::SetEvents sets;
  sets.Type = type;
  sets.SetEventList = events;
  return sets;
}

Model::SetEvent SetSwitch(const std::string& id, const std::string& value) {
  return {id, value, EventType::SwitchValue, ""};
}

Model::SetEvent AddTo(const std::string& id, const std::string& amount) {
  return {id, amount, EventType::Property, ""};
}

}  // namespace story

StoryFixture::StoryFixture() { Boot(kReleaseScene); }

StoryFixture::~StoryFixture() { Model::PlayerData::Instance()->plotData = nullptr; }

void StoryFixture::SetStory(std::vector<std::vector<Model::PlotItem>> chapters) {
  auto data = std::make_shared<Model::PlotData>();
  for (size_t n = 0; n < chapters.size(); ++n) {
    Model::Chapter chapter;
    chapter.Id = "c" + std::to_string(n + 1);
    chapter.PlotItemList = std::move(chapters[n]);
    data->ChapterList.push_back(std::move(chapter));
  }
  Model::PlayerData::Instance()->plotData = std::move(data);
}

void StoryFixture::NewGame() {
  Model::PlayerData::Instance()->InitPlayerData();
  Model::PlayerData::Instance()->story.chapterId = "c1";
  EXPECT_TRUE(Plot().LoadChapterData());
}

void StoryFixture::OpenAt(const std::string& plotId) {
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
