"""Files dragged from another program onto the window reach the page as host events."""
import subprocess
import time
from pathlib import Path

import pytest

DRAG_SOURCE = Path(__file__).with_name("drag_source.py")
# The system's Python, which has the GTK bindings (python3-gi).
SYSTEM_PYTHON = "/usr/bin/python3"


def test_dropped_files_reach_the_page_with_their_paths(app, fixtures, tmp_path):
    other = tmp_path / "Other Ünïcode.PDF"
    other.write_bytes(fixtures.three_pages.read_bytes())
    paths = [str(fixtures.three_pages), str(other)]
    # Record the events instead of letting the page act on them.
    app.execute("window.__events = []; window.__pellamHostEvent = "
                "(name, payload) => window.__events.push([name, payload]);")

    source = subprocess.Popen([SYSTEM_PYTHON, str(DRAG_SOURCE), "1320", "100", *paths],
                              env=app.env, stdout=subprocess.PIPE, text=True)
    try:
        if source.stdout.readline().strip() != "ready":
            pytest.fail("the drag source did not start (is python3-gi installed?)")
        time.sleep(0.3)
        xdotool = lambda *args: subprocess.run(["xdotool", *args], env=app.env, check=True)  # noqa
        xdotool("mousemove", "1420", "150")
        xdotool("mousedown", "1")
        for x in range(1400, 600, -50):
            xdotool("mousemove", str(x), "300")
            time.sleep(0.02)
        app.wait_until(lambda: app.execute("return window.__events.length") >= 1)
        assert app.execute("return window.__events") == [["file-drag", {"phase": "enter"}]]
        xdotool("mouseup", "1")
        app.wait_until(lambda: app.execute("return window.__events.length") >= 3)
    finally:
        source.wait(10)
    assert app.execute("return window.__events") == [
        ["file-drag", {"phase": "enter"}],
        ["file-drag", {"phase": "leave"}],
        ["file-drop", {"paths": paths}],
    ]
