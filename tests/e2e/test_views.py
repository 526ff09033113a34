"""Ways of viewing: Ctrl+wheel and pinch zoom about the pointer, turning the view, two-page
spreads, full screen (F11) and the presentation (F5)."""
import re
import shutil
import subprocess
import time

import pytest

from pdf_writer import write_pdf
from reader_ui import (choose_from_menu, click, drop_files, go_to_page, next_frames, page_number,
                       press, wait_for_page)
from test_text_layer import TURNED, PAGE_TWO, first_hit, ink_box, on_page

# WebDriver's codes for the keys these tests press.
LEFT, UP, RIGHT, DOWN = "\ue012", "\ue013", "\ue014", "\ue015"
PAGE_UP, PAGE_DOWN, BACKSPACE, SPACE = "\ue00e", "\ue00f", "\ue003", "\ue00d"
HOME, END, ESCAPE, F5, F11, CONTROL = "\ue011", "\ue010", "\ue00c", "\ue035", "\ue03b", "\ue009"


@pytest.fixture(scope="module")
def letters(tmp_path_factory):
    return write_pdf(tmp_path_factory.mktemp("views") / "letters.pdf", [(612, 792)] * 7)


@pytest.fixture(scope="module")
def sideways_scan(tmp_path_factory):
    """A landscape scan of an upright page: page 1 is turned a quarter clockwise by its /Rotate,
    so its text runs down the page; pages 2 and 3 are upright."""
    if not shutil.which("qpdf"):
        pytest.skip("qpdf is not installed")
    folder = tmp_path_factory.mktemp("scan")
    upright = write_pdf(folder / "upright.pdf", [(612, 792)] * 3,
                        page_lines=[TURNED, PAGE_TWO, ["Third"]])
    turned = folder / "scan.pdf"
    subprocess.run(["qpdf", "--rotate=+90:1", str(upright), str(turned)], check=True)
    return turned


def page_box(app, number):
    """Page `number`'s client box: [left, top, width, height]."""
    return app.execute("""const b = document.querySelector(`.page[data-page="${arguments[0]}"]`)
                            .getBoundingClientRect(); return [b.left, b.top, b.width, b.height];""",
                       number)


def zoom_label(app):
    return app.execute("const s = document.querySelector('select[aria-label=\"Zoom level\"]');"
                       "return s.options[s.selectedIndex].textContent;")


def record_image_requests(app):
    """From now on, every page image address the page asks for is kept in window.__asked."""
    app.execute("""
        window.__asked = [];
        const setter = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src').set;
        if (!window.__recording) {
          window.__recording = true;
          Object.defineProperty(HTMLImageElement.prototype, 'src', {
            set(value) { if (String(value).startsWith('pdftile:')) window.__asked.push(String(value));
                         setter.call(this, value); },
            get() { return this.getAttribute('src') || ''; }, configurable: true });
        }""")


def wheel(app, x, y, deltas, interval_ms=10):
    """Ctrl+wheel events at client point (x, y) over the column, `interval_ms` apart."""
    app.execute_async("""
        const [x, y, deltas, interval, done] = arguments;
        const viewer = document.querySelector('.viewer');
        let i = 0;
        const next = () => {
          if (i === deltas.length) return done(null);
          viewer.dispatchEvent(new WheelEvent('wheel', {deltaY: deltas[i++], deltaMode: 0,
            clientX: x, clientY: y, ctrlKey: true, bubbles: true, cancelable: true}));
          setTimeout(next, interval);
        };
        next();""", x, y, deltas, interval_ms)
    next_frames(app, 3)


def test_ctrl_wheel_zooms_about_the_pointer_and_asks_for_images_once_settled(launch, letters):
    app = launch()
    drop_files(app, letters)
    go_to_page(app, 3)
    left, top, width, height = page_box(app, 3)
    x, y = left + 0.3 * width, top + 0.4 * height

    def drift():
        """How far the point of page 3 that was under the pointer now stands from it."""
        l, t, w, h = page_box(app, 3)
        return abs(l + 0.3 * w - x), abs(t + 0.4 * h - y), w

    # One notch in: about ×1.1, the point stays put.
    wheel(app, x, y, [-100])
    dx, dy, new_width = drift()
    assert dx < 3 and dy < 3
    assert new_width / width == pytest.approx(1.1, abs=0.01)
    assert zoom_label(app) == f"{round(new_width / (612 * 96 / 72) * 100)}%"
    # Two more notches in, then out again in pinch-sized fractional steps (the page stays wider
    # than the view, so that the column can scroll the point back under the pointer).
    wheel(app, x, y, [-100, -100])
    dx, dy, _ = drift()
    assert dx < 3 and dy < 3
    wheel(app, x, y, [3.5] * 20)
    dx, dy, _ = drift()
    assert dx < 3 and dy < 3

    # A burst of 20 events: the images are asked for once, at the width the zoom settled at.
    app.wait_until(lambda: app.execute(
        "return [...document.querySelectorAll('.page img')].every((i) => i.complete)"))
    record_image_requests(app)
    wheel(app, x, y, [-12.5] * 20, interval_ms=15)
    app.wait_until(lambda: app.execute(
        "return [...document.querySelectorAll('.page img')].every((i) => i.complete &&"
        " i.naturalWidth === Math.round(i.closest('.page').getBoundingClientRect().width"
        " * devicePixelRatio))"), timeout=20)
    asked = app.execute("return window.__asked")
    shown = app.execute("""return Object.fromEntries([...document.querySelectorAll('.page')].map(
        (p) => [p.dataset.page, Math.round(p.getBoundingClientRect().width * devicePixelRatio)]))""")
    assert asked, "nothing was asked for after the zoom"
    # Once still, the view also loads its pages ahead at the zoom steps either side.
    ratio = app.execute("return devicePixelRatio")
    settled = shown["3"] / (612 * 96 / 72 * ratio)
    steps = [0.25, 0.33, 0.5, 0.67, 0.75, 1, 1.25, 1.5, 2, 3, 4, 6]
    beside = [next((z for z in steps if z > settled + 0.001), None),
              next((z for z in reversed(steps) if z < settled - 0.001), None)]
    ahead = {round(612 * 96 / 72 * z * ratio) for z in beside if z is not None}
    for url in asked:
        page, asked_width = re.search(r"/(\d+)\?w=(\d+)", url).groups()
        assert int(asked_width) == shown[str(int(page) + 1)] or int(asked_width) in ahead, (url, shown)
    assert len(asked) == len(set(asked))
    dx, dy, _ = drift()
    assert dx < 3 and dy < 3
    # The zoom steps go on from the custom zoom.
    before = page_box(app, 3)[2]
    press(app, [CONTROL, "="])
    app.wait_until(lambda: page_box(app, 3)[2] > before + 10)
    assert zoom_label(app) in ("200%", "300%")


def test_a_real_wheel_notch_with_ctrl_zooms(launch, letters):
    app = launch()
    drop_files(app, letters)
    left, top, width, height = page_box(app, 1)
    window = app.windows_titled("letters.pdf - Pellam PDF")[0]
    xdotool = lambda *args: subprocess.run(["xdotool", *args], env=app.env, check=True)  # noqa
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=app.env,
                              capture_output=True, text=True, check=True).stdout
    origin = dict(line.split("=") for line in geometry.split())
    at = (int(origin["X"]) + int(left + width / 2), int(origin["Y"]) + int(top + height / 3))
    xdotool("mousemove", str(at[0]), str(at[1]))
    xdotool("keydown", "ctrl")
    xdotool("click", "4")
    xdotool("keyup", "ctrl")
    app.wait_until(lambda: page_box(app, 1)[2] > width * 1.02)
    assert page_box(app, 1)[2] / width == pytest.approx(1.1, abs=0.03)


def test_turning_a_sideways_scan_shows_it_upright_and_sharp(launch, sideways_scan):
    app = launch()
    drop_files(app, sideways_scan)
    go_to_page(app, 3)
    third = page_box(app, 3)[1]
    press(app, [CONTROL, LEFT])
    # The reading position is kept.
    assert page_number(app) == "3"
    assert page_box(app, 3)[1] == pytest.approx(third, abs=4)
    go_to_page(app, 1)
    _, _, width, height = page_box(app, 1)
    assert height > width  # upright again

    # The image is drawn turned by the engine at the box's own width: pixel for pixel.
    app.wait_until(lambda: app.execute(
        "const img = document.querySelector('.page[data-page=\"1\"] img');"
        "return img.complete && img.src.includes('&r=270') &&"
        " img.naturalWidth === Math.round(img.closest('.page').getBoundingClientRect().width"
        " * devicePixelRatio);"), timeout=20)
    next_frames(app)
    ink = ink_box(app, 1)
    assert ink[2] - ink[0] > 3 * (ink[3] - ink[1])  # the line runs across
    font_px = ink[3] - ink[1]

    hit = first_hit(app, 1, "Sideways")
    # Across the line it covers the glyphs; along it, the first word from where the line begins.
    assert hit[0] == pytest.approx(ink[0], abs=0.3 * font_px), (hit, ink)
    assert hit[1] == pytest.approx(ink[1], abs=0.3 * font_px), (hit, ink)
    assert hit[3] == pytest.approx(ink[3], abs=0.3 * font_px), (hit, ink)
    assert ink[0] + 0.3 * (ink[2] - ink[0]) < hit[2] < ink[2] - 0.2 * (ink[2] - ink[0])
    # The text layer turns with the page: its run lies over the line.
    run = on_page(app, 1, "return document.querySelector('.page[data-page=\"1\"] .text-layer span')"
                          ".getBoundingClientRect();")
    for edge in range(4):
        assert run[edge] == pytest.approx(ink[edge], abs=0.6 * font_px), (run, ink)

    # The turn belongs to the tab and comes back with the document.
    press(app, [ESCAPE])
    app.execute("document.querySelector('.viewer').focus()")
    choose_from_menu(app, "Rotate right")
    app.wait_until(lambda: page_box(app, 1)[2] > page_box(app, 1)[3])
    choose_from_menu(app, "Rotate right")
    app.wait_until(lambda: app.execute(
        "return document.querySelector('.page[data-page=\"1\"] img').src.includes('&r=90')"))


def test_spreads_put_pages_side_by_side_after_the_cover(launch, letters):
    app = launch()
    drop_files(app, letters)
    app.execute("document.querySelector('.viewer').focus()")
    press(app, ["d"])
    app.wait_until(lambda: page_box(app, 2)[1] == page_box(app, 3)[1])
    one, two, three = page_box(app, 1), page_box(app, 2), page_box(app, 3)
    viewer = app.execute("const b = document.querySelector('.viewer');"
                         "const r = b.getBoundingClientRect(); return [r.left, b.clientWidth];")
    # The cover alone and centred; the pair side by side, 16 px apart, centred, filling the width.
    assert one[1] < two[1]
    assert one[0] - viewer[0] + one[2] / 2 == pytest.approx(viewer[1] / 2, abs=2)
    assert three[0] - (two[0] + two[2]) == pytest.approx(16, abs=1)
    assert (two[0] - viewer[0]) == pytest.approx(viewer[0] + viewer[1] - (three[0] + three[2]), abs=2)
    assert two[0] - viewer[0] == pytest.approx(16, abs=2)  # fit width fits the pair
    # The page keys still step by page; images stay pixel for pixel.
    go_to_page(app, 2)
    press(app, ["n"])
    wait_for_page(app, 3)
    app.wait_until(lambda: app.execute(
        "const img = document.querySelector('.page[data-page=\"3\"] img');"
        "return img.complete && img.naturalWidth === Math.round("
        "img.closest('.page').getBoundingClientRect().width * devicePixelRatio);"), timeout=20)
    # Without the cover, pages 1 and 2 pair.
    choose_from_menu(app, "Cover")
    app.wait_until(lambda: page_box(app, 1)[1] == page_box(app, 2)[1])
    press(app, ["d"])
    app.wait_until(lambda: page_box(app, 1)[1] < page_box(app, 2)[1])


def window_size(app):
    window = app.windows_titled("letters.pdf - Pellam PDF")[0]
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=app.env,
                              capture_output=True, text=True, check=True).stdout
    values = dict(line.split("=") for line in geometry.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])


def screen_size(app):
    return tuple(app.execute("return [screen.width, screen.height]"))


def toolbar_bottom(app):
    return app.execute("return document.querySelector('.toolbar').getBoundingClientRect().bottom")


def test_f11_makes_the_window_full_screen_and_escape_leaves_it(launch, letters):
    app = launch()
    drop_files(app, letters)
    windowed = window_size(app)
    assert windowed != screen_size(app)
    press(app, [F11])
    app.wait_until(lambda: window_size(app) == screen_size(app))
    app.wait_until(lambda: toolbar_bottom(app) <= 0)
    # The pointer at the top edge brings the toolbar back; away below it, it hides again.
    app.command("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "actions": [
        {"type": "pointerMove", "x": 400, "y": 1, "origin": "viewport"}]}]})
    app.wait_until(lambda: toolbar_bottom(app) > 0)
    app.command("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "actions": [
        {"type": "pointerMove", "x": 400, "y": 600, "origin": "viewport"}]}]})
    app.wait_until(lambda: toolbar_bottom(app) <= 0)
    app.command("DELETE", "/actions")
    press(app, [ESCAPE])
    app.wait_until(lambda: window_size(app) == windowed)
    app.wait_until(lambda: toolbar_bottom(app) > 0)
    press(app, [F11])
    app.wait_until(lambda: window_size(app) == screen_size(app))
    press(app, [F11])
    app.wait_until(lambda: window_size(app) == windowed)


def presented(app):
    """The page the presentation shows and whether its image is in, or None without one."""
    return app.execute("""const p = document.querySelector('.presentation-page');
        if (!p) return null; const img = p.querySelector('img');
        return [+p.dataset.page, !!img && img.complete && img.naturalWidth > 0];""")


def test_f5_presents_one_page_at_a_time(launch, letters):
    app = launch()
    drop_files(app, letters)
    windowed = window_size(app)
    go_to_page(app, 2)
    press(app, [F5])
    app.wait_until(lambda: presented(app) == [2, True], timeout=20)
    app.wait_until(lambda: window_size(app) == screen_size(app))
    box = app.execute("const b = document.querySelector('.presentation-page').getBoundingClientRect();"
                      "return [b.top, b.height, innerHeight, getComputedStyle("
                      "document.querySelector('.presentation')).backgroundColor];")
    assert box[0] == pytest.approx(0, abs=1) and box[1] == pytest.approx(box[2], abs=1)
    assert box[3] == "rgb(0, 0, 0)"
    for keys, page in [([SPACE], 3), ([RIGHT], 4), ([DOWN], 5), ([PAGE_DOWN], 6), ([LEFT], 5),
                       ([UP], 4), ([PAGE_UP], 3), ([BACKSPACE], 2), ([END], 7), ([HOME], 1)]:
        press(app, keys)
        assert presented(app)[0] == page, keys
    # The next page's image is loaded ahead, so a step shows it at once.
    time.sleep(1)
    press(app, [SPACE])
    next_frames(app, 1)
    assert presented(app) == [2, True]
    click(app, ".presentation")
    app.wait_until(lambda: presented(app)[0] == 3)
    # The pointer and the bar hide after two seconds still.
    app.wait_until(lambda: app.execute(
        "return getComputedStyle(document.querySelector('.presentation')).cursor === 'none'"),
        timeout=5)
    press(app, [ESCAPE])
    app.wait_until(lambda: presented(app) is None)
    wait_for_page(app, 3)
    app.wait_until(lambda: window_size(app) == windowed)
