#!/usr/bin/env bash
# CPU used by a whole simulated download: dostrup against the receiver
# simulator on a pseudo-terminal, from the switch to binary to the written
# YUMA file (the converter is left out). Every wait of dostrup sleeps in
# poll(), so the CPU time it uses must stay well under 5% of the run's wall
# time. Exits 1 when a run reaches 5%.
#
# Usage: bench/download.sh [bin-dir] [runs]    (default: build/bin, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
runs=${2:-3}
for program in dostrup oncore_sim; do
  [ -x "$bin/$program" ] || { echo "missing $bin/$program (build first)" >&2; exit 2; }
done

source bench/cpu_share.sh


# The PC clock is left alone: faketime's own start-up would cost more CPU
# than the whole download. The clock year only decides the week in the file
# name.
worst=0
for run in $(seq 1 "$runs"); do
  dir="$scratch/run$run"
  mkdir -p "$dir"
  cp "$bin/dostrup" "$dir/"
  "$bin/oncore_sim" --replay tests/data/oncore/halsampson_Moto.1.alm --linger 0 --time-limit 120 \
    --path-file "$dir/sim.path" >/dev/null 2>&1 &
  sim_pid=$!
  for _ in $(seq 1 100); do [ -s "$dir/sim.path" ] && break; sleep 0.05; done
  device=$(cat "$dir/sim.path")

  result=$(DOSTRUP_COM1="$device" cpu_share "$dir" ./dostrup)
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=""
  read -r status wall cpu percent <<<"$result"
  # 255: the download and the YUMA file are done, and no converter stands
  # beside this copy of dostrup.
  if [ "$status" != 255 ] || ! ls "$dir"/YUMA*.TXT >/dev/null 2>&1; then
    echo "run $run: the download did not complete (status $status)" >&2
    exit 2
  fi
  printf 'run %d: wall %6.2f s  cpu %6.3f s  = %5.2f%% of one CPU\n' "$run" "$wall" "$cpu" "$percent"
  worst=$(python3 -c "print(max($worst, $percent))")
done

printf 'worst: %.2f%% (limit 5%%)\n' "$worst"
python3 -c "import sys; sys.exit(0 if $worst < 5.0 else 1)"
