#!/usr/bin/env bash
# The main job: renders a sample device with the host program (the value tool where no host was built).
set -euo pipefail
build=${1:-build}
out=${2:-out/demo}
mkdir -p "$out"
if [ -x "$build/host/lumivex" ]; then
  exec "$build/host/lumivex" render examples/pressure-transmitter --out "$out"
fi
"$build/tools/fdtvalue" --demo
