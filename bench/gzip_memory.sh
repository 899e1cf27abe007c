#!/usr/bin/env bash
# Peak memory of kelbrin on a large gzip-compressed RINEX navigation file: a
# real day file (tests/data/rinex) repeated to about 250 MB of text, which
# gzip packs into a few MB. The decompressed text streams through the line
# reader, so the peak (maximum resident set size, /usr/bin/time -v) stays flat
# whatever the size; the same day file alone is measured beside it. Exits 1
# when the large file's peak exceeds 50 MB.
#
# Usage: bench/gzip_memory.sh [bin-dir] [megabytes of text]   (default: build/bin, 250)
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")/../build/bin}" && pwd)
megabytes=${2:-250}
cd "$(dirname "$0")/.."
[ -x "$bin/kelbrin" ] || { echo "missing $bin/kelbrin (build first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (Debian package time)" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
day=tests/data/rinex/navsol_cbw10010.21n.gz
cp "$day" "$scratch/day.21n.gz"

# The header once, then the records again and again; gzip at level 9.
zcat "$day" > "$scratch/day.21n"
header_lines=$(grep -n 'END OF HEADER' "$scratch/day.21n" | cut -d: -f1)
head -n "$header_lines" "$scratch/day.21n" > "$scratch/records.txt"
tail -n +"$((header_lines + 1))" "$scratch/day.21n" > "$scratch/body"
copies=$(( megabytes * 1000000 / $(wc -c < "$scratch/body") + 1 ))
{ cat "$scratch/records.txt"; for _ in $(seq 1 "$copies"); do cat "$scratch/body"; done; } |
  gzip -9 > "$scratch/large.21n.gz"
rm "$scratch/records.txt" "$scratch/body" "$scratch/day.21n"
text_bytes=$(zcat "$scratch/large.21n.gz" | wc -c)
packed_bytes=$(wc -c < "$scratch/large.21n.gz")
printf '%02d %05dU 99%03dA   bench\n' $(for p in $(seq 1 32); do echo "$p $((90000 + p)) $p"; done) > "$scratch/KELBRIN.XRF"

peak_kb() {
  (cd "$scratch" && /usr/bin/time -v "$bin/kelbrin" "$1" </dev/null >/dev/null 2>"$scratch/time.log") ||
    { tail -n 30 "$scratch/time.log" >&2; exit 2; }
  awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$scratch/time.log"
}
day_kb=$(peak_kb day.21n.gz)
large_kb=$(peak_kb large.21n.gz)
sets=$(grep -c '^GPS PRN=' "$scratch/GPS.TLE" || true)

awk -v t="$text_bytes" -v p="$packed_bytes" -v d="$day_kb" -v l="$large_kb" -v s="$sets" 'BEGIN {
  printf "kelbrin on gzip RINEX: %.1f MB of text in %.2f MB, %d sets\n", t / 1e6, p / 1e6, s
  printf "  peak memory: day file %.1f MB, large file %.1f MB (at most 50 MB)\n", d / 1024, l / 1024
  exit (l / 1024 > 50) }'
