#!/usr/bin/env python3
"""Times whole processes of the engine CLI against peer tools on the same generated files.

Usage: bench/compare_tools.py BUILD_DIR [RUNS]
Prints the median wall time of each command and the ratios the speed targets name.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def median_seconds(cmd, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    engine = os.path.join(build, "tools", "pellam-engine")
    fixture = os.path.join(build, "bench", "pellam-fixture")
    with tempfile.TemporaryDirectory() as tmp:
        large = os.path.join(tmp, "large.pdf")
        text = os.path.join(tmp, "text.pdf")
        subprocess.run([fixture, "large", large, "10000"], check=True)
        subprocess.run([fixture, "text", text], check=True)
        out = os.path.join(tmp, "out")
        rows = [
            ("open 10,000 pages: pellam-engine info", [engine, "info", large]),
            ("open 10,000 pages: pdfinfo", ["pdfinfo", large]),
            ("tile 1024 px: pellam-engine render", [engine, "render", text, "0", "1024", "-o", out + ".png"]),
            ("tile 1024 px: pdftoppm", ["pdftoppm", "-png", "-scale-to-x", "1024", "-scale-to-y", "-1",
                                         "-f", "1", "-l", "1", text, out]),
            ("tile 1024 px: mutool draw", ["mutool", "draw", "-q", "-w", "1024", "-o", out + "-mu.png", text, "1"]),
        ]
        results = {}
        for name, cmd in rows:
            results[name] = median_seconds(cmd, runs)
            print(f"{name:45s} {results[name] * 1000:8.1f} ms (median of {runs})")
        info = results[rows[0][0]] / results[rows[1][0]]
        print(f"info / pdfinfo: {info:.2f}")
        render = results[rows[2][0]]
        print(f"render / pdftoppm: {render / results[rows[3][0]]:.2f}")
        print(f"render / mutool draw: {render / results[rows[4][0]]:.2f}")


if __name__ == "__main__":
    main()
