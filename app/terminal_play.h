#pragma once
// Playing without a display (nolt-game --terminal): the game runs on the headless engine and the
// terminal shows what the window would, as it appears — the start menu, book pages and date
// cards typed out, the place and date of each scene, dialogue with its speaker (in the story's
// colours on a colour terminal), narration, numbered choices, tips — and reads the player's
// lines: Enter for a tap, a number for a choice, "t" for a tap target in the scene, "d" for a
// set piece's drag, "s N" / "l N" to save and load slot N (SaveAndLoadSys; "l" lists the slots),
// "q" to quit. Where a set piece needs the pointer, a line says so, and another says how the
// input resolved it.
#include <iosfwd>
#include <string>

namespace engine {
class HeadlessApp;
class ScriptDriver;
}  // namespace engine

namespace GameData::Scripts {

struct TerminalOptions {
  /// Run at the engine's frame rate, reading input while frames run (a terminal); otherwise run
  /// frames as fast as they go and read a line only when the screen waits for one (a pipe).
  bool realTime = true;
  /// Colour the text with terminal escapes.
  bool colour = true;
};

/// Plays, reading the player's lines from the file descriptor input (standard input), until the
/// player quits or the input ends; 0 then, 1 when the screen waited for no input for ten minutes
/// of game time with nothing to do (a pipe cannot answer it). The game must be booted on app, and
/// driver must carry the game's hooks.
int RunTerminal(engine::HeadlessApp& app, engine::ScriptDriver& driver, int input, std::ostream& out,
                const TerminalOptions& options);

}  // namespace GameData::Scripts
