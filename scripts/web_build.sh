#!/usr/bin/env bash
# Builds the game for the browser into build-web/site/: the libraries (scripts/web_deps.sh, cached),
# the content packed by the native tools (the native build's pack target), the font cut down to
# the glyphs the game uses, then the game itself with Debian's emscripten, and the page.
#   scripts/web_build.sh [NATIVE_BUILD [WEB_BUILD]]   (default build and build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build}
web=${2:-build-web}
source scripts/web_env.sh
started=$(date +%s)

prefix=$(bash scripts/web_deps.sh)

# The bundles and tables, packed by the native nolt-pack.
cmake --build "$native" --target pack -j "$web_jobs"

# The font the desktop finds through fontconfig, cut down to every character of the game's
# content and code (computed anew each build, so a new line never lacks a glyph).
font_source=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
mkdir -p "$web/font"
python3 scripts/web_glyphs.py . >"$web/font/glyphs.txt"
if [ ! -f "$web/font/game.ttf" ] || ! cmp -s "$web/font/glyphs.txt" "$web/font/game.glyphs" ||
  [ "$font_source" -nt "$web/font/game.ttf" ]; then
  echo "web: cutting the font down to $(wc -m <"$web/font/glyphs.txt") characters" >&2
  /usr/bin/python3 -m fontTools.subset "$font_source" --font-number=0 --text-file="$web/font/glyphs.txt" \
    --layout-features='*' --output-file="$web/font/game.ttf.tmp"
  mv "$web/font/game.ttf.tmp" "$web/font/game.ttf"
  cp "$web/font/glyphs.txt" "$web/font/game.glyphs"
fi

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig
if ! grep -qs "^NOLT_WEB_PREFIX:INTERNAL=$prefix\$" "$web/CMakeCache.txt"; then
  rm -rf "$web/CMakeCache.txt" "$web/CMakeFiles"
  emcmake cmake -S . -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNOLT_BUILD_TESTS=OFF -DNOLT_BUILD_BENCH=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$web_node_emulator" -DNOLT_WEB_PREFIX:INTERNAL="$prefix" \
    -DNOLT_WEB_PACKED="$PWD/$native/StreamingAssets" -DNOLT_WEB_FONT="$PWD/$web/font/game.ttf"
fi
cmake --build "$web" -j "$web_jobs"

# The page beside the game's script, wasm and data.
cp web/index.html "$web/site/index.html"
cp Assets/GameData/Images/UI/Icon.png "$web/site/icon.png"
echo "web: built $web/site in $(($(date +%s) - started)) s:" >&2
for f in "$web/site"/*; do
  printf '  %-14s %8d bytes, %8d gzipped\n' "$(basename "$f")" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)" >&2
done
