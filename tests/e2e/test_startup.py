"""Start-up: the window, the launch path, the page's storage, and a missing engine library."""
import struct
import subprocess
from pathlib import Path

import pytest

from harness import program_environment, programs_with_data
from pdf_writer import write_pdf


def test_window_has_its_default_and_minimum_size(launch):
    app = launch()
    rect = app.command("GET", "/window/rect")
    assert (rect["width"], rect["height"]) == (1280, 860)
    assert app.windows_titled("Pellam PDF")

    rect = app.command("POST", "/window/rect", {"width": 100, "height": 100})
    assert (rect["width"], rect["height"]) == (480, 400)


def test_screenshot_shows_the_page(launch):
    app = launch()
    app.wait_until(lambda: app.execute("return document.body.childElementCount > 0"))
    shot = app.screenshot("start-up").read_bytes()
    assert shot.startswith(b"\x89PNG")
    width, height = struct.unpack(">II", shot[16:24])
    assert (width, height) == (1280, 860)


def test_launch_path_is_handed_out_once(launch, fixtures):
    path = str(fixtures.three_pages)
    # Arguments without the extension are skipped; the PDF after them is the launch path.
    app = launch("--some-option", "notes.txt", path)
    first = app.call("take_launch_path")
    if first is None:
        # The page asked first and opened the file: its tab names the window.
        app.wait_until(lambda: app.windows_titled("three pages.pdf - Pellam PDF"))
    else:
        assert first == path
    assert app.call("take_launch_path") is None

    app.reload()
    assert app.call("take_launch_path") is None


def test_page_storage_survives_a_restart(launch):
    app = launch()
    app.execute("localStorage.setItem('e2e.kept', 'yes')")
    app.restart()
    assert app.execute("return location.origin") == "app://localhost"
    assert app.execute("return localStorage.getItem('e2e.kept')") == "yes"


def test_without_an_engine_library_start_up_fails(display, tmp_path, no_engine_program):
    env = program_environment(display, tmp_path)
    env.pop("PDFIUM_LIB_DIR", None)
    result = subprocess.run([str(no_engine_program)], env=env, capture_output=True, text=True,
                            timeout=60)
    assert result.returncode != 0
    last_line = result.stderr.strip().splitlines()[-1]
    assert last_line.startswith("could not initialise PDFium: "), result.stderr


def banner(app):
    """The error banner's lines: the sentence and the exact text collapsed below it."""
    return app.execute("const b = document.querySelector('.error');"
                       "return b && [...b.querySelectorAll('.error-text, .error-detail')]"
                       "  .map((line) => line.textContent)")


def test_every_launch_file_opens_and_a_missing_one_is_named(launch, tmp_path):
    a, b, c = (write_pdf(tmp_path / f"{name}.pdf", [(612, 792)]) for name in "abc")
    missing = tmp_path / "missing.pdf"
    app = launch(str(a), str(missing), str(b), "--option", str(c))
    app.wait_until(lambda: app.execute(
        "return [...document.querySelectorAll('.tab-label')].map((t) => t.textContent)")
        == ["a.pdf", "b.pdf", "c.pdf"], timeout=30)
    assert app.execute("return document.querySelector('.tab-active .tab-label').textContent") \
        == "a.pdf"
    app.wait_until(lambda: banner(app) == ["Could not open missing.pdf: file not found",
                                           str(missing)])
    assert app.windows_titled("a.pdf - Pellam PDF")
    assert app.call("take_other_launch_files") == {"paths": [], "problems": [], "page": None}


@pytest.mark.parametrize("name, make, sentence, detail", [
    ("notes.pdf", lambda p: p.write_text("plain text, not a PDF"),
     "notes.pdf is not a PDF file", "the file is not a PDF (no PDF header)"),
    ("gone.pdf", lambda p: None, "gone.pdf could not be found.", "file not found"),
    ("empty.pdf", lambda p: p.write_bytes(b""), "empty.pdf is not a PDF file", "(no PDF header)"),
    ("damaged.pdf", lambda p: p.write_bytes(b"%PDF-1.7\n" + b"\xab" * 4000),
     "damaged.pdf is damaged and cannot be opened", "(format error)"),
])
def test_a_failed_open_says_why_in_plain_words(launch, tmp_path, name, make, sentence, detail):
    path = tmp_path / name
    make(path)
    app = launch()
    app.execute("window.__pellamHostEvent('file-drop', {paths: arguments[0]})", [str(path)])
    app.wait_until(lambda: banner(app) is not None, timeout=20)
    shown, exact = banner(app)
    assert shown == sentence
    # The engine's own text, on one line, collapsed behind "Details" and selectable once shown.
    assert exact.startswith(f"could not open {path}: ") and exact.endswith(detail)
    assert "\n" not in exact
    assert app.execute("return document.querySelector('.error details').open") is False
    assert app.execute("return getComputedStyle(document.querySelector('.error-detail'))"
                       ".webkitUserSelect") == "text"


@pytest.mark.skipif(any(Path("/dev/dri").glob("renderD*")), reason="the machine has a GPU")
def test_without_a_gpu_the_host_loads_no_gl_driver_and_pages_still_draw(launch, fixtures):
    # The web process needs a GL display to start at all: a page drawn shows that it found one.
    app = launch(str(fixtures.three_pages))
    app.wait_until(lambda: app.execute(
        "const i = document.querySelector('.page img');"
        "return !!i && i.complete && i.naturalWidth > 0"), timeout=30)
    (host,) = programs_with_data(app.home)
    mapped = Path(f"/proc/{host}/maps").read_text()
    assert "_dri.so" not in mapped and "libLLVM" not in mapped
