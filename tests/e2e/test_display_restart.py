"""The display gives its memory back: once the last tab closes, the page's web process is
started afresh; the window comes back ready, keys pressed meanwhile arrive, and a file opened
afterwards draws. Run without the automation driver, whose session ends with the page's process
(under automation the display is never restarted)."""
import subprocess
import time

from harness import App, Unattended, program_environment, program_path, windows_titled
from pdf_writer import Picture, write_pdf
from test_one_window import session_bus  # noqa: F401 (a fixture)
from test_session import colour_shares, processes_of


def coloured(path, rgb: bytes):
    return write_pdf(path, [(612, 792)] * 2, pictures={
        0: [Picture(width=2, height=2, rgb=rgb * 4, rect=(0, 0, 612, 792))]})


def test_closing_the_last_tab_restarts_the_display(display, tmp_path, session_bus):
    red = coloured(tmp_path / "red.pdf", b"\xff\x00\x00")
    blue = coloured(tmp_path / "blue.pdf", b"\x00\x00\xff")
    home = tmp_path / "home"
    env = program_environment(display, home) | {"DBUS_SESSION_BUS_ADDRESS": session_bus}
    with Unattended(env, [str(red)], tmp_path / "stderr.txt") as program:
        said = program.said

        def press(keys):
            subprocess.run(["xdotool", "key", keys], env=env, capture_output=True, check=True)

        App.wait_until(lambda: colour_shares(env)[0] > 0.2, timeout=30, interval=0.2)
        before = set(processes_of(home, "WebKitWebProces"))
        assert before
        time.sleep(0.5)  # the page's storage reaches the storage process a moment later
        window = windows_titled(env, "red.pdf - Pellam PDF")
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=env, check=True)

        # The last tab closes; a moment later the display restarts, and a key pressed while
        # it does (Ctrl+O, the open dialog) reaches the new page.
        press("ctrl+w")
        App.wait_until(lambda: windows_titled(env, "Pellam PDF"), timeout=30)
        App.wait_until(lambda: said("restarting the display"), timeout=30, interval=0.02)
        press("ctrl+o")
        App.wait_until(lambda: (now := set(processes_of(home, "WebKitWebProces")))
                       and not now & before, timeout=30)
        App.wait_until(lambda: windows_titled(env, "Open PDF"), timeout=30)
        press("Escape")
        App.wait_until(lambda: not windows_titled(env, "Open PDF"), timeout=30)
        assert not said("the page crashed") and not said("did not say it was drawn")

        # A file handed to the window afterwards opens and draws; the stored session holds it.
        subprocess.run([str(program_path()), str(blue)], env=env, capture_output=True,
                       timeout=30, check=True)
        App.wait_until(lambda: windows_titled(env, "blue.pdf - Pellam PDF"), timeout=30)
        App.wait_until(lambda: colour_shares(env)[1] > 0.2, timeout=30, interval=0.2)
        assert program.poll() is None
