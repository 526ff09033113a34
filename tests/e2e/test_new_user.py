"""What a person meets in a first hour: the error banner of each tab, page labels wherever a page
is named, zoom kept per tab and about the view's centre, the reader's own context menu, tab keys,
full screen and the outline's current section."""
import math

import pytest

from pdf_writer import Bookmark, Link, write_pdf
from reader_ui import click, drop_files, go_to_page, press, wait_for_active_tab

F11, ESCAPE = "\ue03b", "\ue00c"
LABELS = "<< /Nums [0 << /S /r >> 2 << /S /D >>] >>"  # i, ii, then 1, 2, … from the third page


def _line(k: int) -> tuple[float, float, float, float]:
    baseline = 792 - 108 - 36 * k
    return (72, baseline - 6, 540, baseline + 22)


@pytest.fixture(scope="module")
def manual(tmp_path_factory):
    folder = tmp_path_factory.mktemp("new-user")
    lines = [["Contents", "Chapter four", "Guide"]] + [[f"Page {i + 1}"] for i in range(1, 12)]
    return write_pdf(
        folder / "manual.pdf", [(612, 792)] * 12, page_lines=lines, page_labels=LABELS,
        links={0: [Link(_line(1), "/A << /S /GoTo /D [{page 5} /Fit] >>"),
                   Link(_line(2), "/A << /S /URI /URI (https://pellam.example/guide) >>")]},
        outline=[Bookmark("Front", 0),
                 Bookmark("Chapter", 2, [Bookmark("Section", 5), Bookmark("Later", 9)])])


@pytest.fixture(scope="module")
def plain(tmp_path_factory):
    folder = tmp_path_factory.mktemp("plain")
    return [write_pdf(folder / f"{name}.pdf", [(612, 792)] * 6) for name in ("a", "b")]


def active_tab(app) -> str:
    return app.execute("return document.querySelector('.tab-active .tab-label').textContent")


def banner(app):
    return app.execute("const t = document.querySelector('.error .error-text'); return t && t.textContent")


def zoom_label(app) -> str:
    return app.execute("const s = document.querySelector('select[aria-label=\"Zoom level\"]');"
                       "return s.options[s.selectedIndex].textContent;")


def right_click(app, x: float, y: float) -> None:
    app.command("POST", "/actions", {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport"},
            {"type": "pointerDown", "button": 2}, {"type": "pointerUp", "button": 2}]}]})
    app.command("DELETE", "/actions")


def menu_items(app):
    return app.execute("const m = document.querySelector('.context-menu');"
                       "return m && [...m.querySelectorAll('[role=menuitem]')].map((i) => i.textContent)")


def test_banner_dismisses_and_stays_on_its_own_tab(launch, tmp_path, plain):
    app = launch()
    a, b = (tmp_path / p.name for p in plain)
    for source, copy in zip(plain, (a, b)):
        copy.write_bytes(source.read_bytes())
    drop_files(app, a, b)
    b.unlink()
    app.wait_until(lambda: banner(app) == "b.pdf was removed or renamed", timeout=20)
    # Ctrl+Shift+Tab goes to the previous tab, which shows no banner; Ctrl+Page Down comes back.
    press(app, ["Control", "Shift", "\ue004"])
    app.wait_until(lambda: active_tab(app) == "a.pdf")
    assert banner(app) is None
    press(app, ["Control", "PageDown"])
    app.wait_until(lambda: active_tab(app) == "b.pdf")
    assert banner(app) == "b.pdf was removed or renamed"
    click(app, ".error-dismiss")
    app.wait_until(lambda: banner(app) is None)
    # Alt+1 goes to the first tab.
    press(app, ["Alt", "1"])
    app.wait_until(lambda: active_tab(app) == "a.pdf")

    # A text file named .pdf: no tab of its own, so the banner stays on every tab until dismissed;
    # Escape on the banner dismisses it.
    text = tmp_path / "notes.pdf"
    text.write_text("just some notes\n")
    app.execute("window.__pellamHostEvent('file-drop', {paths: arguments[0]})", [str(text)])
    app.wait_until(lambda: banner(app) == "notes.pdf is not a PDF file", timeout=20)
    assert app.execute("const d = document.querySelector('.error details');"
                       "return [d.open, d.querySelector('summary').textContent,"
                       "  d.querySelector('.error-detail').textContent]") == [
        False, "Details", f"could not open {text}: the file is not a PDF (no PDF header)"]
    press(app, ["Control", "PageDown"])
    assert banner(app) == "notes.pdf is not a PDF file"
    app.execute("document.querySelector('.error-dismiss').focus()")
    press(app, ["Escape"])
    app.wait_until(lambda: banner(app) is None)


def test_page_labels_name_pages_and_the_outline_marks_the_section(launch, manual):
    app = launch()
    drop_files(app, manual)
    app.wait_until(lambda: app.execute(
        "return !!document.querySelector('.link[title=\"Go to page 4 (6)\"]')"), timeout=20)
    captions = app.execute("return [...document.querySelectorAll('.thumb-label')].map((t) => t.textContent)")
    assert captions[:6] == ["i (1)", "ii (2)", "1 (3)", "2 (4)", "3 (5)", "4 (6)"]
    app.execute("[...document.querySelectorAll('.sidebar [role=tab]')]"
                "  .find((t) => t.textContent === 'Contents').click()")
    go_to_page(app, 6)  # the label of the eighth page
    app.wait_until(lambda: app.execute(
        "const c = document.querySelector('.outline-title[aria-current=location]');"
        "return c && c.textContent") == "Section")
    go_to_page(app, 9)
    app.wait_until(lambda: app.execute(
        "const c = document.querySelector('.outline-title[aria-current=location]');"
        "return c && c.textContent") == "Later")
    # Back names where it goes by the page's label.
    assert app.execute("return document.querySelector('[aria-label=Back]').title") \
        == "Back to page 6 (8) (Alt+Left)"


def centre_point(app):
    """The page under the view's centre and where the centre lies in it, as fractions."""
    return app.execute("""
        const v = document.querySelector('.viewer').getBoundingClientRect();
        const x = v.left + v.width / 2, y = v.top + v.height / 2;
        for (const p of document.querySelectorAll('.page')) {
          const b = p.getBoundingClientRect();
          if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom)
            return [p.dataset.page, (x - b.left) / b.width, (y - b.top) / b.height, x, y];
        }
        return null;""")


def client_of(app, page, fx, fy):
    return app.execute("""const b = document.querySelector(`.page[data-page="${arguments[0]}"]`)
        .getBoundingClientRect(); return [b.left + arguments[1] * b.width, b.top + arguments[2] * b.height];""",
                       page, fx, fy)


def test_zoom_belongs_to_the_tab_and_keys_zoom_about_the_centre(launch, plain):
    app = launch()
    drop_files(app, *plain)
    go_to_page(app, 3)
    app.execute("document.querySelector('.viewer').scrollTop += 123")
    for _ in range(4):
        before = centre_point(app)
        shown = zoom_label(app)
        press(app, ["Control", "="])
        app.wait_until(lambda: zoom_label(app) != shown)
        app.wait_until(lambda: math.dist(client_of(app, *before[:3]), before[3:]) <= 10, timeout=5)
    zoomed = zoom_label(app)
    press(app, ["Control", "Shift", "\ue004"])
    app.wait_until(lambda: active_tab(app) == "a.pdf")
    assert zoom_label(app) == "Fit width"
    press(app, ["Control", "\ue004"])
    wait_for_active_tab(app, "b.pdf")
    assert zoom_label(app) == zoomed


def test_the_context_menu_is_the_readers_own(launch, manual):
    app = launch()
    drop_files(app, manual)
    app.execute("window.__notReloaded = true")
    page = app.execute("const b = document.querySelector('.viewer').getBoundingClientRect();"
                       "return [b.left + b.width / 2, b.top + b.height - 60]")
    right_click(app, *page)
    app.wait_until(lambda: menu_items(app) is not None)
    items = menu_items(app)
    assert items == ["Select all", "Back", "Forward", "Rotate left", "Rotate right",
                     "Document properties"]
    press(app, ["Escape"])
    app.wait_until(lambda: menu_items(app) is None)

    # With a selection: Copy and Find; over a link: where it goes.
    app.wait_until(lambda: app.execute(
        "return !!document.querySelector('.page[data-page=\"1\"] .text-layer span')"), timeout=20)
    press(app, ["Control", "a"])
    app.wait_until(lambda: "Contents" in app.execute("return getSelection().toString()"))
    app.wait_until(lambda: app.execute(
        "return !!document.querySelector('.link[title=\"Go to page 4 (6)\"]')"), timeout=20)
    link = app.execute("""const b = document.querySelector('.link[title="Go to page 4 (6)"]')
        .getBoundingClientRect(); return [b.left + 10, b.top + b.height / 2]""")
    right_click(app, *link)
    app.wait_until(lambda: menu_items(app) is not None)
    items = menu_items(app)
    assert items[0] == "Go to page 4 (6)"
    assert "Copy" in items and 'Find "Contents Chapter four Guide"' in items and "Reload" not in items
    click(app, ".context-menu [role=menuitem]")
    app.wait_until(lambda: app.execute("return document.querySelector('.page-input').value") == "4")
    assert app.execute("return window.__notReloaded === true")


def test_full_screen_keeps_sidebar_and_banner_away_until_asked(launch, plain, tmp_path):
    app = launch()
    drop_files(app, plain[0])
    assert app.execute("return !!document.querySelector('.sidebar')")
    app.execute("window.__pellamHostEvent('file-drop', {paths: arguments[0]})", [str(tmp_path / "gone.pdf")])
    app.wait_until(lambda: banner(app) == "gone.pdf could not be found.", timeout=20)
    press(app, [F11])
    app.wait_until(lambda: app.execute("return document.querySelector('.app').classList.contains('fullscreen')"))
    assert app.execute("return [!!document.querySelector('.sidebar'), !!document.querySelector('.error'),"
                       " !!document.querySelector('.error-indicator')]") == [False, False, True]
    app.command("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "actions": [
        {"type": "pointerMove", "x": 400, "y": 0, "origin": "viewport"}]}]})
    app.command("DELETE", "/actions")
    app.wait_until(lambda: app.execute(
        "return document.querySelector('.toolbar').getBoundingClientRect().bottom") > 0)
    click(app, "button[aria-label='Sidebar']")
    app.wait_until(lambda: app.execute("return !!document.querySelector('.sidebar')"))
    press(app, [F11])
    app.wait_until(lambda: not app.execute("return document.querySelector('.app').classList.contains('fullscreen')"))
    assert app.execute("return [!!document.querySelector('.sidebar'), !!document.querySelector('.error')]") \
        == [True, True]
