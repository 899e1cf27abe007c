#!/usr/bin/env bash
# Builds the four programs (no test tools needed) and shows them at work in
# scratch folders: kelbrin on the bundled almanac samples/YUMA147.TXT (a US
# Coast Guard YUMA almanac of GPS week 2195, February 2022), then wimbrell on
# the bundled NMEA capture samples/nmea.txt.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make tzdata libeigen3-dev)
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

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)" --target kelbrin wimbrell dostrup oncore_sim >/dev/null
bin=$PWD/build/bin

scratch=$(mktemp -d)
cp samples/YUMA147.TXT "$scratch/"
# The full GPS week 2195 (week 147 of the almanac's file name and records)
# fixes the era, so the result is the same whatever year the clock shows.
(cd "$scratch" && "$bin/kelbrin" 2195 </dev/null) || true
echo
echo "== $scratch/GPS.TLE =="
cat "$scratch/GPS.TLE"

capture=$(mktemp -d)
cp samples/nmea.txt "$capture/"
(cd "$capture" && "$bin/wimbrell" </dev/null) || true
echo
echo "== $capture/GPS.TLE (from nmea.txt through $(cd "$capture" && ls YUMA*.TXT)) =="
cat "$capture/GPS.TLE"
