#!/usr/bin/env bash
# Builds the programs and the two receiver simulators (no test tools needed)
# and shows them at work in scratch folders: kelbrin on the bundled almanac
# samples/YUMA147.TXT (a US Coast Guard YUMA almanac of GPS week 2195,
# February 2022), then wimbrell on
# the bundled NMEA capture samples/nmea.txt. After these runs as they were
# first described, what the flags add: fitted sets with the satellites'
# real catalogue numbers (--fit --identify) on the same almanac, and a
# day's RINEX navigation file of a station that sees every system, written
# as element sets and as OMM; dostrup --ubx downloading from a u-blox
# receiver played by the simulator ubx_sim; and gnss-sky drawing a receiver's
# own sky straight from its log. One line says each stage; the scratch
# folders are removed at the end (the sky plot is kept as sky.png).
set -euo pipefail
cd "$(dirname "$0")"

stage() { printf '== %s\n' "$*"; }

packages=(cmake g++ make tzdata libeigen3-dev zlib1g-dev libcairo2-dev pkg-config libmicrohttpd-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  stage "installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

stage "configuring the build in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
stage "building kelbrin, wimbrell, dostrup, gnss-sky, oncore_sim and ubx_sim (about a minute the first time)"
cmake --build build -j"$(nproc)" --target kelbrin wimbrell dostrup gnss-sky oncore_sim ubx_sim >/dev/null
bin=$PWD/build/bin

scratch=$(mktemp -d)
capture=$(mktemp -d)
fitted=$(mktemp -d)
rinex=$(mktemp -d)
ubx=$(mktemp -d)
trap 'rm -rf "$scratch" "$capture" "$fitted" "$rinex" "$ubx"' EXIT
stage "kelbrin 2195 on samples/YUMA147.TXT, in a scratch folder"
cp samples/YUMA147.TXT "$scratch/"
# The full GPS week 2195 (week 147 of the almanac's file name and records)
# fixes the era, so the result is the same whatever year the clock shows.
(cd "$scratch" && "$bin/kelbrin" 2195 </dev/null) || true
echo
stage "the GPS.TLE it wrote"
cat "$scratch/GPS.TLE"

stage "wimbrell on samples/nmea.txt, in a scratch folder"
cp samples/nmea.txt "$capture/"
(cd "$capture" && "$bin/wimbrell" </dev/null) || true
echo
stage "the GPS.TLE it wrote (from nmea.txt through $(cd "$capture" && ls YUMA*.TXT))"
cat "$capture/GPS.TLE"

stage "kelbrin 2195 --fit --identify on samples/YUMA147.TXT: fitted sets, real catalogue numbers"
cp samples/YUMA147.TXT "$fitted/"
# The summary lines of the run, then the first two sets: line 1 carries the
# satellite's catalogue number and designator from the IGS satellite table.
(cd "$fitted" && "$bin/kelbrin" 2195 --fit --identify </dev/null) | grep -E '^(Fitted|Identified) ' || true
head -n 6 "$fitted/GPS.TLE"

day=MOJN00DNK_R_20201770000_01D_MN.rnx.gz
stage "kelbrin on a RINEX day file of every system ($day) with --omm gnss.omm"
cp "tests/data/rinex/navsol_$day" "$rinex/$day"
# The records read, one line per system fitted, and the end-of-file summary;
# then one set of each system and the OMM message of the first.
(cd "$rinex" && "$bin/kelbrin" "$day" --omm gnss.omm </dev/null) |
  grep -E '^(RINEX|  ephemerides read|  passed over|GPS:|GAL:|BDS:|QZS:|End of)' || true
grep -A 2 -m 1 '^GAL ' "$rinex/GPS.TLE"
grep -A 2 -m 1 '^BDS ' "$rinex/GPS.TLE"
grep -A 2 -m 1 '^QZS ' "$rinex/GPS.TLE"
stage "the first message of gnss.omm (KVN)"
sed -n '1,/^$/p' "$rinex/gnss.omm" | head -n 30

stage "dostrup --ubx --almanac against ubx_sim, a u-blox NED-M8T replaying its log of 2020-08-07"
# The simulator plays the receiver on a pseudo-terminal, ten times faster
# than the log; as an M8 it answers the almanac poll (AID-ALM) at once.
# dostrup keeps the capture, writes the RINEX and YUMA files and hands the
# capture to kelbrin, which fits a set to the one broadcast ephemeris and
# converts the almanac of the others.
"$bin/ubx_sim" --speed 10 --time-limit 90 --path-file "$ubx/sim.path" \
  tests/data/ubx/gpsd_ublox-ned-m8t-sbfrx3.log >/dev/null 2>&1 &
sim=$!
for _ in $(seq 50); do [ -s "$ubx/sim.path" ] && break; sleep 0.1; done
(cd "$ubx" && "$bin/dostrup" --ubx --almanac --device "$(cat sim.path)" </dev/null) |
  grep -E '^(Receiver:|Asked|Ephemerides G 1/1|The receiver|Wrote|u-blox log|  GPS week|GPS:|End of)' || true
kill "$sim" 2>/dev/null || true
wait "$sim" 2>/dev/null || true
stage "the files it wrote, and the first sets of GPS.TLE"
(cd "$ubx" && ls UBX*.UBX NAV*.RNX YUMA*.TXT GPS.TLE)
head -n 6 "$ubx/GPS.TLE"

stage "gnss-sky on a u-blox log: the receiver's own sky (a u-blox M10 in Moscow, 2023-06-28)"
# One command: the log gives the sets (its GLONASS almanac, converted in
# memory as kelbrin converts it) and, with --site, the receiver's position
# from its NAV-PVT; the span is the two hours after the log.
"$bin/gnss-sky" tests/data/ubx/gpsd_ublox-glo.log --site tests/data/ubx/gpsd_ublox-glo.log \
  --at 2023-06-28T14:57:10Z --hours 2 --plot sky.png | head -n 14 || true
stage "the sky plot is in sky.png"

stage "done; the scratch folders are removed"
