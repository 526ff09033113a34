"""The reader stays responsive and honest under hostile input: a slow open leaves the other
documents' images alone, a path with a NUL inside opens nothing, and a query with control
characters is answered without stalling the engine."""
from __future__ import annotations

import os

import pytest

from harness import BridgeError
from pdf_writer import write_pdf
from reader_ui import click, drop_files

HUGE = 2 << 30  # a 2 GB damaged file takes the engine many seconds to give up on


def start_open(app, path: str) -> None:
    """Asks for `path` to be opened without waiting; `window.__open` becomes the outcome."""
    app.execute("""window.__open = 'pending';
        window.webkit.messageHandlers.pellam.postMessage(
            {command: 'open_document', args: {path: arguments[0]}}).then(
          () => { window.__open = 'opened'; },
          (error) => { window.__open = String(error && error.message || error); });""", path)


def timed_image(app, url: str) -> dict:
    """Loads `url`; {"loaded", "ms", "open"}: how long it took, and the open's state then."""
    return app.execute_async(
        """const [url, done] = arguments;
        const start = performance.now();
        const image = new Image();
        const answer = (loaded) => done({loaded, ms: performance.now() - start, open: window.__open});
        image.onload = () => answer(true);
        image.onerror = () => answer(false);
        image.src = url;""", url)


def test_a_slow_open_leaves_other_documents_images_alone(launch, fixtures, tmp_path):
    app = launch()
    other = app.call("open_document", {"path": str(fixtures.three_pages)})
    huge = tmp_path / "huge.pdf"
    huge.write_bytes(b"%PDF-1.7\n")
    os.truncate(huge, HUGE)  # sparse: no disk is used
    try:
        start_open(app, str(huge))
        app.wait_until(lambda: app.execute("return window.__open") == "pending")
        # Widths never asked for before, so each image is drawn afresh.
        for width in (701, 702, 703):
            image = timed_image(app, f"pdftile://localhost/{other['id']}/0?w={width}")
            assert image["loaded"]
            assert image["open"] == "pending", "the image waited for the open to end"
            assert image["ms"] < 1000, image
    finally:
        huge.unlink()


def test_a_path_with_a_nul_inside_opens_nothing(app, fixtures):
    path = str(fixtures.three_pages)
    with pytest.raises(BridgeError, match="^could not open "):
        app.call("open_document", {"path": path + "\u0000junk"})
    assert app.call("files_exist", {"paths": [path + "\u0000junk", path]}) == [False, True]


def test_a_query_with_a_nul_is_answered_and_pages_are_still_drawn(app, fixtures):
    doc = app.call("open_document", {"path": str(fixtures.three_pages)})
    # Control characters are left out of the query; one made of nothing else finds nothing.
    for query, hits in (("\u0000trace", 0), ("\u0000Page", 3), ("Pa\u0000ge", 3),
                        ("\u0000", 0), ("\u0000\u0001", 0)):
        found = app.call("search_pages", {"id": doc["id"], "query": query, "first": 0,
                                          "count": 3})
        assert [hit["page"] for hit in found] == list(range(hits)), query
    # The engine goes on drawing: an image of a width never asked for before.
    image = app.load_image(f"pdftile://localhost/{doc['id']}/1?w=333")
    assert image["loaded"] and image["width"] == 333, image
    app.call("close_document", {"id": doc["id"]})


def shows_its_pages(app) -> bool:
    """The active tab draws its pages: no opening notice, and a page image that has loaded."""
    return app.execute("""return !document.querySelector('.viewer-opening') &&
        [...document.querySelectorAll('.viewer .page img')].some(
            (image) => image.complete && image.naturalWidth > 0)""")


def test_pages_are_still_drawn_after_very_fast_tab_switching(launch, tmp_path):
    paths = [write_pdf(tmp_path / f"doc{n:02}.pdf", [(612, 792)] * 6)
             for n in range(16)]
    app = launch()
    drop_files(app, *paths)
    app.wait_until(lambda: shows_its_pages(app), timeout=60)
    # 500 clicks on tabs, one a frame (about 60 a second), in an order that jumps about.
    app.execute_async("""const done = arguments[0];
        const labels = () => [...document.querySelectorAll('.tab .tab-label')];
        let n = 0;
        const step = () => {
          const all = labels();
          all[(n * 7) % all.length].click();
          if (++n < 500) requestAnimationFrame(step); else done();
        };
        requestAnimationFrame(step);""")
    for name in ("doc03.pdf", "doc11.pdf", "doc00.pdf"):
        click(app, f'.tab[title$="/{name}"] .tab-label')
        app.wait_until(lambda: shows_its_pages(app), timeout=30)
