#!/usr/bin/env bash
# kelbrin on 100 000 records (a real almanac repeated) against `wc -l` on the
# same file, both measured in this run, best of a few runs each: wall time
# and CPU time (user + system; steadier on a busy machine). Prints both
# ratios; exits 1 when the CPU-time ratio exceeds 15.
#
# Usage: bench/kelbrin_throughput.sh [bin-dir] [runs]   (default: build/bin, 5)
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")/../build/bin}" && pwd)
runs=${2:-5}
cd "$(dirname "$0")/.."
[ -x "$bin/kelbrin" ] || { echo "missing $bin/kelbrin (build first)" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# 31 records of week 149, repeated; the clock of this machine (2022..2028)
# resolves the week, so no faketime is needed (its start-up would be timed
# too).
source_file=tests/data/yuma/almanac.yuma.week0149.405504.txt
records=100000
per_copy=$(grep -c '^ID:' "$source_file")
copies=$(( (records + per_copy - 1) / per_copy ))
for _ in $(seq 1 "$copies"); do cat "$source_file"; done > "$scratch/whole.txt"
# Cut after the week line of record number $records.
awk -v want="$records" '{ print } /^ID:/ { n++ } /^week:/ && n == want { exit }' \
  "$scratch/whole.txt" > "$scratch/YUMA149.TXT"
rm "$scratch/whole.txt"
echo 18 > "$scratch/GPS-UTC.OFF"
bytes=$(wc -c < "$scratch/YUMA149.TXT")

read -r kelbrin_wall kelbrin_cpu < <(/usr/bin/python3 bench/best_time.py "$runs" "$scratch" "$bin/kelbrin" 149)
sets=$(grep -c '^GPS PRN=' "$scratch/GPS.TLE" || true)
[ "$sets" -eq "$records" ] || { echo "kelbrin wrote $sets sets, not $records" >&2; exit 2; }
read -r wc_wall wc_cpu < <(/usr/bin/python3 bench/best_time.py "$runs" "$scratch" wc -l YUMA149.TXT)

awk -v r="$records" -v b="$bytes" -v kw="$kelbrin_wall" -v kc="$kelbrin_cpu" -v ww="$wc_wall" -v wcc="$wc_cpu" 'BEGIN {
  printf "kelbrin on %d records (%d bytes) against wc -l on the same file\n", r, b
  printf "  wall: kelbrin %.3fs  wc -l %.3fs  ratio %.1f\n", kw, ww, kw / ww
  printf "  cpu:  kelbrin %.3fs  wc -l %.3fs  ratio %.1f (at most 15)\n", kc, wcc, kc / wcc
  exit !(kc / wcc <= 15) }'
