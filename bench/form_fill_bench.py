#!/usr/bin/env python3
"""Times how soon a filled value is in the page image: a value set in the engine and the field's
page drawn at the column's width, in one engine run (`pellam-engine fill --repeat`), against the
time a peer renderer (`mutool draw`) takes to draw the same saved page at the same width.

Usage: bench/form_fill_bench.py BUILD_DIR [RUNS] [WIDTH]
Prints the medians, their ratio and the load average; asserts no speed.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from test_forms import write_form_pdf  # noqa: E402


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 31
    width = int(sys.argv[3]) if len(sys.argv) > 3 else 1280
    engine = os.path.join(build, "tools", "pellam-engine")
    with tempfile.TemporaryDirectory() as tmp:
        form = write_form_pdf(__import__("pathlib").Path(tmp) / "form.pdf", pages=3)
        copy = os.path.join(tmp, "filled.pdf")
        done = subprocess.run([engine, "fill", str(form), "-o", copy, "name=Ada Lovelace",
                               "--repeat", str(runs), str(width)],
                              check=True, capture_output=True, text=True)
        found = re.search(r"median ([0-9.]+) ms", done.stderr)
        ours = float(found.group(1))
        peer = []
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run(["mutool", "draw", "-q", "-w", str(width), "-o",
                            os.path.join(tmp, "page.png"), copy, "1"], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            peer.append((time.perf_counter() - start) * 1000)
    peer_median = statistics.median(peer)
    print(f"value set and page drawn ({width} px): median {ours:.1f} ms over {runs}")
    print(f"mutool draw of the same page ({width} px, whole process): median {peer_median:.1f} ms")
    print(f"ratio {ours / peer_median:.2f}; load average {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
