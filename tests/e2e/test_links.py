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


# A manual's printed contents: page 1 lists chapters with links to their headings, which stand
# part-way down their pages, a link whose address is a script, and a web address in the text.
BODY = ["Body text"] * 10  # pushes the heading 360 pt down the page
CONTENTS = ["Contents", "Chapter six ........ 6", "Appendix ........ A-1", "Script", "",
            "Visit https://pellam.example/guide"]


def _line(k: int) -> tuple[float, float, float, float]:
    """The area of line k of a page: 24 pt text, 36 pt apart, the first baseline 108 pt down."""
    baseline = 792 - 108 - 36 * k
    return (72, baseline - 6, 540, baseline + 22)


@pytest.fixture(scope="module")
def manual(tmp_path_factory):
    from pdf_writer import Link, write_pdf
    heading_top = 792 - 108 - 36 * 10 + 26  # the destination, just above "Heading six"
    lines = [CONTENTS] + [["Preface"]] + [[f"Page {i + 1}"] for i in range(2, 5)] + \
        [BODY + ["Heading six"], ["Page 7"], ["Appendix A"]]
    return write_pdf(
        tmp_path_factory.mktemp("manual") / "manual.pdf", [(612, 792)] * 8, page_lines=lines,
        # Listed out of their order on the page, as files often do.
        links={0: [Link(_line(3), "/A << /S /URI /URI (javascript:alert\\(1\\)) >>"),
                   Link(_line(1), f"/Dest [{{page 5}} /XYZ 0 {heading_top} null]"),
                   Link(_line(2), "/A << /S /GoTo /D [{page 7} /Fit] >>")]},
        page_labels="<< /Nums [0 << /S /r >> 2 << /S /D >> 7 << /P (A-) /S /D >>] >>")


def _link(app, title: str) -> str:
    """Waits for the link with this tooltip to be drawn; returns its element."""
    css = f'.link[title="{title}"]'
    app.wait_until(lambda: app.execute("return !!document.querySelector(arguments[0])", css),
                   timeout=20)
    return app.find(css)


def _view(app) -> dict:
    return app.execute(
        "const viewer = document.querySelector('.viewer'); const box = viewer.getBoundingClientRect();"
        "const heading = [...document.querySelectorAll('.text-layer span')]"
        "  .find((s) => s.textContent === 'Heading six');"
        "return {top: viewer.scrollTop, height: box.height, page: document.querySelector('.page-input').value,"
        "  count: document.querySelector('.page-count').textContent,"
        "  heading: heading ? heading.getBoundingClientRect().top - box.top : null}")


def test_contents_links_jump_and_back_and_forward_return(handled, manual):
    from reader_ui import click, drop_files, press, type_text
    app, opened = handled
    drop_files(app, manual)
    assert (_view(app)["page"], _view(app)["count"]) == ("i", "(1 of 8)")
    # Down the contents page a little, so that coming back has an offset to keep.
    app.execute("document.querySelector('.viewer').scrollTop = 40")
    app.wait_until(lambda: _view(app)["top"] == 40)
    before = _view(app)

    app.command("POST", f"/element/{_link(app, 'Go to page 4 (6)')}/click", {})
    app.wait_until(lambda: _view(app)["page"] == "4" and _view(app)["heading"] is not None, timeout=20)
    there = _view(app)
    assert there["count"] == "(6 of 8)"
    assert 0 <= there["heading"] <= there["height"] / 3, there
    print("after the jump", there)

    press(app, ["Alt", "ArrowLeft"])
    app.wait_until(lambda: _view(app)["page"] == "i")
    app.wait_until(lambda: abs(_view(app)["top"] - before["top"]) <= 1)
    assert app.execute("return document.querySelector('[aria-label=Forward]').disabled") is False

    press(app, ["Alt", "ArrowRight"])
    app.wait_until(lambda: _view(app)["page"] == "4")
    app.wait_until(lambda: abs(_view(app)["top"] - there["top"]) <= 1)

    # The page box takes a label, and typing one is a jump too.
    click(app, ".page-input")
    press(app, ["Control", "a"])
    type_text(app, "A-1")
    press(app, ["Enter"])
    app.wait_until(lambda: _view(app)["count"] == "(8 of 8)")
    press(app, ["Alt", "ArrowLeft"])
    app.wait_until(lambda: _view(app)["count"] == "(6 of 8)")
    press(app, ["Alt", "ArrowLeft"])
    app.wait_until(lambda: _view(app)["page"] == "i")

    # A drag that starts on a link selects the text under it and follows nothing.
    _link(app, "Go to page 4 (6)")
    left, top, bottom = app.execute(
        "const b = document.querySelector('.link[title=\"Go to page 4 (6)\"]').getBoundingClientRect();"
        "return [b.left, b.top, b.bottom]")
    y = round((top + bottom) / 2)
    app.command("POST", "/actions", {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": round(left) + 4, "y": y, "origin": "viewport"},
            {"type": "pointerDown", "button": 0},
            {"type": "pointerMove", "x": round(left) + 120, "y": y, "origin": "viewport",
             "duration": 150},
            {"type": "pointerMove", "x": round(left) + 240, "y": y, "origin": "viewport",
             "duration": 150},
            {"type": "pointerUp", "button": 0}]}]})
    app.command("DELETE", "/actions")
    app.wait_until(lambda: "Chapter" in app.execute("return getSelection().toString()"))
    assert _view(app)["page"] == "i"

    # A script address is refused with the banner; nothing reaches the system.
    app.command("POST", f"/element/{_link(app, 'javascript:alert(1)')}/click", {})
    app.wait_until(lambda: app.execute(
        "const b = document.querySelector('.error .error-text'); return b && b.textContent")
        == "This link was not opened: javascript:alert(1)")

    # An address printed in the text is a link that goes to the system's handler.
    app.command("POST", f"/element/{_link(app, 'https://pellam.example/guide')}/click", {})
    app.wait_until(lambda: opened() == ["https://pellam.example/guide"])
    time.sleep(0.3)
    assert opened() == ["https://pellam.example/guide"]


def _point_at(app, css: str | None, x: int = 2, y: int = 2) -> None:
    """Moves the pointer to the middle of the element `css`, or to (x, y) of the window."""
    if css is not None:
        x, y = app.execute(
            "const b = document.querySelector(arguments[0]).getBoundingClientRect();"
            "return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)]", css)
    app.command("POST", "/actions", {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": x, "y": y, "origin": "viewport"}]}]})


def _preview(app):
    return app.execute(
        "const p = document.querySelector('.link-preview'); if (!p) return null;"
        "const b = p.getBoundingClientRect(); const img = p.querySelector('img');"
        "return {text: p.querySelector('.link-preview-label').textContent, width: b.width,"
        "  height: b.height, src: img && img.src,"
        "  drawn: !!img && img.complete && img.naturalWidth > 0}")


def test_resting_on_a_contents_link_previews_its_destination(handled, manual):
    from reader_ui import drop_files
    app, _opened = handled
    drop_files(app, manual)
    _link(app, "Go to page 4 (6)")
    before = _view(app)
    back = "return document.querySelector('[aria-label=Back]').disabled"
    back_before = app.execute(back)

    times = []
    for _ in range(3):
        _point_at(app, None)
        app.wait_until(lambda: _preview(app) is None, timeout=10)
        start = time.monotonic()
        _point_at(app, '.link[title="Go to page 4 (6)"]')
        app.wait_until(lambda: (_preview(app) or {}).get("drawn"), timeout=20)
        times.append(time.monotonic() - start)
    print("preview drawn after", sorted(times))

    shown = _preview(app)
    # The destination's page (the sixth, index 5), named by its label.
    assert shown["text"] == "Page 4 (6)", shown
    assert "/5?w=" in shown["src"], shown
    assert shown["width"] >= 240 and shown["height"] >= 120, shown

    # It goes once the pointer leaves the link and the preview.
    _point_at(app, None)
    app.wait_until(lambda: _preview(app) is None, timeout=10)

    # A web link keeps its tooltip and shows no preview.
    _point_at(app, '.link[title="https://pellam.example/guide"]')
    time.sleep(1.5)
    assert _preview(app) is None

    # Previewing went nowhere: the same page, place and history.
    after = _view(app)
    assert (after["page"], after["count"], after["top"]) == (before["page"], before["count"], before["top"])
    assert app.execute(back) == back_before
    app.command("DELETE", "/actions")


def test_tab_visits_the_links_in_view_in_reading_order_and_enter_follows(handled, manual):
    from reader_ui import drop_files, press
    app, _opened = handled
    drop_files(app, manual)
    _link(app, "https://pellam.example/guide")
    app.execute("document.querySelector('.viewer').focus()")
    focused = "const a = document.activeElement; return a && a.classList.contains('link') ? a.title : null"
    tab, shift = "\ue004", "Shift"

    order = []
    for _ in range(4):
        press(app, [tab])
        order.append(app.execute(focused))
    assert order == ["Go to page 4 (6)", "Go to page A-1 (8)", "javascript:alert(1)",
                     "https://pellam.example/guide"]
    # Past the links of the page in view, Tab leaves the pages (no link of a later page).
    press(app, [tab])
    assert app.execute(focused) is None

    for _ in range(4):
        press(app, [shift, tab])
    assert app.execute(focused) == "Go to page 4 (6)"
    # The focused link previews its destination after the same rest as the pointer.
    app.wait_until(lambda: (_preview(app) or {}).get("text") == "Page 4 (6)", timeout=10)
    assert _view(app)["page"] == "i"

    press(app, ["Enter"])
    app.wait_until(lambda: _view(app)["page"] == "4", timeout=20)
    assert _preview(app) is None
