#!/usr/bin/env bash
# CPU used by a whole simulated u-blox download: dostrup --ubx against ubx_sim
# replaying the NED-M8T log (GPS SV 3, a whole almanac cycle) on a
# pseudo-terminal as a receiver without AID-ALM (protocol 32, so that the
# almanac comes page by page), from the version poll to the written capture, RINEX and
# YUMA files (the converter is left out). Every wait sleeps in poll(), so the
# CPU time must stay well under 5% of the run's wall time. Exits 1 when a
# run reaches 5%.
#
# Usage: bench/ubx_download.sh [bin-dir] [speed] [dostrup options]
#   speed 1 is the receiver's own pace; the default 10 replays the 16-minute
#   log in about 100 s. With --almanac the run waits for the whole almanac.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
speed=${2:-10}
shift $(($# > 2 ? 2 : $#))
for program in dostrup ubx_sim; do
  [ -x "$bin/$program" ] || { echo "missing $bin/$program (build first)" >&2; exit 2; }
done
source bench/cpu_share.sh


cp "$bin/dostrup" "$scratch/"
"$bin/ubx_sim" --speed "$speed" --protocol 32.01 --linger 0 --time-limit 1200 --path-file "$scratch/sim.path" \
  tests/data/ubx/gpsd_ublox-ned-m8t-sbfrx3.log >/dev/null 2>&1 &
sim_pid=$!
for _ in $(seq 1 100); do [ -s "$scratch/sim.path" ] && break; sleep 0.05; done
device=$(cat "$scratch/sim.path")

read -r status wall cpu percent <<<"$(cpu_share "$scratch" ./dostrup --ubx --device "$device" "$@")"
# 255: the files are written, and no converter stands beside this copy.
if [ "$status" != 255 ] || ! ls "$scratch"/NAV*.RNX >/dev/null 2>&1; then
  echo "the download did not complete (status $status)" >&2
  exit 2
fi
printf 'speed %s %s: wall %7.2f s  cpu %6.3f s  = %5.2f%% of one CPU\n' "$speed" "$*" "$wall" "$cpu" "$percent"
python3 -c "import sys; sys.exit(0 if $percent < 5.0 else 1)"
