"""Print: the dialog prepares the chosen pages as images at print resolution in a print-only part
of the page, hands over to the web view's print, and removes it all again. The web view's print
function is replaced by a recorder, except in the last test, which prints to a file through the
system print dialog."""
import re
import shutil
import subprocess
import time

import pytest

from harness import program_environment, program_path, stop_process
from pdf_writer import write_pdf
from reader_ui import button, click, drop_files, press, type_text

A4 = (595.28, 841.89)
# 41 pages: page 2 is A4 and page 3 letter landscape; the rest are letter.
SIZES = [(612, 792), A4, (792, 612)] + [(612, 792)] * 38

# The recorder: notes what is in the page when printing starts. A print the user confirms
# starts with "beforeprint" at once, as in the web view; the test sends "afterprint" when it has
# looked. A cancelled system dialog sends neither.
RECORDER = """
    window.__prints = [];
    window.print = () => {
      const root = document.getElementById('print-root');
      const style = document.getElementById('print-page-size');
      window.__prints.push({
        attached: !!root && root.parentElement === document.body &&
                  !!style && style.parentElement === document.head,
        size: style && style.textContent,
        pages: root && [...root.children].map((box) => [box.className,
          [...box.querySelectorAll('img')].map((img) => [img.src, img.naturalWidth,
                                                         img.naturalHeight])]),
      });
      if (arguments[0] !== 'cancel') window.dispatchEvent(new Event('beforeprint'));
    };"""


def install_recorder(app, mode="print"):
    app.execute(RECORDER.replace("arguments[0]", repr(mode)))


@pytest.fixture(scope="module")
def pdf(tmp_path_factory):
    return write_pdf(tmp_path_factory.mktemp("print") / "forty-one.pdf", SIZES)


@pytest.fixture(scope="module")
def reader(app, pdf):
    drop_files(app, pdf)
    return app


def dialog_text(app):
    return app.execute("const d = document.querySelector('.print-dialog'); return d && d.innerText")


def leftovers(app):
    return app.execute("return [...document.querySelectorAll('#print-root, #print-page-size, "
                       ".print-backdrop')].map((e) => e.id || e.className)")


def open_dialog(app):
    """Opens the dialog; waits until its first option has the focus, as it does on opening."""
    click(app, xpath=button("Print"))
    app.wait_until(lambda: app.execute(
        "return document.activeElement.closest('label')?.textContent.startsWith('All ')"))


def choose(app, choice):
    """Picks an option: "all", "current", or a range text typed into the range box."""
    if choice == "all":
        click(app, xpath="//label[starts-with(normalize-space(), 'All ')]/input")
    elif choice == "current":
        click(app, xpath="//label[starts-with(normalize-space(), 'Current page')]/input")
    else:
        click(app, 'input[aria-label="Page range"]')
        press(app, ["Control", "a"])
        type_text(app, choice)


def primary_label(app):
    return app.execute("return document.querySelector('.print-buttons .primary').textContent")


def size_rules(width, height):
    return (f"@page {{ size: {width}pt {height}pt; margin: 0; }}\n"
            f"@media print {{ .print-page {{ width: {width}pt; height: {height}pt; }} }}")


@pytest.mark.parametrize("choice, label, pages, dpi", [
    ("2-4, 3, 1", "Print 4 pages", [2, 3, 4, 1], 200),
    ("all", "Print 41 pages", list(range(1, 42)), 150),
    ("current", "Print 1 page", [1], 200),
])
def test_chosen_pages_are_prepared_printed_and_removed(reader, choice, label, pages, dpi):
    install_recorder(reader)
    open_dialog(reader)
    choose(reader, choice)
    assert primary_label(reader) == label
    click(reader, ".print-buttons .primary")
    reader.wait_until(lambda: "Waiting for the print dialog…" in (dialog_text(reader) or ""),
                      timeout=60)

    [printed] = reader.execute("return window.__prints")
    assert printed["attached"]
    first = SIZES[pages[0] - 1]
    assert printed["size"] == size_rules(*(f"{v:g}" for v in first))
    assert [box for box, _ in printed["pages"]] == ["print-page"] * len(pages)
    images = [images for _, images in printed["pages"]]
    assert all(len(i) == 1 for i in images)
    for page, [[src, width, height]] in zip(pages, images):
        page_width, page_height = SIZES[page - 1]
        expected = round(page_width / 72 * dpi)
        assert re.fullmatch(rf"pdftile://localhost/\d+/{page - 1}\?w={expected}&cache=0", src)
        assert width == expected
        assert height == pytest.approx(expected * page_height / page_width, abs=1)
    if choice == "all":  # the 200/150 dpi rule for a 612-point page
        assert images[0][0][1] == 1275

    # While the system dialog is up, Escape leaves the reader's dialog alone.
    press(reader, ["Escape"])
    assert dialog_text(reader)
    reader.execute("window.dispatchEvent(new Event('afterprint'))")
    reader.wait_until(lambda: leftovers(reader) == [])


def test_cancelling_leaves_nothing_behind(launch, pdf):
    # A program of its own: no page image of this print is in the web view's memory yet, so
    # preparing the 41 pages takes long enough to be cancelled.
    reader = launch()
    drop_files(reader, pdf)
    install_recorder(reader)
    # Cancel while the pages are being prepared: the dialog closes at once, the loads already
    # running finish, nothing is printed and nothing stays in the page.
    open_dialog(reader)
    choose(reader, "all")
    click(reader, ".print-buttons .primary")
    reader.wait_until(lambda: "Preparing page" in (dialog_text(reader) or ""))
    click(reader, xpath=button("Cancel"))
    assert dialog_text(reader) is None
    time.sleep(1.5)
    assert leftovers(reader) == []
    assert reader.execute("return window.__prints") == []

    # The system print dialog cancelled: the web view reports nothing, the dialog still closes.
    install_recorder(reader, "cancel")
    open_dialog(reader)
    choose(reader, "current")
    press(reader, ["Enter"])
    reader.wait_until(lambda: leftovers(reader) == [], timeout=20)
    assert len(reader.execute("return window.__prints")) == 1

    # Escape while choosing.
    open_dialog(reader)
    press(reader, ["Escape"])
    reader.wait_until(lambda: leftovers(reader) == [])


def test_a_page_that_cannot_be_rendered_is_reported(launch, pdf):
    app = launch()
    drop_files(app, pdf)
    install_recorder(app)
    doc_id = int(app.execute(
        "return document.querySelector('.page img').getAttribute('src').split('/')[3]"))
    app.call("close_document", {"id": doc_id})  # its pages can no longer be rendered
    open_dialog(app)
    choose(app, "1-2")
    click(app, ".print-buttons .primary")
    app.wait_until(lambda: "a page could not be rendered for printing" in (dialog_text(app) or ""),
                   timeout=20)
    assert primary_label(app) == "Print 2 pages"
    assert leftovers(app) == ["print-backdrop"]
    assert app.execute("return window.__prints") == []


@pytest.mark.skipif(not shutil.which("pdfimages"), reason="needs pdfimages (poppler-utils)")
def test_printing_to_a_file_through_the_system_dialog(display, tmp_path):
    """The program on its own (not driven by WebDriver, which keeps the print dialog away): Mod+P
    and Enter open the system dialog; cancelling it must close the reader's dialog too, or the
    second Mod+P would not reach the reader. Then a range chosen in the reader's dialog, and the
    system dialog's "Print to File" with its own settings left as they open."""
    document = write_pdf(tmp_path / "three.pdf", [(612, 792), A4, (612, 792)])
    env = program_environment(display, tmp_path / "home")
    env["HOME"] = str(tmp_path / "home")

    def windows():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env,
                               capture_output=True, text=True).stdout.split()
        return {subprocess.run(["xdotool", "getwindowname", w], env=env, capture_output=True,
                               text=True).stdout.strip(): w for w in found}

    def wait_for_window(title):
        deadline = time.monotonic() + 30
        while title not in (shown := windows()):
            assert time.monotonic() < deadline, f"no window {title!r}: {shown}"
            time.sleep(0.2)
        subprocess.run(["xdotool", "windowfocus", "--sync", shown[title]], env=env, check=True)

    def keys(*names):
        for name in names:
            subprocess.run(["xdotool", "key", name], env=env, check=True)
            time.sleep(0.5)

    program = subprocess.Popen([str(program_path()), str(document)], env=env,
                               cwd=tmp_path / "home", stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        wait_for_window("three.pdf - Pellam PDF")
        time.sleep(1)  # the page settles on its document
        keys("ctrl+p", "Return")
        wait_for_window("Print")
        keys("Escape")
        wait_for_window("three.pdf - Pellam PDF")
        # Our dialog's range is the one that counts: pages 1 and 2, typed into the range box (Tab
        # leaves the options for it); the system dialog's own range stays at all of them.
        keys("ctrl+p", "Tab", "ctrl+a", "1", "minus", "2", "Return")
        wait_for_window("Print")
        keys("Down", "Return")  # "Print to File", then Print
        output = tmp_path / "home" / "output.pdf"
        deadline = time.monotonic() + 30
        while not (output.exists() and "three.pdf - Pellam PDF" in windows()
                   and "Print" not in windows()):
            assert time.monotonic() < deadline
            time.sleep(0.2)
        time.sleep(1)  # the file is complete once the print operation has finished
    finally:
        stop_process(program)
    listing = subprocess.run(["pdfimages", "-list", str(output)], capture_output=True, text=True,
                             check=True).stdout.splitlines()[2:]
    # One image per printed page, each the page's own image at 200 dpi: pages 1 and 2 only.
    assert [(int(row.split()[0]), int(row.split()[3])) for row in listing] == \
        [(1, 1700), (2, 1654)]
