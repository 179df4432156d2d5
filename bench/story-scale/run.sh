#!/usr/bin/env bash
# The story-scale table in one command (make bench-story): builds the benchmark programs, installs
# the ink peer from the npm registry (bench/story-scale/ink, exactly as its lock file says), then
# for each size writes and packs the story (story-gen), compiles it for the peer, and measures the
# game and the peer side by side, one measure a process, alternating the two sides. Every result
# is one JSON line in build/story-scale/results.jsonl; report.py turns them into the table and the
# charts (docs/performance.md, docs/performance/*.svg).
#   SIZES="1000 10000" REPEAT=5 bench/story-scale/run.sh    (RESULTS=FILE writes elsewhere;
#   AUTOSAVE_UP_TO=N plays with the autosave up to N items, 100000 unless told)
set -euo pipefail
cd "$(dirname "$0")/../.."

SIZES="${SIZES:-1000 10000 100000 1000000}"
REPEAT="${REPEAT:-3}"
AUTOSAVE_UP_TO="${AUTOSAVE_UP_TO:-100000}"
BUILD="${BUILD:-build}"
OUT="$BUILD/story-scale"
RESULTS="${RESULTS:-$OUT/results.jsonl}"
INK="bench/story-scale/ink"

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "run.sh: the ink peer needs Node.js and npm (on Debian: apt-get install nodejs npm)" >&2
  exit 1
fi
[ -f "$BUILD/build.ninja" ] || make build BUILD="$BUILD" JOBS=4
cmake --build "$BUILD" -j 4 --target story-gen story-bench
(cd "$INK" && npm ci --no-audit --no-fund --silent)
mkdir -p "$OUT"
: >"$RESULTS"

# record SIDE ITEMS COMMAND...: runs the command and appends its JSON line with the side and size
# (or, when it fails, a line that says so).
record() {
  local side=$1 items=$2
  shift 2
  local line
  if line=$("$@" 2>"$OUT/last-error.txt" | tail -n 1) && [ -n "$line" ]; then
    python3 -c 'import json,sys; d=json.loads(sys.argv[1]); d.update(side=sys.argv[2], items=int(sys.argv[3])); print(json.dumps(d, ensure_ascii=False))' \
      "$line" "$side" "$items" >>"$RESULTS"
  else
    python3 -c 'import json,sys; print(json.dumps({"side": sys.argv[1], "items": int(sys.argv[2]), "measure": sys.argv[3], "error": open(sys.argv[4]).read()[-400:]}, ensure_ascii=False))' \
      "$side" "$items" "$*" "$OUT/last-error.txt" >>"$RESULTS"
    echo "run.sh: failed ($side, $items items): $*" >&2
  fi
}

for n in $SIZES; do
  project="$OUT/s$n"
  echo "== $n items" >&2
  record ours "$n" "$BUILD/bench/story-scale/story-gen" --items "$n" --out "$project" --repeat "$REPEAT"
  # The peer compiles its source to the JSON it plays (the counterpart of the pack).
  # At a million items one compile takes minutes and gigabytes: it is timed once.
  compiles=$REPEAT
  [ "$n" -lt 1000000 ] || compiles=1
  record peer "$n" node --max-old-space-size=16384 "$INK/ink_bench.js" --project "$project" --measure compile \
    --repeat "$compiles"
  record ours "$n" "$BUILD/bench/story-scale/story-bench" --project "$project" --measure load-xml --repeat "$REPEAT"
  record ours "$n" "$BUILD/bench/story-scale/story-bench" --project "$project" --measure load-binary --repeat "$REPEAT"
  record ours "$n" "$BUILD/bench/story-scale/story-bench" --project "$project" --measure save-load --repeat "$REPEAT"
  for r in $(seq "$REPEAT"); do
    record ours "$n" "$BUILD/bench/story-scale/story-bench" --project "$project" --measure boot
    record ours "$n" "$BUILD/bench/story-scale/story-bench" --project "$project" --measure play
    record peer "$n" node --max-old-space-size=16384 "$INK/ink_bench.js" --project "$project" --measure play \
      --items "$n" --repeat "$REPEAT"
  done
  # The autosave writes the save file durably on every tap (about a millisecond each): at a
  # million items that is a quarter of an hour, so it is played up to AUTOSAVE_UP_TO items.
  if [ "$n" -le "$AUTOSAVE_UP_TO" ]; then
    record ours "$n" "$BUILD/bench/story-scale/story-bench" --project "$project" --measure play --autosave
  fi
done

python3 bench/story-scale/report.py "$RESULTS" --charts docs/performance
