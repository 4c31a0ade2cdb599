#!/usr/bin/env bash
# Runs the benchmark programs of a build folder (make bench).
set -euo pipefail
build=${1:-build}
if [ ! -x "$build/bench/lumivex_bench" ]; then
  echo "no benchmark program in $build/bench (Google Benchmark and python3 are needed to build it)" >&2
  exit 1
fi
exec "$build/bench/lumivex_bench" --benchmark_counters_tabular=true "${@:2}"
