"""Reading a document in the real window: the page column's arithmetic, page images at the
screen's density, page keys, zoom, night mode, tabs, and a 10,000-page document."""
from __future__ import annotations

import math
import subprocess
import time
from pathlib import Path

import pytest

from harness import App
from pdf_writer import write_pdf
from reader_ui import KEYS, button, click, next_frames, page_number, press, screenshot

GAP = 16
LETTER = (612, 792)


@pytest.fixture(scope="module")
def twelve_pages(tmp_path_factory) -> Path:
    return write_pdf(tmp_path_factory.mktemp("reader") / "twelve pages.pdf", [LETTER] * 12)


def round_half_up(value: float) -> int:
    return math.floor(value + 0.5)


def expected_layout(sizes, scale: float, viewer_width: float) -> dict:
    """The page column as the layout rules give it."""
    content_width = max([viewer_width] + [w * scale for w, _ in sizes])
    boxes, y = [], GAP
    for w, h in sizes:
        width, height = round_half_up(w * scale), round_half_up(h * scale)
        boxes.append({"top": y, "left": round_half_up((content_width - width) / 2),
                      "width": width, "height": height})
        y += height + GAP
    return {"boxes": boxes, "totalHeight": y, "contentWidth": content_width}


def tile_width(css_width: float, ratio: float) -> int:
    return max(128, 128 * math.ceil(css_width * ratio / 128 - 1e-9))


def view(app: App) -> dict:
    """What the viewer shows: its size and scroll offset, the canvas, and each page element."""
    return app.execute("""
        const viewer = document.querySelector('.viewer');
        const canvas = viewer.querySelector('.canvas');
        // The content box, as the viewer measures itself: its height can be fractional.
        const scrollBar = viewer.offsetHeight - viewer.clientHeight;
        return {
          width: viewer.clientWidth, height: viewer.getBoundingClientRect().height - scrollBar,
          scrollTop: viewer.scrollTop,
          ratio: window.devicePixelRatio || 1,
          canvasWidth: parseFloat(canvas.style.width),
          canvasHeight: parseFloat(canvas.style.height),
          pages: [...canvas.querySelectorAll('.page')].map((page) => {
            const img = page.querySelector('img');
            return {index: Number(page.dataset.page) - 1,
                    top: parseFloat(page.style.top), left: parseFloat(page.style.left),
                    width: parseFloat(page.style.width), height: parseFloat(page.style.height),
                    src: img && img.getAttribute('src'), natural: img && img.naturalWidth};
          }),
        };""")


def open_reader(launch, path: Path) -> App:
    app = launch(str(path))
    app.wait_until(lambda: app.execute(
        "return document.querySelectorAll('.viewer .page img').length > 0"), timeout=30)
    return app


def assert_column(app: App, sizes, scale: float) -> dict:
    """Waits until the page elements and their images match the layout at `scale`."""
    def settled():
        shown = view(app)
        layout = expected_layout(sizes, scale, shown["width"])
        boxes = [{k: p[k] for k in ("top", "left", "width", "height")} for p in shown["pages"]]
        wanted = [layout["boxes"][p["index"]] for p in shown["pages"]]
        images = [(p["src"] or "").endswith(f"?w={tile_width(p['width'], shown['ratio'])}")
                  and p["natural"] == tile_width(p["width"], shown["ratio"])
                  for p in shown["pages"]]
        ok = shown["pages"] and boxes == wanted and all(images) and \
            shown["canvasHeight"] == layout["totalHeight"] and \
            abs(shown["canvasWidth"] - layout["contentWidth"]) < 1e-3
        return shown if ok else None
    try:
        return app.wait_until(settled, timeout=15)
    except TimeoutError:
        shown = view(app)
        layout = expected_layout(sizes, scale, shown["width"])
        pytest.fail(f"at scale {scale}: shown {shown}\nexpected {layout}")


def fit_width(sizes, shown: dict, current: int) -> float:
    return (shown["width"] - 2 * GAP) / sizes[current][0]


def test_fit_width_lays_out_the_column_for_the_windows_size(launch, fixtures):
    """Letter, a small page and letter landscape: the current page fills the width, the wider
    landscape page sets the content width and the others are centred in it."""
    sizes = [(612, 792), (300, 400), (792, 612)]
    app = open_reader(launch, fixtures.three_pages)
    assert app.windows_titled("three pages.pdf - Pellam PDF")
    shown = assert_column(app, sizes, fit_width(sizes, view(app), 0))
    assert [p["index"] for p in shown["pages"]] == [0, 1, 2]
    assert shown["width"] == 1280 - 260  # the window less the sidebar
    assert shown["pages"][0]["width"] == shown["width"] - 2 * GAP
    # The landscape page is wider than the view, so the column scrolls sideways.
    assert shown["pages"][2]["left"] == 0
    assert shown["pages"][2]["width"] > shown["width"]

    # Once the landscape page is current it is the one that fits, and everything rescales.
    app.execute("document.querySelector('.viewer').focus()")
    press(app, ["End"])
    app.wait_until(lambda: page_number(app) == "3")
    shown = assert_column(app, sizes, fit_width(sizes, view(app), 2))
    assert shown["pages"][2]["left"] == GAP
    assert shown["canvasWidth"] == shown["width"]


def test_scrolling_moves_the_page_number_and_keeps_the_title(launch, twelve_pages):
    app = open_reader(launch, twelve_pages)
    title = "twelve pages.pdf - Pellam PDF"
    assert app.windows_titled(title)
    top = {p["index"]: p["top"] for p in view(app)["pages"]}
    for target in (1, 5, 11, 0):
        # A third of a page into the target, which then shows the most of any page.
        offset = target * (top[1] - top[0]) + top[0] + (top[1] - top[0]) // 3
        app.execute("document.querySelector('.viewer').scrollTop = arguments[0]", offset)
        app.wait_until(lambda: page_number(app) == str(target + 1))
        assert app.windows_titled(title)
    assert app.execute("return document.title") == "Pellam PDF"


def test_page_keys_scroll_to_page_tops(launch, twelve_pages):
    app = open_reader(launch, twelve_pages)
    app.execute("document.querySelector('.viewer').focus()")
    pitch = round_half_up(LETTER[1] * fit_width([LETTER], view(app), 0)) + GAP
    steps = [("n", 1), ("n", 2), ("]", 3), ("p", 2), ("[", 1), ("End", 11),
             ("nudge", 11), ("n", 11),  # n on the last page scrolls back to its top
             ("Home", 0), ("p", 0)]
    for key, page in steps:
        if key == "nudge":
            app.execute("document.querySelector('.viewer').scrollTop += 200")
            next_frames(app)
            continue
        press(app, [KEYS.get(key, key)])
        # The page's top edge one gap below the view's top; the web view's own End, which is
        # kept, may carry the column on to its end.
        wanted = {page * pitch}
        if key == "End":
            wanted.add(app.execute("const v = document.querySelector('.viewer');"
                                   "return v.scrollHeight - v.clientHeight"))

        def arrived():
            return page_number(app) == str(page + 1) and view(app)["scrollTop"] in wanted
        try:
            app.wait_until(arrived, timeout=5)
        except TimeoutError:
            pytest.fail(f"after {key}: page {page_number(app)}, offset {view(app)['scrollTop']}, "
                        f"wanted page {page + 1} at {wanted}")


def test_zoom_buttons_and_select_set_the_scale(launch, twelve_pages):
    app = open_reader(launch, twelve_pages)
    sizes = [LETTER] * 12

    def choose(value):
        # The select reacts to its change event, as when a person picks an option.
        app.execute("""const select = document.querySelector('select[aria-label="Zoom level"]');
            select.value = arguments[0];
            select.dispatchEvent(new Event('change', {bubbles: true}));""", value)

    def zoom_out():
        click(app, 'button[aria-label="Zoom out"]')

    def zoom_in():
        click(app, 'button[aria-label="Zoom in"]')

    def fit_page(shown):
        return min((shown["width"] - 2 * GAP) / 612, (shown["height"] - 2 * GAP) / 792)

    steps = [  # action, select value, custom option text, scale
        (zoom_in, "custom", "125%", 1.25),  # a fit mode steps from 100 %
        (zoom_in, "custom", "150%", 1.5),
        (zoom_out, "custom", "125%", 1.25),
        (zoom_out, "custom", "100%", 1),
        (zoom_out, "custom", "75%", 0.75),
        (lambda: choose("page"), "page", "75%", fit_page),
        (lambda: choose("actual"), "actual", "75%", 1),
        (lambda: choose("custom"), "custom", "75%", 0.75),  # back to the last custom zoom
        (lambda: choose("width"), "width", "75%", lambda shown: fit_width(sizes, shown, 0)),
        (zoom_out, "custom", "75%", 0.75),  # ... and from a fit mode, out goes to 75 %
    ]
    for action, mode, label, scale in steps:
        action()
        app.wait_until(lambda: app.execute(
            "const select = document.querySelector('select[aria-label=\"Zoom level\"]');"
            "return [select.value, select.options[3].text]") == [mode, label])
        assert_column(app, sizes, scale(view(app)) if callable(scale) else scale)


def test_night_mode_swaps_classes_and_loads_no_image(launch, twelve_pages):
    app = open_reader(launch, twelve_pages)
    app.wait_until(lambda: app.execute(
        "return [...document.querySelectorAll('img')].every((i) => i.complete)"))
    day = screenshot(app, "reader-day")
    # Every image address set from now on is recorded; the images shown are kept by identity.
    app.execute("""window.__imageLoads = [];
        const property = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
        Object.defineProperty(HTMLImageElement.prototype, 'src', {
          ...property,
          set(value) { window.__imageLoads.push(value); property.set.call(this, value); }});
        const setAttribute = Element.prototype.setAttribute;
        Element.prototype.setAttribute = function (name, value) {
          if (this instanceof HTMLImageElement && name === 'src') window.__imageLoads.push(value);
          return setAttribute.call(this, name, value);
        };
        window.__images = [...document.querySelectorAll('img')];""")

    def state():
        return app.execute("""const night = document.querySelector('button[title="Night mode"]');
          return {
            app: document.querySelector('#root > div').className,
            button: night.textContent,
            pressed: night.getAttribute('aria-pressed'),
            pages: [...document.querySelectorAll('.page-img')].map((i) => i.className),
            thumbs: [...document.querySelectorAll('.thumb-img')].map((i) => i.className),
            filter: getComputedStyle(document.querySelector('.page-img')).filter,
            background: getComputedStyle(document.querySelector('.page')).backgroundColor,
            same: window.__images.every((i) => i.isConnected) &&
                  document.querySelectorAll('img').length === window.__images.length,
            loads: window.__imageLoads};""")

    click(app, 'button[title="Night mode"]')
    app.wait_until(lambda: state()["app"] == "app dark")
    next_frames(app)
    night = state()
    assert night["button"] == "Day" and night["pressed"] == "true"
    assert set(night["pages"]) == {"page-img page-img-dark"}
    assert set(night["thumbs"]) == {"thumb-img page-img-dark"}
    assert night["filter"] == "invert(1) hue-rotate(180deg)"
    assert night["background"] == "rgb(17, 17, 17)"
    assert night["same"] and night["loads"] == []
    dark = screenshot(app, "reader-night")

    click(app, xpath=button("Day"))
    app.wait_until(lambda: state()["app"] == "app")
    next_frames(app)
    back = state()
    assert back["button"] == "Night" and back["pressed"] == "false"
    assert set(back["pages"]) == {"page-img"} and back["filter"] == "none"
    assert back["same"] and back["loads"] == []
    assert day.read_bytes() != dark.read_bytes()


def test_dialog_opens_files_as_tabs_and_closing_activates_the_neighbour(launch, tmp_path):
    folder = tmp_path / "docs"
    folder.mkdir()
    for name in ("a.pdf", "b.pdf", "c.pdf"):
        write_pdf(folder / name, [LETTER] * 2)
    app = launch()
    click(app, xpath=button("Open"))

    def xdotool(*args):
        return subprocess.run(["xdotool", *args], env=app.env, capture_output=True, text=True,
                              check=True).stdout

    window = app.wait_until(lambda: app.windows_titled("Open PDF"))[0]
    xdotool("windowfocus", "--sync", window)
    for step in ("ctrl+l", f"type:{folder}/", "Return", "ctrl+a", "Return"):
        if step.startswith("type:"):
            xdotool("type", step[5:])
        else:
            xdotool("key", step)
        time.sleep(0.4)

    def tabs():
        return app.execute("""return [...document.querySelectorAll('.tab')].map((tab) =>
            [tab.querySelector('[role=tab]').textContent,
             tab.querySelector('[role=tab]').getAttribute('aria-selected') === 'true',
             tab.classList.contains('tab-active')])""")

    app.wait_until(lambda: len(tabs()) == 3 and not app.execute(
        "return document.querySelector('.toolbar button').disabled"), timeout=30)
    order = [label for label, _, _ in tabs()]
    assert sorted(order) == ["a.pdf", "b.pdf", "c.pdf"]
    # The files open one after another, each becoming active: the last one stays active.
    assert tabs()[-1][1:] == [True, True] and [t[1] for t in tabs()].count(True) == 1

    def active():
        selected = [label for label, chosen, _ in tabs() if chosen]
        return selected[0] if selected else None

    def shows(name):
        return (active() == name and app.windows_titled(f"{name} - Pellam PDF")
                and app.execute("return document.querySelector('.viewer .page img') !== null"))

    first, middle, last = order
    click(app, f'.tab[title$="/{middle}"] .tab-label')
    app.wait_until(lambda: shows(middle))
    click(app, f'button[aria-label="Close {middle}"]')  # the right neighbour takes over
    app.wait_until(lambda: shows(last))
    click(app, f'button[aria-label="Close {last}"]')  # the last tab: the new last one
    app.wait_until(lambda: shows(first))
    assert [label for label, _, _ in tabs()] == [first]
    click(app, f'button[aria-label="Close {first}"]')
    app.wait_until(lambda: app.windows_titled("Pellam PDF") and app.execute(
        "return document.querySelector('.empty h1')?.textContent") == "Open a PDF")
    assert tabs() == []


def test_a_long_document_keeps_only_the_pages_near_the_view(launch, fixtures):
    """Across a sweep of a 10,000-page document, the page column never holds more than the
    visible pages and two on each side."""
    app = open_reader(launch, fixtures.ten_thousand_pages)
    result = app.execute_async("""
        const done = arguments[0];
        const viewer = document.querySelector('.viewer');
        const canvas = viewer.querySelector('.canvas');
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        const shown = () => {
          // The viewer's own height is fractional, like the content box it measures.
          const band = [viewer.scrollTop,
                        viewer.scrollTop + viewer.getBoundingClientRect().height];
          const pages = [...canvas.querySelectorAll('.page')].map((p) =>
            [Number(p.dataset.page) - 1, parseFloat(p.style.top), parseFloat(p.style.height)]);
          const visible = pages.filter(([, top, height]) =>
            top + height > band[0] && top < band[1]);
          return {count: pages.length, visible: visible.length,
                  indices: pages.map(([i]) => i), visibleIndices: visible.map(([i]) => i)};
        };
        let worst = {excess: -Infinity};
        const note = (where) => {
          const s = shown();
          if (s.count - s.visible > worst.excess) {
            worst = {excess: s.count - s.visible, where, ...s};
          }
        };
        new MutationObserver(() => note('mutation')).observe(canvas, {childList: true});
        (async () => {
          const total = viewer.scrollHeight - viewer.clientHeight;
          const targets = [];
          for (let i = 0; i <= 40; i++) targets.push(Math.round(total * i / 40));
          for (let y = total / 2; y < total / 2 + 20000; y += 700) targets.push(Math.round(y));
          targets.push(total, 0);
          const settled = [];
          for (const y of targets) {
            viewer.scrollTop = y;
            await frame(); await frame(); await frame();
            note('settled');
            const s = shown();
            settled.push([y, s.indices, s.visibleIndices]);
          }
          done({worst, settled});
        })();""")
    worst = result["worst"]
    assert worst["visible"] >= 1 and worst["excess"] <= 4, worst
    for offset, indices, visible in result["settled"]:
        # A contiguous run: the visible pages and up to two on either side of them.
        wanted = list(range(max(0, visible[0] - 2), min(9999, visible[-1] + 2) + 1))
        assert indices == wanted, (offset, indices, visible)
    assert result["settled"][-2][2][-1] == 9999
