#!/usr/bin/env bash
# The main job: until the host program exists, shows the value layer converting a few values.
set -euo pipefail
build=${1:-build}
out=${2:-out/demo}
mkdir -p "$out"
if [ -x "$build/host/lumivex" ]; then
  exec "$build/host/lumivex" render examples/pressure-transmitter --out "$out"
fi
"$build/tools/fdtvalue" --demo
