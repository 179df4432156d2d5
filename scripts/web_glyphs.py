#!/usr/bin/env python3
"""Prints every character the game can show: those of its content (Assets/GameData's text files)
and of its code (the engine, framework, game and app sources), with printable ASCII, so the font
the page carries is cut down to exactly these and a new line of text never lacks its glyphs."""
import pathlib
import sys

TEXT_SUFFIXES = {".xml", ".json", ".scene", ".prefab", ".txt", ".asset", ".cpp", ".h"}


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    chars = {chr(c) for c in range(0x20, 0x7F)}
    folders = ["Assets/GameData", "engine", "framework", "game", "app"]
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in TEXT_SUFFIXES or not path.is_file():
                continue
            try:
                chars.update(path.read_text(encoding="utf-8"))
            except UnicodeDecodeError:
                continue  # not a text file
    # Control characters have no glyph.
    print("".join(sorted(c for c in chars if c.isprintable() or c == "\u3000")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
