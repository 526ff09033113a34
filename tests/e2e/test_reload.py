"""Documents whose file changes on disk: the tab opens the new file in place of the old one, at the
same page and place, once the writer is done; a deleted file leaves the tab as it was, with a
banner; R reloads by hand."""
import os
import time

import pytest

from harness import BridgeError
from pdf_writer import write_pdf
from reader_ui import drop_files, go_to_page, page_offset, press, wait_for_page


def version(folder, name, count, word):
    """The bytes of a letter-size PDF of `count` pages, page N reading "{word} N"."""
    scratch = write_pdf(folder / f"scratch-{name}-{word}-{count}.pdf", [(612, 792)] * count,
                        page_lines=[[f"{word} {n}"] for n in range(1, count + 1)])
    return scratch.read_bytes()


def shown(app):
    """The active document as the window shows it: the ids of its page images, the page box and
    the page count."""
    return app.execute("""
        const ids = [...document.querySelectorAll('.page img')]
            .map((img) => Number(new URL(img.src).pathname.split('/')[1]));
        const count = document.querySelector('.page-count');
        return {ids: [...new Set(ids)], page: document.querySelector('.page-input').value,
                count: count && count.textContent};""")


def shown_id(app):
    ids = shown(app)["ids"]
    return ids[0] if len(ids) == 1 else None


def banner(app):
    return app.execute("const e = document.querySelector('.error-text'); return e && e.textContent")


def tab_labels(app):
    return app.execute("return [...document.querySelectorAll('.tab-label')].map((t) => t.textContent)")


def wait_for_document(app, doc_id, count, page, timeout=10):
    app.wait_until(lambda: shown(app) == {"ids": [doc_id], "page": str(page), "count": f"of {count}"},
                   timeout=timeout)


def assert_closed(app, doc_id):
    with pytest.raises(BridgeError, match=f"document {doc_id} is not open"):
        app.call("document_outline", {"id": doc_id})
    assert not app.load_image(f"pdftile://localhost/{doc_id}/1?w=256")["loaded"]


@pytest.fixture
def opened(launch, tmp_path):
    """A window showing a 3-page document at page 2, a little way into the page."""
    path = tmp_path / "paper.pdf"
    path.write_bytes(version(tmp_path, "paper", 3, "Old"))
    app = launch()
    drop_files(app, path)
    go_to_page(app, 2)
    app.execute("document.querySelector('.viewer').scrollBy(0, 150)")
    wait_for_page(app, 2)
    old = shown_id(app)
    assert old is not None
    return app, path, old


def test_a_file_rewritten_in_place_is_shown_anew_at_the_same_page_and_place(opened, tmp_path):
    app, path, old = opened
    offset = page_offset(app, 2)
    path.write_bytes(version(tmp_path, "paper", 5, "New"))
    written = time.monotonic()
    wait_for_document(app, old + 1, 5, 2, timeout=5)
    elapsed = time.monotonic() - written
    assert elapsed < 1.0, f"the new file was shown {elapsed:.2f} s after it was written"
    assert "New 2" in app.call("page_text", {"id": old + 1, "page": 1})
    assert page_offset(app, 2) == pytest.approx(offset, abs=2)
    assert_closed(app, old)
    assert tab_labels(app) == ["paper.pdf"] and banner(app) is None


def test_a_document_that_lost_pages_lands_on_its_last(opened, tmp_path):
    app, path, old = opened
    path.write_bytes(version(tmp_path, "paper", 1, "Short"))
    wait_for_document(app, old + 1, 1, 1)
    assert_closed(app, old)


def test_a_file_written_in_two_halves_is_reloaded_once_after_the_second(opened, tmp_path):
    app, path, old = opened
    data = version(tmp_path, "paper", 5, "New")
    half = len(data) // 2
    with open(path, "wb") as writer:
        writer.write(data[:half])
        writer.flush()
        end = time.monotonic() + 0.5
        while time.monotonic() < end:
            assert shown_id(app) == old, "reloaded before the writer was done"
            time.sleep(0.05)
        writer.write(data[half:])
    wait_for_document(app, old + 1, 5, 2)
    # One open only: every open, failed or not, takes the next id.
    time.sleep(1.5)
    assert shown(app)["ids"] == [old + 1]
    assert app.call("open_document", {"path": str(path)})["id"] == old + 2


def test_a_file_replaced_by_a_rename_is_reloaded(opened, tmp_path):
    app, path, old = opened
    saved = tmp_path / ".paper.pdf.tmp"
    saved.write_bytes(version(tmp_path, "paper", 4, "Renamed"))
    os.replace(saved, path)
    wait_for_document(app, old + 1, 4, 2)
    assert "Renamed 2" in app.call("page_text", {"id": old + 1, "page": 1})
    assert_closed(app, old)


def test_a_deleted_file_leaves_the_tab_with_a_banner(opened):
    app, path, old = opened
    path.unlink()
    app.wait_until(lambda: banner(app) == "paper.pdf was removed or renamed")
    assert tab_labels(app) == ["paper.pdf"]
    assert shown(app) == {"ids": [old], "page": "2", "count": "of 3"}


def test_r_and_ctrl_r_reload_by_hand(opened):
    app, _, old = opened
    press(app, ["r"])
    wait_for_document(app, old + 1, 3, 2)
    assert_closed(app, old)
    press(app, ["Control", "r"])
    wait_for_document(app, old + 2, 3, 2)
    assert_closed(app, old + 1)
