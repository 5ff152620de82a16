#!/usr/bin/env bash
# Runs every fuzz target of a build over its seed corpus in fuzz/corpus/<name>.
#   fuzz/run.sh BUILD --runs N                  each target N runs, one after another (CI)
#   fuzz/run.sh BUILD --seconds S [--parallel P] each target S seconds, P at a time (by hand)
# New inputs go to BUILD/fuzz-corpus/<name>, findings to BUILD/fuzz-findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?build folder}
shift
runs="" seconds="" parallel=4
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$runs$seconds" ] || { echo "run.sh: give --runs or --seconds" >&2; exit 2; }

targets=()
for t in "$build"/fuzz/fuzz_*; do [ -f "$t" ] && [ -x "$t" ] && targets+=("$t"); done
[ ${#targets[@]} -gt 0 ] || { echo "run.sh: no fuzz targets in $build/fuzz" >&2; exit 1; }
mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"
export TMPDIR=${TMPDIR:-$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp )}

run_one() {
  local binary=$1 name=${1##*/fuzz_}
  local work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  local limit=(-max_total_time="${seconds:-120}")
  [ -n "$runs" ] && limit+=(-runs="$runs")
  if "$binary" "${limit[@]}" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$build/fuzz-findings/$name-" "$work" "fuzz/corpus/$name" \
       >"$build/fuzz-logs/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$name.log" | grep -o '[0-9]*$') runs, nothing found"
  else
    echo "fuzz $name: FOUND something, see $build/fuzz-logs/$name.log" >&2
    tail -n 40 "$build/fuzz-logs/$name.log" >&2
    return 1
  fi
}

status=0
failed=0
if [ -n "$runs" ]; then
  for t in "${targets[@]}"; do run_one "$t" || failed=$((failed + 1)); done
  status=$((failed > 0))
else
  for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || { status=1; failed=$((failed + 1)); }; done
    run_one "$t" &
  done
  while :; do
    rc=0
    wait -n || rc=$?
    [ "$rc" -eq 127 ] && break
    [ "$rc" -eq 0 ] || { status=1; failed=$((failed + 1)); }
  done
fi
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
exit $status
