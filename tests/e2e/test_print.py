"""Printing through the desktop's print system. `--print-to` prints a file into a PDF through the
same print path as the dialog, without a window (no display at all in these tests); Ctrl+P and the
Print button open GTK's print dialog over the reader, whose "Print to File" writes the pages drawn
at 300 dpi or more, each fitted to its sheet."""
import hashlib
import os
import re
import shutil
import subprocess
import time
from pathlib import Path

import pytest

from harness import BridgeError, program_environment, program_path, stop_process
from pdf_writer import write_pdf
from reader_ui import (button, choose_from_menu, click, close_print_dialog, desktop_keys, drop_files, press,
                       wait_for_window, window_ids)

A4 = (595.28, 841.89)
LETTER = (612, 792)
LETTER_LANDSCAPE = (792, 612)
MIXED = [LETTER, LETTER_LANDSCAPE, A4]

needs_poppler = pytest.mark.skipif(not shutil.which("pdfimages") or not shutil.which("pdfinfo"),
                                   reason="needs pdfimages and pdfinfo (poppler-utils)")


def print_to(output: Path, document: Path, *options: str) -> subprocess.CompletedProcess:
    """The program's window-less print, with no display to open a window on."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run([str(program_path()), "--print-to", str(output), *options,
                           str(document)], env=env, capture_output=True, text=True, timeout=120)


def sheets(pdf: Path) -> list[tuple[float, float]]:
    """The size in points of each sheet of a PDF."""
    count = int(re.search(r"^Pages:\s+(\d+)", subprocess.run(
        ["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout, re.M)[1])
    listing = subprocess.run(["pdfinfo", "-f", "1", "-l", str(count), str(pdf)],
                             capture_output=True, text=True, check=True).stdout
    return [(float(w), float(h))
            for w, h in re.findall(r"^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)", listing, re.M)]


def images(pdf: Path) -> list[dict]:
    """Each image of a PDF: its sheet, pixel size and resolution, and its size in points."""
    rows = subprocess.run(["pdfimages", "-list", str(pdf)], capture_output=True, text=True,
                          check=True).stdout.splitlines()[2:]
    found = []
    for row in rows:
        cells = row.split()
        width, height, x_ppi, y_ppi = int(cells[3]), int(cells[4]), int(cells[12]), int(cells[13])
        found.append({"sheet": int(cells[0]), "pixels": (width, height), "ppi": (x_ppi, y_ppi),
                      "points": (width / x_ppi * 72, height / y_ppi * 72)})
    return found


def check_fitted(pdf: Path, pages: list[tuple[float, float]], least_ppi: int = 300) -> None:
    """One image a sheet, each the page at `least_ppi` or finer, inside its sheet with the page's
    proportions, and as large as the sheet allows on one side (fitted, turned to suit it)."""
    drawn = images(pdf)
    assert [image["sheet"] for image in drawn] == list(range(1, len(pages) + 1))
    for image, page, sheet in zip(drawn, pages, sheets(pdf)):
        assert min(image["ppi"]) >= least_ppi, image
        width, height = image["points"]
        # ppi are whole numbers: the size in points read back is within a few tenths of a percent.
        assert width <= sheet[0] * 1.005 and height <= sheet[1] * 1.005, (image, sheet)
        assert width / height == pytest.approx(page[0] / page[1], rel=0.005), (image, page)
        assert max(width / sheet[0], height / sheet[1]) == pytest.approx(1, rel=0.005)
        assert (width > height) == (sheet[0] > sheet[1]), (image, sheet)


def digest(path: Path) -> str:
    return hashlib.sha256(path.read_bytes()).hexdigest()


@pytest.fixture
def mixed(tmp_path) -> Path:
    return write_pdf(tmp_path / "mixed.pdf", MIXED)


@needs_poppler
def test_print_to_a_file_fits_every_page_to_a_sheet_of_the_chosen_paper(tmp_path, mixed):
    before = digest(mixed)
    output = tmp_path / "a4.pdf"
    done = print_to(output, mixed, "--paper", "iso_a4")
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""
    # Three A4 sheets: the landscape page turns its sheet instead of shrinking onto it.
    assert sheets(output) == [(595.276, 841.89), (841.89, 595.276), (595.276, 841.89)]
    check_fitted(output, MIXED)
    assert digest(mixed) == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["a4.pdf", "mixed.pdf"]


@needs_poppler
@pytest.mark.parametrize("options, pages, paper", [
    # The first page's size is the paper without --paper; pages in the order given.
    ([], MIXED, [LETTER, LETTER_LANDSCAPE, LETTER]),
    (["--pages", "3, 1-2", "--paper", "letter"], [A4, LETTER, LETTER_LANDSCAPE],
     [LETTER, LETTER, LETTER_LANDSCAPE]),
    (["--pages=2", "--paper=A4"], [LETTER_LANDSCAPE], [(A4[1], A4[0])]),
])
def test_print_to_a_file_takes_pages_and_paper(tmp_path, mixed, options, pages, paper):
    output = tmp_path / "out.pdf"
    done = print_to(output, mixed, *options)
    assert done.returncode == 0, done.stderr
    assert sheets(output) == [pytest.approx(size, abs=0.01) for size in paper]
    check_fitted(output, pages)


def test_print_to_a_file_refuses_what_it_cannot_print(tmp_path, mixed):
    link = tmp_path / "same.pdf"
    os.link(mixed, link)
    not_a_pdf = tmp_path / "notes.pdf"
    not_a_pdf.write_text("not a PDF")
    before = digest(mixed)
    cases = [
        (tmp_path / "out.pdf", mixed, ["--pages", "9-12"],
         "pages 9-12 are outside the document (3 pages)"),
        (tmp_path / "out.pdf", mixed, ["--pages", "2-x"], '"2-x" is not a page range such as 1-3,7'),
        (mixed, mixed, [], f"will not overwrite the open document: {mixed}"),
        (link, mixed, [], f"will not overwrite the open document: {link}"),
        (tmp_path / "out.pdf", tmp_path / "missing.pdf", [],
         f"could not open {tmp_path / 'missing.pdf'}: "),
        (tmp_path / "out.pdf", not_a_pdf, [], f"could not open {not_a_pdf}: "),
        (tmp_path / "out.pdf", mixed, ["--paper", "folio-ish"],
         'unknown paper "folio-ish": use a paper name such as iso_a4, na_letter, a4 or letter'),
        (tmp_path / "no-folder" / "out.pdf", mixed, [],
         f"could not write {tmp_path / 'no-folder' / 'out.pdf'}: No such file or directory"),
    ]
    listing = sorted(tmp_path.iterdir())
    for output, document, options, message in cases:
        done = print_to(output, document, *options)
        assert done.returncode != 0, message
        assert message in done.stderr
        assert sorted(tmp_path.iterdir()) == listing, message
    assert digest(mixed) == before


def test_ctrl_p_opens_the_print_dialog_and_escape_leaves_the_reader_answering(launch, tmp_path):
    app = launch()
    drop_files(app, write_pdf(tmp_path / "three.pdf", [LETTER, A4, LETTER]))
    with pytest.raises(BridgeError, match="^document 999 is not open$"):
        app.call("print_document", {"id": 999, "current_page": 0})

    press(app, ["Control", "p"])
    close_print_dialog(app)
    assert app.execute("return document.querySelector('[role=alert]')") is None
    # The toolbar's button and the main menu open it the same way.
    click(app, xpath=button("Print"))
    close_print_dialog(app)
    choose_from_menu(app, "Print…")
    close_print_dialog(app)
    assert app.execute("return 1 + 1") == 2


@needs_poppler
def test_printing_to_a_file_through_the_print_dialog(display, tmp_path):
    """The program on its own: Ctrl+P, then the dialog's "Print to File" with its own settings
    left as they open (all pages, into output.pdf in the working folder)."""
    home = tmp_path / "home"
    document = write_pdf(tmp_path / "three.pdf", [LETTER, A4, LETTER_LANDSCAPE])
    env = program_environment(display, home)
    env["HOME"] = str(home)
    program = subprocess.Popen([str(program_path()), str(document)], env=env, cwd=home,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    output = home / "output.pdf"
    try:
        [window] = wait_for_window(env, "three.pdf - Pellam PDF")
        time.sleep(1)  # the page settles on its document
        desktop_keys(env, window, "ctrl+p")
        [dialog] = wait_for_window(env, "Print")
        desktop_keys(env, dialog, "Down", "Return")  # "Print to File", then Print
        deadline = time.monotonic() + 60
        while not (output.exists() and not window_ids(env, "Print")):
            assert time.monotonic() < deadline, "nothing was printed"
            time.sleep(0.2)
        time.sleep(1)  # the file is complete once the print operation has finished
        assert program.poll() is None
    finally:
        stop_process(program)
    # Letter paper, as the first page; the file printer's margins stay around the pages.
    assert sheets(output) == [LETTER, LETTER, LETTER_LANDSCAPE]
    drawn = images(output)
    assert len(drawn) == 3
    for image, page, sheet in zip(drawn, [LETTER, A4, LETTER_LANDSCAPE], sheets(output)):
        assert min(image["ppi"]) >= 300
        width, height = image["points"]
        assert width < sheet[0] and height < sheet[1]
        assert width / height == pytest.approx(page[0] / page[1], rel=0.005)
