#!/usr/bin/env python3
"""Deep zoom and stale work in the real program, one build or two side by side (figures only;
nothing here passes or fails, and scripts/test never runs it). On the octave manual, at device
pixel ratio 2 (GDK_SCALE=2) under Xvfb:

  zoom    from page 21 at the start zoom, pick 600 %: time until every page in view is sharp
          (its whole image at its own width, or every region in view loaded)
  scroll  then 50 pages down at 600 %, one page at a time, each until sharp (at most 3 s):
          peak PSS of the program and of its web process, sampled every 100 ms
  sweep   at the start zoom, from page 1 down to page 1,000 within about 1.5 s of frames, then
          time until page 1,000's image has loaded

Usage:
  python3 tests/e2e/bench_deep_zoom.py [--runs 3] PROGRAM [PROGRAM...]
"""
from __future__ import annotations

import argparse
import os
import statistics
import tempfile
import threading
import time
from pathlib import Path

import harness
from harness import App, Xvfb, process_table, remove_tree

OCTAVE = Path("/usr/share/doc/octave/octave.pdf")

# True when every page in view shows its image at its own width, or all its regions in view.
SHARP = """
const ratio = window.devicePixelRatio || 1;
const view = document.querySelector('.viewer').getBoundingClientRect();
const pages = [...document.querySelectorAll('.page')].filter((p) => {
  const b = p.getBoundingClientRect();
  return b.bottom > view.top && b.top < view.bottom;
});
if (pages.length === 0) return false;
return pages.every((page) => {
  const box = page.getBoundingClientRect();
  const width = Math.round(box.width * ratio);
  if (page.querySelector('.region-tiles')) {
    const span = (lo, hi) => [Math.floor(Math.max(0, lo) * ratio / 512),
                              Math.ceil(hi * ratio / 512) - 1];
    const [x0, x1] = span(view.left - box.left, Math.min(box.right, view.right) - box.left);
    const [y0, y1] = span(view.top - box.top, Math.min(box.bottom, view.bottom) - box.top);
    const wanted = (x1 - x0 + 1) * (y1 - y0 + 1);
    const loaded = [...page.querySelectorAll('.region-tile')].filter((t) => {
      const r = t.getBoundingClientRect(); const img = t.querySelector('img');
      return img && img.complete && r.right > view.left && r.left < view.right
        && r.bottom > view.top && r.top < view.bottom;
    }).length;
    return loaded >= wanted;
  }
  const img = page.querySelector('.page-img');
  return !!img && img.complete && img.naturalWidth >= Math.min(width, 6000) - 1;
});
"""

# Runs `action` (script text), then resolves with the milliseconds until SHARP, or -1 at `limit`.
UNTIL_SHARP = """
const [limit, done] = arguments;
const sharp = () => { SHARP_BODY };
const start = performance.now();
(() => { ACTION_BODY })();
const check = () => {
  const t = performance.now() - start;
  if (t > 100 && sharp()) return done(t);
  if (t > limit) return done(-1);
  requestAnimationFrame(check);
};
requestAnimationFrame(check);
"""

# 400 % from the zoom menu, then one step in: 600 %.
PICK_600 = """const s = document.querySelector('select[aria-label="Zoom level"]');
s.value = '400'; s.dispatchEvent(new Event('change', {bubbles: true}));
document.querySelector('button[aria-label="Zoom in"]').click();"""

SWEEP = """
const [pageCount, done] = arguments;
const sharp = () => { SHARP_BODY };
const v = document.querySelector('.viewer');
const frames = 90;
let frame = 0;
const step = () => {
  frame++;
  // Page heights are alike in the manual: page 1,000 lies at about this share of the height.
  v.scrollTop = (v.scrollHeight * 999 / pageCount) * frame / frames;
  if (frame < frames) return requestAnimationFrame(step);
  const landed = performance.now();
  const wait = () => {
    if (performance.now() - landed > 50 && sharp()) return done(performance.now() - landed);
    if (performance.now() - landed > 60000) return done(-1);
    requestAnimationFrame(wait);
  };
  requestAnimationFrame(wait);
};
requestAnimationFrame(step);
"""


def until_sharp(app: App, action: str, limit_ms: int) -> float:
    """Milliseconds from `action` (script text) until every page in view is sharp; -1 at the
    limit. Scripts are sent whole: the page's content policy allows no evaluation of text."""
    script = UNTIL_SHARP.replace("SHARP_BODY", SHARP).replace("ACTION_BODY", action)
    return app.execute_async(script, limit_ms)


def process_tree(root: int) -> dict[int, str]:
    """`root` and its descendants, by process id, with their names."""
    table = process_table()
    children: dict[int, list[int]] = {}
    for p in table:
        children.setdefault(p.parent, []).append(p.pid)
    names = {p.pid: p.name for p in table}
    found, todo = {}, [root]
    while todo:
        pid = todo.pop()
        found[pid] = names.get(pid, "?")
        todo += children.get(pid, [])
    return found


def pss_mib(pid: int) -> float:
    try:
        for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
            if line.startswith("Pss:"):
                return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


class PeakMemory(threading.Thread):
    def __init__(self, root: int) -> None:
        super().__init__(daemon=True)
        self.root, self.stop, self.peak = root, threading.Event(), {"program": 0.0, "web": 0.0, "both": 0.0}

    def run(self) -> None:
        while not self.stop.is_set():
            tree = process_tree(self.root)
            program = pss_mib(self.root)
            web = sum(pss_mib(p) for p, n in tree.items() if n.startswith("WebKitWebProces"))
            for key, value in (("program", program), ("web", web), ("both", program + web)):
                self.peak[key] = max(self.peak[key], value)
            time.sleep(0.1)


def start(program: str, args: list[str], home: Path) -> tuple[Xvfb, App]:
    os.environ["PELLAM_PDF"] = program
    display = Xvfb()
    app = App(display.display, home, args=args, name="bench-deep", extra_env={"GDK_SCALE": "2"})
    app.wait_until(lambda: app.execute("return !!document.querySelector('.page-img')"), timeout=60)
    return display, app


def one_run(program: str) -> dict[str, float]:
    result: dict[str, float] = {}
    home = Path(tempfile.mkdtemp(prefix="bench-deep-"))
    display, app = start(program, [str(OCTAVE), "--page", "21"], home)
    try:
        result["ratio"] = app.execute("return window.devicePixelRatio")
        time.sleep(2)
        result["zoom_ms"] = until_sharp(app, PICK_600, 30000)
        root = harness.programs_with_data(home)[0]
        memory = PeakMemory(root)
        memory.start()
        step = "const v = document.querySelector('.viewer'); v.scrollTop += 792 * 8 + 8;"
        for _ in range(50):
            until_sharp(app, step, 3000)
        memory.stop.set()
        memory.join()
        result.update({f"peak_{k}_mib": v for k, v in memory.peak.items()})
    finally:
        app.close()
        display.stop()
        remove_tree(home)
    home = Path(tempfile.mkdtemp(prefix="bench-deep-"))
    display, app = start(program, [str(OCTAVE)], home)
    try:
        time.sleep(2)
        count = app.execute("const t = document.querySelector('.page-count').textContent;"
                            "return Number(t.match(/(\\d+)\\D*$/)[1])")
        result["sweep_landing_ms"] = app.execute_async(SWEEP.replace("SHARP_BODY", SHARP), count)
    finally:
        app.close()
        display.stop()
        remove_tree(home)
    return result


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("programs", nargs="+")
    options = parser.parse_args()
    results: dict[str, list[dict[str, float]]] = {p: [] for p in options.programs}
    for _ in range(options.runs):
        for program in options.programs:  # interleaved, so both see the same machine
            results[program].append(one_run(program))
            print(program, results[program][-1], flush=True)
    keys = list(results[options.programs[0]][0])
    print("\nmedians over", options.runs, "runs")
    print("measure".ljust(20) + "".join(Path(p).parents[3].name[-18:].rjust(20) for p in options.programs))
    for key in keys:
        print(key.ljust(20) + "".join(
            f"{statistics.median(r[key] for r in results[p]):20.1f}" for p in options.programs))


if __name__ == "__main__":
    main()
