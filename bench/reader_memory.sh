#!/usr/bin/env bash
# Peak memory and speed of kelbrin's u-blox and SP3 readers on inputs made to
# hurt them (maximum resident set size and elapsed time from /usr/bin/time -v):
#
#  1. a gzip u-blox log of bogus empty frames (each with a wrong checksum):
#     every one is a problem, counted beyond the lines kept;
#  2. a gzip u-blox log of random bytes;
#  3. a u-blox log of stray headers that each state an 8,000-byte payload,
#     one every 16 bytes: each costs the decoder no more than a byte passed
#     over (the rate in MB/s);
#  4. an SP3 file of half the size: the day of tests/data/sp3 (97 epochs of
#     7 satellites) after copies of it dated from 2010 on: only each
#     satellite's newest three days are kept, and those give the sets.
#
# The u-blox logs open with a real log (tests/data/ubx), so each is read as one
# to its end. Exits 1 when a peak exceeds 50 MB or the stray headers are read
# slower than 50 MB/s.
#
# Usage: bench/reader_memory.sh [bin-dir] [megabytes]   (default: build/bin, 200)
#
# Measured on the shared 2-core build machine (RelWithDebInfo, 200 MB):
#   empty.ubx.gz   199.2 MB  peak 6.9 MB  1.27 s  157 MB/s  (24.9 M problems counted)
#   random.ubx.gz  199.2 MB  peak 6.2 MB  0.82 s  243 MB/s
#   stray.ubx      199.2 MB  peak 6.9 MB  1.11 s  180 MB/s  (12.5 M stray headers)
#   large.sp3      100.1 MB  peak 6.0 MB  1.39 s   72 MB/s  (7 sets)
# Before: the empty frames took 3.3 GB (every problem kept), the stray
# headers 1.3 s/MB (each checksummed over 8 kB), the SP3 file 328 MB.
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")/../build/bin}" && pwd)
megabytes=${2:-200}
cd "$(dirname "$0")/.."
[ -x "$bin/kelbrin" ] || { echo "missing $bin/kelbrin (build first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (Debian package time)" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
head_log=tests/data/ubx/gpsd_ublox-ned-m8t-sbfrx3.log
day=tests/data/sp3/code_COD0MGXFIN_20201770000_15m.sp3.gz

/usr/bin/python3 - "$scratch" "$megabytes" "$head_log" "$day" <<'EOF'
import gzip, os, random, sys
scratch, megabytes, head_log, day = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
size = megabytes * 1000000
head = open(head_log, "rb").read()
chunk = 1 << 20

def write(name, piece, compress=True):
    opener = gzip.open if compress else open
    with opener(os.path.join(scratch, name), "wb", **({"compresslevel": 1} if compress else {})) as f:
        f.write(head)
        for _ in range(size // len(piece)):
            f.write(piece)

# Empty frames of class 0x02, id 0x13 with a wrong checksum.
write("empty.ubx.gz", b"\xb5\x62\x02\x13\x00\x00\x00\x00" * (chunk // 8))
random.seed(1)
write("random.ubx.gz", bytes(random.getrandbits(8) for _ in range(chunk)))
# A header stating 8,000 bytes (0x1F40), then filler, every 16 bytes.
write("stray.ubx", (b"\xb5\x62\x0a\x04\x40\x1f" + b"\x00" * 10) * (chunk // 16), compress=False)

# SP3: older days first (the day's positions dated from 2010 on, a day
# later each copy, to half the size), then the day itself: the fit takes
# the newest three days, which hold only the real day.
import datetime
lines = gzip.open(day, "rt").read().splitlines(keepends=True)
first_epoch = next(i for i, l in enumerate(lines) if l.startswith("*  "))
header, body = lines[:first_epoch], [l for l in lines[first_epoch:] if not l.startswith("EOF")]
with open(os.path.join(scratch, "large.sp3"), "w") as f:
    f.writelines(header)
    written, shift = 0, 0
    while written < size // 2:
        for l in body:
            if l.startswith("*  "):
                y, mo, d, h, mi = (int(v) for v in l[2:].split()[:5])
                t = datetime.datetime(2010, 1, 1) + (datetime.datetime(y, mo, d, h, mi) - datetime.datetime(2020, 6, 25)) \
                    + datetime.timedelta(days=shift)
                l = "*  %4d %2d %2d %2d %2d %11.8f\n" % (t.year, t.month, t.day, t.hour, t.minute, 0)
            f.write(l)
            written += len(l)
        shift += 1
    f.writelines(body)
    f.write("EOF\n")
EOF

printf '%02d %05dU 99%03dA   bench\n' $(for p in $(seq 1 32); do echo "$p $((90000 + p)) $p"; done) > "$scratch/KELBRIN.XRF"

# "peak-kB seconds" of one run; a status of 0 or 1 is a run that read its input.
measure() {
  (cd "$scratch" && /usr/bin/time -v "$bin/kelbrin" "$@" </dev/null >"$scratch/out.log" 2>"$scratch/time.log") || true
  awk -F': ' '/Maximum resident set size/ { kb = $2 }
              /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
              /Exit status/ { status = $2 }
              END { if (status > 1) { print "kelbrin failed: status " status > "/dev/stderr"; exit 2 } print kb, s }' \
    "$scratch/time.log"
}

failed=0
report() {  # name bytes peak-kB seconds
  awk -v n="$1" -v b="$2" -v k="$3" -v s="$4" 'BEGIN {
    printf "  %-44s %7.1f MB  peak %6.1f MB  %6.2f s  %6.1f MB/s\n", n, b / 1e6, k / 1024, s, (s > 0 ? b / 1e6 / s : 0) }'
  # What the run said at its end: the sets written, or why none.
  tr '\r' '\n' < "$scratch/out.log" | grep -E "reached|more such problems|Could not|INVALID" | sed 's/^/      /'
  awk -v k="$3" 'BEGIN { exit !(k / 1024 > 50) }' && failed=1
  return 0
}
bytes() { case "$1" in *.gz) zcat "$1" | wc -c ;; *) wc -c < "$1" ;; esac; }

echo "kelbrin readers, ${megabytes} MB inputs (peak memory at most 50 MB):"
for name in empty.ubx.gz random.ubx.gz stray.ubx; do
  read -r kb s < <(measure "$name" 2117)
  report "u-blox log: $name" "$(bytes "$scratch/$name")" "$kb" "$s"
  if [ "$name" = stray.ubx ]; then
    awk -v b="$(bytes "$scratch/$name")" -v s="$s" 'BEGIN { exit !(s > 0 && b / 1e6 / s < 50) }' && failed=1
  fi
done
read -r kb s < <(measure large.sp3)
report "SP3: large.sp3" "$(bytes "$scratch/large.sp3")" "$kb" "$s"
exit "$failed"
