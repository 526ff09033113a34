"""Reviewers' notes shown when pointed at, attached files listed and saved, and the document's
properties, in the real program."""
import shutil
import subprocess
import time

import pytest

from pdf_writer import Attached, write_pdf
from reader_ui import click, drop_files, press, type_text

CSV = b"region,total\nnorth,12\n"
PICTURE = b"\x89PNG\r\n\x1a\n\x00\xff binary"

NOTE = (r"/Subtype /Text /Rect [100 680 124 704] /T (Ann Reviewer) "
        r"/Contents (Please check\rthe totals <b>now</b>) /M (D:20210314092653+01'00') "
        r"/Popup {annot 1}")
HIGHLIGHT = (r"/Subtype /Highlight /Rect [72 560 320 600] "
             r"/QuadPoints [72 600 320 600 72 560 320 560] /T (Cy) /Contents (Typo here)")


@pytest.fixture(scope="module")
def review(tmp_path_factory):
    folder = tmp_path_factory.mktemp("review")
    return write_pdf(
        folder / "review.pdf", [(612, 792), (612, 792)], title="Quarterly review",
        info="/Author (Ann Reviewer) /CreationDate (D:20210314092653+01'00')",
        annotations={0: [NOTE,
                         "/Subtype /Popup /Rect [130 600 300 700] /Parent {annot 0}",
                         "/Subtype /Text /Rect [100 680 124 704] /T (Bo) /Contents (Agreed) "
                         "/IRT {annot 0}",
                         HIGHLIGHT],
                     1: ["/Subtype /FileAttachment /Rect [50 50 70 70] /FS {file 1} "
                         "/Contents (The picture)"]},
        files=[Attached("totals.csv", CSV, "Quarter totals"), Attached("photo.png", PICTURE, in_name_tree=False)])


@pytest.fixture(scope="module")
def plain(tmp_path_factory):
    return write_pdf(tmp_path_factory.mktemp("plain") / "plain.pdf", [(612, 792)])


def _point_at(app, css):
    """Moves the pointer onto the middle of the element."""
    app.wait_until(lambda: app.execute("return !!document.querySelector(arguments[0])", css),
                   timeout=20)
    box = app.execute("const b = document.querySelector(arguments[0]).getBoundingClientRect();"
                      "return [b.left + b.width / 2, b.top + b.height / 2]", css)
    app.command("POST", "/actions", {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": round(box[0]), "y": round(box[1]), "origin": "viewport",
             "duration": 100}]}]})
    app.command("DELETE", "/actions")


def _popup(app):
    return app.execute(
        "const p = document.querySelector('.annot-popup');"
        "return p && {text: p.innerText, markup: !!p.querySelector('b'),"
        "  visible: getComputedStyle(p).visibility}")


def test_pointing_at_a_note_and_a_highlight_shows_their_text(app, review):
    drop_files(app, review)
    _point_at(app, ".annot-text")
    shown = app.wait_until(lambda: _popup(app))
    assert "Ann Reviewer" in shown["text"]
    # The file's text is shown as text, line breaks kept, never as markup.
    assert "Please check\nthe totals <b>now</b>" in shown["text"]
    assert not shown["markup"]
    assert "Agreed" in shown["text"] and "Bo" in shown["text"]
    # The popup stays within the page.
    inside = app.execute(
        "const p = document.querySelector('.annot-popup').getBoundingClientRect();"
        "const g = document.querySelector('.annot-popup').closest('.page').getBoundingClientRect();"
        "return p.left >= g.left && p.right <= g.right + 1 && p.top >= g.top && p.bottom <= g.bottom + 1")
    assert inside

    _point_at(app, ".annot-highlight")
    app.wait_until(lambda: (_popup(app) or {}).get("text", "").find("Typo here") >= 0)
    assert "Cy" in _popup(app)["text"]
    press(app, ["Escape"])
    app.wait_until(lambda: _popup(app) is None)

    # By keyboard: the note is a focus stop, Enter opens it, Escape hides it.
    app.execute("document.querySelector('.annot-text').focus()")
    assert app.execute("return document.activeElement.getAttribute('aria-label')") == \
        "Note by Ann Reviewer"
    press(app, ["Enter"])
    app.wait_until(lambda: _popup(app) and "Please check" in _popup(app)["text"])
    press(app, ["Escape"])
    app.wait_until(lambda: _popup(app) is None)


def _attachment_names(app):
    return app.execute("return [...document.querySelectorAll('.attachment-name')]"
                       ".map((e) => e.textContent)")


def _tabs(app):
    return app.execute("return [...document.querySelectorAll('.sidebar-tabs [role=tab]')]"
                       ".map((e) => e.textContent)")


def test_attachments_tab_lists_the_files_and_saves_them(app, review, plain, tmp_path):
    drop_files(app, review)
    app.wait_until(lambda: "Attachments" in _tabs(app), timeout=20)
    click(app, xpath="//button[@role='tab' and normalize-space()='Attachments']")
    app.wait_until(lambda: _attachment_names(app) == ["totals.csv", "photo.png"])
    meta = app.execute("return [...document.querySelectorAll('.attachment')].map((e) => e.innerText)")
    assert "Quarter totals" in meta[0] and "page 2" in meta[1]

    doc = app.execute("return [...document.querySelectorAll('.page img')][0].src")
    doc_id = int(doc.split("/")[3])
    out = tmp_path / "saved.png"
    assert app.call("save_attachment", {"id": doc_id, "index": 1, "path": str(out)}) is None
    assert out.read_bytes() == PICTURE
    # Never over the open document.
    with pytest.raises(Exception, match="will not overwrite the open document"):
        app.call("save_attachment", {"id": doc_id, "index": 0, "path": str(review)})

    # Activating an entry asks where to save it, in the desktop's save dialog.
    if shutil.which("xdotool"):
        target = tmp_path / "chosen.csv"
        click(app, ".attachment")
        window = app.wait_until(lambda: subprocess.run(
            ["xdotool", "search", "--name", "^Save Attachment$"], env=app.env,
            capture_output=True, text=True).stdout.split())[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=app.env, check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "ctrl+a"], env=app.env, check=True)
        subprocess.run(["xdotool", "type", str(target)], env=app.env, check=True)
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "Return"], env=app.env, check=True)
        app.wait_until(lambda: target.exists() and target.read_bytes() == CSV, timeout=20)
        app.wait_until(lambda: app.execute(
            "return document.querySelector('.attachment-status').textContent") ==
            f"Saved to {target}")

    # A document without attachments has no such tab.
    drop_files(app, plain)
    app.wait_until(lambda: _tabs(app) == ["Pages", "Contents"])
    time.sleep(0.5)
    assert _tabs(app) == ["Pages", "Contents"]


def test_alt_enter_shows_the_document_properties(app, review):
    drop_files(app, review)
    app.execute("document.querySelector('.viewer').focus()")
    press(app, ["Alt", "Enter"])
    rows = app.wait_until(lambda: app.execute(
        "const d = document.querySelector('.properties');"
        "return d && Object.fromEntries([...d.querySelectorAll('.property')]"
        "  .map((p) => [p.querySelector('dt').textContent, p.querySelector('dd').textContent]))"))
    assert rows["Title"] == "Quarterly review"
    assert rows["Author"] == "Ann Reviewer"
    assert rows["Pages"] == "2"
    assert rows["PDF version"] == "1.7"
    assert rows["Page size"].startswith("Letter, ")
    assert rows["File"] == str(review)
    press(app, ["Escape"])
    app.wait_until(lambda: app.execute("return !document.querySelector('.dialog-properties')"))
    assert app.execute("return document.activeElement.classList.contains('viewer')")
