"""The window's chrome in the real program: icon buttons with names and tooltips, the main menu
(F10), the keyboard shortcuts and About dialogs, narrow windows, the desktop's dark style, the
window's own keys, and a sharp toolbar at a screen scale of 2."""
import os
import subprocess
from pathlib import Path

import pytest

from harness import WebDriverError, program_path, stop_process
from pdf_writer import write_pdf
from reader_ui import choose_from_menu, click, drop_files, png_pixels, press, screenshot
from test_one_window import session_bus  # noqa: F401 (a fixture)

ESCAPE, F9, F10 = "\ue00c", "\ue039", "\ue03a"
ARROW_DOWN = "\ue015"


@pytest.fixture(scope="module")
def document(tmp_path_factory):
    return write_pdf(tmp_path_factory.mktemp("chrome") / "chrome.pdf", [(612, 792)] * 12)


def open_reader(launch, document, *args, env=None, width=1280):
    app = launch(*args, env=env)
    app.command("POST", "/window/rect", {"width": width, "height": 800})
    app.wait_until(lambda: app.execute("return window.innerWidth") == width)
    drop_files(app, document)
    app.wait_until(lambda: app.execute("return !!document.querySelector('.page-input')"))
    return app


def toolbar_buttons(app):
    return app.execute("""return [...document.querySelectorAll('.toolbar button')].map((b) => ({
        name: b.getAttribute('aria-label'), title: b.title, words: b.textContent.trim(),
        icon: !!b.querySelector('svg')}))""")


def menu_labels(app):
    return app.execute("return [...document.querySelectorAll('[role=menu] .menu-label')]"
                       ".map((e) => e.textContent)")


def test_toolbar_buttons_are_icons_with_names_and_tooltips(launch, document):
    app = open_reader(launch, document)
    buttons = toolbar_buttons(app)
    names = [b["name"] for b in buttons]
    assert names == ["Open", "Sidebar", "Back", "Forward", "Zoom out", "Zoom in", "Find", "Print",
                     "Night", "Main menu"]
    assert all(b["icon"] and b["title"] for b in buttons)
    assert sum(1 for b in buttons if b["words"]) <= 2
    titles = {b["name"]: b["title"] for b in buttons}
    assert titles["Zoom in"] == "Zoom in (Ctrl++)"
    assert titles["Sidebar"] == "Page thumbnails and contents (F9)"
    assert titles["Main menu"] == "Main menu (F10)"


def test_f10_opens_the_main_menu_and_escape_closes_it(launch, document):
    app = open_reader(launch, document)
    app.execute("document.querySelector('.viewer').focus()")
    press(app, [F10])
    app.wait_until(lambda: app.execute("return !!document.querySelector('[role=menu]')"))
    assert menu_labels(app) == ["Open…", "Save a copy…", "Print…", "Document properties",
                                "Rotate left", "Rotate right", "Two pages", "Cover",
                                "Presentation", "Full screen", "Night mode", "Keyboard shortcuts",
                                "About Pellam PDF"]
    roles = app.execute("return [...document.querySelectorAll('[role=menu] button')]"
                        ".map((b) => b.getAttribute('role'))")
    assert set(roles) == {"menuitem", "menuitemcheckbox"}
    press(app, [ARROW_DOWN], [ARROW_DOWN], [ARROW_DOWN], [ARROW_DOWN])
    assert app.execute("return document.activeElement.textContent").startswith("Rotate left")
    press(app, [ESCAPE])
    app.wait_until(lambda: not app.execute("return !!document.querySelector('[role=menu]')"))
    assert app.execute("return document.activeElement.getAttribute('aria-label')") == "Main menu"
    # Chosen with the keys: Enter on "Two pages" sets the pages side by side.
    press(app, [F10], *[[ARROW_DOWN]] * 6, ["\ue007"])
    app.wait_until(lambda: app.execute(
        "const [a, b] = [2, 3].map((n) => document.querySelector(`.page[data-page=\"${n}\"]`)"
        ".getBoundingClientRect().top); return a === b"))


def test_shortcuts_dialog_lists_the_key_table_and_about_shows_the_version(launch, document):
    app = open_reader(launch, document)
    app.execute("document.querySelector('.viewer').focus()")
    press(app, ["Control", "Shift", "?"])
    dialog = "[role=dialog][aria-labelledby=dialog-shortcuts-title]"
    app.wait_until(lambda: app.execute(f"return !!document.querySelector('{dialog}')"))
    groups = app.execute(f"return [...document.querySelectorAll('{dialog} h3')]"
                         ".map((h) => h.textContent)")
    assert groups == ["Documents", "Moving around", "Find", "View", "Presentation", "Application"]
    rows = app.execute(f"return [...document.querySelectorAll('{dialog} .shortcut')]"
                       ".map((r) => r.textContent)")
    for expected in ("Go to a page (the page box)Ctrl+L", "Show or hide the sidebarF9",
                     "Open the main menuF10", "Keyboard shortcutsCtrl+?", "QuitCtrl+Q",
                     "Zoom inCtrl++ or Ctrl+="):
        assert expected in rows
    press(app, [ESCAPE])
    app.wait_until(lambda: not app.execute(f"return !!document.querySelector('{dialog}')"))

    version = subprocess.run([str(program_path()), "--version"], capture_output=True,
                             text=True, check=True).stdout.split()[-1]
    choose_from_menu(app, "About Pellam PDF")
    assert app.wait_until(lambda: app.execute(
        "const v = document.querySelector('.about-version'); return v && v.textContent.trim()"
    )) == f"Version {version}"
    text = app.execute("return document.querySelector('.dialog-about').textContent")
    assert "licence" in text and "PDFium" in text and "Adwaita" in text


@pytest.mark.parametrize("width, leaving", [(700, set()), (600, {"Print"}),
                                            (480, {"Open", "Print", "Night", "Back"})])
def test_a_narrow_window_keeps_every_main_control_in_view(launch, document, width, leaving):
    app = open_reader(launch, document, width=width)
    app.wait_until(lambda: app.execute(
        "const t = document.querySelector('.toolbar'); return t.scrollWidth <= t.clientWidth"))
    in_view = app.execute("""return Object.fromEntries([
        ['page box', '.page-input'], ['zoom', 'select[aria-label="Zoom level"]'],
        ['find', 'button[aria-label=Find]'], ['sidebar', 'button[aria-label=Sidebar]'],
        ['menu', 'button[aria-label="Main menu"]']].map(([name, css]) => {
          const e = document.querySelector(css);
          const r = e && e.getBoundingClientRect();
          return [name, !!r && r.width > 0 && r.left >= 0 && r.right <= window.innerWidth];
        }))""")
    assert in_view == dict.fromkeys(in_view, True)
    # What left the toolbar is in the menu; the sidebar lies over the pages, which keep the width.
    gone = {"Open", "Print", "Night", "Back", "Forward", "Zoom in", "Zoom out"} - \
        {b["name"] for b in toolbar_buttons(app)}
    assert leaving <= gone
    click(app, 'button[aria-label="Main menu"]')
    in_menu = {"Open": "Open…", "Print": "Print…", "Night": "Night mode"}
    assert {in_menu.get(name, name) for name in gone} <= set(menu_labels(app))
    press(app, [ESCAPE])
    assert app.execute("return getComputedStyle(document.querySelector('.sidebar')).position") \
        == "absolute"
    assert app.execute("return document.querySelector('.stage').getBoundingClientRect().left") == 0
    # Touching the pages beside it puts the sidebar away.
    app.command("POST", "/actions", {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
        "actions": [{"type": "pointerMove", "x": width - 30, "y": 400},
                    {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})
    app.wait_until(lambda: not app.execute("return !!document.querySelector('.sidebar')"))


def luminance(rgb: str) -> float:
    r, g, b = (int(part) for part in rgb[rgb.index("(") + 1:rgb.index(")")].split(",")[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def test_the_chrome_follows_the_desktops_dark_style_and_leaves_pages_alone(launch, document):
    app = open_reader(launch, document, env={"GTK_THEME": "Adwaita:dark"})
    assert app.execute("return matchMedia('(prefers-color-scheme: dark)').matches")
    colours = app.execute("""const bg = (css) =>
        getComputedStyle(document.querySelector(css)).backgroundColor;
        return {toolbar: bg('.toolbar'), sidebar: bg('.sidebar'), tabs: bg('.tabs'),
                page: bg('.page'), text: getComputedStyle(document.querySelector('.toolbar')).color}""")
    assert luminance(colours["toolbar"]) < 60 and luminance(colours["sidebar"]) < 60
    assert luminance(colours["tabs"]) < 60 and luminance(colours["text"]) > 180
    # Night mode is the user's own choice: the pages stay white.
    assert colours["page"] == "rgb(255, 255, 255)"
    app.wait_until(lambda: app.execute("return !!document.querySelector('.page-img')"))
    assert app.execute("return document.querySelector('.page-img').className") == "page-img"
    choose_from_menu(app, "Keyboard shortcuts")
    assert luminance(app.execute(
        "return getComputedStyle(document.querySelector('.dialog')).backgroundColor")) < 60


def test_window_keys_page_box_sidebar_and_quit(launch, document):
    app = open_reader(launch, document)
    app.execute("document.querySelector('.viewer').focus()")
    press(app, ["Control", "l"])
    assert app.execute("const e = document.activeElement; return [e.getAttribute('aria-label'),"
                       " e.selectionStart, e.selectionEnd, e.value.length]") == ["Page number", 0, 1, 1]
    press(app, ["7"], ["\ue007"])
    app.wait_until(lambda: app.execute("return document.querySelector('.page-input').value") == "7")
    press(app, [F9])
    app.wait_until(lambda: not app.execute("return !!document.querySelector('.sidebar')"))
    press(app, [F9])
    app.wait_until(lambda: app.execute("return !!document.querySelector('.sidebar')"))
    try:
        press(app, ["Control", "q"])
    except WebDriverError:
        pass  # the window may be gone before the driver has finished the keys
    app.wait_until(lambda: not app.windows_titled("chrome.pdf - Pellam PDF"), timeout=20)


def test_icons_are_sharp_at_a_scale_of_two(launch, document):
    app = open_reader(launch, document, env={"GDK_SCALE": "2"}, width=640)
    assert app.execute("return devicePixelRatio") == 2
    shot = screenshot(app, "chrome-scale-2")
    width, _, rows = png_pixels(shot.read_bytes())
    # The screenshot has device pixels: the search icon's bounds, doubled, hold a drawn icon whose
    # edges go from light to dark within one device pixel somewhere (no blur from upscaling).
    box = app.execute("const r = document.querySelector('button[aria-label=Find] svg')"
                      ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]")
    scale = width / app.execute("return window.innerWidth")
    assert scale == 2
    left, top, w, h = (round(v * scale) for v in box)
    levels = [sum(rows[y][x]) / 3 for y in range(top, top + h) for x in range(left, left + w)]
    assert min(levels) < 90 and max(levels) > 200
    steep = sum(1 for y in range(top, top + h) for x in range(left, left + w - 1)
                if abs(sum(rows[y][x]) - sum(rows[y][x + 1])) / 3 > 150)
    assert steep >= 4


def test_the_chrome_follows_the_desktop_portals_colour_scheme(launch, document, session_bus):
    portal = subprocess.Popen(["/usr/bin/python3", str(Path(__file__).parent / "fake_portal.py"),
                               "1"], env=os.environ | {"DBUS_SESSION_BUS_ADDRESS": session_bus},
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        assert portal.stdout.readline().strip() == "ready"
        app = open_reader(launch, document, env={"DBUS_SESSION_BUS_ADDRESS": session_bus})
        dark = "return matchMedia('(prefers-color-scheme: dark)').matches"
        app.wait_until(lambda: app.execute(dark), timeout=20)
        # The desktop turns light, then back to no preference: GTK's own (light) again.
        for scheme, expected in (("2", False), ("1", True), ("0", False)):
            portal.stdin.write(scheme + "\n")
            portal.stdin.flush()
            app.wait_until(lambda: app.execute(dark) == expected, timeout=20)
    finally:
        stop_process(portal)
