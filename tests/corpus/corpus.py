#!/usr/bin/env python3
"""A recorded corpus of runs of kelbrin, wimbrell and dostrup.

Each run (a row of runs.py) takes place in a fresh scratch folder holding its
input files; what it leaves is reduced to sha256 digests: the exit status,
standard output and standard error, and every file in the folder afterwards.
The digests of all runs form manifest.txt beside this script.

    corpus.py record    runs everything and writes manifest.txt
    corpus.py check     runs everything again and prints each difference
                        from manifest.txt (status 1 when there is one)

check keeps what the runs wrote in a folder (--keep, or a temporary one that
it names). With --reference-bin DIR (say a build of the commit the manifest
was recorded on) the runs that differ are run again with those programs and
the differences are shown as unified diffs.

Bytes that cannot be the same from run to run are masked before hashing, by
the named rules of masks(); the clock is pinned with libfaketime (frozen,
the monotonic clock left real) wherever the programs read it.
"""

import argparse
import concurrent.futures
import difflib
import gzip
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MANIFEST = os.path.join(HERE, "manifest.txt")
sys.path.insert(0, HERE)
import runs as table  # noqa: E402

# Every run sees this environment and nothing else of the caller's.
BASE_ENV = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TZ": "UTC",
            "HOME": "/nonexistent", "FAKETIME_DONT_FAKE_MONOTONIC": "1"}
# A sanitizer build's settings pass through to the runs.
PASSED_ON = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")
LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
DEFAULT_CLOCK = "2022-02-10 12:00:00"
RUN_TIMEOUT = 60


def masks(scratch, bin_dir):
    """(name, pattern, replacement): what differs between two sound runs."""
    return [
        ("scratch folder", re.escape(scratch.encode()), b"<SCRATCH>"),
        ("program folder", re.escape(bin_dir.encode()), b"<BIN>"),
        ("pseudo-terminal number", rb"/dev/pts/\d+", b"/dev/pts/N"),
        # dostrup --ubx counts the minutes and seconds of a download on the
        # monotonic clock, which faketime leaves running.
        ("download time", rb"(?m)^(Ephemerides [^\n]*  )\d+:\d\d(\r?)$", rb"\1M:SS\2"),
    ]


# ---------------------------------------------------------------------------
# Building a scratch folder

def source(path):
    """A file of the project, named from the repository's root."""
    full = os.path.join(ROOT, path)
    if not os.path.isfile(full):
        raise SystemExit("corpus: no input file " + path)
    return full


def content_of(spec):
    """The bytes of an input: a project path, bytes, or a derived form."""
    if isinstance(spec, bytes):
        return spec
    if isinstance(spec, str):
        with open(source(spec), "rb") as f:
            return f.read()
    kind = spec[0]
    if kind == "cut":        # ("cut", path, bytes kept)
        return content_of(spec[1])[:spec[2]]
    if kind == "replace":    # ("replace", path, old, new): the first occurrence
        data = content_of(spec[1])
        if spec[2] not in data:
            raise SystemExit("corpus: %r not in %s" % (spec[2], spec[1]))
        return data.replace(spec[2], spec[3], 1)
    if kind == "crlf":       # ("crlf", path): every line feed as CR LF
        return content_of(spec[1]).replace(b"\n", b"\r\n")
    if kind == "gzip":       # ("gzip", path): compressed, reproducibly
        return gzip.compress(content_of(spec[1]), mtime=0)
    if kind == "join":       # ("join", spec, spec, ...)
        return b"".join(content_of(s) for s in spec[1:])
    raise SystemExit("corpus: unknown input form %r" % (spec,))


def prepare(folder, files):
    for name, spec in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(spec, tuple) and spec[0] == "dir":
            os.makedirs(path, exist_ok=True)
        elif isinstance(spec, tuple) and spec[0] == "link":
            os.symlink(spec[1], path)
        else:
            with open(path, "wb") as f:
                f.write(content_of(spec))
            os.chmod(path, 0o644)


# ---------------------------------------------------------------------------
# Running one row

def start_simulator(row, bin_dir, work):
    """The receiver simulator of a dostrup row on a pseudo-terminal; returns
    the process and the terminal's path."""
    program, args = row["sim"]
    path_file = os.path.join(work, "sim.path")
    args = [a if not a.startswith("@") else source(a[1:]) for a in args]
    command = [os.path.join(bin_dir, program), "--log", os.path.join(work, "sim.log"), "--path-file", path_file,
               "--linger", "0", "--time-limit", "120"] + args
    with open(os.path.join(work, "sim.err"), "wb") as errors:
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=errors, cwd=work)
    deadline = time.time() + 10
    while time.time() < deadline:
        if os.path.exists(path_file):
            with open(path_file) as f:
                path = f.read().strip()
            if path:
                return process, path
        if process.poll() is not None:
            break
        time.sleep(0.02)
    stop(process)
    raise RuntimeError("%s did not start for %s" % (program, row["name"]))


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def execute(row, bin_dir, base):
    """Runs one row in a fresh folder under `base`; returns {item: bytes}
    with the masks applied, and the folder."""
    work = tempfile.mkdtemp(prefix=row["name"] + ".", dir=base)
    scratch = os.path.join(work, "scratch")
    os.mkdir(scratch)
    prepare(scratch, row.get("files", {}))
    env = dict(BASE_ENV)
    env.update({k: os.environ[k] for k in PASSED_ON if k in os.environ})
    env.update(row.get("env", {}))
    simulator = None
    if "sim" in row:
        simulator, pty = start_simulator(row, bin_dir, work)
        env[row.get("port_variable", "DOSTRUP_COM1")] = pty
    args = [a.replace("{pty}", pty) if simulator else a for a in row["args"]]
    command = [os.path.join(bin_dir, row["program"])] + args
    clock = row.get("clock", DEFAULT_CLOCK)
    if clock:
        # libfaketime preloaded, not the faketime command: the command's
        # semaphore clashes between runs started at once. An absolute time
        # without "@" stands still.
        env["LD_PRELOAD"] = LIBFAKETIME
        env["FAKETIME"] = clock
    try:
        result = subprocess.run(["setsid", "-w"] + command, cwd=scratch, env=env,
                                input=content_of(row.get("stdin", b"")), capture_output=True, timeout=RUN_TIMEOUT)
        outputs = {"status": str(result.returncode).encode(), "stdout": result.stdout, "stderr": result.stderr}
    except subprocess.TimeoutExpired as hung:
        outputs = {"status": b"hung", "stdout": hung.stdout or b"", "stderr": hung.stderr or b""}
    finally:
        if simulator:
            stop(simulator)
    outputs.update(folder_items(scratch))
    for item in list(outputs):
        for _, pattern, replacement in masks(scratch, bin_dir):
            outputs[item] = re.sub(pattern, replacement, outputs[item])
    return outputs, work


def folder_items(scratch):
    """Every entry the run left in its folder: files with their bytes and
    permission bits, links with their targets, folders by name."""
    items = {}
    for folder, folders, files in os.walk(scratch):
        for name in folders + files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, scratch)
            if os.path.islink(path):
                items["link:" + relative] = os.readlink(path).encode()
            elif os.path.isdir(path):
                items["dir:" + relative] = b""
            else:
                with open(path, "rb") as f:
                    items["file:%s:%o" % (relative, os.stat(path).st_mode & 0o7777)] = f.read()
    return items


def digest_lines(name, outputs):
    lines = []
    for item, data in outputs.items():
        if item == "status":
            lines.append("%s status %s" % (name, data.decode()))
        else:
            lines.append("%s %s %s %d" % (name, item, hashlib.sha256(data).hexdigest(), len(data)))
    return lines


def save(work, outputs):
    """Keeps a run's masked outputs as files beside its scratch folder."""
    kept = os.path.join(work, "outputs")
    os.makedirs(kept, exist_ok=True)
    for item, data in outputs.items():
        with open(os.path.join(kept, item.replace("/", "%2F")), "wb") as f:
            f.write(data)


def run_all(rows, bin_dir, base, jobs):
    """{row name: (outputs, work folder)} of every row."""
    def one(row):
        outputs, work = execute(row, bin_dir, base)
        save(work, outputs)
        return row["name"], (outputs, work)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        return dict(pool.map(one, rows))


# ---------------------------------------------------------------------------
# record and check

def manifest_text(results):
    lines = []
    for name, (outputs, _) in results.items():
        lines += digest_lines(name, outputs)
    header = ("# Written by tests/corpus/corpus.py record: for each run of runs.py its exit status, and the\n"
              "# sha256 and size in bytes of its standard output, standard error and every file left in\n"
              "# its folder (file:NAME:MODE, dir:NAME, link:NAME).\n")
    return header + "".join(line + "\n" for line in sorted(lines))


def read_manifest():
    by_run = {}
    with open(MANIFEST) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            name, item, rest = line.rstrip("\n").split(" ", 2)
            by_run.setdefault(name, {})[item] = rest
    return by_run


def is_text(data):
    return b"\0" not in data


def show_diff(name, item, old, new):
    if old is None or not (is_text(old) and is_text(new)):
        return
    diff = difflib.unified_diff(old.decode("latin-1").splitlines(True), new.decode("latin-1").splitlines(True),
                                "recorded/%s/%s" % (name, item), "now/%s/%s" % (name, item), n=2)
    lines = list(diff)
    for line in lines[:60]:
        sys.stdout.write(line if line.endswith("\n") else line + "\n")
    if len(lines) > 60:
        print("... (%d more diff lines)" % (len(lines) - 60))


def check(rows, results, recorded, reference_bin, base):
    differences = 0
    differing_rows = {}
    for row in rows:
        name = row["name"]
        now = {}
        for line in digest_lines(name, results[name][0]):
            _, item, rest = line.split(" ", 2)
            now[item] = rest
        was = recorded.pop(name, None)
        if was is None:
            print("%s: new run, not in the manifest (record it)" % name)
            differences += 1
            continue
        items = sorted(set(was) | set(now))
        changed = [i for i in items if was.get(i) != now.get(i)]
        if changed:
            differing_rows[name] = (row, changed, was, now)
    for name in recorded:
        print("%s: in the manifest, no longer run" % name)
        differences += 1
    for name, (row, changed, was, now) in sorted(differing_rows.items()):
        old_outputs = None
        if reference_bin:
            old_outputs, _ = execute(row, reference_bin, base)
        for item in changed:
            differences += 1
            print("%s %s: recorded %s, now %s" % (name, item, was.get(item, "(none)"), now.get(item, "(none)")))
            if old_outputs is not None and item in results[name][0]:
                show_diff(name, item, old_outputs.get(item), results[name][0][item])
            elif item in results[name][0] and is_text(results[name][0][item]) and item != "status":
                print("  now: %s" % os.path.join(results[name][1], "outputs", item.replace("/", "%2F")))
    return differences


def main():
    parser = argparse.ArgumentParser(description="Record or check the corpus of runs.")
    parser.add_argument("command", choices=["record", "check", "list"])
    parser.add_argument("--bin", default=os.environ.get("BIN_DIR", os.path.join(ROOT, "build", "bin")),
                        help="the programs' folder (default build/bin, or $BIN_DIR)")
    parser.add_argument("--reference-bin", help="programs to rerun differing runs with, for diffs")
    parser.add_argument("--keep", help="keep every run's folder and outputs here")
    parser.add_argument("--only", help="only the runs whose name matches this regular expression (check)")
    parser.add_argument("-j", "--jobs", type=int, default=2)
    options = parser.parse_args()

    os.umask(0o022)  # the permission bits of new files are part of the record
    rows = table.rows()
    names = [r["name"] for r in rows]
    if any(re.search(r"\s", n) for n in names):
        raise SystemExit("corpus: a run name holds a blank")
    if len(set(names)) != len(names):
        raise SystemExit("corpus: run names repeat: %s" % sorted(n for n in names if names.count(n) > 1))
    if options.command == "list":
        for row in rows:
            print(row["name"], row["program"], " ".join(row["args"]))
        return 0
    bin_dir = os.path.abspath(options.bin)
    if options.only:
        if options.command == "record":
            raise SystemExit("corpus: record takes every run")
        rows = [r for r in rows if re.search(options.only, r["name"])]
    base = os.path.abspath(options.keep) if options.keep else tempfile.mkdtemp(prefix="corpus-")
    os.makedirs(base, exist_ok=True)
    started = time.time()
    results = run_all(rows, bin_dir, base, options.jobs)
    elapsed = time.time() - started
    if options.command == "record":
        with open(MANIFEST, "w") as f:
            f.write(manifest_text(results))
        print("recorded %d runs in %.1f s into %s" % (len(rows), elapsed, os.path.relpath(MANIFEST, ROOT)))
        if not options.keep:
            shutil.rmtree(base, True)
        return 0
    recorded = read_manifest()
    if options.only:
        recorded = {n: v for n, v in recorded.items() if n in results}
    reference = os.path.abspath(options.reference_bin) if options.reference_bin else None
    differences = check(rows, results, recorded, reference, base)
    print("%d runs in %.1f s: %s" % (len(rows), elapsed,
                                     "no difference" if not differences else "%d difference(s)" % differences))
    if differences:
        print("the runs' folders and outputs are kept in " + base)
        return 1
    if not options.keep:
        shutil.rmtree(base, True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
