#!/usr/bin/env bash
# CPU time (user + system) of the whole kelbrin process on whole-day
# navigation files, the minimum of N runs each, by /usr/bin/time: the GPS
# days glob200a.15n and navsol_cbw10010.21n.gz, and the multi-GNSS station
# days ESBC00DNK and MOJN00DNK (2020-06-25). bench/speed.md keeps the figures.
#
# Usage: bench/kelbrin_day_cpu.sh [bin-dir] [data-dir] [runs]
#   (default: build/bin, ../shared/data beside the repository, 7)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$here/build/bin}" && pwd)
data=$(cd "${2:-$here/../shared/data}" && pwd)
runs=${3:-7}
[ -x "$bin/kelbrin" ] || { echo "missing $bin/kelbrin (build first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (Debian package time)" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for file in truth/glob200a.15n rinex/navsol_cbw10010.21n.gz truth/ESBC00DNK_R_20201770000_01D_MN.rnx.gz \
            truth/MOJN00DNK_R_20201770000_01D_MN.rnx.gz; do
    [ -f "$data/$file" ] || { echo "$file: not in $data" >&2; continue; }
    name=$(basename "$file")
    best=""
    for _ in $(seq 1 "$runs"); do
        rm -rf "$scratch/run" && mkdir "$scratch/run" && cp "$data/$file" "$scratch/run/"
        (cd "$scratch/run" && /usr/bin/time -f "%U %S" -o ../cpu "$bin/kelbrin" "$name" > /dev/null 2>&1 < /dev/null) || true
        cpu=$(awk '{ printf "%.2f", $1 + $2 }' "$scratch/cpu")
        if [ -z "$best" ] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$cpu; fi
    done
    printf '%-42s %s s CPU (minimum of %d runs)\n' "$name" "$best" "$runs"
done
