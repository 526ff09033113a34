#!/usr/bin/env python3
"""The preview of a link's destination on the octave manual's contents page (figures only;
nothing here passes or fails).

Each run starts the program afresh (empty cache folders), opens the manual, shows its first
contents page and waits until that page and its links are drawn and the program is idle; then
the pointer goes to the middle of a contents line and rests there. Measured in the page, from the
pointer's arrival on the link (its `pointerover`): the popup appearing (`.link-preview` in the
document, after the 300 ms rest) and its image drawn (loaded and decoded, seen at the next display
frame). Three links in view per run, each to a page not drawn before.

Usage: python3 tests/e2e/bench_link_preview.py [--runs 5]
       PELLAM_PDF=/path/pellam-pdf python3 tests/e2e/bench_link_preview.py
It installs octave-doc with apt-get when the manual is missing.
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
from harness import ARTIFACTS, standalone_app  # noqa: E402
from reader_ui import drop_files  # noqa: E402

OCTAVE_PDF = Path("/usr/share/doc/octave/octave.pdf")
CONTENTS_PAGE = 3  # the first page of the manual's table of contents
# Which of its links in view to rest on: a quarter, half and three quarters of the way down.
SHARES = (0.25, 0.5, 0.75)

# Installed before the pointer moves; the figures land in window.__preview once the image is in.
WATCH = """
const link = document.querySelector(arguments[0]);
const times = {};
window.__preview = null;
const arrived = (event) => {
  if (event.target === link && times.arrived === undefined) times.arrived = performance.now();
};
document.addEventListener('pointerover', arrived, true);
const watch = () => {
  const popup = document.querySelector('.link-preview');
  if (popup && times.popup === undefined) times.popup = performance.now();
  const image = popup && popup.querySelector('img');
  if (image && image.complete && image.naturalWidth > 0 && times.arrived !== undefined) {
    document.removeEventListener('pointerover', arrived, true);
    window.__preview = {popup: times.popup - times.arrived, drawn: performance.now() - times.arrived,
                        label: popup.querySelector('.link-preview-label').textContent};
    return;
  }
  requestAnimationFrame(watch);
};
requestAnimationFrame(watch);
"""


def move_pointer(app, x: int, y: int) -> None:
    app.command("POST", "/actions", {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
        "actions": [{"type": "pointerMove", "x": x, "y": y, "origin": "viewport"}]}]})


def link_css(page: int, n: int) -> str:
    return f'.page[data-page="{page}"] .link-layer > .link:nth-child({n})'


def settle(app) -> None:
    """Waits until the contents page's links are in, no page is pending, then two seconds."""
    app.wait_until(lambda: app.execute(
        "return !document.querySelector('.page-pending') && "
        "document.querySelectorAll(arguments[0]).length > 10",
        f'.page[data-page="{CONTENTS_PAGE}"] .link'), timeout=60)
    time.sleep(2)


def links_in_view(app) -> list[int]:
    """Which links of the contents page (1-based, in document order) stand wholly in the view."""
    return app.execute("""
        const view = document.querySelector('.viewer').getBoundingClientRect();
        const links = [...document.querySelectorAll(arguments[0])];
        return links.map((l, i) => [l.getBoundingClientRect(), i + 1])
          .filter(([b]) => b.top >= view.top && b.bottom <= view.bottom)
          .map(([, n]) => n);""", f'.page[data-page="{CONTENTS_PAGE}"] .link-layer > .link')


def one_run(folder: Path, run: int) -> list[dict]:
    with standalone_app(folder / f"home-{run}", "bench-link-preview") as app:
        drop_files(app, OCTAVE_PDF)
        app.execute("document.querySelector(`.page[data-page=\"${arguments[0]}\"]`)"
                    ".scrollIntoView({block: 'start'})", CONTENTS_PAGE)
        settle(app)
        results = []
        shown = links_in_view(app)
        for n in [shown[int(len(shown) * share)] for share in SHARES]:
            css = link_css(CONTENTS_PAGE, n)
            x, y = app.execute(
                "const b = document.querySelector(arguments[0]).getBoundingClientRect();"
                "return [Math.round(b.left + b.width / 3), Math.round(b.top + b.height / 2)]", css)
            # Away first, so that the pointer arrives on the link as a new move.
            move_pointer(app, 2, 2)
            app.wait_until(lambda: not app.execute(
                "return !!document.querySelector('.link-preview')"), timeout=10)
            time.sleep(1)
            app.execute(WATCH, css)
            move_pointer(app, x, y)
            results.append(app.wait_until(lambda: app.execute("return window.__preview"),
                                          timeout=60, interval=0.1))
            print(f"run {run + 1}, link {n}: popup {results[-1]['popup']:.0f} ms, image drawn "
                  f"{results[-1]['drawn']:.0f} ms after the pointer arrived "
                  f"({results[-1]['label']})", flush=True)
        return results


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    if not OCTAVE_PDF.exists():
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "update", "-qq"], check=True, env=env)
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends",
                        "octave-doc"], check=True, env=env, stdout=subprocess.DEVNULL)
    figures = []
    with tempfile.TemporaryDirectory() as folder:
        for run in range(options.runs):
            figures += one_run(Path(folder), run)
    for name in ("popup", "drawn"):
        values = sorted(f[name] for f in figures)
        print(f"{name}: median {statistics.median(values):.0f} ms, range {values[0]:.0f}-"
              f"{values[-1]:.0f} ms over {len(values)} rests")
    drawn_after_popup = sorted(f["drawn"] - f["popup"] for f in figures)
    print(f"image drawn after the popup appeared: median "
          f"{statistics.median(drawn_after_popup):.0f} ms")
    print(f"load average {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f}")
    print(f"(driver log in {ARTIFACTS})")


if __name__ == "__main__":
    main()
