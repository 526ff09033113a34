"""Installing: `cmake --install` lays out a reader that runs from its prefix alone, with its desktop
entry, icons and metadata."""
import configparser
import shutil
import subprocess
from pathlib import Path

import pytest

from harness import program_path, programs_with_data
from reader_ui import wait_for_active_tab

APP_ID = "org.pellam.PellamPdf"


def build_folder() -> Path:
    build = program_path().parents[2]
    if not (build / "CMakeCache.txt").is_file():
        pytest.skip(f"{program_path()} is not in a CMake build folder")
    return build


@pytest.fixture(scope="module")
def installed(tmp_path_factory) -> Path:
    """A copy installed into a temporary prefix, then moved elsewhere, so nothing in it can lean
    on the build folder or on where it was installed."""
    staging = tmp_path_factory.mktemp("install") / "prefix"
    result = subprocess.run(["cmake", "--install", str(build_folder()), "--prefix", str(staging)],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    prefix = tmp_path_factory.mktemp("moved") / "prefix"
    shutil.move(staging, prefix)
    return prefix


def test_the_installed_files(installed):
    assert (installed / "bin" / "pellam-pdf").stat().st_mode & 0o111
    assert (installed / "share" / "pellam-pdf" / "pdfium" / "libpdfium.so").is_file()
    for size in ("32x32", "128x128", "256x256"):
        assert (installed / "share" / "icons" / "hicolor" / size / "apps" / f"{APP_ID}.png").is_file()
    assert (installed / "share" / "metainfo" / f"{APP_ID}.metainfo.xml").is_file()

    desktop = installed / "share" / "applications" / f"{APP_ID}.desktop"
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(desktop)
    section = entry["Desktop Entry"]
    assert section["Exec"] == "pellam-pdf %U"
    assert "application/pdf" in section["MimeType"].split(";")
    assert section["Icon"] == APP_ID
    if shutil.which("desktop-file-validate"):
        check = subprocess.run(["desktop-file-validate", str(desktop)], capture_output=True,
                               text=True)
        assert check.returncode == 0, check.stdout + check.stderr


def loaded_libraries(pid: int) -> set[str]:
    return {line.split()[-1] for line in Path(f"/proc/{pid}/maps").read_text().splitlines()
            if line.endswith(".so")}



def test_the_installed_program_shows_a_page_with_its_own_engine(installed, launch, fixtures,
                                                               monkeypatch):
    monkeypatch.setenv("PELLAM_PDF", str(installed / "bin" / "pellam-pdf"))
    monkeypatch.delenv("PDFIUM_LIB_DIR", raising=False)
    app = launch(str(fixtures.three_pages))
    wait_for_active_tab(app, "three pages.pdf")
    app.wait_until(lambda: app.execute(
        "const image = document.querySelector('.page img');"
        "return !!image && image.complete && image.naturalWidth > 0"), timeout=20)
    (pid,) = programs_with_data(app.home)
    engines = {path for path in loaded_libraries(pid) if path.endswith("/libpdfium.so")}
    assert engines == {str(installed / "share" / "pellam-pdf" / "pdfium" / "libpdfium.so")}


def test_the_debian_package(tmp_path):
    if not (shutil.which("cpack") and shutil.which("dpkg-deb") and shutil.which("dpkg-shlibdeps")):
        pytest.skip("cpack, dpkg-deb and dpkg-shlibdeps are needed")
    result = subprocess.run(["cpack", "-G", "DEB", "-B", str(tmp_path)], cwd=build_folder(),
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    (package,) = tmp_path.glob("pellam-pdf_*.deb")

    def field(name):
        return subprocess.run(["dpkg-deb", "--field", str(package), name], capture_output=True,
                              text=True, check=True).stdout.strip()

    assert field("Package") == "pellam-pdf"
    depends = {d.split()[0] for d in field("Depends").split(", ")}
    assert {"libwebkit2gtk-4.1-0", "libgtk-3-0"} <= depends
    contents = subprocess.run(["dpkg-deb", "--contents", str(package)], capture_output=True,
                              text=True, check=True).stdout
    files = {line.split()[-1].removeprefix(".") for line in contents.splitlines()}
    assert {"/usr/bin/pellam-pdf", "/usr/share/pellam-pdf/pdfium/libpdfium.so",
            f"/usr/share/applications/{APP_ID}.desktop",
            f"/usr/share/icons/hicolor/128x128/apps/{APP_ID}.png",
            f"/usr/share/metainfo/{APP_ID}.metainfo.xml"} <= files
