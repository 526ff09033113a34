from __future__ import annotations

import http.server
import itertools
import os
import subprocess
import threading
from dataclasses import dataclass
from pathlib import Path

import pytest

from harness import ARTIFACTS, REPO, App, Xvfb, program_path, remove_tree
from pdf_writer import Bookmark, write_pdf

OUTLINE = [
    Bookmark("Chapter 1", 0, [
        Bookmark("Section 1.1", 1),
        Bookmark("Section 1.2", None, [Bookmark("Deep", 2)]),
    ]),
    Bookmark("Chapter 2", 2),
]


@dataclass
class Fixtures:
    folder: Path
    three_pages: Path  # letter, a small page and letter landscape; OUTLINE; title "Fixture"
    ten_thousand_pages: Path


@pytest.fixture(scope="session")
def fixtures(tmp_path_factory) -> Fixtures:
    folder = tmp_path_factory.mktemp("pdfs")
    return Fixtures(
        folder=folder,
        three_pages=write_pdf(folder / "three pages.pdf", [(612, 792), (300, 400), (792, 612)],
                              title="Fixture", outline=OUTLINE),
        ten_thousand_pages=write_pdf(folder / "long.pdf", [(300, 400)] * 10_000,
                                     shared_text="Same text on every page"),
    )


@pytest.fixture(scope="session")
def display():
    if not program_path().is_file():
        pytest.fail(f"the program is not built: {program_path()} (set PELLAM_PDF to another)")
    remove_tree(ARTIFACTS)  # screenshots and driver logs of this run only
    server = Xvfb()
    yield server.display
    server.stop()


_names = itertools.count(1)


@pytest.fixture
def launch(display, tmp_path_factory, request):
    """Starts the program with the given command-line arguments (and environment variables
    added to the tests' own), each in fresh data folders."""
    apps = []

    def start(*args: str, env: dict[str, str] | None = None) -> App:
        name = f"{request.node.name}-{next(_names)}"
        app = App(display, tmp_path_factory.mktemp("home"), list(args), name=name, extra_env=env)
        apps.append(app)
        return app

    yield start
    for app in apps:
        app.close()


@pytest.fixture(scope="module")
def app(display, tmp_path_factory, request):
    """One program shared by the tests of a module, started without arguments."""
    shared = App(display, tmp_path_factory.mktemp("home"), name=request.module.__name__)
    yield shared
    shared.close()


class _CountingHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):  # noqa: N802 (the standard library's name)
        self.server.hits.append(self.path)
        self.send_response(200)
        self.send_header("Content-Type", "image/gif")
        self.end_headers()
        self.wfile.write(b"GIF89a\x01\x00\x01\x00\x00\x00\x00;")

    def log_message(self, *args):
        pass


@pytest.fixture
def web_server():
    """A web server on the loopback address that records every request it gets."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _CountingHandler)
    server.hits = []
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    yield server
    server.shutdown()
    server.server_close()


def _run(command: list[str]) -> None:
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        pytest.fail(f"{' '.join(command)} failed:\n{result.stdout[-4000:]}{result.stderr[-4000:]}")


@pytest.fixture(scope="session")
def no_engine_program() -> Path:
    """The program built with a build-time library folder that holds no engine library, so that
    no folder it searches has one ($PELLAM_PDF_NO_ENGINE names a ready one)."""
    if os.environ.get("PELLAM_PDF_NO_ENGINE"):
        return Path(os.environ["PELLAM_PDF_NO_ENGINE"])
    build = REPO / "build-e2e-no-engine"
    page = build / "page"
    page.mkdir(parents=True, exist_ok=True)
    (page / "index.html").write_text("<!doctype html><title>no engine</title>")
    _run(["cmake", "-S", str(REPO), "-B", str(build), "-G", "Ninja", "-DPELLAM_BUILD_BENCH=OFF",
          f"-DPELLAM_BUILD_FOLDER={build / 'no-engine'}", f"-DPELLAM_PAGE_DIST={page}"])
    _run(["ninja", "-C", str(build), "-j2", "pellam-pdf"])
    return build / "src" / "host" / "pellam-pdf"
