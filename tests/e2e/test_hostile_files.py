"""Damaged and hostile files in the real program: a damaged page hides none after it, a very deep
outline reaches the page without taking the program down, and a FIFO never blocks the engine."""
from __future__ import annotations

import os
from dataclasses import dataclass
from pathlib import Path

import pytest

from harness import BridgeError
from reader_ui import button, click, drop_files, go_to_page

DEEP_LEVELS = 70_000
OUTLINE_DEPTH_LIMIT = 256  # the back end leaves out outline items below this many levels


def raw_pdf(objects: list[str]) -> bytes:
    """A PDF of the given objects, numbered from 1 in order; object 1 is the catalog. A reference
    to a number beyond them names an object the file does not have."""
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n{body}\nendobj\n".encode("latin-1")
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += (f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\n"
            f"startxref\n{xref}\n%%EOF\n").encode()
    return bytes(out)


def page(width: int, height: int, content: int) -> str:
    return (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {width} {height}] "
            f"/Resources << /Font << /F1 3 0 R >> >> /Contents {content} 0 R >>")


def stream(text: str) -> str:
    data = f"BT /F1 36 Tf 72 100 Td ({text}) Tj ET"
    return f"<< /Length {len(data)} >>\nstream\n{data}\nendstream"


def damaged_page() -> bytes:
    """Three pages, the second of which the page tree names by an object the file lacks."""
    return raw_pdf([
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R 99 0 R 6 0 R] /Count 3 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        page(612, 792, 5), stream("Page 1"),
        page(300, 400, 7), stream("Page 3"),
    ])


def deep_outline() -> bytes:
    """One page and an outline of DEEP_LEVELS levels, each item the only child of the one above:
    "Level 1", "Level 2", ..."""
    first_item = 5
    items = []
    for level in range(DEEP_LEVELS):
        number = first_item + level
        parent = number - 1 if level else 4
        child = f" /First {number + 1} 0 R /Last {number + 1} 0 R" if level + 1 < DEEP_LEVELS else ""
        items.append(f"<< /Title (Level {level + 1}) /Parent {parent} 0 R{child} "
                     f"/Dest [3 0 R /Fit] >>")
    return raw_pdf([
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
        f"<< /Type /Outlines /First {first_item} 0 R /Last {first_item} 0 R >>",
        *items,
    ])


@dataclass
class Files:
    damaged_page: Path
    deep_outline: Path
    fifo: Path


@pytest.fixture(scope="module")
def files(tmp_path_factory) -> Files:
    folder = tmp_path_factory.mktemp("hostile")
    made = Files(damaged_page=folder / "damaged page.pdf", deep_outline=folder / "deep outline.pdf",
                 fifo=folder / "pipe.pdf")
    made.damaged_page.write_bytes(damaged_page())
    made.deep_outline.write_bytes(deep_outline())
    os.mkfifo(made.fifo)
    return made


def levels(outline: list[dict]) -> list[str]:
    """The titles down the first branch of the tree, without recursion."""
    titles = []
    nodes = outline
    while nodes:
        titles.append(nodes[0]["title"])
        nodes = nodes[0]["children"]
    return titles


def test_a_damaged_page_hides_none_after_it(launch, files):
    app = launch()
    drop_files(app, files.damaged_page)
    assert app.execute("return document.querySelector('.page-count').textContent") == "of 3"
    go_to_page(app, 3)
    # Page 3 is drawn at its own shape; page 2, measured as page 1, says it cannot be drawn.
    size = app.wait_until(lambda: app.execute("""
        const image = document.querySelector('.page[data-page="3"] img');
        return image && image.complete && image.naturalWidth > 0
            && [image.naturalWidth, image.naturalHeight];"""), timeout=20)
    assert abs(size[1] / size[0] - 400 / 300) < 0.01
    error = app.wait_until(lambda: app.execute("""
        const error = document.querySelector('.page[data-page="2"] .page-error');
        return error && error.textContent;"""), timeout=20)
    assert error == "Could not render page 2"


def test_a_very_deep_outline_arrives_cut_and_the_program_goes_on(launch, files):
    app = launch()
    info = app.call("open_document", {"path": str(files.deep_outline)})
    outline = app.call("document_outline", {"id": info["id"]})
    assert levels(outline) == [f"Level {n}" for n in range(1, OUTLINE_DEPTH_LIMIT + 1)]
    app.call("close_document", {"id": info["id"]})

    drop_files(app, files.deep_outline)
    click(app, xpath=button("Contents"))
    assert app.wait_until(lambda: app.execute(
        "return [...document.querySelectorAll('.outline-title')].map((t) => t.textContent)"
        ".slice(0, 2)")) == ["Level 1", "Level 2"]


def test_a_fifo_is_refused_without_blocking_the_engine(launch, files):
    app = launch()
    with pytest.raises(BridgeError) as refused:
        app.call("open_document", {"path": str(files.fifo)})
    assert str(refused.value) == f"could not open {files.fifo}: not a regular file"
    info = app.call("open_document", {"path": str(files.damaged_page)})
    assert info["page_count"] == 3
