"""Page text: a drag over a page selects its text in reading order wherever it starts and ends
(on glyphs, in the margins, below the text, across pages), a double click selects a word and a
triple click the line, Shift+click extends, Ctrl+A selects the current page's text, and Ctrl+C
puts the plain text on the clipboard with its line breaks, as the primary selection holds it; on
a page turned by /Rotate the find box and the text sit on the glyphs as drawn."""
import shutil
import subprocess

import pytest

from pdf_writer import write_pdf
from reader_ui import click, drop_files, next_frames, png_pixels, press, type_text

PAGE_ONE = ["Alpha beta gamma", "delta epsilon zeta", "eta theta iota"]
PAGE_TWO = ["Second page words"]
TURNED = ["Sideways words"]
SHORT_ONE = ["Dahlia ember glade", "Harbor iris jetty", "Kelp lumen moss"]
SHORT_TWO = ["Nectar opal quill", "Raven sorrel tide"]
ARABIC = ["أنواع الخلايا في الجسم", "سنة 2020 م", "Andreas Gal"]


@pytest.fixture(scope="module")
def text_pdf(tmp_path_factory):
    return write_pdf(tmp_path_factory.mktemp("text") / "text.pdf", [(612, 792)] * 2,
                     page_lines=[PAGE_ONE, PAGE_TWO])


@pytest.fixture(scope="module")
def short_pdf(tmp_path_factory):
    """Two short pages of short lines, both in view at once."""
    return write_pdf(tmp_path_factory.mktemp("short") / "short.pdf", [(800, 230)] * 2,
                     page_lines=[SHORT_ONE, SHORT_TWO])


@pytest.fixture(scope="module")
def arabic_pdf(tmp_path_factory):
    """A line of Arabic over a line of Latin text, drawn by the desktop's text renderer (whose
    PDF lists the Arabic glyphs as drawn, not as read)."""
    if not shutil.which("pango-view"):
        pytest.skip("pango-view is not installed")
    folder = tmp_path_factory.mktemp("arabic")
    (folder / "lines.txt").write_text("\n".join(ARABIC) + "\n", encoding="utf-8")
    subprocess.run(["pango-view", "--no-display", "--font=DejaVu Sans 14",
                    f"--output={folder / 'arabic.pdf'}", str(folder / "lines.txt")], check=True)
    return folder / "arabic.pdf"


@pytest.fixture(scope="module")
def turned_pdf(tmp_path_factory):
    """Page 1 turned a quarter clockwise by its /Rotate, so its text runs down the page."""
    if not shutil.which("qpdf"):
        pytest.skip("qpdf is not installed")
    folder = tmp_path_factory.mktemp("turned")
    upright = write_pdf(folder / "upright.pdf", [(612, 792)] * 2, page_lines=[TURNED, PAGE_TWO])
    turned = folder / "turned.pdf"
    subprocess.run(["qpdf", "--rotate=+90:1", str(upright), str(turned)], check=True)
    return turned


@pytest.fixture
def open_pdf(launch):
    """Opens a document in a fresh program and waits for page 1's text layer."""
    def start(path):
        if not shutil.which("xclip"):
            pytest.skip("xclip is not installed")
        app = launch()
        drop_files(app, path)
        app.wait_until(lambda: app.execute(
            "return !!document.querySelector('.page[data-page=\"1\"] .text-layer span')"), timeout=20)
        next_frames(app)
        return app
    return start


def clipboard(app, name: str = "clipboard") -> str | None:
    """The text of a selection (the clipboard, or the primary selection) on the program's display;
    None while nobody holds it."""
    read = subprocess.run(["xclip", "-o", "-selection", name], env=app.env,
                          capture_output=True, timeout=10)
    return read.stdout.decode() if read.returncode == 0 else None


def copy(app) -> str | None:
    """Presses Ctrl+C and reads the clipboard once it has changed (or after a while, for a copy
    of the same text again)."""
    before = clipboard(app)
    press(app, ["Control", "c"])
    try:
        app.wait_until(lambda: clipboard(app) != before, timeout=3)
    except TimeoutError:
        pass
    return clipboard(app)


def run_boxes(app, page: int):
    """The client boxes of a page's runs, turned as drawn: [left, top, right, bottom]."""
    return app.execute("""
        return [...document.querySelectorAll(`.page[data-page="${arguments[0]}"] .text-layer span`)]
          .map((run) => { const b = run.getBoundingClientRect();
                          return [b.left, b.top, b.right, b.bottom]; });""", page)


def word_box(app, page: int, run: int, word: str):
    """The client box of `word` within a run's text."""
    return app.execute("""
        const [page, index, word] = arguments;
        const run = document.querySelectorAll(`.page[data-page="${page}"] .text-layer span`)[index];
        const range = document.createRange();
        const at = run.textContent.indexOf(word);
        range.setStart(run.firstChild, at);
        range.setEnd(run.firstChild, at + word.length);
        const b = range.getBoundingClientRect();
        return [b.left, b.top, b.right, b.bottom];""", page, run, word)


def pointer(app, actions):
    app.command("POST", "/actions", {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
        "actions": actions}]})
    app.command("DELETE", "/actions")


def move(x: float, y: float, duration: int = 0):
    return {"type": "pointerMove", "duration": duration, "x": round(x), "y": round(y),
            "origin": "viewport"}


DOWN = {"type": "pointerDown", "button": 0}
UP = {"type": "pointerUp", "button": 0}


def selection(app) -> str:
    return app.execute("return document.getSelection().toString()")


def test_drag_double_click_and_select_all_copy_the_page_text(open_pdf, text_pdf):
    app = open_pdf(text_pdf)
    first, second = run_boxes(app, 1)[:2]
    scroll_before = app.execute("const v = document.querySelector('.viewer');"
                                "return [v.scrollLeft, v.scrollTop]")

    # From just inside the first glyph of line 1 to just inside the last glyph of line 2.
    pointer(app, [move(first[0] + 1, (first[1] + first[3]) / 2), DOWN,
                  move(second[2] - 1, (second[1] + second[3]) / 2, duration=300), UP])
    assert copy(app) == "Alpha beta gamma\ndelta epsilon zeta"
    # The drag selected; it neither scrolled the column nor dragged the image away.
    assert app.execute("const v = document.querySelector('.viewer');"
                       "return [v.scrollLeft, v.scrollTop]") == scroll_before

    left, top, right, bottom = word_box(app, 1, 0, "beta")
    centre = move((left + right) / 2, (top + bottom) / 2)
    pointer(app, [centre, DOWN, UP, DOWN, UP])
    assert selection(app) == "beta"
    assert copy(app) == "beta"

    press(app, ["Control", "a"])
    assert copy(app) == "\n".join(PAGE_ONE)
    # The toolbar and the other page are no part of it.
    assert "Open" not in selection(app) and "Second" not in selection(app)

    # The runs are the page's accessible text; the image is decoration, the page a region.
    assert app.execute("""
        const page = document.querySelector('.page[data-page="1"]');
        return [page.getAttribute('role'), page.getAttribute('aria-label'),
                page.querySelector('img').alt];""") == ["region", "Page 1", ""]


def test_night_mode_keeps_selection_and_copy(open_pdf, text_pdf):
    app = open_pdf(text_pdf)
    click(app, 'button[title="Night mode"]')
    app.wait_until(lambda: app.execute(
        "return !!document.querySelector('.app.dark .page-img[src$=\"&night=1\"]')"), timeout=20)
    left, top, right, bottom = word_box(app, 1, 1, "epsilon")
    pointer(app, [move((left + right) / 2, (top + bottom) / 2), DOWN, UP, DOWN, UP])
    assert copy(app) == "epsilon"
    # The selection is drawn: a translucent colour of its own over the dark page.
    colour = app.execute("""
        const run = document.querySelector('.page[data-page="1"] .text-layer span');
        return getComputedStyle(run, '::selection').backgroundColor;""")
    assert colour not in ("", "transparent", "rgba(0, 0, 0, 0)")


def on_page(app, page: int, script: str):
    """The client box `script` gives, [left, top, right, bottom], measured from the page's
    top-left corner (the column moves when the find bar opens above it)."""
    return app.execute(f"""
        const page = document.querySelector(`.page[data-page="${{arguments[0]}}"]`)
          .getBoundingClientRect();
        const b = (() => {{ {script} }})();
        return [b.left - page.left, b.top - page.top, b.right - page.left, b.bottom - page.top];""",
        page)


def first_hit(app, page: int, query: str):
    """Finds `query` and gives the box of the first highlight on `page`, as `on_page` does."""
    press(app, ["Control", "f"])
    type_text(app, query)
    app.wait_until(lambda: app.execute(
        f"return !!document.querySelector('.page[data-page=\"{page}\"] .hit')"), timeout=20)
    next_frames(app)
    return on_page(app, page, f"return document.querySelector('.page[data-page=\"{page}\"] .hit')"
                              ".getBoundingClientRect();")


def ink_box(app, page: int):
    """The box of the dark pixels drawn inside a page, from a screenshot, measured from the
    page's top-left corner."""
    box = app.execute("""const b = document.querySelector(`.page[data-page="${arguments[0]}"]`)
                           .getBoundingClientRect();
                         return [b.left, b.top, b.right, b.bottom];""", page)
    _, _, pixels = png_pixels(app.screenshot("text-layer-turned").read_bytes())
    left, top = max(0, round(box[0]) + 2), max(0, round(box[1]) + 2)
    right, bottom = min(len(pixels[0]), round(box[2]) - 2), min(len(pixels), round(box[3]) - 2)
    dark = [(x, y) for y in range(top, bottom) for x in range(left, right)
            if sum(pixels[y][x]) < 3 * 128]
    assert dark, "no text drawn on the page"
    xs, ys = [x for x, _ in dark], [y for _, y in dark]
    return [min(xs) - box[0], min(ys) - box[1], max(xs) + 1 - box[0], max(ys) + 1 - box[1]]


def test_find_box_and_text_sit_on_the_glyphs_of_a_turned_page(open_pdf, turned_pdf):
    app = open_pdf(turned_pdf)
    # The turned page is shown landscape, its one line running down the page.
    width, height = app.execute("""const b = document.querySelector('.page[data-page="1"]')
                                     .getBoundingClientRect(); return [b.width, b.height];""")
    assert width > height
    ink = ink_box(app, 1)
    assert ink[3] - ink[1] > 3 * (ink[2] - ink[0])
    font_px = ink[2] - ink[0]  # about the height of the line's letters

    run = on_page(app, 1, "return document.querySelector('.page[data-page=\"1\"] .text-layer span')"
                          ".getBoundingClientRect();")
    for edge in range(4):
        assert run[edge] == pytest.approx(ink[edge], abs=0.6 * font_px), (run, ink)
    # The selection is the line's text, and it lies over the glyphs.
    press(app, ["Control", "a"])
    assert copy(app) == "Sideways words"
    selected = on_page(app, 1, "return document.getSelection().getRangeAt(0).getBoundingClientRect();")
    for edge in range(4):
        assert selected[edge] == pytest.approx(ink[edge], abs=0.6 * font_px), (selected, ink)

    hit = first_hit(app, 1, "Sideways")
    # Across the line it covers the glyphs; along it, the first word from where the line begins.
    assert hit[0] == pytest.approx(ink[0], abs=0.3 * font_px), (hit, ink)
    assert hit[2] == pytest.approx(ink[2], abs=0.3 * font_px), (hit, ink)
    assert hit[1] == pytest.approx(ink[1], abs=0.3 * font_px), (hit, ink)
    assert ink[1] + 0.3 * (ink[3] - ink[1]) < hit[3] < ink[3] - 0.2 * (ink[3] - ink[1])
    # The highlight lets the pointer through to the text under it.
    assert app.execute("""const b = document.querySelector('.page[data-page="1"] .hit')
          .getBoundingClientRect();
        const under = document.elementFromPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        return under.closest('.text-layer') !== null;""")


def page_box(app, page: int):
    return app.execute("""const b = document.querySelector(`.page[data-page="${arguments[0]}"]`)
                            .getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom];""",
                       page)


def test_drags_from_and_to_anywhere_select_in_reading_order(open_pdf, short_pdf):
    app = open_pdf(short_pdf)
    app.wait_until(lambda: app.execute(
        "return !!document.querySelector('.page[data-page=\"2\"] .text-layer span')"), timeout=20)
    one, two = page_box(app, 1), page_box(app, 2)
    assert two[3] < app.execute("return window.innerHeight"), "both pages in view"
    runs_one, runs_two = run_boxes(app, 1), run_boxes(app, 2)

    def middle(box):
        return (box[1] + box[3]) / 2

    def word_start(page, run, word):
        left, top, _, bottom = word_box(app, page, run, word)
        return move(left + 1, (top + bottom) / 2)

    def drag(start, end):
        pointer(app, [start, DOWN, move((start["x"] + end["x"]) / 2, (start["y"] + end["y"]) / 2,
                                        duration=100), {**end, "duration": 200}, UP])

    right_margin = lambda y: move(one[2] - 8, y)  # noqa: E731
    cases = [
        ("from a word to the right margin beside a later line",
         word_start(1, 0, "ember"), right_margin(middle(runs_one[2])),
         "ember glade\nHarbor iris jetty\nKelp lumen moss"),
        ("from a word to the empty area below the text",
         word_start(1, 1, "iris"), move((one[0] + one[2]) / 2, one[3] - 6),
         "iris jetty\nKelp lumen moss"),
        ("from the left margin beside a line to the right margin of the next",
         move(one[0] + 6, middle(runs_one[1])), right_margin(middle(runs_one[2])),
         "Harbor iris jetty\nKelp lumen moss"),
        ("across the page break",
         word_start(1, 2, "lumen"), move(two[2] - 8, middle(runs_two[0])),
         "lumen moss\nNectar opal quill"),
        ("upwards, from the gap between the pages into a line",
         move((one[0] + one[2]) / 2, one[3] + 3), word_start(1, 2, "moss"),
         "moss"),
    ]
    for what, start, end, expected in cases:
        drag(start, end)
        assert copy(app) == expected, what
        # The web view reads the selection the same way, and offers it as the primary selection
        # (pasted by a middle click elsewhere), which puts a blank line between pages.
        assert selection(app) == expected, what
        app.wait_until(lambda: clipboard(app, "primary") == expected.replace("\n", "\n\n")
                       if "page break" in what else clipboard(app, "primary") == expected,
                       timeout=5)

    # Three presses take the line; two the word, and Shift+click stretches from it.
    iris = word_start(1, 1, "iris")
    pointer(app, [iris, DOWN, UP, DOWN, UP, DOWN, UP])
    assert copy(app) == "Harbor iris jetty"
    pointer(app, [iris, DOWN, UP, DOWN, UP])
    assert selection(app) == "iris"
    app.command("POST", "/actions", {"actions": [
        {"type": "key", "id": "keys", "actions": [{"type": "pause"}, {"type": "keyDown", "value": "\ue008"},
                                                 {"type": "pause"}, {"type": "pause"},
                                                 {"type": "keyUp", "value": "\ue008"}]},
        {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
         "actions": [right_margin(middle(runs_one[2])), {"type": "pause"}, DOWN, UP,
                     {"type": "pause"}]}]})
    app.command("DELETE", "/actions")
    assert copy(app) == "iris jetty\nKelp lumen moss"
    # A single click elsewhere drops the selection.
    pointer(app, [move(one[0] + 6, one[3] - 6), DOWN, UP])
    assert selection(app) == ""

    # On a page the view turns, the press finds its place through the turn.
    press(app, ["Control", "ArrowRight"])
    app.wait_until(lambda: app.execute(
        "return !!document.querySelector('.page-overlay[data-rotation=\"90\"] .text-layer span')"),
        timeout=20)
    next_frames(app)
    left, top, right, bottom = word_box(app, 1, 1, "iris")
    pointer(app, [move((left + right) / 2, (top + bottom) / 2), DOWN, UP, DOWN, UP, DOWN, UP])
    assert copy(app) == "Harbor iris jetty"


def test_right_to_left_lines_copy_as_they_are_read(open_pdf, arabic_pdf):
    app = open_pdf(arabic_pdf)
    # Each line is one run, whole words in the order they are read.
    assert [text for text in app.execute(
        "return [...document.querySelectorAll('.text-layer span')].map((s) => s.textContent)")] \
        == ARABIC
    press(app, ["Control", "a"])
    assert copy(app) == "\n".join(ARABIC)
    assert selection(app) == "\n".join(ARABIC)
