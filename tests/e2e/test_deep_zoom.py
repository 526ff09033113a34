"""Deep zoom in the real window: above 2,048 device pixels a page is a preview under regions at
full resolution, and only the regions in view (with a margin of one) are asked for."""
from __future__ import annotations

from pathlib import Path

import pytest

from pdf_writer import write_pdf
from reader_ui import click, next_frames, png_pixels, screenshot
from test_reader import choose_zoom

REGION = 512  # device pixels


@pytest.fixture(scope="module")
def text_pdf(tmp_path_factory) -> Path:
    lines = ["IIIII HHHHH lllll", "Sharp stems at six hundred", "IHIHIHIHIH"] + ["filler line"] * 14
    return write_pdf(tmp_path_factory.mktemp("deep") / "deep.pdf", [(612, 792)] * 2,
                     page_lines=[lines, lines])


# Wraps the image source setter so that every address the page asks for is noted.
NOTE_REQUESTS = """
if (!window.__asked) {
  window.__asked = [];
  const d = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
  Object.defineProperty(HTMLImageElement.prototype, 'src', {
    configurable: true,
    get() { return d.get.call(this); },
    set(v) { if (v) window.__asked.push(String(v)); d.set.call(this, v); },
  });
}
window.__asked.length = 0;
"""

# The regions asked for since the last note, and the view over each page in device pixels.
ASKED_AND_VIEW = """
const ratio = window.devicePixelRatio || 1;
const view = document.querySelector('.viewer').getBoundingClientRect();
const pages = {};
for (const page of document.querySelectorAll('.page')) {
  const box = page.getBoundingClientRect();
  pages[page.dataset.page - 1] = {
    left: (view.left - box.left) * ratio, top: (view.top - box.top) * ratio,
    right: (view.right - box.left) * ratio, bottom: (view.bottom - box.top) * ratio,
  };
}
const regions = [...window.__asked].filter((u) => u.includes('&x='));
const wholes = [...window.__asked].filter((u) => !u.includes('&x=')).map(
  (u) => Number(new URL(u.replace('pdftile:', 'http:')).searchParams.get('w')));
const shown = [...document.querySelectorAll('.region-img')].map((i) => i.getAttribute('src'));
return {pages, regions, wholes, shown, ratio};
"""


def region_of(url: str) -> tuple[int, int, int]:
    """(page, column, row) of a region address."""
    path, query = url.split("?", 1)
    params = dict(pair.split("=", 1) for pair in query.split("&"))
    assert params["ts"] == str(REGION)
    return int(path.rsplit("/", 1)[1]), int(params["x"]), int(params["y"])


def near_view(view: dict, column: int, row: int) -> bool:
    """Whether the region touches the view widened by one region on every side."""
    left, top = column * REGION, row * REGION
    return (left < view["right"] + REGION and left + REGION > view["left"] - REGION
            and top < view["bottom"] + REGION and top + REGION > view["top"] - REGION)


def zoom_to_600(app) -> None:
    """400 % from the zoom menu, then one step in."""
    choose_zoom(app, "400")
    click(app, 'button[aria-label="Zoom in"]')
    app.wait_until(lambda: app.execute(
        "return document.querySelector('select[aria-label=\"Zoom level\"]').selectedOptions[0].text")
        == "600%")


def settle(app) -> None:
    """Waits until every region image in the page has loaded and nothing more is asked for."""
    def quiet() -> bool:
        count = app.execute("return window.__asked.length")
        next_frames(app, 6)
        return app.execute(
            "return window.__asked.length === arguments[0] && document.querySelectorAll('.region-img').length > 0"
            " && [...document.querySelectorAll('.region-img')].every((i) => i.complete)", count)
    app.wait_until(quiet, timeout=30, interval=0.2)


def blurred_edges(app, name: str) -> float:
    """How many pixels the edges of the text in the view's upper part take on average: about
    one where the page is drawn at full resolution, more where an image is scaled up."""
    box = app.execute("""const b = document.querySelector('.viewer').getBoundingClientRect();
        return [b.left, b.top, b.width, b.height].map((v) => v * (window.devicePixelRatio || 1));""")
    width, height, rows = png_pixels(screenshot(app, name).read_bytes())
    left, top = int(box[0]) + 8, int(box[1]) + 8
    right, bottom = min(width, int(box[0] + box[2]) - 24), min(height, int(box[1] + box[3]) - 24)
    runs = []
    for y in range(top, bottom, 3):
        row = rows[y]
        run = 0
        for x in range(left, right):
            grey = sum(row[x]) / 3
            if 50 < grey < 205:
                run += 1
            elif run:
                runs.append(run)
                run = 0
    assert len(runs) > 50, "no text in view"
    return sum(runs) / len(runs)


def test_text_at_600_percent_is_drawn_sharp_from_regions(launch, text_pdf):
    app = launch(str(text_pdf))
    app.wait_until(lambda: app.execute("return !!document.querySelector('.page-img')"), timeout=30)
    app.execute(NOTE_REQUESTS)
    zoom_to_600(app)
    settle(app)
    # The whole page is asked for only as the preview.
    seen = app.execute(ASKED_AND_VIEW)
    assert seen["wholes"] and max(seen["wholes"]) <= 2048
    # The zoom kept the page's centre in view; over to the left edge and down to the first lines of text.
    app.execute(NOTE_REQUESTS + "const v = document.querySelector('.viewer'); v.scrollLeft = 0;"
                " v.scrollTop += v.querySelector('.page').getBoundingClientRect().top"
                " - v.getBoundingClientRect().top + 560;")
    settle(app)
    sharp = blurred_edges(app, "deep-zoom-regions")
    # The same view with the regions hidden shows the preview scaled up.
    app.execute("document.querySelectorAll('.region-tiles').forEach((e) => e.style.visibility = 'hidden')")
    preview = blurred_edges(app, "deep-zoom-preview")
    app.execute("document.querySelectorAll('.region-tiles').forEach((e) => e.style.visibility = '')")
    assert sharp < 1.6 < preview, (sharp, preview)


def test_only_regions_near_the_view_are_asked_for_and_kept(launch, text_pdf):
    app = launch(str(text_pdf))
    app.wait_until(lambda: app.execute("return !!document.querySelector('.page-img')"), timeout=30)
    app.execute(NOTE_REQUESTS)
    zoom_to_600(app)
    settle(app)

    for step, (down, across) in enumerate([(0, 0), (1500, 0), (2600, 900), (5200, 0)]):
        if step:
            app.execute(NOTE_REQUESTS)
            app.execute("const v = document.querySelector('.viewer'); v.scrollTop += arguments[0];"
                        " v.scrollLeft += arguments[1];", down, across)
            settle(app)
        seen = app.execute(ASKED_AND_VIEW)
        assert seen["regions"], step
        for url in seen["regions"]:
            page, column, row = region_of(url)
            assert near_view(seen["pages"][str(page)], column, row), (step, url, seen["pages"])
        # What the page keeps is what is near the view now: regions left behind were dropped.
        for url in seen["shown"]:
            page, column, row = region_of(url)
            assert near_view(seen["pages"][str(page)], column, row), (step, url)
        assert len(seen["shown"]) == len(set(seen["shown"]))
