#!/usr/bin/python3
"""Soak of gnss-station: a simulated day of a u-blox receiver (ubx_sim
replaying tests' M8T log again and again, --speed 2000, the line at 115200
baud) unplugged and plugged back every simulated hour, while a client asks
for the sets without a pause. Reports the station's resident memory
(VmRSS) hour by hour and the answers; exits 1 when the station restarted
or ended, an answer was not a whole set file, or the resident memory grew
by more than 2 MB between the second hour and the last.

Usage: bench/station_soak.py [bin-dir]    (default: build/bin)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bin"))
LOG = os.path.join(ROOT, "tests", "data", "ubx", "gpsd_ublox-ned-m8t-sbfrx3.log")
HOURS = 24
# The log holds 16.5 minutes of subframes (165, one every 6 s): an hour is
# about 600 of them.
SUBFRAMES_PER_HOUR = 600


def vm_rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+) kB", f.read()).group(1))


def whole_set_file(text):
    """Three-line sets, each line ending in CR LF, as the public services answer."""
    lines = text.split("\r\n")
    if lines[-1] != "" or (len(lines) - 1) % 3 != 0:
        return False
    return all(lines[i + 1].startswith("1 ") and lines[i + 2].startswith("2 ") and len(lines[i + 1]) == 69
               and len(lines[i + 2]) == 69 for i in range(0, len(lines) - 1, 3))


def main():
    scratch = tempfile.mkdtemp(prefix="station_soak_")
    device = os.path.join(scratch, "ttyACM0")
    state = os.path.join(scratch, "state")
    os.makedirs(state)
    err = open(os.path.join(scratch, "station.err"), "wb")
    receivers = []

    def plug(hour):
        path_file = os.path.join(scratch, "sim%d.path" % hour)
        sim = subprocess.Popen([os.path.join(BIN, "ubx_sim"), "--path-file", path_file, "--log",
                                os.path.join(scratch, "sim%d.log" % hour), "--linger", "0", "--time-limit", "300",
                                "--speed", "2000", "--repeat", "--hang-up-after", str(SUBFRAMES_PER_HOUR), LOG],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        receivers.append(sim)
        for _ in range(200):
            if os.path.exists(path_file) and os.path.getsize(path_file) > 0:
                break
            time.sleep(0.05)
        with open(path_file) as f:
            path = f.read().strip()
        if os.path.lexists(device + ".new"):
            os.unlink(device + ".new")
        os.symlink(path, device + ".new")
        os.replace(device + ".new", device)
        return sim

    plug(0)
    station = subprocess.Popen([os.path.join(BIN, "gnss-station"), "--ubx", "--device", device, "--baud", "115200",
                                "--state", state, "--listen", "127.0.0.1:0", "--refit-every", "1",
                                "--config", os.devnull], stdin=subprocess.DEVNULL, stderr=err)
    port = None
    for _ in range(200):
        with open(err.name) as f:
            found = re.search(r"\(port (\d+)\)", f.read())
        if found:
            port = int(found.group(1))
            break
        time.sleep(0.05)
    answers = {"whole": 0, "broken": 0, "errors": 0, "sets": 0}
    stop = threading.Event()

    def client():
        while not stop.is_set():
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/gp.php?GROUP=gnss&FORMAT=tle" % port,
                                            timeout=10) as answer:
                    body = answer.read().decode("ascii")
                answers["whole" if whole_set_file(body) else "broken"] += 1
                answers["sets"] = max(answers["sets"], body.count("\r\n") // 3)
            except OSError:
                answers["errors"] += 1
            time.sleep(0.02)
    threading.Thread(target=client, daemon=True).start()

    started = time.time()
    rss = []
    failed = []
    try:
        for hour in range(HOURS):
            sim = receivers[-1]
            sim.wait(timeout=300)  # hung up after its hour
            if station.poll() is not None:
                failed.append("the station ended in hour %d" % hour)
                break
            rss.append(vm_rss_kb(station.pid))
            print("hour %2d: VmRSS %6d kB, answers %d whole (up to %d sets), %d broken, %d errors, %.0f s" %
                  (hour + 1, rss[-1], answers["whole"], answers["sets"], answers["broken"], answers["errors"],
                   time.time() - started))
            sys.stdout.flush()
            if hour + 1 < HOURS:
                plug(hour + 1)
    finally:
        stop.set()
        station.terminate()
        status = station.wait(timeout=60)
        for sim in receivers:
            if sim.poll() is None:
                sim.kill()
                sim.wait()
    with open(err.name) as f:
        log = f.read()
    print("station exit status %d; %d \"hung up\" lines, %d connections; %.0f s" %
          (status, log.count("hung up"), log.count("connected, "), time.time() - started))
    if status != 0:
        failed.append("exit status %d" % status)
    if answers["sets"] < 30:
        failed.append("at most %d sets served" % answers["sets"])
    if answers["broken"]:
        failed.append("%d answers not a whole set file" % answers["broken"])
    if len(rss) == HOURS and rss[-1] - rss[1] > 2048:
        failed.append("VmRSS grew by %d kB from hour 2" % (rss[-1] - rss[1]))
    if log.count("serving on") != 1:
        failed.append("the station started more than once")
    shutil.rmtree(scratch, True)
    for line in failed:
        print("FAILED: " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
