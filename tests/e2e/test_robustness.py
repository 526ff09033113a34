"""The reader stays responsive and honest under hostile input: a slow open leaves the other
documents' images alone, and a path with a NUL inside opens nothing."""
from __future__ import annotations

import os

import pytest

from harness import BridgeError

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
