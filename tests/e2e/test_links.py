"""Links go to the system's default handler, never into the web view: here the handler is a
recorder installed in the program's own data folders."""
import time

import pytest

SCHEMES = ("http", "https", "mailto", "tel")


@pytest.fixture
def handled(launch, tmp_path):
    """The program, with a default handler for web, mail and phone links that records each URL
    it is given; yields (app, the URLs recorded so far)."""
    app = launch()
    record = tmp_path / "opened.txt"
    record.touch()
    recorder = tmp_path / "recorder.sh"
    recorder.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{record}"\n')
    recorder.chmod(0o755)
    applications = app.home / "data" / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    types = ";".join(f"x-scheme-handler/{s}" for s in SCHEMES)
    (applications / "recorder.desktop").write_text(
        f"[Desktop Entry]\nType=Application\nName=Recorder\nExec={recorder} %u\n"
        f"MimeType={types};\nNoDisplay=true\n")
    (app.home / "config" / "mimeapps.list").write_text(
        "[Default Applications]\n" +
        "".join(f"x-scheme-handler/{s}=recorder.desktop\n" for s in SCHEMES))
    yield app, lambda: record.read_text().splitlines()


def test_open_external_hands_the_url_to_the_system(handled):
    app, opened = handled
    url = "https://example.org/a?b=1&c=2"
    assert app.call("open_external", {"url": url}) is None
    app.wait_until(lambda: opened() == [url])


def test_links_opening_a_new_window_go_to_the_system_handler(handled):
    app, opened = handled
    app.execute("""for (const [id, href, target] of arguments[0]) {
          const link = document.createElement('a');
          Object.assign(link, {id, href, target, textContent: id});
          link.style.cssText = 'position:fixed;left:20px;font-size:30px;z-index:99999;top:' +
            (100 + 60 * document.querySelectorAll('a[id^=e2e]').length) + 'px';
          document.body.append(link);
        }""", [["e2e-mail", "mailto:someone@example.org", "_blank"],
               ["e2e-local", "file:///etc/passwd", "_blank"],
               ["e2e-same", "https://example.org/same-window", ""]])
    for link in ("e2e-local", "e2e-same", "e2e-mail"):
        app.command("POST", f"/element/{app.find('#' + link)}/click", {})
    app.wait_until(lambda: opened() == ["mailto:someone@example.org"])
    time.sleep(0.5)
    assert opened() == ["mailto:someone@example.org"]
    assert app.execute("return location.href") == "app://localhost/"
