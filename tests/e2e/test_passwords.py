"""Protected documents: the tab asks for the password in place of the pages, opens with the right
one, and comes back after a restart asking again; the password is stored nowhere."""
import json
import subprocess

import pytest

from harness import BridgeError
from pdf_writer import write_pdf
from reader_ui import button, click, press, type_text, wait_for_active_tab

USER = "user-secret"
OWNER = "owner-secret"
SESSION = "pellam.session.v1"


def encrypt(plain, out, user, owner, *scheme):
    subprocess.run(["qpdf", "--encrypt", user, owner, *scheme, "--", str(plain), str(out)],
                   check=True, capture_output=True)
    return out


@pytest.fixture(scope="module")
def pdfs(tmp_path_factory):
    folder = tmp_path_factory.mktemp("passwords")
    plain = write_pdf(folder / "plain.pdf", [(612, 792)] * 3)  # "Page N" on each page
    return {
        "locked": encrypt(plain, folder / "statement.pdf", USER, OWNER, "256"),
        "owner-only": encrypt(plain, folder / "permissions.pdf", "", OWNER, "256",
                              "--print=none"),
    }


def open_dropped(app, path):
    app.execute("window.__pellamHostEvent('file-drop', {paths: arguments[0]})", [str(path)])


def prompt(app):
    """The form's file name, message, field value and whether the field has the focus; None
    without a form."""
    return app.execute("""
        const form = document.querySelector('.password-prompt');
        if (!form) return null;
        const field = form.querySelector('input[type="password"][aria-label="Password"]');
        return [form.querySelector('h1').textContent, form.querySelector('[role="alert"]').textContent,
                field.value, document.activeElement === field];""")


def tab_labels(app):
    return app.execute("return [...document.querySelectorAll('.tab-label')].map((t) => t.textContent)")


def banner(app):
    return app.execute("const e = document.querySelector('.error'); return e && e.textContent")


def storage(app):
    return app.execute("return Object.fromEntries(Object.entries(localStorage))")


def test_the_form_asks_and_the_right_password_shows_the_pages(launch, pdfs):
    app = launch()
    open_dropped(app, pdfs["locked"])
    app.wait_until(lambda: prompt(app) == ["statement.pdf", "", "", True], timeout=20)
    assert tab_labels(app) == ["statement.pdf"]
    # The same file again goes to the same tab.
    open_dropped(app, pdfs["locked"])

    type_text(app, "wrong guess")
    press(app, ["Enter"])
    app.wait_until(lambda: prompt(app) == ["statement.pdf", "Wrong password, try again", "", True])
    assert banner(app) is None
    assert tab_labels(app) == ["statement.pdf"]

    type_text(app, USER)
    press(app, ["Enter"])
    wait_for_active_tab(app, "statement.pdf")
    assert prompt(app) is None and banner(app) is None

    # Find reads the decrypted text.
    press(app, ["Control", "f"])
    type_text(app, "Page 2")
    app.wait_until(lambda: app.execute(
        "return document.querySelector('.find-status').textContent") == "1 of 1", timeout=20)

    assert all(USER not in value for value in storage(app).values())


def test_a_restart_brings_the_tab_back_asking_again(launch, pdfs):
    app = launch()
    open_dropped(app, pdfs["locked"])
    # Typing goes to the field once it has the focus.
    app.wait_until(lambda: (shown := prompt(app)) is not None and shown[3], timeout=20)
    type_text(app, USER)
    press(app, ["Enter"])
    wait_for_active_tab(app, "statement.pdf")
    expected = json.dumps({"tabs": [{"path": str(pdfs["locked"]), "page": 0}], "active": 0},
                          separators=(",", ":"))
    app.wait_until(lambda: storage(app).get(SESSION) == expected)

    app.restart()
    app.wait_until(lambda: prompt(app) == ["statement.pdf", "", "", True], timeout=30)
    assert tab_labels(app) == ["statement.pdf"] and banner(app) is None
    stored = storage(app)
    assert stored[SESSION] == expected
    assert all(USER not in value and OWNER not in value for value in stored.values())

    # Ctrl+W closes the asking tab like any other.
    press(app, ["Control", "w"])
    app.wait_until(lambda: tab_labels(app) == [] and prompt(app) is None)
    app.wait_until(lambda: json.loads(storage(app)[SESSION]) == {"tabs": [], "active": -1})


def test_cancel_closes_the_tab(launch, pdfs):
    app = launch()
    open_dropped(app, pdfs["locked"])
    app.wait_until(lambda: prompt(app) is not None, timeout=20)
    click(app, xpath=f"//form[contains(@class, 'password-prompt')]{button('Cancel')}")
    app.wait_until(lambda: tab_labels(app) == [] and prompt(app) is None)


def test_owner_only_protection_opens_without_asking(app, pdfs):
    open_dropped(app, pdfs["owner-only"])
    wait_for_active_tab(app, "permissions.pdf")
    assert prompt(app) is None


def test_the_bridge_answers_without_echoing_the_password(app, pdfs):
    path = str(pdfs["locked"])
    with pytest.raises(BridgeError) as required:
        app.call("open_document", {"path": path})
    assert str(required.value) == f"password required: {path}"
    with pytest.raises(BridgeError) as wrong:
        app.call("open_document", {"path": path, "password": "not it"})
    assert str(wrong.value) == f"wrong password: {path}"
    for password in (USER, OWNER):
        info = app.call("open_document", {"path": path, "password": password})
        assert info["page_count"] == 3
        assert password not in json.dumps(info)
        app.call("close_document", {"id": info["id"]})
