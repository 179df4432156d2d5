#pragma once
// The machine play-through: plays a story on the story model, with no scene and no window, as a
// player would — from a new game back to the start menu — and reports, per chapter, the items
// shown and never shown, the endings reached, and every step that logged an error or a warning.
//
// At each point where the story waits, the player taps on when that is all there is to do, and
// otherwise takes one of the things the model offers (Model::Offers) — a choice, a press on a tap
// target (hidden events, hidden choices, tappable characters), a set piece's drag, a ring of ink
// (or none) around the barrage's targets, the sound turned off before a set piece — or taps past
// them. The model's time passes as the player's would: the fades, the date cards and the books
// as long as the screen shows them, a moment after each move, seconds while there is nothing to
// do. Every-branch play replays the story from a new game once for each way not yet taken, and
// stops a run early where it stands in a state another run has reached (the item, the stage's
// actors, the sound setting, and the switches and properties that some gate tests: the rest
// cannot make the story go on differently); random play makes the same decisions with a seeded
// generator. The cast's properties come from the project's character table.
//
// In another language than the source's, the story is the language's edition (its string table
// in the project): the report says how many strings show the source text instead, in all and
// per chapter.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/model/characters.h"
#include "game/model/plot_data.h"
#include "game/model/story.h"
#include "game/model/string_table.h"

namespace NoltTools {

struct PlayOptions {
  std::string input = "Assets/GameData/Data/Xml/PlotData.xml";  ///< PlotData XML or binary table
  std::string project = ".";            ///< project root: the character table is read from here
  std::optional<uint32_t> seed;         ///< random play with this seed (else every branch)
  int runs = 20;                        ///< runs of random play
  int maxRuns = 20000;                  ///< every-branch play stops after this many runs
  bool json = false;                    ///< the report as one JSON document
  std::string language = GameData::Scripts::Model::kSourceLanguage;  ///< played in this language
  bool translated = false;  ///< in another language, a string shown in the source text fails the play
};

/// One kind of log line that steps logged, with where and how often.
struct PlayFinding {
  bool error = false;        ///< false: a warning
  std::string chapter;       ///< "c1"; "" before a chapter was entered
  std::string plotId;        ///< the story's position when it was logged
  std::string message;       ///< the line without its time stamp
  int runs = 0;              ///< how many runs logged it
  std::vector<std::string> path;  ///< the decisions of the first run that logged it
};

struct PlayChapter {
  std::string id;
  std::string title;
  std::vector<std::string> reached;    ///< items shown, in story order
  std::vector<std::string> unreached;  ///< items never shown, in story order
  size_t strings = 0;                  ///< its strings (in another language than the source's)
  size_t sourceText = 0;               ///< of them, those shown in the source text
};

struct PlayReport {
  std::string input;
  std::optional<uint32_t> seed;
  int runs = 0;
  int merged = 0;       ///< every-branch runs stopped where another run had been
  bool truncated = false;  ///< every-branch play hit maxRuns with ways left
  std::vector<PlayChapter> chapters;
  /// The endings the runs reached "end" with: the value of the ending switch
  /// (Story::kEndingSwitch) → runs; "" for runs that reached "end" without it.
  std::map<std::string, int> endings;
  std::vector<PlayFinding> findings;  ///< errors first, then warnings, each in the order first seen
  std::vector<std::string> stuck;     ///< runs that waited for nothing the player can do
  std::string language;               ///< in another language than the source's: its code
  std::string languageSummary;        ///< how its strings stand (Model::StoryEdition::Summary)
  bool translated = false;            ///< every string must show its translation (PlayOptions::translated)

  /// Strings shown in the source text, in all chapters.
  size_t SourceText() const;
  /// No error, no item never shown, no run stuck; when translated is asked, no string in the source text.
  bool Ok() const;
};

/// Told the story at every point where a run waits for the player, before the run decides.
using PlayVisitor = std::function<void(const GameData::Scripts::Model::Story& story)>;

/// Plays the story; see the file comment. table: the cast (null: no properties at a new game).
PlayReport PlayStory(const GameData::Scripts::Model::PlotData& data, const GameData::Scripts::Model::Characters* table,
                     const PlayOptions& options, const PlayVisitor& visit = {});

/// The report for people, or as JSON.
void PrintPlayReport(const PlayReport& report, bool json, std::ostream& out);

/// Reads the story, plays it (on a runtime of its own, for the game's log) and prints the report:
/// 0 when it is Ok, 1 when not or when the story cannot be read.
int RunPlay(const PlayOptions& options, std::ostream& out);

}  // namespace NoltTools
