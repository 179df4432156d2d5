/*
 * Lists the moves open to a player and carries out the chosen one through the story's own calls.
 * Offers reads the state without changing it; Take turns one offer into one or more calls and
 * returns their beats in call order. An offer's value is an actor id or choice index from the
 * current state, so the list should be asked for again after each Take.
 */
#include "game/model/story_player.h"

#include <iterator>

#include "game/model/stage.h"

namespace GameData::Scripts::Model {
namespace {

void Append(Beats& to, Beats more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

/// Whether the item after the current one runs a set piece (which may read the sound setting).
bool SetPieceNext(const Story& story) {
  const PlotItem* item = story.Current();
  const PlotItem* next = item ? story.Find(item->NextPlotId) : nullptr;
  return next && !next->ScriptId.empty();
}

}  // namespace

std::vector<Offer> Offers(const Story& story) {
  std::vector<Offer> offers;
  const StoryState& state = story.State();
  const Waiting waiting = story.WaitingFor();
  if (waiting == Waiting::Nothing) return offers;
  // The block holds back the tap on a dialogue alone; choices and stage moves below are listed
  // regardless.
  const bool tap = waiting == Waiting::Book || waiting == Waiting::Narration ||
                   (waiting == Waiting::Dialogue && state.blockedSeconds <= 0);
  if (tap) offers.push_back({Offer::Kind::Tap, "", 0});
  if (waiting == Waiting::Book) return offers;
  for (const OfferedChoice& choice : story.OfferedChoices()) {
    offers.push_back({Offer::Kind::Choose, choice.text, choice.index});
  }
  // Searched over the whole stage first, because the target may stand after the actor to be
  // dragged.
  bool target = false;
  for (const StageActor& actor : state.stage) target = target || actor.name == Stage::kPointTarget;
  for (const StageActor& actor : state.stage) {
    if (actor.press != ActorPress::None && actor.pointer) offers.push_back({Offer::Kind::Press, actor.name, actor.id});
  }
  for (const StageActor& actor : state.stage) {
    if (actor.drag != ActorDrag::None && actor.pointer && target) {
      offers.push_back({Offer::Kind::Drag, actor.name, actor.id});
    }
  }
  // Two targets give three offers: ink around the first, ink around the second, and no ink.
  if (state.barrage) {
    for (const StageActor& actor : state.stage) {
      if (actor.tag == "Target") offers.push_back({Offer::Kind::Ink, actor.name, actor.id});
    }
    offers.push_back({Offer::Kind::NoInk, "", 0});
  }
  // Tied to tap because Take ends this offer with one.
  if (tap && !story.EffectsMuted() && waiting != Waiting::Book && SetPieceNext(story)) {
    offers.push_back({Offer::Kind::MuteSound, "", 0});
  }
  return offers;
}

Beats Take(Story& story, const Offer& offer) {
  Beats beats;
  switch (offer.kind) {
    case Offer::Kind::Tap:
      return story.Tap();
    case Offer::Kind::Choose:
      return story.Choose(offer.value);
    case Offer::Kind::Press:
      return story.Press(offer.value);
    case Offer::Kind::Drag:
      Append(beats, story.Grab(offer.value));
      Append(beats, story.Drop(offer.value, true));
      return beats;
    case Offer::Kind::Ink:
    case Offer::Kind::NoInk: {
      // Names are gathered before the first Hit, so the loop never runs over a stage that Hit may
      // change. With target ids 4, 5 and 6, Ink with value 5 hits 4 and 6.
      std::vector<std::string> hit;
      for (const StageActor& actor : story.State().stage) {
        if (actor.tag == "Target" && !(offer.kind == Offer::Kind::Ink && actor.id == offer.value)) {
          hit.push_back(actor.name);
        }
      }
      for (const std::string& name : hit) Append(beats, story.Hit(name));
      return beats;
    }
    case Offer::Kind::MuteSound:
      // Muted before the tap, so a set piece the tap starts already finds the sound off. Take does
      // not turn it on again.
      story.SetEffectsMuted(true);
      return story.Tap();
  }
  return beats;
}

}  // namespace GameData::Scripts::Model
