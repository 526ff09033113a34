"""Session: the open tabs, each one's page and the active tab are stored as the user reads, and
come back when the program starts again with the same data folders."""
import contextlib
import json
import os
import signal
import subprocess
import time
from pathlib import Path

from harness import App, Unattended, program_environment, windows_titled
from pdf_writer import write_pdf
from reader_ui import (click, drop_files, go_to_page, page_offset, wait_for_active_tab,
                       wait_for_page)

KEY = "pellam.session.v1"


def tabs(app):
    return app.execute("return [...document.querySelectorAll('.tab-label')].map((t) => "
                       "[t.textContent, t.getAttribute('aria-selected')])")


def stored(app):
    return app.execute("return localStorage.getItem(arguments[0])", KEY)


def record(*tabs_and_pages, active):
    return json.dumps({"tabs": [{"path": str(path), "page": page}
                                for path, page in tabs_and_pages], "active": active},
                      separators=(",", ":"))


def wait_for_restore(app, labels, active, page):
    app.wait_until(lambda: tabs(app) == [[label, str(label == active).lower()]
                                         for label in labels], timeout=30)
    wait_for_active_tab(app, active)
    wait_for_page(app, page)
    assert page_offset(app, page) == 16


def test_tabs_pages_and_the_active_tab_come_back(launch, tmp_path):
    a, b, c = (write_pdf(tmp_path / f"{name}.pdf", [(612, 792)] * 12) for name in "abc")
    app = launch(str(a))  # the launch path
    wait_for_active_tab(app, "a.pdf")
    drop_files(app, b, c)
    go_to_page(app, 7)
    click(app, xpath="//button[@role='tab' and text()='b.pdf']")
    wait_for_active_tab(app, "b.pdf")
    go_to_page(app, 4)
    expected = record((a, 0), (b, 3), (c, 6), active=1)
    app.wait_until(lambda: stored(app) == expected)

    app.restart(args=[])  # same data folders, no launch path this time
    wait_for_restore(app, ["a.pdf", "b.pdf", "c.pdf"], "b.pdf", 4)
    assert stored(app) == expected
    # The other tabs come back at their own pages.
    click(app, xpath="//button[@role='tab' and text()='c.pdf']")
    wait_for_active_tab(app, "c.pdf")
    wait_for_page(app, 7)
    app.wait_until(lambda: stored(app) == record((a, 0), (b, 3), (c, 6), active=2))

    # A stored document that no longer opens is skipped and left out of the next record.
    a.unlink()
    app.restart()
    wait_for_restore(app, ["b.pdf", "c.pdf"], "c.pdf", 7)
    app.wait_until(lambda: stored(app) == record((b, 3), (c, 6), active=1))

    # Closing every tab stores the empty record: the next start shows the empty state.
    for label in ("b.pdf", "c.pdf"):
        click(app, f'button[aria-label="Close {label}"]')
    app.wait_until(lambda: stored(app) == record(active=-1))
    app.restart()
    app.wait_until(lambda: app.execute("return !!document.querySelector('.empty')"))
    time.sleep(1)  # long enough for a restore to have opened something
    assert tabs(app) == [] and stored(app) == record(active=-1)



def processes_of(home, name):
    """Ids of the processes called `name` that run with this data folder (so only the test's)."""
    marker = f"XDG_DATA_HOME={home / 'data'}".encode()
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if not (entry / "comm").read_text().startswith(name):
                continue
            if marker in (entry / "environ").read_bytes().split(b"\0"):
                found.append(int(entry.name))
        except OSError:
            continue
    return found


def times_open(pid, path):
    """How many of the process's descriptors are open on `path`."""
    count = 0
    for fd in Path(f"/proc/{pid}/fd").iterdir():
        with contextlib.suppress(OSError):
            count += os.readlink(fd) == str(path)
    return count


def answer_the_message(env, keys):
    """Presses `keys` in the program's message window (titled as the program)."""
    def focused() -> bool:
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Pellam PDF$"],
                               env=env, capture_output=True, text=True).stdout.split()
        return bool(shown) and subprocess.run(["xdotool", "windowfocus", "--sync", shown[0]],
                                              env=env, capture_output=True).returncode == 0
    App.wait_until(focused, timeout=30, interval=0.2)
    subprocess.run(["xdotool", "key", "--clearmodifiers", keys], env=env, check=True)


def test_a_crashed_page_comes_back_with_its_documents(display, tmp_path):
    # Run without the automation driver, which ends its session when the page crashes.
    document = write_pdf(tmp_path / "a.pdf", [(612, 792)] * 12)
    home = tmp_path / "home"
    env = program_environment(display, home)
    with Unattended(env, [str(document)], tmp_path / "stderr.txt") as program:
        said = program.said

        def crash_the_page():
            pages = processes_of(home, "WebKitWebProces")
            assert pages
            for pid in pages:
                os.kill(pid, signal.SIGKILL)
            App.wait_until(lambda: not set(pages) & set(processes_of(home, "WebKitWebProces"))
                           or program.poll() is not None, timeout=30)

        # The page opens the launch path: the engine holds the file open, and the tab is
        # stored as the window takes its name.
        App.wait_until(lambda: times_open(program.pid, document) == 1, timeout=30)
        App.wait_until(lambda: windows_titled(env, "a.pdf - Pellam PDF"), timeout=30)
        time.sleep(0.5)  # the page's storage reaches the storage process a moment later

        # The crashed page's document is closed and the reloaded page opens it again from
        # the stored session.
        crash_the_page()
        App.wait_until(lambda: said("the page crashed; reloading it"), timeout=30)
        App.wait_until(lambda: times_open(program.pid, document) == 1
                       and processes_of(home, "WebKitWebProces"), timeout=30)

        # A page that crashes again straight away is not reloaded; its documents are closed,
        # and the window says so and asks what to do. Reload brings the document back.
        crash_the_page()
        App.wait_until(lambda: said("the page crashed again; not reloading it"), timeout=30)
        App.wait_until(lambda: times_open(program.pid, document) == 0, timeout=30)
        assert program.poll() is None
        answer_the_message(env, "Return")  # Reload, the default
        App.wait_until(lambda: said("reloading the page as asked"), timeout=30)
        App.wait_until(lambda: times_open(program.pid, document) == 1, timeout=30)

        # Two more crashes in a row; Quit ends the program.
        crash_the_page()
        App.wait_until(lambda: said("crashed again; not reloading it\n"
                                    "reloading the page as asked\n"
                                    "the page crashed again"), timeout=30)
        answer_the_message(env, "alt+q")
        App.wait_until(lambda: program.poll() is not None, timeout=30)


def colour_shares(env) -> tuple[float, float]:
    """The shares of the screen that are pure red and pure blue."""
    raw = subprocess.run(["import", "-window", "root", "-resize", "10%", "-depth", "8", "rgb:-"],
                         env=env, capture_output=True, check=True).stdout
    pixels = [raw[i:i + 3] for i in range(0, len(raw) - 2, 3)]
    red = sum(r > 220 and g < 40 and b < 40 for r, g, b in pixels)
    blue = sum(r < 40 and g < 40 and b > 220 for r, g, b in pixels)
    return red / max(1, len(pixels)), blue / max(1, len(pixels))


def test_the_display_comes_back_ten_times_in_a_row(display, tmp_path):
    from pdf_writer import Picture
    # A red first page and a blue last one: which colour fills the screen tells where the reader
    # is, and a change of colour that the screen was drawn afresh.
    colours = [b"\xff\x00\x00", b"\x00\x00\xff"]
    document = write_pdf(tmp_path / "two.pdf", [(612, 792)] * 2, pictures={
        n: [Picture(width=2, height=2, rgb=colour * 4, rect=(0, 0, 612, 792))]
        for n, colour in enumerate(colours)})
    home = tmp_path / "home"
    env = program_environment(display, home)
    with Unattended(env, [str(document)], tmp_path / "stderr.txt") as program:

        def crashes() -> list[str]:
            return [line for line in program.lines() if line.startswith("the page crashed")]

        def shows(page: int) -> bool:
            """The document is open and its page (0 red, 1 blue) fills most of the view."""
            if times_open(program.pid, document) != 1:
                return False
            shares = colour_shares(env)
            return shares[page] > 0.2 and shares[page] > 3 * shares[1 - page]

        def go_to(page: int) -> None:
            """Home or End in the reader's window, until that page shows."""
            def pressed() -> bool:
                window = windows_titled(env, "two.pdf - Pellam PDF")
                if window:
                    subprocess.run(["xdotool", "windowfocus", "--sync", window[0], "key",
                                    "End" if page else "Home"], env=env, capture_output=True)
                return shows(page)
            App.wait_until(pressed, timeout=30, interval=0.5)

        App.wait_until(lambda: shows(0), timeout=30, interval=0.2)
        for n in range(1, 11):
            # The page comes back showing the other page than before the crash.
            go_to(n % 2)
            time.sleep(0.5)  # the page's storage reaches the storage process a moment later
            pages = processes_of(home, "WebKitWebProces")
            assert pages
            for pid in pages:
                os.kill(pid, signal.SIGKILL)
            App.wait_until(lambda: len(crashes()) == n, timeout=30)
            # A crash soon after the last reload asks first; Reload is the default answer.
            if crashes()[-1].endswith("not reloading it"):
                App.wait_until(lambda: times_open(program.pid, document) == 0, timeout=30)
                answer_the_message(env, "Return")
            App.wait_until(lambda: times_open(program.pid, document) == 1, timeout=30)
            assert program.poll() is None
        go_to(0)
