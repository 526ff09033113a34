"""What the page asks the back end for after a step, and in which order: the page a jump lands
on alone until it is drawn, and a still view's zoom steps and the page typed into the page box
loaded ahead."""
from __future__ import annotations

import re
import time
from pathlib import Path

import pytest

from harness import App
from pdf_writer import write_pdf
from reader_ui import KEYS, press

LETTER = (612, 792)

# Every page image the page asks for (its address set on an image), decoded, and put in the column,
# in order, each with whether it came after the step's key.
RECORD = """
window.__steps = [];
window.__afterKey = false;
const record = (kind, url) => window.__steps.push([kind, url.replace(/^.*\\/\\d+\\//, ''), window.__afterKey]);
const source = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
Object.defineProperty(HTMLImageElement.prototype, 'src', {
  set(value) { if (value) record('asked', value); source.set.call(this, value); },
  get() { return source.get.call(this); },
});
new MutationObserver((changes) => {
  for (const change of changes)
    for (const node of change.addedNodes)
      if (node.tagName === 'IMG' && node.closest('.viewer')) record('shown', node.src);
}).observe(document.body, {childList: true, subtree: true});
const decode = HTMLImageElement.prototype.decode;
HTMLImageElement.prototype.decode = function () {
  const decoding = decode.call(this);
  const url = this.src;
  decoding.then(() => record('decoded', url), () => {});
  return decoding;
};
"""


@pytest.fixture(scope="module")
def twelve_pages(tmp_path_factory) -> Path:
    return write_pdf(tmp_path_factory.mktemp("steps") / "twelve pages.pdf", [LETTER] * 12)


def open_recorded(launch, path: Path) -> App:
    app = launch(str(path))
    app.wait_until(lambda: app.execute(
        "return document.querySelectorAll('.viewer .page img').length > 0"), timeout=30)
    app.execute(RECORD)
    return app


def shown_width(app: App, page: int) -> int | None:
    src = app.execute(f"const img = document.querySelector('.viewer .page[data-page=\"{page}\"] img');"
                      "return img && img.src")
    found = re.search(r"[?&]w=(\d+)", src or "")
    return int(found.group(1)) if found else None


def after_key(app: App) -> list:
    return [(kind, url) for kind, url, after in app.execute("return window.__steps")
            if after and kind != "decoded"]


def test_a_jump_asks_for_the_page_it_lands_on_alone_until_it_is_drawn(launch, twelve_pages):
    app = open_recorded(launch, twelve_pages)
    width = shown_width(app, 1)
    app.execute("const box = document.querySelector('.page-input'); box.focus(); box.select();")
    # Enter straight after the digit: nothing was loaded ahead while the box's text rested.
    app.execute("document.addEventListener('keydown', (e) => {"
                " if (e.key === 'Enter') window.__afterKey = true; }, true)")
    press(app, ["9"], ["Enter"])
    landed = f"8?w={width}"
    app.wait_until(lambda: ("shown", landed) in after_key(app), timeout=20)
    # The pages beside it follow once it is in (they are kept ready just off screen).
    app.wait_until(lambda: ("asked", f"9?w={width}") in after_key(app), timeout=20)
    steps = after_key(app)
    until_drawn = steps[:steps.index(("shown", landed))]
    assert until_drawn and all(url == landed for _, url in until_drawn), steps


def test_a_still_view_shows_a_zoom_step_without_asking_for_it_again(launch, twelve_pages):
    app = open_recorded(launch, twelve_pages)
    for key in ("=", "-"):
        before = shown_width(app, 1)
        # Still for a moment: the pages a step in and a step out would show are loaded ahead.
        time.sleep(1.5)
        app.execute("window.__afterKey = true")
        press(app, [KEYS["Control"], key])
        app.wait_until(lambda: shown_width(app, 1) not in (None, before), timeout=20)
        now = f"0?w={shown_width(app, 1)}"
        asked_before = [url for kind, url, after in app.execute("return window.__steps")
                        if kind == "asked" and not after]
        assert now in asked_before
        assert ("asked", now) not in after_key(app), (key, after_key(app))


def test_a_page_typed_into_the_page_box_is_loaded_before_enter(launch, twelve_pages):
    app = open_recorded(launch, twelve_pages)
    width = shown_width(app, 1)
    app.execute("const box = document.querySelector('.page-input'); box.focus(); box.select();")
    press(app, ["1"], ["1"])
    landed = f"10?w={width}"
    # Once the text has rested, the page it names is asked for (and page 1 on the way is not).
    app.wait_until(lambda: ["decoded", landed, False] in app.execute("return window.__steps"), timeout=20)
    asked = [url for kind, url, _ in app.execute("return window.__steps") if kind == "asked"]
    assert landed in asked and f"0?w={width}" not in asked, asked
    app.execute("window.__afterKey = true")
    press(app, ["Enter"])
    app.wait_until(lambda: ("shown", landed) in after_key(app), timeout=20)
    assert ("asked", landed) not in after_key(app), after_key(app)
