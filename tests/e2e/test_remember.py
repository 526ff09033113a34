"""Remembering: each document's place and view, the preferences and the window's size come back
at the next start; the empty state lists the documents read last; garbage stored under any of the
keys is ignored."""
import json

import pytest

from pdf_writer import write_pdf
from reader_ui import (click, drop_files, go_to_page, page_number, page_offset, wait_for_active_tab,
                       wait_for_page)

MEMORY, PREFS, SESSION = "pellam.documents.v1", "pellam.prefs.v1", "pellam.session.v1"


def stored(app, key):
    text = app.execute("return localStorage.getItem(arguments[0])", key)
    try:
        return json.loads(text)
    except (TypeError, ValueError):
        return None


def remembered(app, path):
    """The stored memory of `path`; None while there is none or what is stored is not a list."""
    entries = stored(app, MEMORY)
    if not isinstance(entries, list):
        return None
    return next((e for e in entries if isinstance(e, dict) and e.get("path") == str(path)), None)


def zoom_label(app):
    return app.execute("const s = document.querySelector('select[aria-label=\"Zoom level\"]');"
                       "return s.options[s.selectedIndex].text")


def choose_zoom(app, value):
    app.execute("""const select = document.querySelector('select[aria-label="Zoom level"]');
        select.value = arguments[0];
        select.dispatchEvent(new Event('change', {bubbles: true}));""", value)


def night(app):
    return app.execute("return document.querySelector('#root > div').className") == "app dark"


def tab_labels(app):
    return app.execute("return [...document.querySelectorAll('.tab-label')].map((t) => t.textContent)")


def banner(app):
    return app.execute("const b = document.querySelector('.error'); return b && b.textContent")


@pytest.mark.parametrize("closed_first", [False, True], ids=["tab-restored", "tab-closed"])
def test_a_document_opens_again_at_its_page_zoom_and_night_mode(launch, tmp_path, closed_first):
    document = write_pdf(tmp_path / "long.pdf", [(612, 792)] * 60)
    app = launch(str(document))
    wait_for_active_tab(app, "long.pdf")
    go_to_page(app, 40)
    choose_zoom(app, "150")
    click(app, 'button[title="Night mode"]')
    # A little way down the page.
    app.execute("document.querySelector('.viewer').scrollBy(0, 300)")
    wait_for_page(app, 40)
    offset = page_offset(app, 40)
    # The fraction of the page's height a third of the way down the view.
    place = app.execute("""const view = document.querySelector('.viewer').getBoundingClientRect();
        const page = document.querySelector('.page[data-page="40"]').getBoundingClientRect();
        return (view.top + view.height / 3 - page.top) / page.height""")
    app.wait_until(lambda: (remembered(app, document) or {}).get("page") == 39
                   and remembered(app, document)["zoom"] == 1.5
                   and abs(remembered(app, document).get("at", -1) - place) < 0.01
                   and (stored(app, PREFS) or {}).get("dark") is True)
    if closed_first:
        # Without the session's tab, the document's own memory brings it back.
        click(app, 'button[aria-label="Close long.pdf"]')
        app.wait_until(lambda: stored(app, SESSION) == {"tabs": [], "active": -1})

    app.restart(args=[str(document)])
    wait_for_active_tab(app, "long.pdf")
    wait_for_page(app, 40)
    assert zoom_label(app) == "150%"
    assert night(app)
    assert tab_labels(app) == ["long.pdf"]
    if closed_first:
        # The document's memory has the place within the page; the session's tab opens at the
        # top of its page.
        assert abs(page_offset(app, 40) - offset) <= 2
    else:
        assert page_offset(app, 40) == 16


def test_page_option_and_file_uri_on_the_command_line(launch, tmp_path):
    document = write_pdf(tmp_path / "with space.pdf", [(612, 792)] * 12)
    app = launch("--page", "5", document.as_uri())
    wait_for_active_tab(app, "with space.pdf")
    wait_for_page(app, 5)
    assert app.execute("return document.querySelector('.tab').title") == str(document)


def test_recent_documents_on_the_empty_state(launch, tmp_path):
    a = write_pdf(tmp_path / "a.pdf", [(612, 792)] * 12)
    (tmp_path / "sub").mkdir()
    b = write_pdf(tmp_path / "sub" / "b.pdf", [(612, 792)] * 12)
    app = launch(str(a))
    wait_for_active_tab(app, "a.pdf")
    go_to_page(app, 7)
    drop_files(app, b)
    app.wait_until(lambda: remembered(app, b) is not None and remembered(app, a)["page"] == 6)
    b.unlink()
    for label in ("b.pdf", "a.pdf"):
        click(app, f'button[aria-label="Close {label}"]')

    def rows():
        return app.execute("""return [...document.querySelectorAll('.recent-item')].map((row) =>
            [row.querySelector('.recent-name').textContent,
             row.querySelector('.recent-folder').textContent,
             row.querySelector('.recent-page').textContent,
             row.querySelector('.recent-open').disabled])""")

    # The latest first; the file that is gone is greyed and says so.
    app.wait_until(lambda: rows() == [["a.pdf", str(tmp_path), "page 7", False],
                                      ["b.pdf", str(tmp_path / "sub"), "not found", True]])
    click(app, 'button[aria-label="Remove b.pdf from the list"]')
    app.wait_until(lambda: [r[0] for r in rows()] == ["a.pdf"])
    assert remembered(app, b) is None

    click(app, ".recent-open")
    wait_for_active_tab(app, "a.pdf")
    wait_for_page(app, 7)


GARBAGE = ["{", "null", "42", '"text"', "[]", "{}", '[{"path": 5}, 7, null]',
           '{"tabs": 5, "dark": "yes", "sidebarOpen": 3, "sidebarTab": "x"}',
           '[{"path": "%s", "page": "40", "fit": "sideways", "zoom": -2, "at": "x"}]']


@pytest.mark.parametrize("garbage", GARBAGE)
def test_garbage_under_every_key_is_ignored(launch, tmp_path, garbage):
    document = write_pdf(tmp_path / "doc.pdf", [(612, 792)] * 12)
    app = launch()
    value = garbage.replace("%s", str(document))
    app.execute("for (const key of arguments[0]) localStorage.setItem(key, arguments[1])",
                [MEMORY, PREFS, SESSION], value)
    app.restart(args=[str(document)])
    wait_for_active_tab(app, "doc.pdf")
    assert page_number(app) == "1"
    assert zoom_label(app) == "Fit width"
    assert not night(app)
    assert app.execute("return !!document.querySelector('.sidebar')")
    assert banner(app) is None
    # What is stored next is sound again.
    app.wait_until(lambda: (remembered(app, document) or {}).get("fit") == "width")


def test_window_size_comes_back_clamped_to_the_screen(launch):
    app = launch()
    app.command("POST", "/window/rect", {"width": 900, "height": 700})
    app.restart()
    rect = app.command("GET", "/window/rect")
    assert (rect["width"], rect["height"]) == (900, 700)

    state = app.home / "data" / "org.pellam.PellamPdf" / "window.ini"
    for text, largest in [("[window]\nwidth=5000\nheight=4000\n", (1600, 1200)),
                          ("[window]\nwidth=many\nheight=-1\n", (1280, 860)),
                          ("\x00garbage", (1280, 860))]:
        app.stop()
        state.write_text(text)
        app.start()
        rect = app.command("GET", "/window/rect")
        assert 480 <= rect["width"] <= largest[0] and 400 <= rect["height"] <= largest[1], text
        if largest == (1280, 860):
            assert (rect["width"], rect["height"]) == largest, text
