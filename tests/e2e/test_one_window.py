"""One window: a start of the program while it runs hands its files to the running window and
ends; the command line's own options."""
import os
import subprocess
import time
from pathlib import Path

import pytest

from harness import (App, program_environment, program_path, programs_with_data, stop_process,
                     windows_titled)
from pdf_writer import write_pdf


@pytest.fixture
def session_bus(tmp_path):
    """A D-Bus session bus of the test's own, which single-instance start-up needs."""
    socket = tmp_path / "bus"
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                               f"--address=unix:path={socket}"],
                              stdout=subprocess.PIPE, text=True)
    address = daemon.stdout.readline().strip()
    if not address:
        stop_process(daemon)
        pytest.fail("dbus-daemon did not start")
    yield address
    stop_process(daemon)



def test_a_second_start_opens_its_file_in_the_running_window(display, tmp_path, session_bus):
    a = write_pdf(tmp_path / "a.pdf", [(612, 792)] * 3)
    b = write_pdf(tmp_path / "b.pdf", [(612, 792)] * 3)
    home = tmp_path / "home"
    env = program_environment(display, home) | {"DBUS_SESSION_BUS_ADDRESS": session_bus}
    first = subprocess.Popen([str(program_path()), str(a)], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        App.wait_until(lambda: windows_titled(env, "a.pdf - Pellam PDF"), timeout=30)

        # A relative path, from another working folder, and the page to open it at.
        started = time.monotonic()
        second = subprocess.run([str(program_path()), "--page", "2", "b.pdf"], env=env,
                                cwd=tmp_path, capture_output=True, text=True, timeout=30)
        assert second.returncode == 0, second.stderr
        assert time.monotonic() - started < 10
        App.wait_until(lambda: windows_titled(env, "b.pdf - Pellam PDF"), timeout=30)
        assert programs_with_data(home) == [first.pid]

        # Without files, the running window only comes to the front.
        again = subprocess.run([str(program_path())], env=env, capture_output=True, timeout=30)
        assert again.returncode == 0
        time.sleep(1)
        assert len(windows_titled(env, "b.pdf - Pellam PDF")) == 1
        assert programs_with_data(home) == [first.pid]
    finally:
        stop_process(first)


def test_automation_starts_an_instance_of_its_own(display, tmp_path, session_bus):
    # The harness keeps the session bus away from the program; with one, an automation start
    # must still not hand itself to a running instance.
    a = write_pdf(tmp_path / "a.pdf", [(612, 792)])
    home = tmp_path / "home"
    env = program_environment(display, home) | {"DBUS_SESSION_BUS_ADDRESS": session_bus}
    first = subprocess.Popen([str(program_path()), str(a)], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        App.wait_until(lambda: windows_titled(env, "a.pdf - Pellam PDF"), timeout=30)
        second = subprocess.Popen([str(program_path()), "--automation"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            App.wait_until(lambda: windows_titled(env, "Pellam PDF"), timeout=30)
            assert second.poll() is None
        finally:
            stop_process(second)
    finally:
        stop_process(first)


@pytest.mark.parametrize("args, status, output", [
    (["--help"], 0, "Usage: pellam-pdf [--page N] [FILE.pdf...]"),
    (["--version"], 0, "pellam-pdf 0.3.0"),
    (["--page", "0", "a.pdf"], 2, "--page needs a page number of 1 or more"),
    (["a.pdf", "--page"], 2, "--page needs a page number of 1 or more"),
])
def test_command_line_options(tmp_path, args, status, output):
    # No display is needed: these end before any window.
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    result = subprocess.run([str(program_path()), *args], env=env, cwd=tmp_path,
                            capture_output=True, text=True, timeout=30)
    assert result.returncode == status
    assert output in (result.stdout if status == 0 else result.stderr)
