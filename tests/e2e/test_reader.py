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
    """A page of the column is drawn pixel for pixel: its image is the box's width in device
    pixels."""
    return max(1, round_half_up(css_width * ratio))


def whole_image_width(css_width: float, ratio: float) -> int:
    """Above 2,048 device pixels the whole image is a preview 2,048 wide under regions at full
    resolution, stretched to the box."""
    return min(tile_width(css_width, ratio), 2048)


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
                    src: img && img.getAttribute('src'), natural: img && img.naturalWidth,
                    drawn: img && img.getBoundingClientRect().width * (window.devicePixelRatio || 1)};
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
        images = [(p["src"] or "").endswith(f"?w={whole_image_width(p['width'], shown['ratio'])}")
                  and p["natural"] == whole_image_width(p["width"], shown["ratio"])
                  # pixel for pixel, or the preview stretched to the box
                  and abs(p["drawn"] - tile_width(p["width"], shown["ratio"])) < (
                      1e-3 if p["natural"] < 2048 else 1)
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


def fit_width(sizes, shown: dict) -> float:
    """Fit width fits the widest page of the document."""
    return (shown["width"] - 2 * GAP) / max(w for w, _ in sizes)


def fit_page(sizes, shown: dict) -> float:
    """Fit page fits the widest and the tallest page."""
    return min(fit_width(sizes, shown), (shown["height"] - 2 * GAP) / max(h for _, h in sizes))


def choose_zoom(app: App, value: str) -> None:
    """Picks a zoom select option by value; the select reacts to its change event, as when a
    person picks an option."""
    app.execute("""const select = document.querySelector('select[aria-label="Zoom level"]');
        select.value = arguments[0];
        select.dispatchEvent(new Event('change', {bubbles: true}));""", value)


# A4, Letter landscape, A3 and a 1400-point strip.
MIXED = [(595, 842), (792, 612), (842, 1191), (1400, 200)]
NO_SIDEWAYS = "const v = document.querySelector('.viewer'); return v.scrollWidth <= v.clientWidth"


@pytest.mark.parametrize("mode", ["width", "page"])
def test_fit_modes_fit_every_page_of_mixed_sizes_centred(launch, tmp_path, mode):
    app = open_reader(launch, write_pdf(tmp_path / "mixed.pdf", MIXED))
    fit = fit_width if mode == "width" else fit_page
    if mode == "page":
        # Fit page starts the current page at the top of the view, here one that was scrolled
        # partly out of sight.
        app.execute("document.querySelector('.viewer').scrollTop = 400")
        app.wait_until(lambda: page_number(app) == "2")
        choose_zoom(app, "page")
    shown = assert_column(app, MIXED, fit(MIXED, view(app)))
    assert shown["width"] == 1280 - 260  # the window less the sidebar
    assert shown["canvasWidth"] == shown["width"]
    for page in shown["pages"]:  # centred, with at least a gap either side
        right = shown["width"] - page["left"] - page["width"]
        assert page["left"] >= GAP and right >= GAP and abs(page["left"] - right) <= 1, page
    assert app.execute(NO_SIDEWAYS)
    if mode == "page":
        current = next(p for p in shown["pages"] if p["index"] == 1)
        app.wait_until(lambda: view(app)["scrollTop"] == current["top"] - GAP)
        assert all(p["height"] <= shown["height"] - 2 * GAP for p in shown["pages"])

    # The scale stays the same whichever page is current: at the end of the column the A3 page
    # shows the most.
    app.execute("document.querySelector('.viewer').focus()")
    press(app, ["End"])
    app.wait_until(lambda: page_number(app) == "3")
    assert_column(app, MIXED, fit(MIXED, view(app)))
    assert app.execute(NO_SIDEWAYS)
    screenshot(app, f"mixed-sizes-fit-{mode}")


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
    pitch = round_half_up(LETTER[1] * fit_width([LETTER], view(app))) + GAP
    steps = [("n", 1), ("n", 2), ("]", 3), ("p", 2), ("[", 1), ("End", 11),
             ("nudge", 11), ("n", 11),  # n on the last page scrolls back to its top
             ("Home", 0), ("p", 0)]
    for key, page in steps:
        if key == "nudge":
            app.execute("document.querySelector('.viewer').scrollTop += 200")
            next_frames(app)
            continue
        press(app, [KEYS.get(key, key)])
        # The page's top edge one gap below the view's top; End brings the last page's foot to
        # the view's foot at once (the web view's own End, which would glide on, is not kept).
        wanted = {page * pitch}
        if key == "End":
            wanted = {app.execute("const v = document.querySelector('.viewer');"
                                  f"return v.scrollHeight - v.clientHeight - {GAP}")}

        def arrived():
            return page_number(app) == str(page + 1) and view(app)["scrollTop"] in wanted
        try:
            app.wait_until(arrived, timeout=5)
        except TimeoutError:
            pytest.fail(f"after {key}: page {page_number(app)}, offset {view(app)['scrollTop']}, "
                        f"wanted page {page + 1} at {wanted}")
        # ... and stays there: nothing carries the column on.
        next_frames(app, 10)
        assert arrived(), (key, view(app)["scrollTop"], wanted)


PX_PER_PT = 96 / 72  # 100 % shows a page at its size on a 96-dpi screen


def test_zoom_buttons_and_select_set_the_scale(launch, twelve_pages):
    app = open_reader(launch, twelve_pages)
    sizes = [LETTER] * 12

    def zoom_out():
        click(app, 'button[aria-label="Zoom out"]')

    def zoom_in():
        click(app, 'button[aria-label="Zoom in"]')

    def width(shown):
        return fit_width(sizes, shown)

    def page(shown):
        return fit_page(sizes, shown)

    # Fit width shows Letter at 988 / 816 ≈ 121 %.
    steps = [  # action, the select's chosen text, scale in CSS pixels per point
        (zoom_in, "125%", 1.25 * PX_PER_PT),  # from the zoom the fit shows
        (zoom_in, "150%", 1.5 * PX_PER_PT),
        (zoom_out, "125%", 1.25 * PX_PER_PT),
        (zoom_out, "100%", PX_PER_PT),  # a Letter page 816 px wide
        (zoom_out, "75%", 0.75 * PX_PER_PT),
        (lambda: choose_zoom(app, "width"), "Fit width", width),
        (zoom_out, "100%", PX_PER_PT),  # ... out from 121 % is 100 %, not 75 %
        (lambda: choose_zoom(app, "page"), "Fit page", page),
        (lambda: choose_zoom(app, "50"), "50%", 0.5 * PX_PER_PT),
        (zoom_in, "67%", 0.67 * PX_PER_PT),  # a step that is not in the list is listed once
        (lambda: choose_zoom(app, "400"), "400%", 4 * PX_PER_PT),
        (lambda: press(app, ["Control", "0"]), "Fit width", width),
    ]
    menu = ["Fit width", "Fit page", "50%", "75%", "100%", "125%", "150%", "200%", "400%"]
    for action, chosen, scale in steps:
        action()
        options = menu + ([chosen] if chosen not in menu else [])
        app.wait_until(lambda: app.execute(
            "const select = document.querySelector('select[aria-label=\"Zoom level\"]');"
            "return [select.options[select.selectedIndex].text,"
            " [...select.options].map((o) => o.text)]") == [chosen, options])
        shown = assert_column(app, sizes, scale(view(app)) if callable(scale) else scale)
        if chosen == "100%":
            assert shown["pages"][0]["width"] == 816


def test_night_mode_bridges_with_the_filter_until_night_images_arrive(launch, twelve_pages):
    app = open_reader(launch, twelve_pages)
    app.wait_until(lambda: app.execute(
        "return [...document.querySelectorAll('img')].every((i) => i.complete)"))
    day = screenshot(app, "reader-day")

    def state():
        return app.execute("""const night = document.querySelector('button[title="Night mode"]');
          const images = (css) => [...document.querySelectorAll(css)].map(
            (i) => [i.className, i.getAttribute('src'), i.complete]);
          return {
            app: document.querySelector('#root > div').className,
            button: night.getAttribute('aria-label'),
            pressed: night.getAttribute('aria-pressed'),
            pages: images('.page-img'),
            thumbs: images('.thumb-img'),
            background: getComputedStyle(document.querySelector('.page')).backgroundColor};""")

    def switch(css: str = 'button[title="Night mode"]'):
        """Clicks, and reports the images as the next drawing shows them, before any image that
        the switch asks for can have arrived."""
        return app.execute_async("""const [css, done] = arguments;
            const images = [...document.querySelectorAll('.page-img, .thumb-img')];
            const root = document.querySelector('#root > div');
            const before = root.className;
            // Mutations are reported once the drawing that made them is complete.
            const watch = new MutationObserver(() => {
              if (root.className === before) return;
              watch.disconnect();
              done({
                same: images.every((i) => i.isConnected) &&
                      document.querySelectorAll('.page-img, .thumb-img').length === images.length,
                classes: [...document.querySelectorAll('.page-img, .thumb-img')].map(
                  (i) => i.className)});
            });
            watch.observe(document.body, {subtree: true, attributes: true, childList: true});
            document.querySelector(css).click();""", css)

    def settled(night: bool):
        def check():
            shown = state()
            return all(src.endswith("&night=1") == night and complete and
                       cls in ("page-img", "thumb-img")
                       for cls, src, complete in shown["pages"] + shown["thumbs"]) and shown
        return app.wait_until(check, timeout=20)

    # At once: the very images shown by day, through the filter.
    bridged = switch()
    assert bridged["same"]
    assert set(bridged["classes"]) == {"page-img page-img-dark", "thumb-img page-img-dark"}
    # Then each is replaced by its night image, drawn as it is.
    night = settled(True)
    assert night["app"] == "app dark"
    assert night["button"] == "Day" and night["pressed"] == "true"
    assert night["background"] == "rgb(17, 17, 17)"
    assert app.execute("return getComputedStyle(document.querySelector('.page-img')).filter") \
        == "none"
    dark = screenshot(app, "reader-night")

    # Back to day, the same in reverse.
    bridged = switch("button[aria-pressed='true'][title='Night mode']")
    assert bridged["same"]
    assert set(bridged["classes"]) == {"page-img page-img-light", "thumb-img page-img-light"}
    back = settled(False)
    assert back["app"] == "app"
    assert back["button"] == "Night" and back["pressed"] == "false"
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
