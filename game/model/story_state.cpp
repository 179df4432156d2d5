/*
 * Describes the story's stage actors, history entries, save extras and their enums to the record
 * system, which lets the save's companion file hold them as JSON. Each function pairs a name with
 * a member or an enum value and hands back one shared description. The descriptions nest: the
 * extras hold lists of actors and history entries, and those in turn have fields of the enum
 * types.
 */
#include "game/model/story_state.h"

namespace GameData::Scripts::Model {

using engine::rec::EnumBuilder;
using engine::rec::RecordBuilder;
using engine::rec::TypeDesc;

// The pointer is unnamed and never read; its type alone picks the overload for an enum, which can
// have no static Describe of its own. The static is built on the first call, and later calls
// return the same object.
const TypeDesc& DescribeEnum(ActorPress*) {
  static const auto& d = EnumBuilder<ActorPress>("ActorPress")
                             .Value("None", ActorPress::None)
                             .Value("HiddenEvent", ActorPress::HiddenEvent)
                             .Value("Jump", ActorPress::Jump)
                             .Build();
  return d;
}

const TypeDesc& DescribeEnum(ActorDrag*) {
  static const auto& d = EnumBuilder<ActorDrag>("ActorDrag")
                             .Value("None", ActorDrag::None)
                             .Value("Door", ActorDrag::Door)
                             .Value("Chase", ActorDrag::Chase)
                             .Build();
  return d;
}

const TypeDesc& DescribeEnum(HistoryKind*) {
  static const auto& d = EnumBuilder<HistoryKind>("HistoryKind")
                             .Value("Line", HistoryKind::Line)
                             .Value("Narration", HistoryKind::Narration)
                             .Value("Book", HistoryKind::Book)
                             .Value("Choice", HistoryKind::Choice)
                             .Build();
  return d;
}

// Covers every member of StageActor, the running move and the ring's remaining time included, so a
// stage can resume in the middle of a move. A member added to the struct needs a Field here too,
// or the description does not know of it.
const TypeDesc& StageActor::Describe() {
  static const auto& d = RecordBuilder<StageActor>("StageActor")
                             .Field("Id", &StageActor::id)
                             .Field("Name", &StageActor::name)
                             .Field("Position", &StageActor::position)
                             .Field("Size", &StageActor::size)
                             .Field("Ring", &StageActor::ring)
                             .Field("RingSeconds", &StageActor::ringSeconds)
                             .Field("Tag", &StageActor::tag)
                             .Field("MoveFrom", &StageActor::moveFrom)
                             .Field("MoveSeconds", &StageActor::moveSeconds)
                             .Field("MoveDuration", &StageActor::moveDuration)
                             .Field("MoveSerial", &StageActor::moveSerial)
                             .Field("ReleaseAfterMove", &StageActor::releaseAfterMove)
                             .Field("Held", &StageActor::held)
                             .Field("Press", &StageActor::press)
                             .Field("JumpTo", &StageActor::jumpTo)
                             .Field("Drag", &StageActor::drag)
                             .Field("Pointer", &StageActor::pointer)
                             .Build();
  return d;
}

const TypeDesc& HistoryEntry::Describe() {
  static const auto& d = RecordBuilder<HistoryEntry>("HistoryEntry")
                             .Field("Kind", &HistoryEntry::kind)
                             .Field("PlotId", &HistoryEntry::plotId)
                             .Field("Speaker", &HistoryEntry::speaker)
                             .Field("Text", &HistoryEntry::text)
                             .Build();
  return d;
}

// These are the values ExtrasOf fills and RestoreStory reads back. Stage and History bring in the
// descriptions of StageActor and HistoryEntry, so a change to either also changes what the extras
// hold.
const TypeDesc& StoryExtras::Describe() {
  static const auto& d = RecordBuilder<StoryExtras>("StoryExtras")
                             .Field("Stage", &StoryExtras::Stage)
                             .Field("NextActorId", &StoryExtras::NextActorId)
                             .Field("Barrage", &StoryExtras::Barrage)
                             .Field("BlockedSeconds", &StoryExtras::BlockedSeconds)
                             .Field("LoopUi", &StoryExtras::LoopUi)
                             .Field("History", &StoryExtras::History)
                             .Build();
  return d;
}

}  // namespace GameData::Scripts::Model
