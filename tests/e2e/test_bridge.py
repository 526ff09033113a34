"""The page's calls to the host: the back-end commands, the host's own commands, refusals."""
import pytest

from conftest import OUTLINE
from harness import BridgeError


def outline_json(bookmarks):
    return [{"title": b.title, "page": b.page, "children": outline_json(b.children)}
            for b in bookmarks]


def test_open_a_document_and_fetch_its_outline(app, fixtures):
    path = str(fixtures.three_pages)
    info = app.call("open_document", {"path": path})
    assert info == {
        "id": info["id"],
        "path": path,
        "title": "Fixture",
        "page_count": 3,
        "pages": [{"width": 612, "height": 792}, {"width": 300, "height": 400},
                  {"width": 792, "height": 612}],
    }
    assert app.call("document_outline", {"id": info["id"]}) == outline_json(OUTLINE)
    assert app.call("page_text", {"id": info["id"], "page": 1}) == "Page 2"

    assert app.call("close_document", {"id": info["id"]}) is None
    with pytest.raises(BridgeError, match=f"^document {info['id']} is not open$"):
        app.call("document_outline", {"id": info["id"]})


def test_engine_errors_reach_the_page_unchanged(app, fixtures):
    missing = str(fixtures.folder / "missing.pdf")
    with pytest.raises(BridgeError, match=f"^could not open {missing}: "):
        app.call("open_document", {"path": missing})


@pytest.mark.parametrize("message, error", [
    ({"command": "plugin:dialog|save", "args": {}}, "command plugin:dialog|save is not allowed"),
    ({"command": "save_file_dialog", "args": {}}, "command save_file_dialog is not allowed"),
    ({"command": "", "args": {}}, "command  is not allowed"),
    (42, "malformed message"),
    ({"args": {}}, "malformed message"),
    ({"command": 7, "args": {}}, "malformed message"),
    ({"command": "take_launch_path", "args": [1]}, "malformed message"),
    ({"command": "set_window_title", "args": {"title": 5}}, "set_window_title needs a string"),
    ({"command": "open_external", "args": {}}, "open_external needs a string"),
])
def test_refused_calls_are_rejected_with_a_message(app, message, error):
    answer = app.post(message)
    assert "error" in answer and answer["error"].startswith(error)


@pytest.mark.parametrize("url", [
    "file:///etc/passwd", "javascript:alert(1)", "app://localhost/", "ftp://127.0.0.1/x",
    "/usr/bin/xterm", "not a url",
])
def test_open_external_refuses_everything_but_web_mail_and_phone_links(app, url):
    with pytest.raises(BridgeError, match=r"is not an external link$"):
        app.call("open_external", {"url": url})


def test_the_page_sets_the_window_title(app):
    title = "three pages.pdf - Pellam PDF (e2e)"
    assert app.call("set_window_title", {"title": title}) is None
    app.wait_until(lambda: app.windows_titled(r"three pages\.pdf - Pellam PDF \(e2e\)"))


def test_many_calls_in_flight_all_settle_in_order(app, fixtures):
    answers = app.execute_async(
        """const [path, done] = arguments;
        const call = (command, args) => window.webkit.messageHandlers.pellam
          .postMessage({command, args}).then((v) => ['ok', v], (e) => ['error', e.message]);
        Promise.all([
          call('open_document', {path}), call('open_document', {path}),
          call('bogus', {}), call('take_launch_path', {}),
        ]).then(done);""", str(fixtures.three_pages))
    first, second, refused, launch_path = answers
    assert first[0] == second[0] == "ok"
    assert second[1]["id"] == first[1]["id"] + 1
    assert refused == ["error", "command bogus is not allowed"]
    assert launch_path == ["ok", None]
