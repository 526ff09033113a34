#!/usr/bin/env python3
"""Host benchmarks on the real program under Xvfb (figures only; nothing here passes or fails).

1. A tile answered from the back end's image cache, through the host: from the moment the
   pdftile handler looks at the request to the moment the host has finished it with its response,
   measured inside the program by tile_timing_shim.c (LD_PRELOAD). Also the time the page sees,
   from setting an image's source to its load event.
2. Opening a 10,000-page document through the bridge while the page counts display frames: the
   window must keep drawing while the engine opens the file.

Usage: PELLAM_PDF=build/src/host/pellam-pdf python3 tests/e2e/bench_host.py
"""
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import ARTIFACTS, App, standalone_app  # noqa: E402
from pdf_writer import write_pdf  # noqa: E402

HITS = 300


def summary(values_ms: list[float]) -> str:
    values = sorted(values_ms)
    p95 = values[min(len(values) - 1, int(len(values) * 0.95))]
    return (f"n={len(values)} median={statistics.median(values):.3f} ms "
            f"p95={p95:.3f} ms max={values[-1]:.3f} ms")


def build_shim(folder: Path) -> Path:
    shim = folder / "tile_timing_shim.so"
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", str(shim),
                    str(Path(__file__).with_name("tile_timing_shim.c")), "-ldl"], check=True)
    return shim


def bench_cached_tile(app: App, document: Path, log: Path) -> None:
    info = app.call("open_document", {"path": str(document)})
    first = f"pdftile://localhost/{info['id']}/0?w=1024"
    assert app.load_image(first)["loaded"]
    # Different URLs for one cache key, so that the web view's own cache never answers.
    page_side = app.execute_async(
        """const [id, count, done] = arguments;
        const times = [];
        const next = (i) => {
          if (i === count) return done(times);
          const image = new Image();
          const start = performance.now();
          image.onload = () => { times.push(performance.now() - start); next(i + 1); };
          image.onerror = () => done('failed at ' + i);
          image.src = `pdftile://localhost/hit${i}/${id}/0?w=1024`;
        };
        next(0);""", info["id"], HITS)
    assert isinstance(page_side, list), page_side
    rows = [line.split("\t") for line in log.read_text().splitlines()]
    miss = [float(us) / 1000 for us, uri in rows if uri == first]
    hits = [float(us) / 1000 for us, uri in rows if "/hit" in uri]
    print(f"tile, first request (render + encode): {miss[0]:.1f} ms")
    print(f"tile from the cache, host request -> finished response: {summary(hits)}")
    print(f"tile from the cache, page src -> load event:             {summary(page_side)}")


def bench_long_open(app: App, document: Path) -> None:
    result = app.execute_async(
        """const [path, done] = arguments;
        const frames = [];
        let running = true;
        const tick = (t) => { frames.push(t); if (running) requestAnimationFrame(tick); };
        requestAnimationFrame(tick);
        setTimeout(() => {
          const idle = frames.slice();
          const idleGaps = idle.slice(1).map((t, i) => t - idle[i]);
          const start = performance.now();
          window.webkit.messageHandlers.pellam.postMessage(
              {command: 'open_document', args: {path}}).then((info) => {
            const end = performance.now();
            running = false;
            const during = frames.filter((t) => t >= start && t <= end);
            const gaps = during.slice(1).map((t, i) => t - during[i]);
            done({pages: info.page_count, openMs: end - start, frames: during.length,
                  maxGapMs: Math.max(0, ...gaps), idleMaxGapMs: Math.max(0, ...idleGaps)});
          }, (error) => done({error: error.message}));
        }, 500);""", str(document))
    assert "error" not in result, result
    print(f"open of {result['pages']} pages through the bridge: {result['openMs']:.0f} ms; "
          f"the page drew {result['frames']} frames meanwhile, longest gap "
          f"{result['maxGapMs']:.1f} ms (idle before it: {result['idleMaxGapMs']:.1f} ms)")


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        short = write_pdf(folder / "short.pdf", [(612, 792)] * 3)
        long = write_pdf(folder / "long.pdf", [(300, 400)] * 10_000, shared_text="Same text")
        log = folder / "tiles.log"
        shim = build_shim(folder)
        env = {"LD_PRELOAD": str(shim), "PELLAM_TILE_TIMING_LOG": str(log)}
        with standalone_app(folder / "home", "bench", env) as app:
            bench_cached_tile(app, short, log)
            bench_long_open(app, long)
    print(f"(driver log in {ARTIFACTS})")


if __name__ == "__main__":
    main()
