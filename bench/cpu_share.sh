# Sourced by the download benchmarks: a scratch folder ($scratch) removed at
# the end with the simulator ($sim_pid) stopped, and cpu_share DIR COMMAND... runs the
# command in DIR (its own session, no terminal) and prints "STATUS WALL CPU
# PERCENT": its exit status, wall time (s), CPU time (user + system, s, from
# the kernel's accounting of the finished child: the second line of `times`
# in a subshell of its own) and that CPU time in percent of the wall time.
scratch=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

cpu_share() {
  local dir=$1
  shift
  local begin end accounting
  begin=$(date +%s.%N)
  set +e
  accounting=$(cd "$dir" && setsid -w "$@" </dev/null >/dev/null 2>&1
               echo "status $?"; times)
  set -e
  end=$(date +%s.%N)
  python3 - "$begin" "$end" "$accounting" <<'PY'
import re, sys
begin, end, accounting = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3].splitlines()
status = accounting[0].split()[1]
def seconds(text):
    minutes, secs = re.fullmatch(r"(\d+)m([\d.]+)s", text).groups()
    return int(minutes) * 60 + float(secs)
cpu = sum(seconds(t) for t in accounting[2].split())
wall = end - begin
print("%s %.3f %.3f %.2f" % (status, wall, cpu, 100.0 * cpu / wall))
PY
}
