"""Times a command run in a directory several times and prints the best
wall time and the best CPU time (user + system, from the kernel's account
of the finished child) in seconds: "<wall> <cpu>". Output of the command is
thrown away.

Usage: best_time.py RUNS DIR COMMAND..."""

import os
import resource
import subprocess
import sys
import time


def main():
    runs, directory, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    best_wall = best_cpu = None
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(command, cwd=directory, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best_wall = wall if best_wall is None else min(best_wall, wall)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
    print("%.4f %.4f" % (best_wall, best_cpu))


if __name__ == "__main__":
    main()
