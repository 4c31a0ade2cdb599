#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Lumivex. Safe to run again.
# LUMIVEX_BROWSER_CHECK=1 (set by `make test` and `make test-sanitize`) adds the browser the browser check
# runs, unless one that the check finds is there already.
set -euo pipefail
# libtsan2: the ThreadSanitizer run time of make test-tsan.
packages=(cmake ninja-build g++ pkg-config libxml2-dev libxslt1-dev libgtest-dev libgmock-dev libbenchmark-dev libtsan2)
have_browser() {
  local name
  for name in chromium chromium-browser google-chrome; do
    command -v "$name" >/dev/null 2>&1 && return 0
  done
  return 1
}
if [ "${LUMIVEX_BROWSER_CHECK:-0}" = 1 ] && ! have_browser; then
  packages+=(chromium)
fi
# The fuzz build: clang and its sanitizer and libFuzzer runtimes (only recommended by clang).
if [ "${LUMIVEX_FUZZ:-0}" = 1 ]; then
  packages+=(clang libclang-rt-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
