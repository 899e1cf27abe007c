#!/usr/bin/env bash
# wimbrell on the bundled capture repeated to 100 MB against `wc -l` on the
# same file, both measured in this run, best of a few runs each: wall time
# and CPU time (user + system; steadier on a busy machine). The converter it
# hands over to is timed with it (a few satellites: a millisecond). Prints
# both ratios; exits 1 when the CPU-time ratio exceeds 5.
#
# Usage: bench/wimbrell_throughput.sh [bin-dir] [runs]   (default: build/bin, 5)
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")/../build/bin}" && pwd)
runs=${2:-5}
cd "$(dirname "$0")/.."
for program in wimbrell kelbrin; do
  [ -x "$bin/$program" ] || { echo "missing $bin/$program (build first)" >&2; exit 2; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

size=$((100 * 1000 * 1000))
copies=$(( size / $(wc -c < samples/nmea.txt) + 1 ))
for _ in $(seq 1 "$copies"); do cat samples/nmea.txt; done | head -c "$size" > "$scratch/nmea.txt"
bytes=$(wc -c < "$scratch/nmea.txt")

read -r wimbrell_wall wimbrell_cpu < <(/usr/bin/python3 bench/best_time.py "$runs" "$scratch" "$bin/wimbrell")
ls "$scratch"/YUMA*.TXT >/dev/null || { echo "wimbrell wrote no YUMA file" >&2; exit 2; }
read -r wc_wall wc_cpu < <(/usr/bin/python3 bench/best_time.py "$runs" "$scratch" wc -l nmea.txt)

awk -v b="$bytes" -v mw="$wimbrell_wall" -v mc="$wimbrell_cpu" -v ww="$wc_wall" -v wcc="$wc_cpu" 'BEGIN {
  printf "wimbrell on a %d-byte capture against wc -l on the same file\n", b
  printf "  wall: wimbrell %.3fs  wc -l %.3fs  ratio %.1f\n", mw, ww, mw / ww
  printf "  cpu:  wimbrell %.3fs  wc -l %.3fs  ratio %.1f (at most 5)\n", mc, wcc, mc / wcc
  exit !(mc / wcc <= 5) }'
