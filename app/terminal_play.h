#pragma once
// Playing without a display (nolt-game --terminal): the story model runs the story, with no scene
// and no window, and the terminal shows what the window would, as it comes — the start menu, book
// pages and date cards typed out, the place and date of each scene, dialogue with its speaker (in
// the story's colours on a colour terminal), narration, numbered choices, tips — and reads the
// player's lines: Enter for a tap, a number for a choice, "t" for a tap target in the scene, "d"
// for a set piece's drag, "i NAME" for a ring of ink around a barrage's target, "m" to turn the
// sound effects off, "b" to step back a line (the state as it was), "r" for the last lines said,
// "s N" / "l N" to save and load slot N (the game's own save files; "l" lists the slots), "q" to
// quit. Where a set piece needs the pointer, a line says so.
//
// The plot table and the character table are read from the built bundles, as the game reads them.
#include <iosfwd>

namespace engine {
class Runtime;
}

namespace GameData::Scripts {

struct TerminalOptions {
  /// Let the story's time run with the wall clock and type pages out as the window does (a
  /// terminal); otherwise the story's time passes as a player's would and pages show at once, and
  /// a line is read only when the story waits for one (a pipe).
  bool realTime = true;
  /// Colour the text with terminal escapes.
  bool colour = true;
};

/// Plays, reading the player's lines from the file descriptor input (standard input), until the
/// player quits or the input ends; 0 then, 1 when the story waited ten minutes of its time with
/// nothing to do (a pipe cannot answer it), 4 when the game's tables cannot be read (a content
/// fault: told as a tip and counted). runtime gives the data folders.
int RunTerminal(engine::Runtime& runtime, int input, std::ostream& out, const TerminalOptions& options);

}  // namespace GameData::Scripts
