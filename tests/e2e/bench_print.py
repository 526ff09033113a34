#!/usr/bin/env python3
"""Printing benchmark on the octave manual (figures only; nothing here passes or fails).

1. `pellam-pdf --print-to` of 20 pages against `mutool draw -r 300` of the same pages into PNG
   files, in turns, in the same run: median time of each and their ratio, with the load average.
2. The window's frames while it prints the same 20 pages through the desktop's print dialog
   ("Print to File"): the page counts its display frames from pressing Print until the print has
   ended, and reports how many it drew and the longest gap.

Usage: python3 tests/e2e/bench_print.py [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import program_path, standalone_app  # noqa: E402
from reader_ui import desktop_keys, wait_for_window  # noqa: E402

OCTAVE_PDF = Path("/usr/share/doc/octave/octave.pdf")
FIRST, LAST = 101, 120  # a run of text pages with code and tables


def setup() -> None:
    if not OCTAVE_PDF.exists():
        subprocess.run(["apt-get", "install", "-y", "octave-doc"], check=True,
                       stdout=subprocess.DEVNULL)


def timed(command: list[str], env: dict | None = None) -> float:
    start = time.monotonic()
    subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def bench_file(folder: Path, runs: int) -> None:
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    ours, peer = [], []
    load_before = os.getloadavg()
    for _ in range(runs):
        ours.append(timed([str(program_path()), "--print-to", str(folder / "out.pdf"), "--pages",
                           f"{FIRST}-{LAST}", str(OCTAVE_PDF)], env))
        peer.append(timed(["mutool", "draw", "-r", "300", "-o", str(folder / "page-%d.png"),
                           str(OCTAVE_PDF), f"{FIRST}-{LAST}"]))
    load_after = os.getloadavg()
    a, b = statistics.median(ours), statistics.median(peer)
    print(f"{LAST - FIRST + 1} pages of the octave manual, {runs} runs each, in turns")
    print(f"  pellam-pdf --print-to (PDF, 300 dpi or more): median {a:.2f} s "
          f"(range {min(ours):.2f}-{max(ours):.2f})")
    print(f"  mutool draw -r 300 (PNG files):              median {b:.2f} s "
          f"(range {min(peer):.2f}-{max(peer):.2f})")
    print(f"  ratio {a / b:.2f}; load average before {load_before[0]:.1f}, "
          f"after {load_after[0]:.1f}")


def bench_frames(folder: Path) -> None:
    home = folder / "home"
    home.mkdir()
    output = home / "output.pdf"
    os.chdir(home)  # the program's working folder, where the file printer writes by default
    with standalone_app(home, "bench-print", {"HOME": str(home)}) as app:
        # The same 20 pages as a document of their own, printed whole: the dialog's own
        # settings are left as they open, which is what a person does most.
        excerpt = folder / "excerpt.pdf"
        subprocess.run(["qpdf", str(OCTAVE_PDF), "--pages", ".", f"{FIRST}-{LAST}", "--",
                        str(excerpt)], check=True)
        info = app.call("open_document", {"path": str(excerpt)})
        # The page counts frames from the start; the print's answer ends the count.
        app.execute("""
            window.__frames = [];
            const tick = (t) => { window.__frames.push(t); requestAnimationFrame(tick); };
            requestAnimationFrame(tick);
            window.__printed = null;
            window.webkit.messageHandlers.pellam.postMessage(
                {command: 'print_document', args: {id: arguments[0], current_page: 0}})
              .then((r) => { window.__printed = [r, performance.now()]; },
                    (e) => { window.__printed = [String(e), performance.now()]; });""",
                    info["id"])
        [dialog] = wait_for_window(app.env, "Print")
        # "Print to File" (into output.pdf in the working folder), then Print.
        desktop_keys(app.env, dialog, "Down")
        started = app.execute("return performance.now()")
        desktop_keys(app.env, dialog, "Return")
        deadline = time.monotonic() + 300
        while (printed := app.execute("return window.__printed")) is None:
            assert time.monotonic() < deadline, "the print did not end"
            time.sleep(0.5)
        frames = [t for t in app.execute("return window.__frames") if started <= t <= printed[1]]
        gaps = sorted(b - a for a, b in zip(frames, frames[1:]))
        seconds = (printed[1] - started) / 1000
        pages = subprocess.run(["pdfinfo", str(output)], capture_output=True,
                               text=True).stdout.count("\n") and output.exists()
        print(f"print through the dialog: {printed[0]} in {seconds:.1f} s (file written: "
              f"{bool(pages)}); the page drew {len(frames)} frames meanwhile "
              f"({len(frames) / max(seconds, 1e-9):.0f} a second), median gap "
              f"{statistics.median(gaps):.0f} ms, 95th percentile "
              f"{gaps[int(len(gaps) * 0.95)]:.0f} ms, longest {gaps[-1]:.0f} ms")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--skip-frames", action="store_true")
    args = parser.parse_args()
    setup()
    with tempfile.TemporaryDirectory() as folder:
        bench_file(Path(folder), args.runs)
        if not args.skip_frames:
            bench_frames(Path(folder))


if __name__ == "__main__":
    main()
