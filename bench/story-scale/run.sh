#!/usr/bin/env bash
# The story-scale table in one command (make bench-story): builds the benchmark programs, installs
# the ink peer from the npm registry (bench/story-scale/ink, exactly as its lock file says), then
# for each size writes and packs the story (story-gen), compiles it for the peer, and measures the
# game and the peer side by side, one measure a process, alternating the two sides. Every result
# is one JSON line in build/story-scale/results.jsonl; report.py turns them into the table and the
# charts (docs/performance.md, docs/performance/*.svg).
#   SIZES="1000 10000" REPEAT=5 bench/story-scale/run.sh    (RESULTS=FILE writes elsewhere)
# Then the switch-heavy stories of HEAVY_SIZES (ours only): the play with and without the save
# system, and KILLS kills of autosaving plays up to KILLS_UP_TO items, the save file checked whole
# after each.
set -euo pipefail
cd "$(dirname "$0")/../.."

SIZES="${SIZES:-1000 10000 100000 1000000}"
REPEAT="${REPEAT:-3}"
HEAVY_SIZES="${HEAVY_SIZES:-100000 1000000}"
KILLS="${KILLS:-20}"
KILLS_UP_TO="${KILLS_UP_TO:-100000}"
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

# record SIDE ITEMS COMMAND...: runs the command and appends its JSON line with the side, size and
# story shape ($shape) (or, when it fails, a line that says so).
shape=written
record() {
  local side=$1 items=$2
  shift 2
  local line
  if line=$("$@" 2>"$OUT/last-error.txt" | tail -n 1) && [ -n "$line" ]; then
    python3 -c 'import json,sys; d=json.loads(sys.argv[1]); d.update(side=sys.argv[2], items=int(sys.argv[3]), shape=sys.argv[4]); print(json.dumps(d, ensure_ascii=False))' \
      "$line" "$side" "$items" "$shape" >>"$RESULTS"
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
  record ours "$n" "$BUILD/bench/story-scale/story-bench" --project "$project" --measure play --autosave
done

# kill_autosaving PROJECT ITEMS: KILLS autosaving plays of the story, each killed (SIGKILL) at a
# random moment of its run; after each the save file, when there is one, must read whole.
kill_autosaving() {
  local project=$1 items=$2 checked=0 torn=0
  local save="$project/Persistent/SAVE DATA/SaveData.json"
  # A run's length: the boot until the table is in, then the play, as the recorded run took.
  local seconds
  seconds=$(python3 -c 'import json,sys
runs=[json.loads(l) for l in open(sys.argv[1]) if l.strip()]
d=[r for r in runs if r.get("shape")=="switch-heavy" and r.get("items")==int(sys.argv[2]) and r.get("autosave")][-1]
print((d["table_ready_ms"]+d["play_ms"])/1000)' "$RESULTS" "$items")
  for _ in $(seq "$KILLS"); do
    "$BUILD/bench/story-scale/story-bench" --project "$project" --measure play --autosave >/dev/null 2>&1 &
    local pid=$!
    sleep "$(python3 -c 'import random,sys; print(random.uniform(0, float(sys.argv[1])))' "$seconds")"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -f "$save" ] || continue
    checked=$((checked + 1))
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert isinstance(d["ArchiveList"], list) and d["ArchiveList"]' \
      "$save" 2>/dev/null || torn=$((torn + 1))
  done
  python3 -c 'import json,sys; print(json.dumps({"measure": "autosave-kills", "side": "ours", "items": int(sys.argv[1]), "shape": "switch-heavy", "kills": int(sys.argv[2]), "checked": int(sys.argv[3]), "torn": int(sys.argv[4])}))' \
    "$items" "$KILLS" "$checked" "$torn" >>"$RESULTS"
}

# The switch-heavy stories: the autosave's cost where a player's state grows with the story.
shape=switch-heavy
for n in $HEAVY_SIZES; do
  project="$OUT/h$n"
  echo "== $n items, switch-heavy" >&2
  record ours "$n" "$BUILD/bench/story-scale/story-gen" --items "$n" --shape switch-heavy --out "$project" --repeat 1
  for r in $(seq "$REPEAT"); do
    record ours "$n" "$BUILD/bench/story-scale/story-bench" --project "$project" --measure play
    record ours "$n" "$BUILD/bench/story-scale/story-bench" --project "$project" --measure play --autosave
  done
  [ "$n" -gt "$KILLS_UP_TO" ] || kill_autosaving "$project" "$n"
done

python3 bench/story-scale/report.py "$RESULTS" --charts docs/performance
