#!/usr/bin/env bash
# Builds the suite and converts the bundled almanac samples/YUMA147.TXT (a US
# Coast Guard YUMA almanac of GPS week 2195, February 2022) into GPS.TLE in a
# scratch folder, then shows it.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make libgtest-dev faketime tzdata libeigen3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target kelbrin >/dev/null

scratch=$(mktemp -d)
cp samples/YUMA147.TXT "$scratch/"
cd "$scratch"
# The week number 147 is resolved by the PC clock year; run with the clock in
# February 2022 so that the demo gives the same result in any year.
FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '@2022-02-06 12:00:00' "$OLDPWD/build/bin/kelbrin" 147 </dev/null || true
echo
echo "== $scratch/GPS.TLE =="
cat GPS.TLE
