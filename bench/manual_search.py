#!/usr/bin/env python3
"""A search over a whole manual by the engine tool, against mutool's text extraction of the same
file (`mutool draw -F txt`), in turns, on the manuals this machine has (figures only).

Usage: bench/manual_search.py [BUILD_DIR] [RUNS] [QUERY]
Prints each manual's median wall and processor times over RUNS runs and the ratio of the medians.
"""
import os
import resource
import statistics
import subprocess
import sys
import time

MANUALS = [
    "/usr/share/doc/octave/octave.pdf",
    "/usr/share/R/doc/manual/fullrefman.pdf",
]


def timed(cmd):
    """Wall and processor seconds (the children's user + system time) of one run of `cmd`."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    query = sys.argv[3] if len(sys.argv) > 3 else "function"
    engine = os.path.join(build, "tools", "pellam-engine")
    print(f"load average at the start: {' '.join(f'{x:.2f}' for x in os.getloadavg())} "
          f"on {os.cpu_count()} cores")
    for manual in MANUALS:
        if not os.path.exists(manual):
            print(f"{manual}: not on this machine, skipped")
            continue
        tools = {
            "pellam-engine search": [engine, "search", manual, query],
            "mutool draw -F txt": ["mutool", "draw", "-q", "-F", "txt", "-o", "/dev/null", manual],
        }
        samples = {name: [] for name in tools}
        for _ in range(runs):
            for name, cmd in tools.items():
                samples[name].append(timed(cmd))
        medians = {}
        for name, runs_of in samples.items():
            wall = statistics.median(w for w, _ in runs_of)
            cpu = statistics.median(c for _, c in runs_of)
            medians[name] = wall
            print(f"{os.path.basename(manual):16s} {name:22s} {wall:6.2f} s wall "
                  f"(range {min(w for w, _ in runs_of):.2f}-{max(w for w, _ in runs_of):.2f}), "
                  f"{cpu:6.2f} s processor")
        ratio = medians["pellam-engine search"] / medians["mutool draw -F txt"]
        print(f"{os.path.basename(manual):16s} ratio {ratio:.2f} (median of {runs}, in turns)")
    print(f"load average at the end: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")


if __name__ == "__main__":
    main()
