"""The keyboard after the controls: leaving the page box, the find bar or the print dialog hands
the keys back to the pages, and Tab reaches the pages in a few steps, the thumbnails and the
outline each being one stop that the arrow keys move through."""
import pytest

from conftest import OUTLINE
from pdf_writer import write_pdf
from reader_ui import (click, close_print_dialog, drop_files, page_number, press, type_text,
                       wait_for_page)

KEYS = {"Tab": "\ue004", "ArrowLeft": "\ue012", "ArrowUp": "\ue013", "ArrowRight": "\ue014",
        "ArrowDown": "\ue015", "PageDown": "\ue00f"}


@pytest.fixture(scope="module")
def documents(tmp_path_factory):
    folder = tmp_path_factory.mktemp("keyboard")
    return [write_pdf(folder / f"{name}.pdf", [(612, 792)] * 12, outline=OUTLINE)
            for name in ("one", "two", "three")]


@pytest.fixture
def reader(launch, documents):
    app = launch()
    drop_files(app, *documents)
    return app


def focused(app):
    return app.execute("const e = document.activeElement;"
                       "return e.className || e.getAttribute('aria-label') || e.tagName")


def leave_page_box(app, key):
    click(app, ".page-input")
    press(app, ["Control", "a"])
    type_text(app, "5")
    press(app, [key])


@pytest.mark.parametrize("enter_and_leave, page", [
    (lambda app: leave_page_box(app, "Enter"), 5),
    (lambda app: leave_page_box(app, "Escape"), 1),  # the box shows the current page again
    (lambda app: (press(app, ["Control", "f"]), type_text(app, "np"), press(app, ["Escape"])), 1),
    (lambda app: (press(app, ["Control", "p"]), close_print_dialog(app)), 1),
], ids=["page box, Enter", "page box, Escape", "find bar, Escape", "print dialog, Escape"])
def test_keys_act_on_the_pages_after_leaving_a_control(reader, enter_and_leave, page):
    enter_and_leave(reader)
    reader.wait_until(lambda: focused(reader) == "viewer")
    wait_for_page(reader, page)
    press(reader, ["n"])
    wait_for_page(reader, page + 1)
    press(reader, ["p"])
    wait_for_page(reader, page)
    before = reader.execute("return document.querySelector('.viewer').scrollTop")
    press(reader, [KEYS["PageDown"]])
    reader.wait_until(lambda: reader.execute(
        "return document.querySelector('.viewer').scrollTop") > before)
    assert page_number(reader) in (str(page), str(page + 1))


def test_tab_reaches_the_pages_and_arrows_move_in_the_lists(reader):
    reader.execute("document.querySelector('button[title=\"Night mode\"]').focus()")
    stops = []
    for _ in range(9):
        press(reader, [KEYS["Tab"]])
        stops.append(focused(reader))
        if stops[-1] == "viewer":
            break
    # The main menu's button, the active document's tab, "+", the sidebar's chosen tab, the
    # current thumbnail, the pages.
    assert stops == ["icon-button", "tab-label", "tab-new", "BUTTON", "thumb thumb-current",
                     "viewer"]

    # In the thumbnails, the arrows move the focus and the page along.
    press(reader, ["Shift", KEYS["Tab"]])
    assert focused(reader) == "thumb thumb-current"
    press(reader, [KEYS["ArrowDown"]], [KEYS["ArrowDown"]])
    wait_for_page(reader, 3)
    assert reader.execute("return document.activeElement.getAttribute('aria-label')") == "Page 3"

    # The sidebar's tabs: Left and Right choose; the outline is one stop too.
    press(reader, ["Shift", KEYS["Tab"]])
    press(reader, [KEYS["ArrowRight"]])
    reader.wait_until(lambda: reader.execute(
        "return !!document.querySelector('.outline-title')"))
    press(reader, [KEYS["Tab"]])
    title = "return document.activeElement.textContent"
    assert reader.execute(title) == "Chapter 1"
    press(reader, [KEYS["ArrowDown"]], [KEYS["ArrowDown"]], [KEYS["ArrowRight"]], [KEYS["ArrowRight"]])
    assert reader.execute(title) == "Deep"
    press(reader, [KEYS["ArrowUp"]], [KEYS["ArrowUp"]])
    assert reader.execute(title) == "Section 1.1"
    press(reader, ["Enter"])
    wait_for_page(reader, 2)
