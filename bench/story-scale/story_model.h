#pragma once
// Generated stories of any length for the scale benchmarks, told twice from one description: as
// the game's plot records and as an ink source for the peer runtime, with the same lines, the same
// gates and the same effects.
//
// A story of N items has N / 500 chapters of 500 items. Chapter c opens with its book page and a
// scene; every 20th item is an option of three choices (the first always offered, the second
// gated by the property "危-好感", the third by the chapter's switch "c<c>-答老人"); a scene
// changes the place every 100 items; the rest are dialogue lines of the cast and narrations.
// Items set properties and switches and are gated by them the way a written chapter is:
//   item 3 of every 20 adds 1 to "慕-信任"; item 30 of a chapter sets "c<c>-答老人";
//   item 7 of every 20 is shown only when "慕-信任" reaches a threshold;
//   item 13 of every 20 only when the chapter's route switch "c<c>-路线" has one value;
//   the choices add to the properties and set the route (set once, by the first choice taken).
// The last item of a chapter leads to the next chapter ("next-…"), of the story to "end".
//
// The switch-heavy shape keeps all that and sets two switches of its own every 20 items, so a
// player's state grows with the story played (about 10,000 switches at 100,000 items): item 5 of
// block b (items 20b … 20b + 19) sets the clue "c<c>-b<b>-线索", the option that closes the block
// offers its third choice only on that clue (in place of the chapter's "答老人"), and every choice
// sets the block's pick "c<c>-b<b>-选".
#include <string>

#include "game/model/plot_data.h"

namespace StoryScale {

/// Items per chapter.
inline constexpr int kChapterItems = 500;
/// Items between two options (the option is the last of them).
inline constexpr int kOptionEvery = 20;

/// How a generated story uses its switches.
enum class Shape {
  Written,      ///< two switches a chapter, as a written story does
  SwitchHeavy,  ///< two more every 20 items
};

/// The story of `items` items (rounded up to whole chapters) as the game's plot data.
GameData::Scripts::Model::PlotData MakePlotData(int items, Shape shape = Shape::Written);

/// The same story as one ink source.
std::string MakeInkSource(int items, Shape shape = Shape::Written);

/// The choice both players take at the k-th option they meet (from 0) when `offered` choices are
/// on screen: the (k mod offered)-th of them.
inline int ChoicePolicy(int k, int offered) { return offered > 0 ? k % offered : 0; }

}  // namespace StoryScale
