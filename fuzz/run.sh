#!/usr/bin/env bash
# Fuzzing with libFuzzer (clang): builds the harnesses in build-fuzz/ and
#
#   fuzz/run.sh           runs the campaign: 10^7 executions for each parser
#                         harness, 10^6 for the whole kelbrin run, on both
#                         cores, going on after findings. What it finds
#                         (crash-*, timeout-*, the grown corpora and a log per
#                         harness) is kept in fuzz/findings/ (git-ignored).
#   fuzz/run.sh --check   replays the seed corpora and runs each harness
#                         briefly with a fixed seed and run count; fails on
#                         the first finding. Part of run-tests.sh.
#   fuzz/run.sh [--check] HARNESS...   the same for the named harnesses only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_all >/dev/null

# Seed corpora, one folder per harness, from tests/data and fuzz/seeds.
seeds=$root/build-fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{yuma,gpalm,oncore,xref,offset,run,satellites,sem,omm}
cp tests/data/yuma/* "$seeds/yuma/"
cp tests/data/oncore/* "$seeds/oncore/"
cp fuzz/seeds/xref/* "$seeds/xref/"
cp fuzz/seeds/offset/* "$seeds/offset/"
cp fuzz/seeds/satellites/* "$seeds/satellites/"
n=0
while IFS= read -r line; do
  n=$((n + 1))
  printf '%s\n' "$line" > "$seeds/gpalm/line$n"
done < <(cat tests/data/nmea/* | tr -d '\r' | grep -a 'GPALM' | sort -u)
cp tests/data/yuma/* "$seeds/run/"
cp tests/data/sem/* "$seeds/run/"
cp tests/data/sem/* "$seeds/sem/"
# The OMM writers take their sets from bytes: one seed of zeros to start from.
head -c 512 /dev/zero > "$seeds/omm/zeros"
{ cat tests/data/yuma/almanac.yuma.week0149.147456.txt; printf '\n#XRF\n'; cat fuzz/seeds/xref/KELBRIN.XRF
  printf '\n#OFF\n'; cat fuzz/seeds/offset/GPS-UTC.OFF; } > "$seeds/run/with_side_files"
# RINEX navigation files, the compressed ones as text.
mkdir -p "$seeds/rinex"
for f in tests/data/rinex/*; do
  case $f in *.md) ;; *) zcat -f "$f" > "$seeds/rinex/$(basename "$f" .gz)" ;; esac
done
# Precise orbits (SP3), the compressed ones as text.
mkdir -p "$seeds/sp3"
for f in tests/data/sp3/*; do zcat -f "$f" > "$seeds/sp3/$(basename "$f" .gz)"; done

# gzip streams: a mode byte and a cut byte before each, the whole (even
# mode: compressed by the harness) and as they are (odd mode).
mkdir -p "$seeds/gzip"
for f in tests/data/rinex/*; do
  case $f in
    *.gz) { printf '\001\000'; head -c 16000 "$f"; } > "$seeds/gzip/$(basename "$f")" ;;
    *.md) ;;
    *) { printf '\000\200'; head -c 16000 "$f"; } > "$seeds/gzip/$(basename "$f")" ;;
  esac
done
# u-blox logs, and UBX messages one by one.
mkdir -p "$seeds/ubx"
cp tests/data/ubx/*.log "$seeds/ubx/"
cp fuzz/seeds/ubx/* "$seeds/ubx/"
head -c 16384 tests/data/ubx/rtklib_ubx_20080526.ubx > "$seeds/ubx/rtklib_head.ubx"
# The station's requests: method, target, If-None-Match, If-Modified-Since.
mkdir -p "$seeds/station"
cp fuzz/seeds/station/* "$seeds/station/"
# The receiver's answers: the frames a u-blox simulator exchange holds.
mkdir -p "$seeds/ubx_answers"
cp fuzz/seeds/ubx_answers/* "$seeds/ubx_answers/"

# harness, seed folder, longest input, campaign executions, check executions
harnesses=(
  "offset_file_fuzz offset 256 10000000 100000"
  "xref_file_fuzz xref 1024 10000000 100000"
  "gpalm_fuzz gpalm 512 10000000 200000"
  "oncore_pages_fuzz oncore 1400 10000000 60000"
  "almanac_reader_fuzz yuma 2048 10000000 30000"
  "kelbrin_run_fuzz run 4096 1000000 3000"
  "satellite_table_fuzz satellites 8192 10000000 30000"
  "rinex_reader_fuzz rinex 8192 10000000 30000"
  "gzip_reader_fuzz gzip 16384 10000000 20000"
  "ubx_reader_fuzz ubx 16384 10000000 30000"
  "ubx_answers_fuzz ubx_answers 1024 10000000 100000"
  "sp3_reader_fuzz sp3 16384 10000000 30000"
  "sem_reader_fuzz sem 4096 10000000 30000"
  "omm_writers_fuzz omm 1024 10000000 30000"
  "station_request_fuzz station 2048 10000000 100000"
)
common=(-close_fd_mask=3 -timeout=10 -rss_limit_mb=2048)

check=false
if [ "${1:-}" = "--check" ]; then
  check=true
  shift
fi
# Harnesses named on the command line run alone.
if [ $# -gt 0 ]; then
  chosen=()
  for entry in "${harnesses[@]}"; do
    for name in "$@"; do
      [ "${entry%% *}" = "$name" ] && chosen+=("$entry")
    done
  done
  [ ${#chosen[@]} -eq $# ] || { echo "fuzz/run.sh: unknown harness among: $*" >&2; exit 2; }
  harnesses=("${chosen[@]}")
fi

if $check; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  for entry in "${harnesses[@]}"; do
    read -r harness folder max_len _ check_runs <<<"$entry"
    mkdir -p "$work/$harness"
    echo "fuzz check: $harness ($check_runs runs)"
    (cd "$work/$harness" && setsid -w "$root/build-fuzz/bin/$harness" "${common[@]}" -max_len="$max_len" -seed=1 -runs="$check_runs" \
      -artifact_prefix="$work/$harness/" "$work/$harness" "$seeds/$folder" 2>"$work/$harness.log") ||
      { tail -n 40 "$work/$harness.log"; exit 1; }
  done
  exit 0
fi

findings=$root/fuzz/findings
mkdir -p "$findings/bin"
# The campaign runs copies, so a rebuild meanwhile does not change them.
cp build-fuzz/bin/*_fuzz "$findings/bin/"
for entry in "${harnesses[@]}"; do
  read -r harness folder max_len runs _ <<<"$entry"
  mkdir -p "$findings/$harness/corpus"
  echo "$(date +%T) $harness: $runs executions"
  start=$(date +%s)
  (cd "$findings/$harness" && setsid -w "$findings/bin/$harness" "${common[@]}" -max_len="$max_len" -fork="$(nproc)" \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -runs="$runs" -artifact_prefix="$findings/$harness/" \
    "$findings/$harness/corpus" "$seeds/$folder" > "$findings/$harness/log" 2>&1) || true
  last=$(grep -a '^#[0-9]' "$findings/$harness/log" | tail -n 1)
  echo "$(date +%T) $harness: $(( $(date +%s) - start )) s; $last"
  grep -a -h 'property failed\|^SUMMARY' "$findings/$harness"/log "$findings/$harness"/*.log 2>/dev/null |
    sed 's/0x[0-9a-f]*//g' | sort | uniq -c | sort -rn | head -n 20 || true
done
