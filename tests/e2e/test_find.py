"""Find: the find bar searches the active document, highlights the matches on their pages, marks
their thumbnails, and steps through them with Enter, Shift+Enter and F3."""
import pytest

from pdf_writer import write_pdf
from reader_ui import click, drop_files, go_to_page, press, screenshot, type_text, wait_for_page

PAGES = 40  # each page shows "Page N"


@pytest.fixture(scope="module")
def forty_pages(tmp_path_factory):
    return write_pdf(tmp_path_factory.mktemp("find") / "forty.pdf", [(612, 792)] * PAGES)


@pytest.fixture
def reader(launch, forty_pages):
    app = launch()
    drop_files(app, forty_pages)
    return app


def open_find(app, keys):
    """Presses `keys` and waits until the find field has the focus with all its text selected."""
    press(app, keys)
    app.wait_until(lambda: app.execute(
        "const field = document.activeElement;"
        "return field.getAttribute('aria-label') === 'Find in document' &&"
        " field.selectionStart === 0 && field.selectionEnd === field.value.length"))


def shown(app):
    """The status text, the page of the current result's highlight, and where that highlight
    stands as a fraction of the viewer's height."""
    return app.execute("""
        const status = document.querySelector('.find-status');
        const current = document.querySelectorAll('.hit-current');
        const viewer = document.querySelector('.viewer').getBoundingClientRect();
        if (current.length !== 1) return [status && status.textContent, null, null];
        const box = current[0].getBoundingClientRect();
        return [status.textContent, +current[0].closest('.page').dataset.page,
                (box.top - viewer.top) / viewer.height];""")


def wait_for_result(app, status, page):
    """Waits until the status reads `status` and the current highlight is on `page`, drawn one
    third of the way down the view."""
    def settled():
        text, on_page, at = shown(app)
        return text == status and on_page == page and abs(at - 1 / 3) < 0.01
    app.wait_until(settled, timeout=20)


def test_matches_are_highlighted_and_stepped_through(reader, forty_pages):
    open_find(reader, ["Control", "f"])
    type_text(reader, "Page 3")
    # "Page 3" is on page 3 and on pages 30 to 39.
    wait_for_result(reader, "1 of 11", 3)

    # The boxes drawn on page 3 are the back end's rectangles for it.
    doc_id = int(reader.execute(
        "return document.querySelector('.page img').getAttribute('src').split('/')[3]"))
    [hit] = [h for h in reader.call("search_pages", {"id": doc_id, "query": "Page 3", "first": 0,
                                                      "count": 16}) if h["page"] == 2]
    boxes = reader.execute("""
        const page = document.querySelector('.page[data-page="3"]').getBoundingClientRect();
        return [...document.querySelectorAll('.page[data-page="3"] .hit')].map((hit) => {
          const box = hit.getBoundingClientRect();
          return [(box.left - page.left) / page.width, (box.top - page.top) / page.height,
                  box.width / page.width, box.height / page.height];
        });""")
    assert len(boxes) == len(hit["rects"]) == 1
    rect = hit["rects"][0]
    assert boxes[0] == pytest.approx([rect["x"], rect["y"], rect["w"], rect["h"]], abs=1e-3)
    assert rect["x"] == pytest.approx(72 / 612, abs=0.01)  # where the text stands on the page

    marked = reader.execute("""
        return [...document.querySelectorAll('.thumb')].filter((t) => t.querySelector('.thumb-dot'))
          .map((t) => t.getAttribute('aria-label'));""")
    assert marked == ["Page 3, has search results"]
    screenshot(reader, "find-highlights")

    for keys, status, page in [
        (["Enter"], "2 of 11", 30),
        (["Shift", "Enter"], "1 of 11", 3),
        (["Shift", "Enter"], "11 of 11", 39),   # before the first: the last
        (["F3"], "1 of 11", 3),                 # after the last: the first
        (["F3"], "2 of 11", 30),
        (["Shift", "F3"], "1 of 11", 3),
    ]:
        press(reader, keys)
        wait_for_result(reader, status, page)

    press(reader, ["Escape"])
    reader.wait_until(lambda: reader.execute("return !document.querySelector('.findbar')"))
    assert reader.execute(
        "return document.querySelectorAll('.hit, .thumb-dot, [aria-label$=\"search results\"]')"
        ".length") == 0


def test_search_starts_at_the_current_page_and_wraps_around(reader):
    press(reader, ["End"])
    wait_for_page(reader, PAGES)
    open_find(reader, ["F3"])  # F3 with the bar closed opens it
    for query, status, page in [
        ("Page 4", "2 of 2", 40),     # pages 4 and 40: the one at the current page
        ("Page 3", "1 of 11", 3),     # every match before the current page: the first
    ]:
        type_text(reader, query)
        wait_for_result(reader, status, page)
        press(reader, ["Escape"])
        press(reader, ["End"])
        wait_for_page(reader, PAGES)
        # Opening the bar again selects the kept query, so typing replaces it.
        open_find(reader, ["Control", "f"])
        assert reader.execute("return document.activeElement.value") == query

    type_text(reader, "zebra")
    reader.wait_until(lambda: shown(reader)[0] == "No results", timeout=20)
    assert reader.execute(
        "return [...document.querySelectorAll('.findbar button[aria-label$=\"result\"]')]"
        ".map((b) => b.disabled)") == [True, True]


def test_every_result_past_two_thousand_counts_and_the_bar_covers_no_page(launch, tmp_path):
    # 60 wide pages with "fox" 40 times each: 2,400 results.
    document = write_pdf(tmp_path / "foxes.pdf", [(1600, 300)] * 60,
                         shared_text=" ".join(["fox"] * 40))
    app = launch()
    drop_files(app, document)
    go_to_page(app, 55)
    open_find(app, ["Control", "f"])
    type_text(app, "fox")
    # The first result on the current page, counted among all of them.
    wait_for_result(app, "2161 of 2400", 55)
    press(app, ["Shift", "Enter"])
    wait_for_result(app, "2160 of 2400", 54)

    # The bar is a band above the column: nothing of a page lies under it.
    overlap = app.execute("""
        const bar = document.querySelector('.findbar').getBoundingClientRect();
        const viewer = document.querySelector('.viewer').getBoundingClientRect();
        const under = [...document.querySelectorAll('.page')].some((page) => {
          const box = page.getBoundingClientRect();
          const top = Math.max(box.top, viewer.top);
          return box.left < bar.right && box.right > bar.left && top < bar.bottom
            && box.bottom > bar.top && box.bottom > viewer.top;
        });
        return [bar.bottom <= viewer.top, under];""")
    assert overlap == [True, False]
    screenshot(app, "find-bar-band")


WORDS = [
    ["resume and Resume", "r\u00e9sum\u00e9 and resum\u00e9", "an extra-", "ordinary cat",
     "Cat, concatenate, category, bobcat"],
    ["a cat"],
]


@pytest.fixture(scope="module")
def words(tmp_path_factory):
    return write_pdf(tmp_path_factory.mktemp("words") / "words.pdf", [(612, 792)] * 2,
                     page_lines=WORDS)


def status_is(app, text):
    app.wait_until(lambda: app.execute(
        "return document.querySelector('.find-status').textContent") == text, timeout=20)


def toggle(app, label):
    click(app, f".findbar button[aria-label='{label}']")


def test_options_and_the_list_of_results(launch, words):
    app = launch()
    drop_files(app, words)
    open_find(app, ["Control", "f"])
    type_text(app, "resume")
    status_is(app, "1 of 4")  # accents and case ignored
    for label, status in [("Match diacritics", "1 of 2"), ("Match case", "1 of 3")]:
        toggle(app, label)
        status_is(app, status)
        toggle(app, label)
        status_is(app, "1 of 4")

    # The word hyphenated at the end of the first page's third line: one result over two lines.
    open_find(app, ["Control", "f"])  # the focus is back in the field, its text selected
    type_text(app, "extraordinary")
    status_is(app, "1 of 1")
    app.wait_until(lambda: app.execute(
        "return document.querySelectorAll('.page[data-page=\"1\"] .hit-current').length") == 2)

    open_find(app, ["Control", "f"])
    type_text(app, "cat")
    status_is(app, "1 of 6")
    toggle(app, "Whole words")
    status_is(app, "1 of 3")
    assert app.execute("return JSON.parse(localStorage.getItem('pellam.prefs.v1')).findOptions") == {
        "matchCase": False, "wholeWords": True, "matchDiacritics": False}
    toggle(app, "Whole words")
    status_is(app, "1 of 6")

    # The Results tab lists every result with its page and context, the match marked.
    click(app, ".sidebar-tabs button:nth-child(3)")
    rows = lambda: app.execute("""
        return [...document.querySelectorAll('.result')].map((row) => [
          row.querySelector('.result-page').textContent, row.querySelector('.result-text').textContent,
          row.querySelector('mark').textContent, row.getAttribute('aria-selected')]);""")
    app.wait_until(lambda: len(rows()) == 6)
    listed = rows()
    assert [r[0] for r in listed] == ["Page 1"] * 5 + ["Page 2"]
    assert [r[2] for r in listed] == ["cat", "Cat", "cat", "cat", "cat", "cat"]
    assert listed[0][1] == "…an extraordinary cat Cat, concatenate, category, bobcat"
    assert listed[5][1] == "a cat"
    assert [r[3] for r in listed] == ["true"] + ["false"] * 5
    screenshot(app, "find-results-list")

    # A click on the last row shows it; F3 and Shift+F3 step, also with the focus in the list.
    click(app, ".result[data-result='5']")
    wait_for_result(app, "6 of 6", 2)
    assert rows()[5][3] == "true"
    press(app, ["F3"])
    wait_for_result(app, "1 of 6", 1)
    press(app, ["Shift", "F3"])
    wait_for_result(app, "6 of 6", 2)
    click(app, ".page[data-page='2']")  # the focus in the page
    press(app, ["Control", "g"])
    wait_for_result(app, "1 of 6", 1)
    press(app, ["Shift", "F3"])
    wait_for_result(app, "6 of 6", 2)
