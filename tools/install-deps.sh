#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Lumivex. Safe to run again.
set -euo pipefail
# libtsan2: the ThreadSanitizer run time of make test-tsan.
packages=(cmake ninja-build g++ pkg-config libxml2-dev libxslt1-dev libgtest-dev libgmock-dev libbenchmark-dev libtsan2)
if [ "${LUMIVEX_BROWSER_CHECK:-0}" = 1 ]; then
  packages+=(chromium)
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
