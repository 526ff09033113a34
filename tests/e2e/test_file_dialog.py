"""The open-file dialog the page asks for: several PDFs at once, in any letter case; cancelling
answers with no paths."""
import subprocess
import time

import pytest

from pdf_writer import write_pdf


@pytest.fixture
def dialog(app):
    """Opens the dialog from the page; yields a function that types keys into it."""
    app.execute("""window.__chosen = null;
        window.webkit.messageHandlers.pellam.postMessage({command: 'open_file_dialog', args: {}})
          .then((paths) => window.__chosen = {paths}, (e) => window.__chosen = {error: e.message});""")

    def xdotool(*args):
        return subprocess.run(["xdotool", *args], env=app.env, capture_output=True, text=True,
                              check=True).stdout

    window = app.wait_until(lambda: subprocess.run(
        ["xdotool", "search", "--name", "^Open PDF$"], env=app.env, capture_output=True,
        text=True).stdout.split())[0]
    xdotool("windowfocus", "--sync", window)

    def keys(*steps):
        for step in steps:
            if step.startswith("type:"):
                xdotool("type", step[5:])
            else:
                xdotool("key", step)
            time.sleep(0.4)

    yield keys
    app.wait_until(lambda: app.execute("return window.__chosen"))


def test_choosing_every_pdf_of_a_folder(app, dialog, tmp_path):
    folder = tmp_path / "docs"
    folder.mkdir()
    write_pdf(folder / "a.pdf", [(612, 792)])
    write_pdf(folder / "B.PDF", [(612, 792)])
    (folder / "c.txt").write_text("not a PDF")
    # Go to the folder, select everything the "PDF" filter shows, open.
    dialog("ctrl+l", f"type:{folder}/", "Return", "ctrl+a", "Return")
    chosen = app.wait_until(lambda: app.execute("return window.__chosen"))
    assert sorted(chosen["paths"]) == [str(folder / "B.PDF"), str(folder / "a.pdf")]


def test_cancelling_answers_no_paths(app, dialog):
    dialog("Escape")
    assert app.wait_until(lambda: app.execute("return window.__chosen")) == {"paths": []}
