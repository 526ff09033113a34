"""Filling in a form in the real program: typing into a text field, ticking a checkbox with the
keyboard, values that survive scrolling away, a filled copy, and closing a tab with unsaved
values."""
from __future__ import annotations

import json
import subprocess
from pathlib import Path

import pytest

from harness import BridgeError
from pdf_writer import _assemble, _Objects, _stream
from reader_ui import click, drop_files, go_to_page, press, type_text, wait_for_page


def write_form_pdf(path: Path, pages: int = 3) -> Path:
    """A text field "name" and a checkbox "agree" near the top of page 1, a text field "city" on
    the last page; the other pages show only their number."""
    objects = _Objects()
    catalog, page_tree = objects.reserve(), objects.reserve()
    font = objects.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    page_numbers = [objects.reserve() for _ in range(pages)]
    on = objects.add(b"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 21 >>\n"
                     b"stream\n0 g 3 3 14 14 re f\nendstream")
    off = objects.add(b"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\n"
                      b"stream\n\nendstream")
    widget = "/Type /Annot /Subtype /Widget /F 4 /P {page} 0 R /Rect [{rect}]"
    fields = {
        0: [f"/FT /Tx /T (name) /DA (/Helv 14 Tf 0 g) " + widget.format(
                page=page_numbers[0], rect="72 680 372 704"),
            f"/FT /Btn /T (agree) /MK << /CA (4) >> /AP << /N << /Yes {on} 0 R /Off {off} 0 R >> "
            f">> /AS /Off " + widget.format(page=page_numbers[0], rect="72 640 92 660")],
    }
    fields.setdefault(pages - 1, []).append(
        f"/FT /Tx /T (city) /DA (/Helv 14 Tf 0 g) " + widget.format(page=page_numbers[-1],
                                                                    rect="72 600 372 624"))
    all_fields = []
    for index, number in enumerate(page_numbers):
        annots = [objects.add(f"<< {body} >>") for body in fields.get(index, [])]
        all_fields += annots
        content = objects.add(_stream(f"BT /F1 24 Tf 72 740 Td (Form page {index + 1}) Tj ET"
                                      .encode()))
        annots_entry = f" /Annots [{' '.join(f'{a} 0 R' for a in annots)}]" if annots else ""
        objects.set(number, f"<< /Type /Page /Parent {page_tree} 0 R /MediaBox [0 0 612 792] "
                            f"/Resources << /Font << /F1 {font} 0 R >> >> /Contents {content} 0 R"
                            f"{annots_entry} >>")
    objects.set(page_tree, f"<< /Type /Pages /Kids [{' '.join(f'{p} 0 R' for p in page_numbers)}]"
                           f" /Count {pages} >>")
    acroform = objects.add(f"<< /Fields [{' '.join(f'{f} 0 R' for f in all_fields)}] "
                           f"/DA (/Helv 12 Tf 0 g) /DR << /Font << /Helv {font} 0 R >> >> >>")
    objects.set(catalog, f"<< /Type /Catalog /Pages {page_tree} 0 R /AcroForm {acroform} 0 R >>")
    path.write_bytes(_assemble(objects, catalog))
    return path


@pytest.fixture
def form(tmp_path) -> Path:
    return write_form_pdf(tmp_path / "form.pdf", pages=12)


def _shows_new_revision(app, page: int) -> bool:
    """Whether the page shows an image of a later form revision than the file's own."""
    return app.execute(
        """const image = document.querySelector(`.page[data-page="${arguments[0]}"] img.page-img`);
        return !!image && image.complete && image.naturalWidth > 0 && /[?&]v=[1-9]/.test(image.src)""",
        page)


def test_typing_ticking_scrolling_saving_and_closing(launch, form, tmp_path):
    app = launch()
    drop_files(app, form)
    app.wait_until(lambda: app.execute("return !!document.querySelector('[data-field]')"),
                   timeout=20)

    # Typing shows in the field at once, and the engine's image takes the value once left.
    click(app, 'input[aria-label="name"]')
    type_text(app, "Ada Lovelace")
    assert app.execute("return document.activeElement.value") == "Ada Lovelace"
    assert app.execute("return getComputedStyle(document.activeElement).color") == "rgb(0, 0, 0)"
    # Tab goes to the checkbox, and Space ticks it.
    press(app, ["\ue004"])
    assert app.execute("return document.activeElement.getAttribute('aria-label')") == "agree"
    press(app, [" "])
    app.wait_until(lambda: app.execute(
        "return document.querySelector('input[aria-label=\"agree\"]').checked"), timeout=10)
    app.wait_until(lambda: _shows_new_revision(app, 1), timeout=15)
    assert app.execute("return document.querySelector('.tab-active .tab-unsaved') !== null")

    # Tab from the checkbox goes on to the field on the last page, bringing it into view.
    press(app, ["\ue004"])
    app.wait_until(lambda: app.execute(
        "return document.activeElement.getAttribute('aria-label')") == "city", timeout=15)

    # The values survive scrolling away and back.
    go_to_page(app, 6)
    go_to_page(app, 1)
    wait_for_page(app, 1)
    app.wait_until(lambda: app.execute(
        "const f = document.querySelector('input[aria-label=\"name\"]');"
        "return f && f.value === 'Ada Lovelace'"), timeout=15)
    assert app.execute("return document.querySelector('input[aria-label=\"agree\"]').checked")

    doc = app.execute("return Number(document.querySelector('.page img').src.split('/')[3])")
    fields = app.call("document_form_fields", {"id": doc})
    assert {f["name"]: f["value"] for f in fields} == {"name": "Ada Lovelace", "agree": "Yes",
                                                       "city": ""}

    # Saving onto the open file is refused; a copy elsewhere has the values.
    source = form.read_bytes()
    with pytest.raises(BridgeError) as refused:
        app.call("save_copy", {"id": doc, "path": f"{form.parent}/./{form.name}"})
    assert str(refused.value) == f"will not overwrite the open document: {form.parent}/./form.pdf"
    copy = tmp_path / "filled.pdf"
    assert app.call("save_copy", {"id": doc, "path": str(copy)}) is None
    assert form.read_bytes() == source
    described = json.loads(subprocess.run(["qpdf", "--json", str(copy)], capture_output=True,
                                          check=True).stdout)
    assert "u:Ada Lovelace" in json.dumps(described)

    # Ctrl+W with unsaved values asks; Cancel keeps the tab.
    press(app, ["Control", "w"])
    app.wait_until(lambda: app.execute(
        "return !!document.querySelector('.dialog-unsaved')"), timeout=10)
    click(app, xpath="//button[normalize-space()='Cancel']")
    assert app.execute("return document.querySelectorAll('.tab').length") == 1
    press(app, ["Control", "w"])
    click(app, xpath="//button[normalize-space()='Close without saving']")
    app.wait_until(lambda: app.execute("return document.querySelectorAll('.tab').length") == 0)


def test_refused_values_are_answered_with_their_message(launch, tmp_path):
    form = write_form_pdf(tmp_path / "form.pdf", pages=1)
    app = launch()
    drop_files(app, form)
    doc = app.execute("return Number(document.querySelector('.page img').src.split('/')[3])")
    with pytest.raises(BridgeError) as refused:
        app.call("set_form_value", {"id": doc, "name": "agree", "value": "Maybe"})
    assert str(refused.value) == "field agree does not accept Maybe"
    with pytest.raises(BridgeError) as unknown:
        app.call("set_form_value", {"id": doc, "name": "nobody", "value": "x"})
    assert str(unknown.value) == "no field named nobody"
