"""A document of 100,000 pages: its column is far taller than the web view can lay out, yet every
page is reached by the page box, by End and by scrolling, and the scroll bar shows where the view
is."""
from __future__ import annotations

from pathlib import Path

import pytest

from harness import App
from pdf_writer import write_pdf
from reader_ui import click, drop_files, go_to_page, page_number, page_offset, press, wait_for_page

PAGES = 100_000


@pytest.fixture(scope="module")
def huge(tmp_path_factory) -> Path:
    return write_pdf(tmp_path_factory.mktemp("large") / "huge.pdf", [(612, 792)] * PAGES,
                     shared_text="Same text")


def shown_image(app: App, number: int) -> bool:
    return app.execute(
        "const img = document.querySelector(`.page[data-page=\"${arguments[0]}\"] img`);"
        "return !!img && img.complete && img.naturalWidth > 0", number)


def thumb_fraction(app: App) -> float:
    return app.execute("const v = document.querySelector('.viewer');"
                       "return v.scrollTop / (v.scrollHeight - v.clientHeight)")


def test_every_page_is_reachable(app: App, huge: Path):
    drop_files(app, huge)
    assert app.execute("return document.querySelector('.viewer').scrollHeight") < 2 ** 25

    # The page box: the page is on screen with its image, 16 px below the view's top.
    go_to_page(app, 99_500)
    assert page_offset(app, 99_500) == pytest.approx(16, abs=1)
    app.wait_until(lambda: shown_image(app, 99_500), timeout=20)
    assert thumb_fraction(app) == pytest.approx(99_499 / PAGES, abs=0.002)

    # Scrolling a little moves the view a little, also far down the column.
    click(app, ".viewer")
    before = page_offset(app, 99_500)
    press(app, ["PageDown"])
    app.wait_until(lambda: page_offset(app, 99_500) < before - 200)
    assert page_number(app) in ("99500", "99501")

    # End, then Home.
    press(app, ["End"])
    wait_for_page(app, PAGES)
    app.wait_until(lambda: shown_image(app, PAGES), timeout=20)
    assert thumb_fraction(app) == pytest.approx(1, abs=0.001)
    press(app, ["Home"])
    wait_for_page(app, 1)

    # The scroll bar's thumb dragged most of the way down shows the pages at that fraction.
    app.execute("const v = document.querySelector('.viewer');"
                "v.scrollTop = 0.75 * (v.scrollHeight - v.clientHeight)")
    app.wait_until(lambda: abs(int(page_number(app)) - 0.75 * PAGES) < 10)
