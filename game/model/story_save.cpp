/*
 * Turns the running story's state into a save slot's archive and a slot back into a state. Saving
 * runs from SlotArchive through WriteStory to SceneGoOf, which flattens the stage to text, while
 * ExtrasOf gathers what that text loses. Loading runs through RestoreStory, which settles the
 * chapter and line first, then copies the stage from the extras or, without them, parses the text
 * and lets ReactAsTheItemMade add the pointer reactions. SceneGoOf writes actors from last to
 * first and StageOfSceneGo reverses them, so the two must change together.
 */
#include "game/model/story_save.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "framework/util/nolt_log.h"
#include "game/model/scene_script.h"
#include "game/model/stage.h"
#include "game/model/story.h"
#include "game/model/text_util.h"

namespace GameData::Scripts::Model {
namespace {

using NoltFramework::Util::NoltLog;

/// A coordinate as the scene script writes it: at most 7 significant digits, "." as the decimal
/// point, no exponent for ordinary sizes (120, -35.5, 0.25).
std::string Coordinate(float value) {
  if (value == 0) value = 0;  // no "-0"
  char buffer[32];
  // The general format with precision 7 drops trailing zeros and turns to an exponent above 7
  // integer digits: 1234567 stays as it is, 12345678 becomes 1.234568e+07, whose "e" the loop
  // below makes a capital.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  std::string text(buffer, result.ptr);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

/// The number K of an id "cN-pK", or nothing for any other form.
std::optional<int32_t> ItemNumber(const std::string& plotId) {
  // In "c3-p12" the "-p" stands at 2, so the number is read from position 4 on: "12".
  const size_t dash = plotId.find("-p");
  if (dash == std::string::npos) return std::nullopt;
  return NoltFramework::Util::TextUtil::ParseInt32(std::string_view(plotId).substr(dash + 2));
}

// A null item, a book page or a scene does not count, so RestoreStory moves a slot that stands on
// one to another line.
bool Showable(const PlotItem* item) {
  return item && (item->PlotType == PlotType::Dialog || item->PlotType == PlotType::Narrator ||
                  item->PlotType == PlotType::Option);
}

/// The nearest earlier line of the chapter that still exists, for a slot whose line is gone.
std::string NearestEarlier(const Archive& archive, const StoryExtras* extras, const Chapter& chapter,
                           const ChapterIndex& index) {
  if (extras) {
    // Walks back from the newest entry, so the first hit is the line shown last.
    for (auto it = extras->History.rbegin(); it != extras->History.rend(); ++it) {
      if (it->kind != HistoryKind::Book && Showable(index.Find(it->plotId))) return it->plotId;
    }
  }
  const std::string last = archive.CurrentPlot.LastDialoguePlotId.value_or("");
  if (Showable(index.Find(last))) return last;
  if (const std::optional<int32_t> saved = ItemNumber(archive.CurrentPlot.PlotId)) {
    const PlotItem* best = nullptr;
    int32_t bestNumber = 0;
    // Numbers in the ids decide, not places in the list, so the whole chapter is scanned. With
    // c3-p12 gone and p9, p15 and p10 present, p9 is taken first, p15 is too high, and p10
    // replaces p9.
    for (const PlotItem& item : chapter.PlotItemList) {
      const std::optional<int32_t> number = ItemNumber(item.PlotId);
      if (number && *number < *saved && (!best || *number > bestNumber) && Showable(&item)) {
        best = &item;
        bestNumber = *number;
      }
    }
    if (best) return best->PlotId;
  }
  for (const PlotItem& item : chapter.PlotItemList) {
    if (Showable(&item)) return item.PlotId;
  }
  return "";
}

/// The stage a scene script "ins:…" listed, as an earlier game saved it: from the last actor to
/// the first, so the stage stands again in its own order.
std::vector<StageActor> StageOfSceneGo(const std::string& sceneGo, int32_t* nextId) {
  std::vector<StageActor> stage;
  for (const SceneScript::Command& command : SceneScript::Parse(sceneGo)) {
    if (command.kind != SceneScript::Kind::Ins) continue;
    for (const std::string& item : SceneScript::Items(command.argument)) {
      SceneScript::Parsed<SceneScript::InsItem> parsed = SceneScript::ParseIns(item);
      if (!parsed.value) {
        NoltLog::LogWarn("SaveAndLoadSys: the saved scene's item \"" + item + "\" does not read (" + parsed.error +
                         "); it is left out");
        continue;
      }
      StageActor actor;
      // Only items that parse use up an id, in the script's order. From "ins:B,0,0|A,5,0" with
      // *nextId at 1, B gets 1 and A gets 2, the counter ends at 3, and the reversal puts A first.
      actor.id = (*nextId)++;
      actor.name = SceneScript::ObjectName(parsed.value->name);
      actor.position = parsed.value->position;
      actor.size = parsed.value->size;
      actor.ring = Stage::HasRing(actor.name) && parsed.value->name.find('+') != std::string::npos;
      stage.push_back(std::move(actor));
    }
  }
  std::reverse(stage.begin(), stage.end());
  return stage;
}

/// What the saved item's script and set piece gave the stage's actors to react to, for a slot
/// without extras: its tap target fires the hidden event, its tappable characters jump, its
/// set piece's character can be dragged again.
void ReactAsTheItemMade(std::vector<StageActor>& stage, const PlotItem& item, const std::string& chapterId) {
  // Finds the first actor of that name. The pointer goes into the vector, so no actor may be added
  // or removed while it is in use.
  auto named = [&stage](std::string_view name) -> StageActor* {
    for (StageActor& actor : stage) {
      if (actor.name == name) return &actor;
    }
    return nullptr;
  };
  for (const SceneScript::Command& command : SceneScript::Parse(item.Script)) {
    if (command.kind == SceneScript::Kind::Point) {
      if (StageActor* target = named(Stage::kPointTarget)) target->press = ActorPress::HiddenEvent;
    } else if (command.kind == SceneScript::Kind::InsUIListener) {
      for (const std::string& name : SceneScript::Items(command.argument)) {
        if (StageActor* actor = named(name)) {
          actor->press = ActorPress::Jump;
          actor->jumpTo = command.type + "-" + name;
        }
      }
    }
  }
  if (item.ScriptId.empty()) return;
  const std::optional<Stage::SetPiece> piece = Stage::SetPieceNamed("Script_" + chapterId + "_" + item.ScriptId);
  StageActor* wei = named("危");  // untranslated: a cast name
  // The drag is given only when both the character and the tap target stand on the stage;
  // otherwise the actor keeps ActorDrag::None.
  if (!piece || !wei || !named(Stage::kPointTarget)) return;
  if (*piece == Stage::SetPiece::RepairTheDoor) wei->drag = ActorDrag::Door;
  if (*piece == Stage::SetPiece::WyaRunEastByFyf) wei->drag = ActorDrag::Chase;
}

}  // namespace

// An actor's position is where its move ends, so a stage saved in mid-move is written as if the
// move were over. A at 0,0 with its ring, followed by B at 120,-35.5, gives
// "ins:B,120,-35.5|A+,0,0".
std::string SceneGoOf(const std::vector<StageActor>& stage) {
  std::string items;
  for (auto it = stage.rbegin(); it != stage.rend(); ++it) {
    const StageActor& actor = *it;
    if (actor.name == Stage::kLineRender || actor.name.starts_with("EF_")) continue;
    std::string token = actor.name;
    if (actor.ring) token += "+";
    token += "," + Coordinate(actor.position.x) + "," + Coordinate(actor.position.y);
    if (actor.name == Stage::kPointTarget) token += "," + Coordinate(actor.size.x) + "," + Coordinate(actor.size.y);
    items += "|" + token;
  }
  return items.empty() ? "" : "ins:" + items.substr(1);
}

void WriteStory(const StoryState& state, Archive& archive) {
  CurrentPlot& plot = archive.CurrentPlot;
  // Starting from an empty CurrentPlot keeps values of an earlier save in the same archive from
  // surviving; the two lists are cleared below for the same reason.
  plot = CurrentPlot{};
  plot.BgPath = state.scene.bg;
  plot.SceneName = state.scene.place;
  plot.Bgm = state.scene.bgm;
  plot.Date = state.scene.date;
  plot.SceneGo = SceneGoOf(state.stage);
  plot.PlotId = state.plotId;
  plot.LastDialoguePlotId = state.lastDialoguePlotId;
  archive.CurrentSwitch.SwitchList.clear();
  archive.CurrentSwitch.SwitchList.reserve(state.switches.Count());
  for (const auto& [id, value] : state.switches) archive.CurrentSwitch.SwitchList.push_back({id, value});
  archive.CurrentProperty.PropertyList.clear();
  archive.CurrentProperty.PropertyList.reserve(state.properties.Count());
  for (const auto& [id, value] : state.properties) archive.CurrentProperty.PropertyList.push_back({id, value});
}

// The looping sound in state.scene is not copied into the archive here: it has to come in with
// sound, because RestoreStory reads it from SystemSet for a slot without extras.
Archive SlotArchive(const StoryState& state, int32_t slot, std::string date, SystemSet sound) {
  Archive archive;
  archive.Id = slot;
  archive.Date = std::move(date);
  archive.SystemSet = std::move(sound);
  WriteStory(state, archive);
  return archive;
}

StoryExtras ExtrasOf(const StoryState& state) {
  // The values match StoryExtras by position, so their order must follow the order in which its
  // fields are declared.
  return {state.stage, state.nextActorId, state.barrage, state.blockedSeconds, state.scene.loopUi, state.history};
}

std::optional<RestoredStory> RestoreStory(const Archive& archive, const StoryExtras* extras, const PlotData* data,
                                          std::string* problem) {
  auto refuse = [problem](std::string why) -> std::optional<RestoredStory> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  const CurrentPlot& saved = archive.CurrentPlot;
  const std::optional<int32_t> chapterNum = Story::ChapterNumOf(Story::ChapterIdOf(saved.PlotId));
  if (!chapterNum) return refuse("stands on \"" + saved.PlotId + "\", which names no chapter");
  // Chapter numbers count from 1, so chapter 3 is ChapterList[2], and 0 has to be refused before
  // the index is formed.
  if (!data || *chapterNum < 1 || static_cast<size_t>(*chapterNum) > data->ChapterList.size()) {
    return refuse("stands on \"" + saved.PlotId + "\" of chapter " + std::to_string(*chapterNum) +
                  ", which the story does not have");
  }
  const Chapter& chapter = data->ChapterList[static_cast<size_t>(*chapterNum) - 1];
  // Borrowed, not owned: the index lives only inside this call.
  const ChapterIndex index(std::shared_ptr<const PlotData>(std::shared_ptr<const PlotData>(), data), chapter,
                           *chapterNum);

  RestoredStory restored;
  StoryState& state = restored.state;
  state.started = true;
  state.chapterId = "c" + std::to_string(*chapterNum);
  state.plotId = saved.PlotId;
  if (!Showable(index.Find(state.plotId))) {
    restored.movedFrom = saved.PlotId;
    state.plotId = NearestEarlier(archive, extras, chapter, index);
    if (state.plotId.empty()) {
      return refuse("stands on \"" + saved.PlotId + "\", and chapter " + std::to_string(*chapterNum) +
                    " of the story has no line to show in its place");
    }
  }
  state.lastDialoguePlotId = saved.LastDialoguePlotId.value_or("");
  for (const Property& property : archive.CurrentProperty.PropertyList) {
    if (!state.properties.TryAdd(property.Id, property.Value)) {
      NoltLog::LogError("PlotSys: the slot repeats the property " + property.Id + "; its first value is kept");
    }
  }
  for (const Switch& entry : archive.CurrentSwitch.SwitchList) {
    if (!state.switches.TryAdd(entry.Id, entry.Value)) {
      NoltLog::LogError("PlotSys: the slot repeats the switch " + entry.Id + "; its first value is kept");
    }
  }
  state.scene.bg = saved.BgPath;
  state.scene.place = saved.SceneName;
  state.scene.date = saved.Date;
  state.scene.bgm = saved.Bgm;
  if (extras) {
    state.scene.loopUi = extras->LoopUi;
    state.stage = extras->Stage;
    state.nextActorId = extras->NextActorId;
    // Actor ids must stay unique, so the counter is lifted above the highest id on the stage: a
    // stored 3 with an actor of id 7 becomes 8.
    for (const StageActor& actor : state.stage) state.nextActorId = std::max(state.nextActorId, actor.id + 1);
    state.barrage = extras->Barrage;
    state.blockedSeconds = std::max(0.0f, extras->BlockedSeconds);
    state.history = extras->History;
    // A live history may run past the limit before it is trimmed, so a saved one can be longer
    // than 500. Of 560 entries the oldest 60 go.
    if (state.history.size() > StoryState::kHistoryLimit) {
      state.history.erase(state.history.begin(),
                          state.history.end() - static_cast<std::ptrdiff_t>(StoryState::kHistoryLimit));
    }
  } else {
    state.scene.loopUi = archive.SystemSet.LoopUi.value_or("");
    state.stage = StageOfSceneGo(saved.SceneGo, &state.nextActorId);
    // After a move, plotId names another line while the stage is still that of the lost one, so
    // its script must not be applied. Without a move Find cannot give null here, as Showable has
    // already accepted the same id.
    if (restored.movedFrom.empty()) ReactAsTheItemMade(state.stage, *index.Find(state.plotId), state.chapterId);
  }
  return restored;
}

}  // namespace GameData::Scripts::Model
