"""Using the reader's page as a person does: open documents, click, press keys, read what it
shows. Clicks and keys go through WebDriver, so they arrive as real input events."""
from __future__ import annotations

import struct
import subprocess
import time
import zlib
from pathlib import Path

from harness import App

KEYS = {"Enter": "\ue007", "Shift": "\ue008", "Control": "\ue009", "Escape": "\ue00c",
        "PageDown": "\ue00f", "End": "\ue010", "Home": "\ue011", "F3": "\ue033", "Alt": "\ue00a",
        "ArrowLeft": "\ue012", "ArrowRight": "\ue014"}


def drop_files(app: App, *paths: Path) -> None:
    """Delivers a file drop as the host does; waits until the last file's tab is active."""
    app.execute("window.__pellamHostEvent('file-drop', {paths: arguments[0]})",
                [str(p) for p in paths])
    wait_for_active_tab(app, Path(paths[-1]).name)


def wait_for_active_tab(app: App, label: str, timeout: float = 20) -> None:
    app.wait_until(lambda: app.execute(
        "const tab = document.querySelector('.tab-active .tab-label');"
        "return !!tab && tab.textContent === arguments[0] && !!document.querySelector('.page img')",
        label), timeout=timeout)


def element(app: App, css: str | None = None, *, xpath: str | None = None) -> str:
    using, value = ("xpath", xpath) if xpath else ("css selector", css)
    found = app.command("POST", "/element", {"using": using, "value": value})
    return next(iter(found.values()))


def click(app: App, css: str | None = None, *, xpath: str | None = None) -> None:
    app.command("POST", f"/element/{element(app, css, xpath=xpath)}/click", {})


def button(text: str) -> str:
    """An XPath for the button whose text or accessible name is `text`."""
    return f"//button[normalize-space()='{text}' or @aria-label='{text}']"


def choose_from_menu(app: App, label: str) -> None:
    """Opens the main menu with its button and chooses the item `label`."""
    click(app, 'button[aria-label="Main menu"]')
    click(app, xpath=f"//*[@role='menu']//button[.//*[@class='menu-label' and "
                     f"normalize-space()='{label}']]")


def type_text(app: App, text: str) -> None:
    """Types into whatever has the focus."""
    press(app, *[[c] for c in text])


def press(app: App, *chords: list[str]) -> None:
    """Presses each chord: its keys go down in order and come up in reverse."""
    actions = []
    for chord in chords:
        keys = [KEYS.get(k, k) for k in chord]
        actions += [{"type": "keyDown", "value": k} for k in keys]
        actions += [{"type": "keyUp", "value": k} for k in reversed(keys)]
    app.command("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard",
                                                  "actions": actions}]})
    app.command("DELETE", "/actions")


def page_number(app: App) -> str:
    return app.execute("return document.querySelector('.page-input').value")


def wait_for_page(app: App, number: int, timeout: float = 10) -> None:
    """Waits until the toolbar shows page `number` and the viewer has stopped scrolling."""
    app.wait_until(lambda: page_number(app) == str(number), timeout=timeout)
    app.wait_until(lambda: app.execute_async(
        "const done = arguments[0]; const viewer = document.querySelector('.viewer');"
        "const before = viewer.scrollTop; const still = () => done(viewer.scrollTop === before);"
        "requestAnimationFrame(() => requestAnimationFrame(still));"), timeout=timeout)


def go_to_page(app: App, number: int) -> None:
    """Types `number` into the toolbar's page box and presses Enter."""
    click(app, ".page-input")
    press(app, ["Control", "a"])
    type_text(app, str(number))
    press(app, ["Enter"])
    wait_for_page(app, number)


def page_offset(app: App, number: int) -> float:
    """How far below the viewer's top edge page `number`'s top edge stands, in CSS pixels."""
    return app.execute(
        "const page = document.querySelector(`.page[data-page=\"${arguments[0]}\"]`);"
        "return page.getBoundingClientRect().top -"
        " document.querySelector('.viewer').getBoundingClientRect().top", number)


def next_frames(app: App, count: int = 2) -> None:
    """Waits for `count` display frames, so the page has drawn what the last change asked for."""
    app.execute_async(
        "const [n, done] = arguments; let left = n;"
        "const tick = () => (--left > 0 ? requestAnimationFrame(tick) : done(null));"
        "requestAnimationFrame(tick);", count)


def screenshot(app: App, name: str) -> Path:
    """A screenshot once the window shows the page's latest state: the web view hands out the
    last frame it composited, which can lag a change by a few frames."""
    next_frames(app, 4)
    time.sleep(0.5)
    return app.screenshot(name)


def png_pixels(data: bytes):
    """Width, height and rows of (R, G, B) of an 8-bit RGB or RGBA PNG without interlacing."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6) and body[12] == 0
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, [[tuple(row[x * channels:x * channels + 3]) for x in range(width)]
                           for row in rows]


# The desktop's own windows (the print dialog), as the X server shows them

def window_ids(env: dict, title: str) -> list[str]:
    """The shown windows titled exactly `title` on `env`'s display."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           env=env, capture_output=True, text=True)
    return found.stdout.split()


def wait_for_window(env: dict, title: str, shown: bool = True, timeout: float = 30) -> list[str]:
    deadline = time.monotonic() + timeout
    while bool(ids := window_ids(env, title)) != shown:
        assert time.monotonic() < deadline, f"window {title!r} {'never came' if shown else 'stays'}"
        time.sleep(0.2)
    return ids


def desktop_keys(env: dict, window: str, *names: str) -> None:
    """Real key presses (XTest) into `window`, which gets the focus first."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
    for name in names:
        subprocess.run(["xdotool", "key", name], env=env, check=True)
        time.sleep(0.4)


def close_print_dialog(app: App) -> None:
    """Waits for the desktop's print dialog over the reader and cancels it with Escape."""
    [dialog] = wait_for_window(app.env, "Print")
    desktop_keys(app.env, dialog, "Escape")
    wait_for_window(app.env, "Print", shown=False)
