/*
 * Builds ready-made plot items, choices, gates and set-event lists, so that a test can write a
 * small story as a few nested calls. The item builders pass kind, id and next id to the PlotItem
 * constructor, which creates the payload of that kind, and then fill that payload. Choice results
 * go into Choices, while SetSwitch and AddTo give the entries that Sets gathers.
 */
#include "game/model/plot_builders.h"

#include <utility>

namespace GameData::Scripts::testing {

namespace story {

PlotItem Line(const std::string& id, const std::string& next, const std::string& content, bool right,
              Model::DialogType type, const std::string& name) {
  PlotItem item(Model::PlotType::Dialog, id, next);
  // Dereferencing the payload relies on the constructor having made it for PlotType::Dialog; with
  // another kind in the line above, Dialog would be empty here.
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
  // An option's own next id is the filler "o-null", since the way on is held by the NextPlotId of
  // the choice taken.
  PlotItem item(Model::PlotType::Option, id, "o-null");
  item.Option->SelectList = std::move(choices);
  return item;
}

Model::GetEvents Gate(EventType type, const std::string& id, const std::string& value, const std::string& noMatch,
                      const std::string& des) {
  Model::GetEvents gate;
  gate.Des = des;
  gate.NoMatchNextPlotId = noMatch;
  // The entry is filled by position as id, value, type, an order that differs from this function's
  // parameters.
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
  // The value stays text even for a switch; the empty last field is the description.
  return {id, value, EventType::SwitchValue, ""};
}

Model::SetEvent AddTo(const std::string& id, const std::string& amount) {
  return {id, amount, EventType::Property, ""};
}

}  // namespace story

}  // namespace GameData::Scripts::testing
