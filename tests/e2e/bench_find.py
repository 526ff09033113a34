#!/usr/bin/env python3
"""Find and thumbnail benchmarks on the real program under Xvfb (figures only; nothing here
passes or fails).

1. Find over a 1,000-page text document, typed into the find bar: the time from the input to the
   first highlighted result and to the complete count (both include the 180 ms typing pause).
   Meanwhile the page's main thread is watched:
   - the script each search answer causes (the driver, the state update and the redraw), from
     the moment the answer arrives until its last change to the document;
   - the page's whole work on each answer, until the thread is free for the next task;
   - the longest stall: a timer asked for every 10 ms, and how late it ran;
   - display frames and the longest gap between two (WebKitGTK under Xvfb draws frames only when
     something changes, so long gaps while idle are normal and not work).
2. Scrolling the thumbnail list of a 10,000-page document by 600 px a frame: the list's script
   per frame, the whole work of each frame after the scroll (with style and layout), and the
   most thumbnails that existed at once.
3. With the R reference manual (Debian's r-doc-pdf) when it is installed: "function" typed with
   the Results list open in the sidebar, the same figures per search answer while the results
   stream into the list, and scrolling the complete list; --rounds times, each in a freshly
   started program.
4. With --before OTHER_PROGRAM (a build of another revision): the first result of "function" in
   the R reference manual, typed into the find bar of a freshly started program (empty cache),
   for this build and the other in turn, --rounds times; in the same program, the engine's
   answer to the search's first batch of 16 pages on a freshly opened copy of the manual, 5 times;
   then `pellam-engine search` over the whole manual with each build's engine tool (beside its
   program in the build folder), in turn.

Usage: PELLAM_PDF=build/src/host/pellam-pdf python3 tests/e2e/bench_find.py [--steps results]
       python3 tests/e2e/bench_find.py --before /tmp/old/build/src/host/pellam-pdf --rounds 5
"""
import argparse
import contextlib
import os
import json
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import ARTIFACTS, App, program_path, standalone_app  # noqa: E402
from pdf_writer import write_pdf  # noqa: E402
from reader_ui import drop_files, press, wait_for_page  # noqa: E402

# `watch(finished, done, extra)`: watches the main thread until finished() holds (or 60 s), then
# calls done with the figures and extra()'s. `afterTask(t, record)` records how long the thread
# stays busy from time t: a message posted at t is handled once the current task (with its
# microtasks and any redraw) is over.
WATCH = """
const frame = window.requestAnimationFrame.bind(window);
const channel = new MessageChannel();
const waiting = [];
channel.port1.onmessage = () => {
  const [t, record] = waiting.shift();
  record(performance.now() - t);
};
const afterTask = (t, record) => { waiting.push([t, record]); channel.port2.postMessage(null); };
// Called at the start of every display frame while watching.
const frameHooks = [];
const watch = (finished, done, extra) => {
  const frames = [];
  const stalls = [];
  const start = performance.now();
  let running = true;
  const tick = (t) => {
    frames.push(t);
    for (const hook of frameHooks) hook();
    if (running) frame(tick);
  };
  frame(tick);
  let expected = performance.now() + 10;
  const probe = () => {
    const now = performance.now();
    stalls.push(now - expected);
    if (finished() || now - start > 60000) {
      running = false;
      const gaps = frames.slice(1).map((t, i) => t - frames[i]);
      done(Object.assign({frames: frames.length, maxFrameGap: Math.max(0, ...gaps),
                          maxStall: Math.max(0, ...stalls), timedOut: now - start > 60000},
                         extra()));
      return;
    }
    expected = performance.now() + 10;
    setTimeout(probe, 10);
  };
  setTimeout(probe, 10);
};
"""

FIND = WATCH + """
// (query, total[, openResults], done): the driver's callback comes last.
const [query, total, ...rest] = arguments;
const done = rest.pop();
const openResults = rest.length > 0 && rest[0];
const field = document.querySelector('.find-input');
const status = document.querySelector('.find-status');
// Each search answer: how long the page works on it, in all (`work`, until the thread is free
// for the next task, which may include a display frame's style and layout) and until its redraw
// is in the document (`script`: the last change the mutation observer sees before the next
// display frame).
const work = [];
const script = [];
let answer = null;
const handler = window.webkit.messageHandlers.pellam;
const post = handler.postMessage;
handler.postMessage = function (message) {
  const reply = post.call(handler, message);
  if (message.command !== 'search_pages') return reply;
  return reply.then((value) => {
    const arrived = performance.now();
    const mine = {arrived, changed: arrived, open: true};
    answer = mine;
    afterTask(arrived, (ms) => {
      work.push(ms);
      script.push(mine.changed - mine.arrived);
    });
    return value;
  });
};
let firstHighlight = null;
let complete = null;
const t0 = performance.now();
// An answer's redraw is what changes the document before the next display frame.
frameHooks.push(() => { if (answer) answer.open = false; });
const seen = () => {
  if (answer && answer.open) answer.changed = performance.now();
  if (openResults) {
    const tab = [...document.querySelectorAll('.sidebar-tabs button')]
      .find((b) => b.textContent === 'Results');
    if (tab && tab.getAttribute('aria-selected') !== 'true') tab.click();
  }
  const now = performance.now() - t0;
  if (firstHighlight === null && document.querySelector('.hit-current')) firstHighlight = now;
  if (complete === null && status.textContent.endsWith(` of ${total}`)) complete = now;
  return firstHighlight !== null && complete !== null && work.length >= Math.ceil(1000 / 16);
};
const observer = new MutationObserver(seen);
observer.observe(document.querySelector('.app'), {childList: true, subtree: true,
                                                  characterData: true});
watch(seen, done, () => {
  observer.disconnect();
  handler.postMessage = post;
  return {firstHighlight, complete, status: status.textContent, work, script};
});
field.value = query;
field.dispatchEvent(new Event('input', {bubbles: true}));
"""

SCROLL = WATCH + """
const [step, steps, selector, item, done] = arguments;
const list = document.querySelector(selector);
const work = [];
// The list's own frame callback, with the redraw it starts (which runs as microtasks after it).
const script = [];
const request = frame;
window.requestAnimationFrame = (callback) => request((t) => {
  const start = performance.now();
  callback(t);
  queueMicrotask(() => queueMicrotask(() => script.push(performance.now() - start)));
});
let n = 0;
let most = 0;
const move = () => {
  most = Math.max(most, list.querySelectorAll(item).length);
  if (n++ < steps) {
    afterTask(performance.now(), (ms) => work.push(ms));
    list.scrollTop += step;
    request(move);
  }
};
request(move);
watch(() => n > steps && work.length >= steps, done, () => {
  window.requestAnimationFrame = request;
  return {mostThumbs: most, scrollTop: list.scrollTop, work, script};
});
"""


def summary(values: list[float]) -> str:
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(len(values) * 0.95))]
    over = sum(v > 16 for v in values)
    return (f"n={len(values)} median={statistics.median(values):.1f} ms p95={p95:.1f} ms "
            f"max={values[-1]:.1f} ms, {over} over 16 ms")


def watched(r: dict) -> str:
    return (f"longest timer stall {r['maxStall']:.1f} ms; {r['frames']} frames drawn, "
            f"longest gap {r['maxFrameGap']:.0f} ms")


def bench_find(app: App, document: Path) -> None:
    drop_files(app, document)
    press(app, ["Control", "f"])
    app.wait_until(lambda: app.execute("return !!document.querySelector('.find-input')"))
    cases = [("Page", 1000, "on every page"),
             ("Page 1000", 1, "on the last page only"),
             ("Page 5", 111, "on pages 5, 50-59, 500-599")]
    for round_ in ("first search", "again"):
        for query, total, where in cases:
            # From the first page with an empty field, so that each search starts afresh.
            app.execute("""const f = document.querySelector('.find-input'); f.value = '';
                f.dispatchEvent(new Event('input', {bubbles: true})); f.blur();""")
            press(app, ["Home"])
            wait_for_page(app, 1)
            r = app.execute_async(FIND, query, total)
            assert not r["timedOut"], r
            print(f'find "{query}" ({total} matches {where}; {round_}): first highlight '
                  f"{r['firstHighlight']:.0f} ms, complete count {r['complete']:.0f} ms "
                  f"[{r['status']}]")
            print(f"  script per search answer, to its redraw: {summary(r['script'])}")
            print(f"  page work per search answer (with style, layout and whatever else ran): "
                  f"{summary(r['work'])}")
            print(f"  {watched(r)}")


def bench_thumbnails(app: App, document: Path) -> None:
    drop_files(app, document)
    app.wait_until(lambda: app.execute("return document.querySelectorAll('.thumb').length"))
    r = app.execute_async(SCROLL, 600, 200, ".thumbs", ".thumb")
    assert not r["timedOut"], r
    print(f"thumbnails of 10,000 pages, 600 px a frame for 200 frames: at most "
          f"{r['mostThumbs']} thumbnails existed at once")
    print(f"  the list's script per frame (its frame callback and redraw): {summary(r['script'])}")
    print(f"  page work per frame (script, style, layout and whatever else ran): "
          f"{summary(r['work'])}")
    print(f"  {watched(r)}")


R_MANUAL = Path("/usr/share/R/doc/manual/fullrefman.pdf")


def bench_results_list(app: App, document: Path, query: str, open_list: bool) -> None:
    """A whole-manual search streaming in, with the Results list open in the sidebar or with the
    sidebar closed (the difference is the list's share); then the complete list scrolled."""
    engine = Path(__file__).resolve().parents[2] / "build" / "tools" / "pellam-engine"
    total = len(json.loads(subprocess.run([str(engine), "search", str(document), query],
                                          check=True, capture_output=True, text=True).stdout))
    drop_files(app, document)
    if app.execute("return !!document.querySelector('.sidebar')") != open_list:
        press(app, ["\ue039"])  # F9
    app.wait_until(lambda: app.execute("return !!document.querySelector('.sidebar')") == open_list)
    press(app, ["Control", "f"])
    app.wait_until(lambda: app.execute("return !!document.querySelector('.find-input')"))
    r = app.execute_async(FIND, query, total, open_list)
    assert not r["timedOut"], r
    where = "with the Results list open" if open_list else "with the sidebar closed"
    print(f'find "{query}" in {document.name} ({total} matches) {where}: '
          f"first highlight {r['firstHighlight']:.0f} ms, complete count {r['complete']:.0f} ms")
    print(f"  script per search answer, to its redraw: {summary(r['script'])}")
    print(f"  page work per search answer: {summary(r['work'])}")
    print(f"  {watched(r)}")
    if open_list:
        r = app.execute_async(SCROLL, 600, 200, ".results", ".result")
        assert not r["timedOut"], r
        print(f"results list of {total}, 600 px a frame for 200 frames: at most "
              f"{r['mostThumbs']} rows")
        print(f"  the list's script per frame: {summary(r['script'])}")
        print(f"  page work per frame: {summary(r['work'])}")


# From the query's input event to the first result highlighted on the page.
FIRST_RESULT = """
const [query, done] = arguments;
const field = document.querySelector('.find-input');
const t0 = performance.now();
const observer = new MutationObserver(() => {
  if (document.querySelector('.hit-current')) {
    observer.disconnect();
    done(performance.now() - t0);
  }
});
observer.observe(document.querySelector('.app'), {childList: true, subtree: true});
field.value = query;
field.dispatchEvent(new Event('input', {bubbles: true}));
"""


# The engine's answer to a search's first batch of pages (16, from the first page), on a document
# just opened (so none of its text is read yet): `rounds` times, each on a fresh open.
FIRST_BATCH = """
const [path, query, withContext, rounds, done] = arguments;
const post = (command, args) => window.webkit.messageHandlers.pellam.postMessage({command, args});
(async () => {
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const doc = await post('open_document', {path});
    const args = {id: doc.id, query, first: 0, count: 16};
    if (withContext) args.context = true;
    const start = performance.now();
    await post('search_pages', args);
    times.push(performance.now() - start);
    await post('close_document', {id: doc.id});
  }
  done(times);
})();
"""


def engine_tool(program: Path) -> Path:
    """The engine tool of the build folder holding `program` (build/src/host/pellam-pdf)."""
    return program.parents[2] / "tools" / "pellam-engine"


def bench_before_after(before: Path, rounds: int, document: Path, query: str) -> None:
    builds = [("before", before.absolute()), ("after", program_path())]
    first: dict[str, list[float]] = {label: [] for label, _ in builds}
    batch: dict[str, list[float]] = {label: [] for label, _ in builds}
    whole: dict[str, list[float]] = {label: [] for label, _ in builds}
    for round_ in range(rounds):
        for label, program in builds:
            os.environ["PELLAM_PDF"] = str(program)
            with tempfile.TemporaryDirectory() as home, \
                    standalone_app(Path(home), f"bench-find-{label}") as app:
                drop_files(app, document)
                press(app, ["Control", "f"])
                app.wait_until(lambda: app.execute(
                    "return !!document.querySelector('.find-input')"))
                first[label].append(app.execute_async(FIRST_RESULT, query))
                # The program of this build asks for the context of each hit (for its list).
                batch[label] += app.execute_async(FIRST_BATCH, str(document), query,
                                                  label == "after", 5)
            start = time.monotonic()
            subprocess.run([str(engine_tool(program)), "search", str(document), query],
                           check=True, stdout=subprocess.DEVNULL)
            whole[label].append((time.monotonic() - start) * 1000)
            print(f"round {round_ + 1} {label}: first result {first[label][-1]:.0f} ms, "
                  f"engine tool over the whole manual {whole[label][-1]:.0f} ms", flush=True)
    os.environ["PELLAM_PDF"] = str(builds[1][1])
    for name, figures in (("first result in the program (with the 180 ms typing pause)", first),
                          ("the engine's answer to the first 16 pages, freshly opened", batch),
                          ("`pellam-engine search` over the whole manual", whole)):
        b, a = (statistics.median(figures[label]) for label, _ in builds)
        print(f'"{query}" in {document.name}, {name}: before median {b:.0f} ms '
              f"({min(figures['before']):.0f}-{max(figures['before']):.0f}), after median "
              f"{a:.0f} ms ({min(figures['after']):.0f}-{max(figures['after']):.0f}), "
              f"after/before {a / b:.2f}")
    print(f"load average {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f}")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--before", type=Path, help="a program of another build to compare")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--steps", default="find,thumbnails,results",
                        help="which of find, thumbnails, results to run")
    options = parser.parse_args()
    if options.before:
        bench_before_after(options.before, options.rounds, R_MANUAL, "function")
        return
    steps = options.steps.split(",")
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        with contextlib.ExitStack() as stack:
            if {"find", "thumbnails"} & set(steps):
                app = stack.enter_context(standalone_app(folder / "home", "bench-find"))
            if "find" in steps:
                bench_find(app, write_pdf(folder / "thousand.pdf", [(612, 792)] * 1000))
            if "thumbnails" in steps:
                bench_thumbnails(app, write_pdf(folder / "ten-thousand.pdf",
                                                [(300, 400)] * 10_000,
                                                shared_text="Same text on every page"))
        if "results" in steps and R_MANUAL.exists():
            for round_ in range(options.rounds):
                for open_list in (True, False):
                    with standalone_app(folder / f"home-{round_}-{open_list}",
                                        "bench-find-results") as app:
                        bench_results_list(app, R_MANUAL, "function", open_list)
            print(f"load average {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f}")
    print(f"(driver log in {ARTIFACTS})")


if __name__ == "__main__":
    main()
