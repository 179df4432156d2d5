#pragma once
// The story's whole state: where the player stands (chapter, item, the dialogue last tapped
// past), what the story branches on (switches and properties), what the scene shows (background,
// place, date, music, the looping sound) and who stands on its stage (characters, the black
// mask, tap targets, the ink line, with their rings, moves, pointer reactions and the time left
// of each), the barrage's state and the lines shown so far. Story (story.h) steps it; a save
// writes it (story_save.h); the windows and the scene's objects only show it.
//
// The stage and the history are described records, so the save's companion file holds them as
// JSON; the switches and properties live in the save's own layout.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/record/record.h"
#include "game/model/ordered_dic.h"

namespace GameData::Scripts::Model {

/// What a press on a stage actor does.
enum class ActorPress : int32_t {
  None = 0,
  HiddenEvent = 1,  ///< fires the current item's hidden event, and the actor leaves the stage
  Jump = 2,         ///< the story jumps to the actor's jumpTo id, and the press is used up
};
/// Which set piece drags an actor, and so what a drop of it does.
enum class ActorDrag : int32_t {
  None = 0,
  Door = 1,   ///< chapter 3: dropped on the door it holds it
  Chase = 2,  ///< chapter 4: it runs east; caught and dropped on the target it stays
};
const engine::rec::TypeDesc& DescribeEnum(ActorPress*);
const engine::rec::TypeDesc& DescribeEnum(ActorDrag*);

/// One object standing on the stage (a direct child of the story window's scene node).
struct StageActor {
  int32_t id = 0;        ///< unique among the actors of one game, never reused
  std::string name;      ///< object name: a character's short name, or BlackMask, PointTarget, LineRender
  engine::Vec2 position;  ///< in the scene node's space; where it stands, or where its move ends
  engine::Vec2 size;      ///< a tap target's rectangle
  bool ring = false;      ///< its orbit ring shows
  float ringSeconds = 0;  ///< > 0: the ring goes off after this many seconds
  std::string tag;  ///< "" for the template's own; the barrage's targets are "Target"
  // A move under way: from moveFrom to position, moveSeconds of moveDuration left.
  engine::Vec2 moveFrom;
  float moveSeconds = 0;
  float moveDuration = 0;
  int32_t moveSerial = 0;         ///< changes whenever a move starts or starts over
  bool releaseAfterMove = false;  ///< it leaves the stage when the move ends
  bool held = false;              ///< a drag holds it: its move waits
  ActorPress press = ActorPress::None;
  std::string jumpTo;  ///< ActorPress::Jump: the plot id
  ActorDrag drag = ActorDrag::None;
  bool pointer = true;  ///< its text catches the pointer

  bool operator==(const StageActor&) const = default;
  static const engine::rec::TypeDesc& Describe();
};

/// What the top of the story window and the music show.
struct SceneState {
  std::string bg;      ///< background below "Assets/GameData/Images/Location/"
  std::string place;   ///< the place name
  std::string date;    ///< the story date (an undated scene keeps the last one)
  std::string bgm;     ///< the music's asset path, "" for none
  std::string loopUi;  ///< the interface sound that loops, "" for none

  bool operator==(const SceneState&) const = default;
};

enum class HistoryKind : int32_t { Line = 0, Narration = 1, Book = 2, Choice = 3 };
const engine::rec::TypeDesc& DescribeEnum(HistoryKind*);

/// One thing shown to the player, or a choice taken.
struct HistoryEntry {
  HistoryKind kind = HistoryKind::Line;
  std::string plotId;
  std::string speaker;  ///< a line's speaker, a book's title
  std::string text;     ///< as shown, colour tags included

  bool operator==(const HistoryEntry&) const = default;
  static const engine::rec::TypeDesc& Describe();
};

struct StoryState {
  /// The history keeps at least the last kHistoryLimit entries: once it reaches kHistoryLimit +
  /// kHistoryTrim, the oldest kHistoryTrim go at once (one shift of the list for many entries,
  /// not one for each).
  static constexpr size_t kHistoryLimit = 500;
  static constexpr size_t kHistoryTrim = 100;

  /// False before the first new game or load: there are no switches or properties then.
  bool started = false;
  std::string chapterId = "c1";
  /// The item shown or waited on, or "end", or an id beginning with "next-".
  std::string plotId;
  /// The dialogue the player last tapped past (under an option: the one shown with the choices).
  std::string lastDialoguePlotId;
  OrderedDic<std::string> switches;
  OrderedDic<int32_t> properties;
  SceneState scene;
  std::vector<StageActor> stage;
  int32_t nextActorId = 1;
  /// The chapter-3 barrage fires at the actors tagged "Target".
  bool barrage = false;
  /// > 0: the dialogue box takes no taps for this many seconds.
  float blockedSeconds = 0;
  std::vector<HistoryEntry> history;

  bool operator==(const StoryState&) const = default;
};

/// What a save's layout cannot hold of the state, as the companion file keeps it.
struct StoryExtras {
  std::vector<StageActor> Stage;
  int32_t NextActorId = 1;
  bool Barrage = false;
  float BlockedSeconds = 0;
  std::string LoopUi;
  std::vector<HistoryEntry> History;

  bool operator==(const StoryExtras&) const = default;
  static const engine::rec::TypeDesc& Describe();
};

}  // namespace GameData::Scripts::Model
