#!/usr/bin/env bash
# Fails on an include that goes up a layer. The layers, lowest first:
#   engine ← framework ← game ← app ← tools
# and inside them: engine/core includes nothing of the project but engine/core; only the desktop
# front end (engine/sdl) includes SDL; the front ends (engine/sdl, engine/headless) are included
# only by front ends, app/ and tools/; the rooms of game/ rank too, lowest first:
#   config ← model ← service ← sys ← ui ← controller
# (the story model is pure: it includes no window framework either). Tests, benchmarks and fuzz
# targets sit above every layer.
#
#   scripts/check_layers.sh [DIR]    checks the checkout (or the tree at DIR); prints each break as
#                                    file:line and exits 1 on any
#   scripts/check_layers.sh --dot    prints the include graph between the layers in Graphviz form
#                                    (arrows labelled with their number of includes, any upward one
#                                    red), lowest layer at the bottom:
#                                    scripts/check_layers.sh --dot | dot -Tsvg -o layers.svg
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(engine framework game app tools)
declare -A rank  # layer → height
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
rooms=(config model service sys ui controller)
declare -A roomRank  # room of game/ → height
for i in "${!rooms[@]}"; do roomRank[${rooms[$i]}]=$i; done

# room_of PATH: sets $room to the room of game/ a path lies in ("" for none).
room_of() {
  room=""
  local rest=${1#game/}
  if [[ $1 == game/* && $rest == */* ]]; then room=${rest%%/*}; fi
}
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'

is_front_end() { [[ $1 == engine/sdl/* || $1 == engine/headless/* ]]; }

# Every include line of the layered folders and of the folders above them, as file:line:text.
includes() {
  grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
    engine framework game app tools tests bench fuzz || true
}

# report FILE:LINE WHAT: reports one break.
breaks=0
report() {
  echo "check_layers: $1: $2" >&2
  breaks=$((breaks + 1))
}

check() {
  local file line text quote target from to
  while IFS=: read -r file line text; do
    [[ $text =~ $include_re ]] || continue
    quote=${BASH_REMATCH[1]}
    target=${BASH_REMATCH[2]}
    if [[ $quote == "<" ]]; then
      if [[ $target == SDL* ]] && [[ $file != engine/sdl/* && $file != tests/engine/sdl/* ]]; then
        report "$file:$line" "includes <$target>: only engine/sdl includes SDL"
      fi
      continue
    fi
    from=${rank[${file%%/*}]:-}
    [[ -n $from ]] || continue  # tests, benchmarks and fuzz targets may include every layer
    to=${rank[${target%%/*}]:-}
    [[ -n $to ]] || continue    # not a project header
    if ((to > from)); then
      report "$file:$line" "includes \"$target\": ${file%%/*} is below ${target%%/*} (${layers[*]})"
    elif [[ $file == engine/core/* && $target != engine/core/* ]]; then
      report "$file:$line" "includes \"$target\": engine/core includes only engine/core"
    elif is_front_end "$target" && ! is_front_end "$file" && ((from < rank[app])); then
      report "$file:$line" "includes \"$target\": only front ends, app and tools include a front end"
    elif [[ $file == game/model/* && $target == framework/ui/* ]]; then
      report "$file:$line" "includes \"$target\": the story model includes no window framework"
    else
      local fromRoom toRoom room
      room_of "$file"
      fromRoom=$room
      room_of "$target"
      toRoom=$room
      if [[ -n $fromRoom && -n $toRoom && -n ${roomRank[$fromRoom]:-} && -n ${roomRank[$toRoom]:-} ]] &&
        ((roomRank[$toRoom] > roomRank[$fromRoom])); then
        report "$file:$line" "includes \"$target\": game/$fromRoom is below game/$toRoom (${rooms[*]})"
      fi
    fi
  done < <(includes)
  if ((breaks > 0)); then
    echo "check_layers: $breaks include(s) go up a layer" >&2
    exit 1
  fi
  echo "check_layers: every include stays within its layer or goes down"
}

# layer_of PATH: sets $lay to the layer a file belongs to, with engine/core and the front ends
# (engine/sdl, engine/headless) apart from the rest of the engine.
layer_of() {
  case $1 in
    engine/core/*) lay=engine/core ;;
    engine/sdl/* | engine/headless/*) lay="engine front ends" ;;
    engine/*) lay=engine ;;
    *) lay=${1%%/*} ;;
  esac
}

# The graph between layers: one arrow per pair, labelled with its number of includes; an arrow
# that goes up a layer is drawn red.
dot_graph() {
  local file line text target from edges
  edges=$(while IFS=: read -r file line text; do
    [[ $text =~ $include_re && ${BASH_REMATCH[1]} == '"' ]] || continue
    target=${BASH_REMATCH[2]}
    [[ -n ${rank[${file%%/*}]:-} && -n ${rank[${target%%/*}]:-} && -e $target ]] || continue
    layer_of "$file"
    from=$lay
    layer_of "$target"
    if [[ $from != "$lay" ]]; then
      if ((rank[${target%%/*}] > rank[${file%%/*}])) || [[ $from == engine/core ]] ||
        [[ $lay == "engine front ends" && $from != app && $from != tools ]]; then
        echo "$from|$lay|up"
      else
        echo "$from|$lay|down"
      fi
    fi
  done < <(includes) | sort | uniq -c)
  echo "digraph layers {"
  echo "  rankdir=BT; node [shape=box, fontname=\"sans\"]; edge [fontname=\"sans\"];"
  local count pair a b dir
  while read -r count pair; do
    IFS='|' read -r a b dir <<<"$pair"
    if [[ $dir == up ]]; then
      echo "  \"$a\" -> \"$b\" [label=\"$count\", color=red, fontcolor=red];"
    else
      echo "  \"$a\" -> \"$b\" [label=\"$count\"];"
    fi
  done <<<"$edges"
  echo "}"
}

case "${1:-}" in
  "") check ;;
  --dot) dot_graph ;;
  -*)
    echo "usage: scripts/check_layers.sh [--dot] [DIR]" >&2
    exit 2
    ;;
  *)
    cd "$1"
    check
    ;;
esac
