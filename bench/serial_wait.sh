#!/usr/bin/env bash
# CPU used by a 10-second wait on the serial port: serial_probe opens the
# simulator's pseudo-terminal and waits 182 ticks (about 10 s) for events,
# taking every byte that arrives, as the downloader's waiting loops do. The
# simulator sends its NMEA sentences once a second meanwhile. Every wait
# sleeps in poll(), so the CPU time must stay well under 5% of one CPU.
# Exits 1 when it reaches 5%.
#
# Usage: bench/serial_wait.sh [bin-dir]    (default: build/bin)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
for program in serial_probe oncore_sim; do
  [ -x "$bin/$program" ] || { echo "missing $bin/$program (build first)" >&2; exit 2; }
done

source bench/cpu_share.sh

"$bin/oncore_sim" --linger 0 --time-limit 60 --path-file "$scratch/sim.path" \
  tests/data/yuma/gpstk_week0819_2015-05.txt >/dev/null 2>&1 &
sim_pid=$!
for _ in $(seq 1 100); do [ -s "$scratch/sim.path" ] && break; sleep 0.05; done
device=$(cat "$scratch/sim.path")

DOSTRUP_COM1="$device" /usr/bin/time -v -o "$scratch/time.txt" \
  "$bin/serial_probe" open=4800 idle=182 >"$scratch/probe.txt"

python3 - "$scratch/time.txt" "$scratch/probe.txt" <<'PY'
import re, sys
report = open(sys.argv[1]).read()
def field(name):
    return re.search(re.escape(name) + r": (.*)", report).group(1).strip()
user = float(field("User time (seconds)"))
system = float(field("System time (seconds)"))
clock = field("Elapsed (wall clock) time (h:mm:ss or m:ss)").split(":")
wall = sum(float(part) * 60 ** i for i, part in enumerate(reversed(clock)))
switches = int(field("Voluntary context switches"))
percent = 100.0 * (user + system) / wall
print(open(sys.argv[2]).read().strip())
print("wall %.2f s  user %.3f s  system %.3f s  = %.2f%% of one CPU  (%d wake-ups, %.1f/s)"
      % (wall, user, system, percent, switches, switches / wall))
sys.exit(0 if percent < 5.0 else 1)
PY
