"""The sidebar: page thumbnails and the outline tree, and how they take the reader to a page."""
import pytest

from pdf_writer import Bookmark, write_pdf
from reader_ui import (button, click, drop_files, go_to_page, next_frames, page_offset,
                       screenshot, wait_for_page)

LETTER = (612, 792)
# Page 2 is three times as tall as wide, page 3 is A4; the rest are letter.
SIZES = [LETTER, (300, 900), (595.28, 841.89)] + [LETTER] * 9
OUTLINE = [
    Bookmark("Part A", 0, [
        Bookmark("Chapter 1", 3, [Bookmark("Deep", 7)]),
        Bookmark("No target", None),
    ]),
    Bookmark("Part B", 10),
]


@pytest.fixture(scope="module")
def twelve_pages(tmp_path_factory):
    return write_pdf(tmp_path_factory.mktemp("sidebar") / "twelve.pdf", SIZES, outline=OUTLINE)


@pytest.fixture
def reader(launch, twelve_pages):
    app = launch()
    drop_files(app, twelve_pages)
    return app


def thumbnails(app):
    """Each drawn thumbnail as (label, number shown, frame width and height, image size), once
    every image has loaded."""
    return app.wait_until(lambda: app.execute("""
        const thumbs = [...document.querySelectorAll('.thumb')];
        // A thumbnail's image appears once it has loaded, after the page's own.
        if (!thumbs.every((t) => t.querySelector('img')?.complete)) return null;
        return thumbs.map((t) => {
          const frame = t.querySelector('.thumb-frame').getBoundingClientRect();
          const image = t.querySelector('img');
          return [t.getAttribute('aria-label'), t.querySelector('.thumb-label').textContent,
                  frame.width, frame.height, image.naturalWidth, image.naturalHeight];
        });"""), timeout=20)


def current_thumbnail(app):
    return app.execute("""
        const current = document.querySelectorAll('.thumb[aria-current="page"]');
        return [...current].map((t) => [t.getAttribute('aria-label'), t.className]);""")


def test_thumbnails_show_the_pages_and_go_to_the_one_clicked(reader):
    shown = thumbnails(reader)
    assert shown[:3] == [
        ["Page 1", "1", 150, 194, 256, 331],
        ["Page 2", "2", 150, 300, 256, 768],   # capped at twice the width: the top of the page
        ["Page 3", "3", 150, 212, 256, 362],
    ]
    assert all(row[4] == 256 for row in shown)
    assert current_thumbnail(reader) == [["Page 1", "thumb thumb-current"]]
    screenshot(reader, "sidebar-thumbnails")

    click(reader, '.thumb[aria-label="Page 5"]')
    wait_for_page(reader, 5)
    assert page_offset(reader, 5) == 16
    assert current_thumbnail(reader) == [["Page 5", "thumb thumb-current"]]

    # Going to page 8 from the toolbar brings its thumbnail into view, 28 px below the top.
    go_to_page(reader, 8)
    next_frames(reader)
    assert reader.execute("""
        const list = document.querySelector('.thumbs').getBoundingClientRect();
        const thumb = document.querySelector('.thumb[aria-label="Page 8"]').getBoundingClientRect();
        return thumb.top - list.top""") == 28


def outline_rows(app):
    """The outline as shown: (indent, twisty, its label and state, title, disabled) per row."""
    return app.execute("""
        return [...document.querySelectorAll('.outline-row')].map((row) => {
          const twisty = row.querySelector('button.twisty');
          const title = row.querySelector('.outline-title');
          return [row.style.paddingLeft, twisty && twisty.textContent,
                  twisty && twisty.getAttribute('aria-label'),
                  twisty && twisty.getAttribute('aria-expanded'),
                  title.textContent, title.getAttribute('aria-disabled') === 'true'];
        });""")


def twisty_of(title):
    return (f"//div[@class='outline-row'][button[@class='outline-title' and text()='{title}']]"
            "/button[@class='twisty']")


def test_outline_expands_collapses_and_goes_to_pages(reader):
    click(reader, xpath=button("Contents"))
    top_level = [
        ["8px", "▾", "Collapse", "true", "Part A", False],
        ["22px", "▸", "Expand", "false", "Chapter 1", False],
        ["22px", None, None, None, "No target", True],
        ["8px", None, None, None, "Part B", False],
    ]
    assert outline_rows(reader) == top_level

    click(reader, xpath=twisty_of("Chapter 1"))
    rows = outline_rows(reader)
    assert rows[1] == ["22px", "▾", "Collapse", "true", "Chapter 1", False]
    assert rows[2] == ["36px", None, None, None, "Deep", False]
    screenshot(reader, "sidebar-outline")

    click(reader, xpath=button("Deep"))
    wait_for_page(reader, 8)
    assert page_offset(reader, 8) == 16

    click(reader, xpath=twisty_of("Part A"))
    assert outline_rows(reader) == [["8px", "▸", "Expand", "false", "Part A", False],
                                     ["8px", None, None, None, "Part B", False]]
    click(reader, xpath=button("Part B"))
    wait_for_page(reader, 11)

    # Expansion is not remembered: the tab opens again with only the top level expanded.
    click(reader, xpath=button("Pages"))
    click(reader, xpath=button("Contents"))
    assert outline_rows(reader) == top_level


def visible_thumbnails(offset, height, count, stride=236, box=222, gap=14):
    """The pages whose thumbnail boxes meet [offset, offset + height) in a list of same-size
    pages (300 x 400 points: 200 px frames)."""
    first = next((i for i in range(count) if gap + i * stride + box > offset), count - 1)
    last = first
    while last + 1 < count and gap + (last + 1) * stride < offset + height:
        last += 1
    return first, last


def test_ten_thousand_thumbnails_keep_only_the_visible_ones_and_eight_more(launch, fixtures):
    app = launch()
    drop_files(app, fixtures.ten_thousand_pages)
    count = 10_000
    total = app.execute("return document.querySelector('.thumbs').scrollHeight")
    assert total == 14 + count * 236
    for offset in [0, 5_000, 1_000_003, total // 2, total - 5_000, total]:
        app.execute("document.querySelector('.thumbs').scrollTop = arguments[0]", offset)
        next_frames(app)
        state = app.execute("""
            const list = document.querySelector('.thumbs');
            return [list.scrollTop, list.clientHeight,
                    [...list.querySelectorAll('.thumb')].map((t) => +t.textContent)];""")
        top, height, drawn = state
        first, last = visible_thumbnails(top, height, count)
        expected = list(range(max(0, first - 4) + 1, min(count - 1, last + 4) + 2))
        # The current page's thumbnail, the list's stop of the Tab key, stays when out of sight.
        assert drawn == ([1] if 1 not in expected else []) + expected, offset
        assert len(drawn) <= (last - first + 1) + 9
