#!/usr/bin/env bash
# Installs what the tests need, builds the suite twice (plain, and with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test, then
# replays the fuzz corpora and fuzzes each harness briefly (clang). The last
# line gives the verdict and the counts of both test runs.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make libgtest-dev libgmock-dev faketime tmux python3 python3-sgp4 strace util-linux tzdata libeigen3-dev groff-base dpkg-dev clang libclang-rt-dev lintian)
# RINEX navigation files, plain or gzip-compressed.
packages+=(zlib1g-dev)
# gnss-sky's pictures (cairo), and a browser that shows its SVG in the tests.
packages+=(libcairo2-dev pkg-config chromium python3-numpy python3-pil)
# The station's HTTP server (libmicrohttpd), and Skyfield as a client that
# updates its sets from a URL.
packages+=(libmicrohttpd-dev python3-skyfield)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# faketime keeps a semaphore and a shared-memory segment named by its process
# id in /dev/shm; a faketime killed by a test leaves them behind, and a later
# one that gets the same id then fails ("sem_open: File exists"). Those whose
# process is gone are removed.
for f in /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*; do
  [ -e "$f" ] || continue
  kill -0 "${f##*_}" 2>/dev/null || rm -f "$f"
done

passed=0
failed=0
stages=()
# Whatever ends the run, its last line says how it went.
verdict() {
  local status=$?
  local word=PASSED
  [ "$status" -eq 0 ] && [ "$failed" -eq 0 ] || word=FAILED
  echo
  echo "${stages[*]:-nothing ran}"
  echo "$word: $passed passed, $failed failed"
}
trap verdict EXIT

# Runs ctest in a build folder and adds its counts to the totals.
run_ctest() {
  local name=$1 dir=$2 log status=0
  shift 2
  log=$(mktemp)
  (cd "$dir" && "$@" ctest --output-on-failure -j"$jobs") 2>&1 | tee "$log" || status=$?
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  rm -f "$log"
  if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    local bad=${BASH_REMATCH[1]} all=${BASH_REMATCH[2]}
    passed=$((passed + all - bad))
    failed=$((failed + bad))
    stages+=("$name $((all - bad))/$all;")
  else
    failed=$((failed + 1))
    stages+=("$name did not finish;")
  fi
  return "$status"
}

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$jobs"
plain_status=0
run_ctest plain build env || plain_status=$?

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_TESTING=ON
cmake --build build-asan -j"$jobs"
asan_status=0
run_ctest sanitizers build-asan env ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 || asan_status=$?

fuzz_status=0
fuzz/run.sh --check || fuzz_status=$?
if [ "$fuzz_status" -eq 0 ]; then stages+=("fuzz check passed."); else stages+=("fuzz check FAILED."); fi

[ "$plain_status" -eq 0 ] && [ "$asan_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ]
