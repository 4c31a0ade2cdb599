#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (make fuzz / make fuzz-ci).
#   tools/fuzz.sh explore BUILD SECONDS   each target explores for SECONDS from its seeds; what it learns is
#                                         kept in BUILD/fuzz-corpus/, what crashed in BUILD/fuzz-artifacts/
#   tools/fuzz.sh ci BUILD SECONDS        each target replays its seeds (a known crash fails the run), then
#                                         explores for SECONDS with a fixed seed; a new find is reported
#                                         with its input but does not fail the run
# Every run ends with a table of the targets and their executions per second.
set -uo pipefail
mode=${1:?explore or ci}
build=${2:?the fuzz build folder}
seconds=${3:-60}
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
targets_file="$build/fuzz/targets.txt"
[ -f "$targets_file" ] || { echo "no fuzz build in $build (make fuzz builds one)"; exit 2; }

# The longest input each target is given: documents are larger than value records.
max_len() {
  case "$1" in
    menu_intake|page_stylesheets|device_file) echo 16384 ;;
    dom_queries|browser_document) echo 8192 ;;
    dtm_messages|page_events|display_events) echo 2048 ;;
    *) echo 1024 ;;
  esac
}

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
failed=0
found=0
passed=0
faults=0
summary=""
while read -r target; do
  [ -n "$target" ] || continue
  program="$build/fuzz/$target"
  seeds="$source_dir/fuzz/corpus/$target"
  options=(-max_len="$(max_len "$target")" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1
           -artifact_prefix="$artifacts/$target-")
  [ -f "$source_dir/fuzz/$target.dict" ] && options+=(-dict="$source_dir/fuzz/$target.dict")
  log="$build/fuzz-$target.log"
  if [ "$mode" = ci ]; then
    if ! "$program" "${options[@]}" -runs=0 "$seeds" >"$log.replay" 2>&1; then
      echo "FAILED: $target crashes on a known input:"
      tail -n 40 "$log.replay"
      failed=1
      faults=$((faults + 1))
      summary+="$target replay FAILED"$'\n'
      continue
    fi
    scratch="$(mktemp -d)"
    "$program" "${options[@]}" -seed=1 -max_total_time="$seconds" "$scratch" "$seeds" >"$log" 2>&1
    status=$?
    rm -rf "$scratch"
  else
    corpus="$build/fuzz-corpus/$target"
    mkdir -p "$corpus"
    "$program" "${options[@]}" -max_total_time="$seconds" "$corpus" "$seeds" >"$log" 2>&1
    status=$?
  fi
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ $status -ne 0 ]; then
    echo "FOUND: $target stopped on a new input ($log):"
    grep -E "ERROR|SUMMARY|Test unit written" "$log" | head -n 10
    found=1
    [ "$mode" = ci ] && passed=$((passed + 1)) || faults=$((faults + 1))
    summary+="$target ${runs:-?} runs, ${rate:-?}/s, FOUND A FAULT"$'\n'
  else
    passed=$((passed + 1))
    summary+="$target ${runs:-?} runs, ${rate:-?}/s"$'\n'
  fi
done <"$targets_file"

echo "fuzz targets ($mode, ${seconds}s each):"
printf '%s' "$summary" | column -t
echo "fuzz: $passed passed, $faults failed"
if [ $failed -ne 0 ]; then
  exit 1
fi
if [ $found -ne 0 ]; then
  if [ "$mode" = ci ]; then
    echo "a new find is reported, not failed on: add its input to fuzz/corpus/<target>/ with the mend"
  else
    exit 1
  fi
fi
exit 0
