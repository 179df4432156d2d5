#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a set time, a few at a time, each from its seed corpus
# fuzz/corpus/<target>/ (left as it is: what a run finds goes to BUILD/fuzz-corpus/<target>/), and
# prints a table of runs and coverage. Exits non-zero when a target crashed, leaked or hung; the
# input that did it is kept in BUILD/fuzz-artifacts/ and the run's log in BUILD/fuzz-logs/.
#   scripts/fuzz.sh BUILD SECONDS JOBS
set -euo pipefail
build=${1:?usage: scripts/fuzz.sh BUILD SECONDS JOBS}
seconds=${2:-600}
jobs=${3:-4}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build/fuzz-corpus" "$build/fuzz-artifacts" "$build/fuzz-logs"

targets=()
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] && targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets in $build/fuzz" >&2
  exit 1
fi

run_one() {
  local name=$1 build=$2 seconds=$3 root=$4
  local work="$build/fuzz-corpus/$name" seeds="$root/fuzz/corpus/$name"
  mkdir -p "$work"
  [ -d "$seeds" ] || seeds=""
  # -timeout: one input running longer than this is a hang; the outer timeout guards the run.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    timeout $((seconds + 120)) "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$name-" \
    "$work" $seeds > "$build/fuzz-logs/$name.log" 2>&1
  echo $? > "$build/fuzz-logs/$name.rc"
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$build" "$seconds" "$root"

failed=0
printf '%-16s %8s %12s %8s %8s  %s\n' target seconds execs cov ft result
for name in "${targets[@]}"; do
  log="$build/fuzz-logs/$name.log"
  rc=$(cat "$build/fuzz-logs/$name.rc")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$last")
  result=ok
  if [ "$rc" != 0 ]; then
    result="FAILED (exit $rc, see $log)"
    failed=1
  fi
  printf '%-16s %8s %12s %8s %8s  %s\n' "$name" "$seconds" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit $failed
