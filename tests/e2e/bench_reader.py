#!/usr/bin/env python3
"""Reader benchmarks in the real web view under Xvfb (figures only; nothing here passes or fails),
all on a 10,000-page document in Fit width:

1. Open to first page image: from the `open_document` reply reaching the page to the first page
   image element in the column, and to the display frame after it (the document is closed and
   dropped on the window again for each sample, so every first image is rendered afresh).
2. `layoutPages` over the 10,000 pages (and `visibleRange` + `mostVisiblePage`), running the
   page's own source (ui/src/layout.ts and visibility.ts, transpiled) in the web view's engine.
3. A zoom step: the page's script work from the click to the end of the re-layout.
4. Scrolling at a steady pace, one step per display frame: the page's script work in each frame
   (every callback the page runs: frame callbacks, timers, microtasks such as the view's
   re-render, event listeners, image load handlers), and the most page views the column held
   beyond the visible pages. At a reading pace through part of the document (with the sidebar
   open and closed, as its thumbnail list follows the current page) and from top to bottom.
   Each scroll runs twice: plain, for the frame rate, and with every callback timed.

Usage: PELLAM_PDF=build/src/host/pellam-pdf python3 tests/e2e/bench_reader.py [--sweep-frames N]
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
from harness import (ARTIFACTS, REPO, App, process_table, programs_with_data,  # noqa: E402
                     standalone_app)
from pdf_writer import write_pdf  # noqa: E402

OPEN_SAMPLES = 8
LAYOUT_RUNS = 200
ZOOM_STEPS = 10
READING_PACE_PX = 40
READING_FRAMES = 600
FRAME_BUDGET_MS = 4

# Times every callback the page's script gets from the web view, while recording is on. The
# benchmark's own frame callbacks use the saved originals and are not counted.
INSTRUMENT = r"""
// The web view gives performance.now() in whole milliseconds (it floors the time). This
// stopwatch waits for the clock's next tick before it starts; at the end it counts clock reads
// until the next tick and then through one whole tick, which gives the fraction of the last
// millisecond. On a quiet machine it measures to a few microseconds; it costs about 2 ms of
// waiting per reading.
const clock = performance.now.bind(performance);
const bench = window.__bench = {tasks: [], recording: false, depth: 0,
                                raf: window.requestAnimationFrame.bind(window)};
bench.begin = () => {
  const t = clock();
  let now;
  while ((now = clock()) === t);
  return now;
};
bench.end = () => {
  const t = clock();
  let rest = 0;
  while (clock() === t) rest++;
  const next = clock();
  let whole = 0;
  while (clock() === next) whole++;
  // A reference tick cut short by the system (another process, a collection) reads fewer
  // times; bounding the fraction keeps every reading within the clock's own millisecond.
  return t + 1 - rest / Math.max(1, rest, whole);
};
for (let i = 0; i < 20; i++) { bench.begin(); bench.end(); }  // let the JIT settle the loops
const timed = (kind, fn) => function (...args) {
  if (!bench.recording || bench.depth > 0) return fn.apply(this, args);
  bench.depth++;
  const start = bench.begin();
  try {
    return fn.apply(this, args);
  } finally {
    const end = bench.end();
    bench.depth--;
    bench.tasks.push([start, end - start, kind]);
  }
};
const raf = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (cb) => raf(timed('frame', cb));
const timeout = window.setTimeout.bind(window);
window.setTimeout = (cb, ...rest) =>
  timeout(typeof cb === 'function' ? timed('timer', cb) : cb, ...rest);
const microtask = window.queueMicrotask.bind(window);
window.queueMicrotask = (cb) => microtask(timed('microtask', cb));
const wrappers = new WeakMap();
const wrap = (listener) => {
  if (typeof listener !== 'function') return listener;
  if (!wrappers.has(listener)) wrappers.set(listener, timed('event', listener));
  return wrappers.get(listener);
};
const add = EventTarget.prototype.addEventListener;
const remove = EventTarget.prototype.removeEventListener;
EventTarget.prototype.addEventListener = function (type, listener, options) {
  return add.call(this, type, wrap(listener), options);
};
EventTarget.prototype.removeEventListener = function (type, listener, options) {
  return remove.call(this, type, wrap(listener), options);
};
for (const name of ['onload', 'onerror']) {
  const property = Object.getOwnPropertyDescriptor(HTMLElement.prototype, name);
  Object.defineProperty(HTMLElement.prototype, name, {...property, set(fn) {
    property.set.call(this, typeof fn === 'function' ? timed('image', fn) : fn);
  }});
}
// When the open_document reply reaches the page, and what it carried.
const handler = window.webkit.messageHandlers.pellam;
const owner = 'postMessage' in Object.getPrototypeOf(handler) ? Object.getPrototypeOf(handler)
                                                               : handler;
const post = owner.postMessage;
owner.postMessage = function (message) {
  const sent = performance.now();
  const reply = post.call(this, message);
  if (message && message.command === 'open_document') {
    reply.then((info) => {
      bench.openSent = sent;
      bench.openReply = performance.now();
      bench.info = info;
    }, () => {});
  }
  return reply;
};
"""


def summary(values: list[float], unit: str = "ms") -> str:
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(len(values) * 0.95))]
    return (f"n={len(values)} median={statistics.median(values):.3f} {unit} "
            f"p95={p95:.3f} {unit} max={values[-1]:.3f} {unit}")


def program_processes(app: App) -> list[tuple[str, Path]]:
    """The program ("host") and the processes it started ("web process"), as /proc folders."""
    hosts = programs_with_data(app.home)
    return [("host" if p.pid in hosts else "web process", Path(f"/proc/{p.pid}"))
            for p in process_table() if p.pid in hosts or p.parent in hosts]


def cpu_ms(app: App) -> dict[str, float]:
    """Processor time used so far by the program and its web process, in ms: unlike frame
    intervals, it barely moves when other work shares the machine."""
    used = {"host": 0.0, "web process": 0.0}
    tick = os.sysconf("SC_CLK_TCK")
    for name, entry in program_processes(app):
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        used[name] += (int(fields[11]) + int(fields[12])) * 1000 / tick
    return used


def memory_kib(app: App) -> dict[str, int]:
    """PSS in KiB of the program and of its web process (from /proc/PID/smaps_rollup)."""
    used = {"host": 0, "web process": 0}
    for name, entry in program_processes(app):
        try:
            rollup = (entry / "smaps_rollup").read_text()
        except OSError:
            continue
        used[name] += next(int(line.split()[1]) for line in rollup.splitlines()
                           if line.startswith("Pss:"))
    return used


def page_source() -> str:
    """The page's layout and visibility modules as plain script for the web view."""
    program = r"""
      const ts = require(process.argv[1] + '/node_modules/typescript');
      const fs = require('fs');
      let out = '';
      for (const file of ['src/layout.ts', 'src/visibility.ts']) {
        const source = fs.readFileSync(process.argv[1] + '/' + file, 'utf8');
        out += ts.transpileModule(source, {compilerOptions: {target: ts.ScriptTarget.ES2022,
                                                             module: ts.ModuleKind.ESNext}})
                 .outputText.replace(/^export /gm, '').replace(/^import .*$/gm, '');
      }
      process.stdout.write(out);"""
    return subprocess.run(["node", "-e", program, str(REPO / "ui")], check=True,
                          capture_output=True, text=True).stdout


def close_all(app: App) -> None:
    while app.execute("return document.querySelector('.tab-close') !== null"):
        app.execute("document.querySelector('.tab-close').click()")
    app.wait_until(lambda: app.execute("return document.querySelector('.empty') !== null"))


def bench_first_image(app: App, document: Path) -> None:
    sent_to_reply, reply_to_image, reply_to_frame = [], [], []
    for _ in range(OPEN_SAMPLES):
        close_all(app)
        time.sleep(0.3)
        result = app.execute_async(
            """const [path, done] = arguments;
            const bench = window.__bench;
            bench.openReply = null;
            const observer = new MutationObserver(() => {
              if (!document.querySelector('.viewer .page-img')) return;
              observer.disconnect();
              const image = performance.now();
              bench.raf(() => done({sent: bench.openSent, reply: bench.openReply, image,
                                    frame: performance.now()}));
            });
            observer.observe(document.getElementById('root'), {childList: true, subtree: true});
            window.__pellamHostEvent('file-drop', {paths: [path]});""", str(document))
        sent_to_reply.append(result["reply"] - result["sent"])
        reply_to_image.append(result["image"] - result["reply"])
        reply_to_frame.append(result["frame"] - result["reply"])
    print(f"open_document of 10,000 pages, sent -> reply in the page:  {summary(sent_to_reply)}")
    print(f"open_document reply -> first page image in the column:     {summary(reply_to_image)}")
    print(f"open_document reply -> display frame after that image:     {summary(reply_to_frame)}")


def bench_layout(app: App) -> None:
    result = app.execute(page_source() + """
        const bench = window.__bench;
        // The page asks for its sizes as runs of one size; the layout takes one size a page.
        const pages = bench.info.pages ?? bench.info.page_runs.flatMap(
            ([width, height, count]) => Array.from({length: count}, () => ({width, height})));
        const viewer = document.querySelector('.viewer');
        const size = {width: viewer.clientWidth, height: viewer.clientHeight};
        const scale = fitScale('width', 1, pages, size);
        const runs = arguments[0];
        const sink = [];
        for (let i = 0; i < 20; i++) sink.push(layoutPages(pages, scale, size.width));
        const layout = [], visible = [];
        for (let i = 0; i < runs; i++) {
          const start = bench.begin();
          sink[i % 20] = layoutPages(pages, scale * (1 + i * 1e-9), size.width);
          layout.push(bench.end() - start);
        }
        const boxes = sink[0].pages;
        const total = sink[0].totalHeight;
        let found = 0;
        for (let i = 0; i < runs; i++) {
          const offset = (i * 7919 * 1000) % total;
          const start = bench.begin();
          found += visibleRange(boxes, offset, size.height).last;
          found += mostVisiblePage(boxes, offset, size.height);
          visible.push(bench.end() - start);
        }
        return {pages: pages.length, layout, visible};""", LAYOUT_RUNS)
    print(f"layoutPages over {result['pages']} pages:                     "
          f"{summary(result['layout'])}")
    print(f"visibleRange + mostVisiblePage on them:                   "
          f"{summary([v * 1000 for v in result['visible']], 'us')}")


def bench_zoom(app: App) -> None:
    totals, frames = [], []
    for i in range(ZOOM_STEPS):
        label = "Zoom in" if i % 2 == 0 else "Zoom out"
        result = app.execute_async(
            """const [label, done] = arguments;
            const bench = window.__bench;
            bench.tasks = [];
            bench.recording = true;
            document.querySelector(`button[aria-label="${label}"]`).click();
            setTimeout(() => {
              bench.recording = false;
              done(bench.tasks);
            }, 400);""", label)
        totals.append(sum(duration for _, duration, _ in result))
        frames.append(max(duration for _, duration, _ in result))
    print(f"zoom step on 10,000 pages, all script work:               {summary(totals)}")
    print(f"zoom step, longest single callback:                       {summary(frames)}")


def scroll(app: App, start: float, step: float, frames: int, record: bool) -> dict:
    """Scrolls `step` pixels per display frame from `start` (a fraction of the way down)."""
    # Started here and polled for, as a long scroll outlasts one script call.
    app.execute(
        """const [startAt, step, frames, record, budget] = arguments;
        const bench = window.__bench;
        const done = (result) => { bench.scrolled = result; };
        bench.scrolled = null;
        const viewer = document.querySelector('.viewer');
        const canvas = viewer.querySelector('.canvas');
        const end = viewer.scrollHeight - viewer.clientHeight;
        viewer.scrollTop = Math.round(startAt * end);
        let excess = -Infinity, views = 0;
        const note = () => {
          // The view's height as the viewer has it: fractional, like its content box.
          const top = viewer.scrollTop, bottom = top + viewer.getBoundingClientRect().height;
          let visible = 0, count = 0;
          for (const page of canvas.children) {
            count++;
            const y = parseFloat(page.style.top);
            if (y < bottom && y + parseFloat(page.style.height) > top) visible++;
          }
          if (count - visible > excess) { excess = count - visible; views = count; }
        };
        const observer = new MutationObserver(note);
        observer.observe(canvas, {childList: true});
        const boundaries = [], shownPages = [];
        const pageInput = document.querySelector('.page-input');
        let settle = 10, tail = 8;
        const tick = () => {
          if (settle > 0) {  // settle before measuring
            if (--settle === 0) { bench.tasks = []; bench.recording = record; }
            return bench.raf(tick);
          }
          boundaries.push(performance.now());
          shownPages.push(pageInput ? pageInput.value : '');
          if (viewer.scrollTop < end && boundaries.length <= frames) {
            viewer.scrollTop = Math.min(end, viewer.scrollTop + step);
            return bench.raf(tick);
          }
          if (--tail > 0) return bench.raf(tick);  // the work the last steps started
          bench.recording = false;
          observer.disconnect();
          const work = new Array(boundaries.length).fill(0);
          const parts = boundaries.map(() => []);
          const kinds = {};
          let f = 0;
          for (const [start, duration, kind] of bench.tasks) {
            while (f + 1 < boundaries.length && boundaries[f + 1] <= start) f++;
            if (start >= boundaries[0]) {
              work[f] += duration;
              parts[f].push(`${kind} ${duration.toFixed(2)}`);
            }
            kinds[kind] = (kinds[kind] || 0) + duration;
          }
          // The page box as the frame found it; a slow frame is often the one after a page change.
          const slow = work.map((w, i) => [i, w, parts[i], shownPages[i] !== shownPages[i + 1]])
                           .filter(([, w]) => w >= budget);
          const gaps = boundaries.slice(1).map((t, i) => t - boundaries[i]);
          done({work, slow, gaps, excess, views, kinds, pages: canvas.children.length,
                travelled: viewer.scrollTop, end, tasks: bench.tasks.length});
        };
        bench.raf(tick);""", start, step, frames, record, FRAME_BUDGET_MS)
    return app.wait_until(lambda: app.execute("return window.__bench.scrolled"), timeout=3600,
                          interval=1)


def bench_scroll(app: App, name: str, start: float, step: float, frames: int,
                 detail: bool) -> None:
    """Runs the scroll twice: once plain, for the frame rate, and once with every callback
    timed (the stopwatch's waiting slows the frames down)."""
    before = cpu_ms(app)
    plain = scroll(app, start, step, frames, False)
    after = cpu_ms(app)
    result = scroll(app, start, step, frames, True)
    work = result["work"]
    over = sum(1 for w in work if w >= FRAME_BUDGET_MS)
    print(f"{name}: {len(work)} frames, {step:.0f} px per frame, to offset "
          f"{result['travelled']:.0f} of {result['end']:.0f}")
    print(f"  script work per frame:  {summary(work)}; frames at or over "
          f"{FRAME_BUDGET_MS} ms: {over}")
    print(f"  frame interval:         {summary(plain['gaps'])} (without the stopwatch)")
    cpu = ", ".join(f"{name} {(after[name] - before[name]) / len(plain['gaps']):.1f} ms"
                    for name in before)
    print(f"  processor time per frame: {cpu} (without the stopwatch)")
    kinds = ", ".join(f"{k} {v / len(work):.3f}" for k, v in sorted(result["kinds"].items()))
    print(f"  script work by kind, ms per frame: {kinds} ({result['tasks']} callbacks)")
    if detail:
        for index, total, parts, page_changed in result["slow"]:
            change = " (current page changed)" if page_changed else ""
            print(f"    frame {index}{change}: {total:.2f} ms: {', '.join(parts)}")
    worst = max((plain, result), key=lambda r: r["excess"])
    print(f"  page views held: at most {worst['excess']} beyond the visible ones "
          f"({worst['views']} in all at that moment)")


def bench_huge_open(samples: int = 5) -> None:
    """A 100,000-page document: the engine's own open (the command-line tool) against the
    program's drop-to-first-page-image time, and the longest gap between display frames while it
    opens."""
    engine = REPO / "build" / "tools" / "pellam-engine"
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        huge = write_pdf(folder / "huge.pdf", [(612, 792)] * 100_000, shared_text="Same text")
        engine_times = []
        for _ in range(samples):
            start = time.perf_counter()
            subprocess.run([str(engine), "info", str(huge), "--page-runs"], check=True,
                           capture_output=True)
            engine_times.append((time.perf_counter() - start) * 1000)
        with standalone_app(folder / "home", "bench-huge") as app:
            app.execute(INSTRUMENT)
            opened, gaps = [], []
            for _ in range(samples):
                close_all(app)
                time.sleep(0.3)
                result = app.execute_async(
                    """const [path, done] = arguments;
                    const bench = window.__bench;
                    const start = performance.now();
                    let last = start, gap = 0, running = true;
                    const tick = () => {
                      const now = performance.now();
                      gap = Math.max(gap, now - last);
                      last = now;
                      if (running) bench.raf(tick);
                    };
                    bench.raf(tick);
                    const observer = new MutationObserver(() => {
                      if (!document.querySelector('.viewer .page-img')) return;
                      observer.disconnect();
                      bench.raf(() => { running = false; done({opened: performance.now() - start, gap}); });
                    });
                    observer.observe(document.getElementById('root'), {childList: true, subtree: true});
                    window.__pellamHostEvent('file-drop', {paths: [path]});""", str(huge))
                opened.append(result["opened"])
                gaps.append(result["gap"])
    engine_median = statistics.median(engine_times)
    print(f"100,000 pages, engine open (command-line tool, process start included): "
          f"{summary(engine_times)}")
    print(f"100,000 pages, drop to first page image drawn: {summary(opened)}; "
          f"ratio {statistics.median(opened) / engine_median:.2f}")
    print(f"100,000 pages, longest gap between frames while opening: {summary(gaps)}")


def bench_document(document: Path, detail: bool, extra_env: dict[str, str],
                   sweep_frames: int) -> None:
    """Reading-pace scrolling through a real document, with the sidebar open and closed, then a
    fast sweep from top to bottom."""
    with tempfile.TemporaryDirectory() as folder:
        with standalone_app(Path(folder) / "home", "bench-reader", extra_env) as app:
            print(f"{document.name}; load average {os.getloadavg()[0]:.1f} on "
                  f"{os.cpu_count()} cores; environment {extra_env or 'as is'}")
            app.execute(INSTRUMENT)
            app.execute("window.__pellamHostEvent('file-drop', {paths: [arguments[0]]})",
                        str(document))
            app.wait_until(lambda: app.execute(
                "return document.querySelector('.viewer .page-img') !== null"), timeout=60)
            time.sleep(1)
            for sidebar in ("open", "closed"):
                if sidebar == "closed":
                    app.execute("document.querySelector("
                                "'button[title^=\"Page thumbnails and contents\"]').click()")
                    time.sleep(0.5)
                bench_scroll(app, f"reading pace from 20 %, sidebar {sidebar}", 0.2,
                             READING_PACE_PX, READING_FRAMES // 2, detail)
            end = app.execute("const v = document.querySelector('.viewer');"
                              "return v.scrollHeight - v.clientHeight")
            for sweep in ("first", "second"):
                bench_scroll(app, f"top to bottom, sidebar closed, {sweep} time", 0,
                             end / sweep_frames, sweep_frames, False)
                time.sleep(2)  # the renders the sweep started
                pss = ", ".join(f"{name} {kib / 1024:.0f} MiB"
                                for name, kib in memory_kib(app).items())
                print(f"  memory (PSS) after the {sweep} sweep: {pss}")
    print(f"(driver log in {ARTIFACTS})")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--sweep-frames", type=int, default=300,
                        help="frames for the top-to-bottom scroll, which sets its pace (300: "
                             "five seconds at 60 frames a second, like dragging the scroll bar)")
    parser.add_argument("--detail", action="store_true",
                        help="list the callbacks of every reading-pace frame over the budget")
    parser.add_argument("--document", type=Path,
                        help="scroll this PDF at reading pace instead of running every benchmark "
                             "on the generated 10,000-page document")
    parser.add_argument("--huge", action="store_true",
                        help="only the opening of a 100,000-page document")
    parser.add_argument("--env", action="append", default=[], metavar="KEY=VALUE",
                        help="environment of the program (repeatable)")
    options = parser.parse_args()
    extra_env = dict(item.split("=", 1) for item in options.env)
    if options.huge:
        bench_huge_open()
        return
    if options.document:
        bench_document(options.document.resolve(), options.detail, extra_env,
                       options.sweep_frames)
        return
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        long = write_pdf(folder / "long.pdf", [(300, 400)] * 10_000, shared_text="Same text")
        with standalone_app(folder / "home", "bench-reader") as app:
            print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
            app.execute(INSTRUMENT)
            bench_first_image(app, long)
            bench_layout(app)
            bench_zoom(app)
            app.execute("""const select = document.querySelector('select');
                select.value = 'width';
                select.dispatchEvent(new Event('change', {bubbles: true}));""")
            time.sleep(0.5)
            for sidebar in ("open", "closed"):
                if sidebar == "closed":
                    app.execute("document.querySelector("
                                "'button[title^=\"Page thumbnails and contents\"]').click()")
                    time.sleep(0.5)
                bench_scroll(app, f"reading pace from the middle, sidebar {sidebar}", 0.5,
                             READING_PACE_PX, READING_FRAMES, options.detail)
                end = app.execute("const v = document.querySelector('.viewer');"
                                  "return v.scrollHeight - v.clientHeight")
                bench_scroll(app, f"top to bottom, sidebar {sidebar}", 0,
                             end / options.sweep_frames, options.sweep_frames, False)
            print(f"device pixel ratio {app.execute('return window.devicePixelRatio')}; "
                  f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    print(f"(driver log in {ARTIFACTS})")


if __name__ == "__main__":
    main()
