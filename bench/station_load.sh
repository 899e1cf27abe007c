#!/usr/bin/env bash
# Load on the station's server over loopback: 200 clients at once for 10 s
# (wrk, Debian's package), against station_board serving the sets of a day
# of every system, on each answer that trackers and the page fetch, in two
# rounds. Reports per target the requests, the errors (socket errors and
# answers other than 2xx/3xx), the p99 latency, and the server's resident
# memory. Exits 1 when a target has an error or a p99 over 50 ms, or
# when the resident memory grew by more than 2 MB over the second round.
#
# Usage: bench/station_load.sh [bin-dir]    (default: build/bin)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
[ -x "$bin/station_board" ] || { echo "missing $bin/station_board (build first)" >&2; exit 2; }
command -v wrk >/dev/null || { echo "wrk is needed (apt-get install wrk)" >&2; exit 2; }

scratch=$(mktemp -d)
board_pid=
cleanup() {
  [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null && wait "$board_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# 200 clients from one address: the limits above them.
"$bin/station_board" --sets tests/data/tle/station_sets_2020-06-25.tle --listen 127.0.0.1:0 --site 55.7,12.4,50 \
  --connection-limit 400 --per-address 400 >"$scratch/port" 2>"$scratch/log" &
board_pid=$!
for _ in $(seq 1 100); do [ -s "$scratch/port" ] && break; sleep 0.05; done
port=$(head -n 1 "$scratch/port")
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$board_pid/status"; }

# Every answer once.
for target in /gnss.txt /gp.php?GROUP=gnss\&FORMAT=xml /status /sky.svg /; do
  python3 -c "import urllib.request, sys; urllib.request.urlopen(sys.argv[1]).read()" "http://127.0.0.1:$port$target"
done
echo "resident memory at the start: $(rss) kB"
status=0
round_rss=()
for round in 1 2; do
for target in "/gp.php?GROUP=gnss&FORMAT=tle" "/gp.php?GROUP=gnss&FORMAT=xml" "/gnss.json" "/status"; do
  wrk -t2 -c200 -d10s --timeout 5s --latency "http://127.0.0.1:$port$target" >"$scratch/wrk.txt"
  python3 - "$target" "$scratch/wrk.txt" "$(rss)" <<'PY' || status=1
import re, sys
target, report, rss = sys.argv[1], open(sys.argv[2]).read(), sys.argv[3]
def ms(text):
    value, unit = re.match(r"([\d.]+)(us|ms|s)", text).groups()
    return float(value) * {"us": 0.001, "ms": 1, "s": 1000}[unit]
requests = int(re.search(r"(\d+) requests in", report).group(1))
p99 = ms(re.search(r"^\s+99%\s+(\S+)", report, re.M).group(1))
socket_errors = sum(int(n) for n in re.findall(r"(?:connect|read|write|timeout) (\d+)", report))
bad = re.search(r"Non-2xx or 3xx responses: (\d+)", report)
errors = socket_errors + (int(bad.group(1)) if bad else 0)
print("%-32s %8d requests  %5d errors  p99 %7.2f ms  resident %s kB" % (target, requests, errors, p99, rss))
sys.exit(1 if errors or p99 > 50 else 0)
PY
done
round_rss+=("$(rss)")
done
# What 200 clients cost (their buffers, the threads' heaps) is there after
# the first round; over the second the memory must stay flat.
growth=$((round_rss[1] - round_rss[0]))
echo "resident memory after the first round: ${round_rss[0]} kB, after the second: ${round_rss[1]} kB ($growth kB more)"
[ "$growth" -le 2048 ] || status=1
exit $status
