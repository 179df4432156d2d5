#!/usr/bin/env bash
# Fails on an include that goes up a layer. The layers, lowest first:
#   engine ← framework ← game ← app ← tools
# and inside them: engine/core includes nothing of the project but engine/core; only the desktop
# front end (engine/sdl) includes SDL; the front ends (engine/sdl, engine/headless) are included
# only by front ends, app/ and tools/. Tests, benchmarks and fuzz targets sit above every layer.
#
#   scripts/check_layers.sh          checks; prints each break as file:line and exits 1 on any
#   scripts/check_layers.sh --dot    prints the include graph between modules (folders such as
#                                    engine/ui, game/sys) in Graphviz form, lowest layer at the bottom:
#                                    scripts/check_layers.sh --dot | dot -Tsvg -o layers.svg
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(engine framework game app tools)
declare -A rank  # layer → height
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'

# module PATH: sets $mod to the folder a file belongs to: engine/ui, game/sys, app, tools/nolt-pack.
module() {
  local top=${1%%/*} rest=${1#*/}
  if [[ $top == app || $rest != */* ]]; then
    mod=$top
  else
    mod=$top/${rest%%/*}
  fi
}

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
    fi
  done < <(includes)
  if ((breaks > 0)); then
    echo "check_layers: $breaks include(s) go up a layer" >&2
    exit 1
  fi
  echo "check_layers: every include stays within its layer or goes down"
}

dot_graph() {
  local file line text target from mod edges
  edges=$(while IFS=: read -r file line text; do
    [[ $text =~ $include_re && ${BASH_REMATCH[1]} == '"' ]] || continue
    target=${BASH_REMATCH[2]}
    [[ -n ${rank[${file%%/*}]:-} && -n ${rank[${target%%/*}]:-} && -e $target ]] || continue
    module "$file"
    from=$mod
    module "$target"
    [[ $from != "$mod" ]] && echo "  \"$from\" -> \"$mod\";"
  done < <(includes) | sort -u)
  echo "digraph layers {"
  echo "  rankdir=BT; node [shape=box, fontname=\"sans\"];"
  local layer
  for layer in "${layers[@]}"; do
    echo "  subgraph \"cluster_$layer\" { label=\"$layer\";"
    grep -oE "\"$layer(/[^\"]*)?\"" <<<"$edges" | sort -u | sed 's/^/    /; s/$/;/' || true
    echo "  }"
  done
  echo "$edges"
  echo "}"
}

case "${1:-}" in
  "") check ;;
  --dot) dot_graph ;;
  *)
    echo "usage: scripts/check_layers.sh [--dot]" >&2
    exit 2
    ;;
esac
