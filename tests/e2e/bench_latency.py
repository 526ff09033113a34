#!/usr/bin/env python3
"""Latency of the real program, side by side with the GNOME document viewer (evince) in the same
run, on the same Xvfb display and at the same window size (figures only; nothing here passes or
fails, and scripts/test never runs it).

Steps, each timed from the input to the page area being visually complete:
  start   start with the octave manual -> first page drawn
  end     End (the last page), after a click on the grey margin beside the page
  jump    type 1000 in the page box + Enter (evince: Ctrl+L, 1000, Enter; evince reads 1000 as a
          page label, which is page 1016 of the file)
  next    next page: key "n" in both, after a click on the grey margin beside the page so that
          the focus is in the document and not in the page box
  flick   120 wheel notches down, 16 ms apart, from there: the share of captured frames in which
          a page is shown without content, and whether any is 300 ms after the last notch
  zoom    one zoom step in (Ctrl+= in the program, Ctrl+plus in evince)
  find    in the R reference manual: Ctrl+F, type "function"; from the last key to the first
          result shown, then Enter in the find box to the next result shown
  memory  PSS of all processes the program started, with the octave manual open: after its first
          page, and again after the steps above; counted from the page maps as if the program
          ran alone (pages shared with other programs count in full; without root, the system's
          PSS, which drops while other web views run)
  sweep   from there, Page Down to the end and Page Up back to the top (a key every 10 ms), twice;
          the PSS after each round trip (whether memory stays flat over a long read)

Every program start gets fresh, empty HOME and XDG_* folders, so neither program remembers a
page; evince runs in its own D-Bus session (dbus-run-session). Input is real X input (XTest),
sent to the window under the pointer. The screen is read with XShmGetImage as fast as the loop
goes; a step is complete at the first frame after the input that equals the settled state of
the document area (settled = no change for --quiet seconds, with a page showing text on white).
The document area excludes toolbars, the find bar and a 16 px strip at the right and bottom
edges where overlay scrollbars appear and fade.

Usage:
  python3 tests/e2e/bench_latency.py                      # build/src/host/pellam-pdf, 5 runs
  PELLAM_PDF=/path/pellam-pdf python3 tests/e2e/bench_latency.py --runs 7 --steps start,find
  python3 tests/e2e/bench_latency.py --env WEBKIT_DISABLE_COMPOSITING_MODE=1
  python3 tests/e2e/bench_latency.py --before /path/to/older/pellam-pdf   # before/after, in turn
Missing packages are installed first (apt-get, and numpy with pip); --no-setup skips that.
"""
from __future__ import annotations

import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from dataclasses import dataclass, field
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (ARTIFACTS, App, Xvfb, process_table, program_environment,  # noqa: E402
                     program_path)
from reader_ui import press  # noqa: E402

OCTAVE_PDF = Path("/usr/share/doc/octave/octave.pdf")
R_PDF = Path("/usr/share/R/doc/manual/fullrefman.pdf")
DEB_PACKAGES = {"evince": "/usr/bin/evince", "octave-doc": str(OCTAVE_PDF),
                "r-doc-pdf": str(R_PDF), "xvfb": "/usr/bin/Xvfb", "xdotool": "/usr/bin/xdotool",
                "dbus": "/usr/bin/dbus-run-session", "webkit2gtk-driver": "/usr/bin/WebKitWebDriver"}
ALL_STEPS = ["start", "end", "jump", "next", "flick", "zoom", "find", "memory", "sweep"]
SCROLLBAR_STRIP = 16
FLICK_NOTCHES = 120
FLICK_INTERVAL = 0.016
FLICK_GRACE = 0.3
START_TIMEOUT = 90
SWEEP_KEYS = 1500      # Page Down presses that reach the end of the octave manual at any zoom
SWEEP_INTERVAL = 0.01
STEP_TIMEOUT = 45


# ---------------------------------------------------------------------------------------------
# Set-up


def setup() -> None:
    """Installs what the benchmark needs when it is missing; does nothing when all is there."""
    missing = [name for name, path in DEB_PACKAGES.items() if not Path(path).exists()]
    if missing:
        print(f"setup: apt-get install {' '.join(missing)}", flush=True)
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "update", "-qq"], check=True, env=env)
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", *missing],
                       check=True, env=env, stdout=subprocess.DEVNULL)
    try:
        import numpy  # noqa: F401
    except ImportError:
        print("setup: pip install numpy", flush=True)
        subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "numpy"], check=True)


# ---------------------------------------------------------------------------------------------
# The X display: screen capture through shared memory, input through XTest

class _ShmInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int),
                ("shmaddr", ctypes.c_void_p), ("readOnly", ctypes.c_int)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def _libraries():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    xext = ctypes.CDLL(ctypes.util.find_library("Xext"))
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
    libc = ctypes.CDLL(None, use_errno=True)
    p, ul, i, u = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
    signatures = [
        (x11.XOpenDisplay, p, [ctypes.c_char_p]), (x11.XCloseDisplay, i, [p]),
        (x11.XDefaultScreen, i, [p]), (x11.XDefaultRootWindow, ul, [p]),
        (x11.XDefaultVisual, p, [p, i]), (x11.XDefaultDepth, i, [p, i]),
        (x11.XSync, i, [p, i]), (x11.XFlush, i, [p]),
        (x11.XStringToKeysym, ul, [ctypes.c_char_p]), (x11.XKeysymToKeycode, ctypes.c_ubyte, [p, ul]),
        (x11.XkbKeycodeToKeysym, ul, [p, ctypes.c_ubyte, i, i]),
        (xext.XShmCreateImage, ctypes.POINTER(_XImage),
         [p, p, u, i, p, ctypes.POINTER(_ShmInfo), u, u]),
        (xext.XShmAttach, i, [p, ctypes.POINTER(_ShmInfo)]),
        (xext.XShmDetach, i, [p, ctypes.POINTER(_ShmInfo)]),
        (xext.XShmGetImage, i, [p, ul, ctypes.POINTER(_XImage), i, i, ul]),
        (xtst.XTestFakeKeyEvent, i, [p, u, i, ul]),
        (xtst.XTestFakeButtonEvent, i, [p, u, i, ul]),
        (xtst.XTestFakeMotionEvent, i, [p, i, i, i, ul]),
        (libc.shmget, i, [i, ctypes.c_size_t, i]), (libc.shmat, p, [i, p, i]),
        (libc.shmdt, i, [p]), (libc.shmctl, i, [i, i, p]),
    ]
    for function, restype, argtypes in signatures:
        function.restype, function.argtypes = restype, argtypes
    return x11, xext, xtst, libc


X11, XEXT, XTST, LIBC = _libraries()


class Screen:
    """The whole root window, read into one shared-memory image per grab (well under 1 ms)."""

    def __init__(self, display: str, width: int, height: int) -> None:
        import numpy as np
        self.display = X11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display}")
        screen = X11.XDefaultScreen(self.display)
        self.info = _ShmInfo()
        self.image = XEXT.XShmCreateImage(self.display, X11.XDefaultVisual(self.display, screen),
                                          X11.XDefaultDepth(self.display, screen), 2, None,
                                          ctypes.byref(self.info), width, height)
        stride = self.image.contents.bytes_per_line
        self.info.shmid = LIBC.shmget(0, stride * height, 0o1000 | 0o600)  # IPC_PRIVATE, IPC_CREAT
        self.info.shmaddr = LIBC.shmat(self.info.shmid, None, 0)
        self.image.contents.data = self.info.shmaddr
        XEXT.XShmAttach(self.display, ctypes.byref(self.info))
        X11.XSync(self.display, 0)
        LIBC.shmctl(self.info.shmid, 0, None)  # IPC_RMID: freed when both sides detach
        self.root = X11.XDefaultRootWindow(self.display)
        buffer = (ctypes.c_uint8 * (stride * height)).from_address(self.info.shmaddr)
        self.pixels = np.frombuffer(buffer, dtype=np.uint8).reshape(height, stride // 4, 4)

    def grab(self):
        """The screen as a (height, width, BGRX) array; valid until the next grab."""
        XEXT.XShmGetImage(self.display, self.root, self.image, 0, 0, 0xFFFFFFFF)
        return self.pixels

    def close(self) -> None:
        XEXT.XShmDetach(self.display, ctypes.byref(self.info))
        X11.XSync(self.display, 0)
        LIBC.shmdt(self.info.shmaddr)
        X11.XCloseDisplay(self.display)


class Input:
    """Real input events through XTest; each Input has its own connection (one per thread)."""

    def __init__(self, display: str) -> None:
        self.display = X11.XOpenDisplay(display.encode())
        self.shift = self.keycode("Shift_L")[0]
        self.control = self.keycode("Control_L")[0]

    def keycode(self, name: str) -> tuple[int, bool]:
        """The keycode of key `name` and whether Shift makes it."""
        symbol = X11.XStringToKeysym(name.encode())
        code = X11.XKeysymToKeycode(self.display, symbol)
        if not code:
            raise ValueError(f"no key for {name}")
        return code, X11.XkbKeycodeToKeysym(self.display, code, 0, 0) != symbol

    def key(self, chord: str) -> float:
        """Presses a chord such as "ctrl+plus" or "n"; returns the time the last key went down."""
        *modifiers, name = chord.split("+")
        code, shifted = self.keycode(name)
        held = [self.control for m in modifiers if m == "ctrl"] + ([self.shift] if shifted else [])
        for modifier in held:
            XTST.XTestFakeKeyEvent(self.display, modifier, True, 0)
        X11.XFlush(self.display)
        sent = time.monotonic()
        XTST.XTestFakeKeyEvent(self.display, code, True, 0)
        XTST.XTestFakeKeyEvent(self.display, code, False, 0)
        for modifier in reversed(held):
            XTST.XTestFakeKeyEvent(self.display, modifier, False, 0)
        X11.XFlush(self.display)
        return sent

    def type(self, text: str, interval: float = 0.015) -> float:
        sent = 0.0
        for char in text:
            sent = self.key(char)
            time.sleep(interval)
        return sent

    def move(self, x: int, y: int) -> None:
        XTST.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        X11.XFlush(self.display)

    def click(self, x: int, y: int) -> float:
        self.move(x, y)
        time.sleep(0.05)
        sent = time.monotonic()
        XTST.XTestFakeButtonEvent(self.display, 1, True, 0)
        XTST.XTestFakeButtonEvent(self.display, 1, False, 0)
        X11.XFlush(self.display)
        return sent

    def wheel(self, button: int) -> float:
        sent = time.monotonic()
        XTST.XTestFakeButtonEvent(self.display, button, True, 0)
        XTST.XTestFakeButtonEvent(self.display, button, False, 0)
        X11.XFlush(self.display)
        return sent

    def close(self) -> None:
        X11.XCloseDisplay(self.display)


def write_png(path: Path, bgrx) -> None:
    """A screenshot for looking at what the benchmark saw (RGB, no filtering)."""
    import struct
    height, width = bgrx.shape[:2]
    rgb = bgrx[:, :, 2::-1]
    raw = b"".join(b"\0" + rgb[row].tobytes() for row in range(height))

    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data))
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height,
                                                                       8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(raw, 3)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------------------------------------
# Watching the document area


@dataclass
class Rect:
    left: int
    top: int
    right: int
    bottom: int

    def crop(self, pixels):
        return pixels[self.top:self.bottom, self.left:self.right]

    def inner(self) -> "Rect":
        """Without the strips where overlay scrollbars come and go."""
        return Rect(self.left, self.top, self.right - SCROLLBAR_STRIP, self.bottom - SCROLLBAR_STRIP)

    def centre(self) -> tuple[int, int]:
        return (self.left + self.right) // 2, (self.top + self.bottom) // 2


def shows_page(area) -> bool:
    """A page with text on white: the settled state of every step shows one (the empty window or
    a page without content never counts as settled, however long it stays)."""
    white = (area[:, :, :3] >= 250).all(axis=2).mean()
    ink = (area[:, :, 1] < 128).mean()
    return white >= 0.15 and ink >= 0.002


@dataclass
class Watch:
    """What the screen showed after one input."""
    latency: float | None          # input -> first frame equal to the settled one (None: timeout)
    polls: int
    duration: float
    final: object = None           # the settled document area
    samples: list = field(default_factory=list)   # (time, frame number, analysis) per poll


class Watcher:
    def __init__(self, screen: Screen, quiet: float) -> None:
        self.screen = screen
        self.quiet = quiet
        self.polls = 0
        self.poll_time = 0.0
        self.trace = False
        # With --trace and --shots: where each changed frame of a step is saved (a path prefix).
        self.frames_to: Path | None = None

    def frame(self, rect: Rect):
        return rect.crop(self.screen.grab()).copy()

    def settle(self, rect: Rect, quiet: float, timeout: float = 30, page: bool = False):
        """Waits until the area has not changed for `quiet` seconds (and shows a page)."""
        return self.watch(rect, time.monotonic(), timeout, quiet=quiet, need_change=False,
                          need_page=page)

    def watch(self, rect: Rect, sent: float, timeout: float, *, quiet: float | None = None,
              need_change: bool = True, need_page: bool = True, analyse=None,
              before=None) -> Watch:
        """Polls the area from now on; `sent` is when the input went out. Settled once it has not
        changed for `quiet` seconds, has changed since `before` (the area before the input) and
        shows a page; complete at the first poll after `sent` equal to the settled area."""
        import numpy as np
        quiet = self.quiet if quiet is None else quiet
        start = time.monotonic()
        previous = None
        number = -1
        hashes: list[int] = []
        samples = []
        changed = not need_change
        last_change = start
        info = None
        kept_frames: list = []
        while True:
            now = time.monotonic()
            area = rect.crop(self.screen.grab())
            if previous is None or perceptibly_different(area, previous):
                previous = area.copy()
                number += 1
                hashes.append(zlib.crc32(previous))
                last_change = now
                if self.frames_to is not None and need_change and len(kept_frames) < 12:
                    kept_frames.append((now - sent, previous))
                info = analyse(previous) if analyse else None
                if before is not None and perceptibly_different(previous, before):
                    changed = True
            samples.append((now, number, info))
            self.polls += 1
            if (now - last_change >= quiet and changed
                    and (not need_page or shows_page(previous))):
                break
            if now - sent > timeout:
                return Watch(None, len(samples), now - start, previous, samples)
        final = hashes[number]
        done = next(t for t, n, _ in samples if hashes[n] == final)
        self.poll_time += time.monotonic() - start
        if self.trace and need_change:
            changes = [f"{t - sent:.3f}" for i, (t, n, _) in enumerate(samples)
                       if i == 0 or n != samples[i - 1][1]]
            print(f"  frames changed at (s after the input): {' '.join(changes[:60])}")
        if self.frames_to is not None and need_change:
            for at, frame in kept_frames:
                write_png(self.frames_to.with_name(f"{self.frames_to.name}-{at:.3f}.png"), frame)
        return Watch(max(0.0, done - sent), len(samples), now - start, previous, samples)


# A change of a few levels in some pixels is re-rasterisation noise (a layer added over an image
# can move its anti-aliasing by a level or two), not something a person sees change.
NOISE_LEVELS = 8


def perceptibly_different(a, b) -> bool:
    import numpy as np
    if np.array_equal(a, b):
        return False
    return bool((np.abs(a.astype(np.int16) - b.astype(np.int16)) > NOISE_LEVELS).any())


def blank_pages(area, background) -> bool:
    """Whether the area shows a page without content: a stretch of page (rows that are not the
    margin colour between pages) at least 150 px tall with no text in it, or no text at all over
    three quarters of the area's height (a page drawn in the margin colour). Every second column
    is enough for text."""
    import numpy as np
    green = area[:, ::2, 1]
    page_rows = (np.abs(green.astype(np.int16) - int(background[1])) > 8).mean(axis=1) > 0.3
    ink_rows = (green < 128).sum(axis=1) >= 2
    edges = np.flatnonzero(np.diff(np.concatenate(([0], page_rows.view(np.int8), [0]))))
    for start, end in zip(edges[::2], edges[1::2]):
        if end - start >= 150 and not ink_rows[start:end].any():
            return True
    inked = np.flatnonzero(np.concatenate(([True], ink_rows, [True])))
    return int(np.diff(inked).max()) - 1 >= 0.75 * len(ink_rows)


# ---------------------------------------------------------------------------------------------
# The two programs


def session_processes(session: int) -> list[int]:
    """Processes of the session a program was started in (its helpers keep the session when
    their parent goes)."""
    return [p.pid for p in process_table() if p.session == session and p.state != "Z"]


def pss_kib(pid: int) -> int:
    try:
        for line in (Path("/proc") / str(pid) / "smaps_rollup").read_text().splitlines():
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


PAGE_KIB = os.sysconf("SC_PAGE_SIZE") // 1024


def resident_frames(pid: int):
    """The physical page frames the process maps (its resident pages), read from its page map
    (needs root; None without it)."""
    import numpy as np
    frames = []
    try:
        maps = (Path("/proc") / str(pid) / "smaps").read_text().splitlines()
        with open(Path("/proc") / str(pid) / "pagemap", "rb") as pagemap:
            start = end = None
            for line in maps:
                head = line.split(maxsplit=1)[0]
                if "-" in head and not head.endswith(":"):
                    start, end = (int(v, 16) for v in head.split("-"))
                elif head == "Rss:" and int(line.split()[1]) > 0 and start is not None:
                    pagemap.seek(start // 4096 * 8)
                    entries = np.frombuffer(pagemap.read((end - start) // 4096 * 8), dtype=np.uint64)
                    present = entries[(entries >> np.uint64(63)) & np.uint64(1) == 1]
                    frames.append(present & np.uint64((1 << 55) - 1))
    except OSError:
        return None
    found = np.concatenate(frames) if frames else np.zeros(0, dtype=np.uint64)
    return None if found.size and not found.any() else found


def alone_pss_kib(pids: list[int]) -> dict[int, int] | None:
    """The PSS each process would have if no other program ran: a page shared only with processes
    outside the set counts in full, one shared within the set is split among those mapping it.
    Other programs mapping the same libraries (other web views on the machine) lower the system's
    PSS figures and make them vary from run to run; these do not. None without root."""
    import numpy as np
    frames = {pid: resident_frames(pid) for pid in pids}
    if any(f is None for f in frames.values()):
        return None
    everything = np.concatenate([np.unique(f) for f in frames.values()])
    values, counts = np.unique(everything, return_counts=True)
    result = {}
    for pid, f in frames.items():
        shares = counts[np.searchsorted(values, np.unique(f))]
        result[pid] = int(round(float((1.0 / shares).sum()) * PAGE_KIB))
    return result


def process_name(pid: int) -> str:
    try:
        return (Path("/proc") / str(pid) / "comm").read_text().strip()
    except OSError:
        return "?"


class Program:
    """One start of a program on the benchmark's display, in a session of its own."""
    name = ""
    window_class = ""
    zoom_key = ""

    def __init__(self, display: str, width: int, height: int, document: Path, home: Path) -> None:
        self.display = display
        self.width, self.height = width, height
        self.home = home
        env = program_environment(display, home)
        env["HOME"] = str(home)
        self.env = env
        self.document = document
        self.process: subprocess.Popen | None = None
        self.window_thread: threading.Thread | None = None

    def command(self) -> list[str]:
        raise NotImplementedError

    def launch(self) -> float:
        started = time.monotonic()
        self.process = subprocess.Popen(self.command(), env=self.env, start_new_session=True,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window_thread = threading.Thread(target=self.place_window, daemon=True)
        self.window_thread.start()
        return started

    def place_window(self) -> None:
        """Moves the window to the corner and gives it the benchmark's size once it shows."""
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline and self.process.poll() is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class",
                                    self.window_class], env=self.env, capture_output=True,
                                   text=True).stdout.split()
            if found:
                window = found[0]
                subprocess.run(["xdotool", "windowmove", window, "0", "0", "windowsize", window,
                                str(self.width), str(self.height)], env=self.env,
                               capture_output=True)
                return
            time.sleep(0.02)

    def processes(self) -> list[int]:
        return session_processes(self.process.pid)

    def memory(self) -> tuple[int, list[tuple[str, int]]]:
        """PSS in KiB of the program's processes (the D-Bus daemon of evince's session left out)."""
        pids = self.processes()
        alone = alone_pss_kib(pids)
        parts = [(process_name(pid), alone[pid] if alone else pss_kib(pid)) for pid in pids]
        parts = [(n, k) for n, k in parts if not n.startswith("dbus-")]
        return sum(k for _, k in parts), sorted(parts, key=lambda p: -p[1])

    def stop(self) -> None:
        if self.process is None:
            return
        for pid in self.processes():
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and self.processes():
            time.sleep(0.05)
        for pid in self.processes():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            pass
        if self.window_thread:
            self.window_thread.join(5)
        self.process = None

    # Layout: the document area, and where to click

    def area(self, find_open: bool = False) -> Rect:
        raise NotImplementedError

    def margin_point(self) -> tuple[int, int]:
        """A point on the grey margin beside the page."""
        area = self.area()
        return area.left + 4, (area.top + area.bottom) // 2

    def focus_page_box(self, keys: Input) -> None:
        raise NotImplementedError


class Pellam(Program):
    name = "pellam"
    window_class = "pellam-pdf"
    zoom_key = "ctrl+equal"
    layout: dict = {}

    def __init__(self, *args, extra_env: dict[str, str], path: Path | None = None,
                 name: str = "pellam", **kwargs) -> None:
        super().__init__(*args, **kwargs)
        self.env.update(extra_env)
        self.path = path or program_path()
        self.name = name

    def command(self) -> list[str]:
        return [str(self.path), str(self.document)]

    @classmethod
    def calibrate(cls, display: str, width: int, height: int, home: Path,
                  extra_env: dict[str, str]) -> None:
        """Reads the page's layout at the benchmark's window size through WebDriver once: the
        viewer's rectangle (without and with the find bar) and the page box."""
        app = App(display, home, args=[str(OCTAVE_PDF)], name="latency-calibration",
                  extra_env=extra_env)
        try:
            app.wait_until(lambda: app.execute("return !!document.querySelector('.page img')"),
                           timeout=60)
            window = subprocess.run(["xdotool", "search", "--onlyvisible", "--class",
                                     cls.window_class], env=app.env, capture_output=True,
                                    text=True).stdout.split()[0]
            subprocess.run(["xdotool", "windowmove", window, "0", "0", "windowsize", window,
                            str(width), str(height)], env=app.env, check=True)
            rects = """const r = (css) => { const e = document.querySelector(css);
                         if (!e) return null; const b = e.getBoundingClientRect();
                         return [Math.ceil(b.left), Math.ceil(b.top), Math.floor(b.right),
                                 Math.floor(b.bottom)]; };
                       return {viewer: r('.viewer'), box: r('.page-input'), bar: r('.findbar'),
                               w: window.innerWidth, h: window.innerHeight};"""
            app.wait_until(lambda: app.execute(rects)["h"] == height, timeout=10)
            time.sleep(0.5)
            plain = app.execute(rects)
            press(app, ["Control", "f"])
            app.wait_until(lambda: app.execute("return !!document.querySelector('.find-input')"))
            time.sleep(0.5)
            with_find = app.execute(rects)
        finally:
            app.close()
        # The find bar floats over the top of the viewer; its count goes on changing while the
        # search runs, so the area watched during find starts below it.
        viewer = Rect(*with_find["viewer"])
        viewer.top = max(viewer.top, with_find["bar"][3] + 1)
        cls.layout = {"viewer": Rect(*plain["viewer"]), "box": Rect(*plain["box"]),
                      "viewer_find": viewer}

    def area(self, find_open: bool = False) -> Rect:
        return self.layout["viewer_find" if find_open else "viewer"]

    def focus_page_box(self, keys: Input) -> None:
        keys.click(*self.layout["box"].centre())
        time.sleep(0.1)
        keys.key("ctrl+a")


class Evince(Program):
    name = "evince"
    window_class = "evince"
    zoom_key = "ctrl+plus"

    def __init__(self, *args, **kwargs) -> None:
        super().__init__(*args, **kwargs)
        del self.env["DBUS_SESSION_BUS_ADDRESS"]

    def command(self) -> list[str]:
        return ["dbus-run-session", "--", "evince", str(self.document)]

    def area(self, find_open: bool = False) -> Rect:
        # Evince 43 at the benchmark's size without a window manager: a 5 px client-side frame
        # and a 46 px header bar. Find adds a 46 px search bar below it and a list of results on
        # the left that grows while the search runs (up to about 190 px wide), left out.
        if find_open:
            return Rect(200, 98, self.width - 5, self.height - 5)
        return Rect(5, 52, self.width - 5, self.height - 5)

    def focus_page_box(self, keys: Input) -> None:
        keys.key("ctrl+l")


# ---------------------------------------------------------------------------------------------
# One run of the steps


@dataclass
class Results:
    times: dict = field(default_factory=dict)       # (program, step) -> [seconds]
    flick: dict = field(default_factory=dict)       # program -> [Flick]
    memory: dict = field(default_factory=dict)      # (program, when) -> [(KiB, parts)]
    failures: list = field(default_factory=list)

    def add(self, program: str, step: str, watch: Watch | None) -> None:
        if watch is None:
            return
        if watch.latency is None:
            self.failures.append(f"{program} {step}: not settled in time")
        else:
            self.times.setdefault((program, step), []).append(watch.latency)


class Bench:
    def __init__(self, args, display: str, tmp: Path) -> None:
        self.args = args
        self.display = display
        self.tmp = tmp
        self.screen = Screen(display, args.width, args.height)
        self.keys = Input(display)
        self.watcher = Watcher(self.screen, args.quiet)
        self.watcher.trace = args.trace
        self.results = Results()
        self.starts = 0
        self.frames_seen = 0

    def program(self, kind: str, document: Path) -> Program:
        self.starts += 1
        home = self.tmp / f"home-{self.starts}"
        home.mkdir()
        if kind in ("pellam", "before"):
            return Pellam(self.display, self.args.width, self.args.height, document, home,
                          extra_env=self.args.env, name=kind,
                          path=Path(self.args.before).absolute() if kind == "before" else None)
        return Evince(self.display, self.args.width, self.args.height, document, home)

    def wants(self, *steps: str) -> bool:
        return any(s in self.args.steps for s in steps)

    def start(self, program: Program, step: str | None) -> Watch:
        blank = self.watcher.frame(program.area().inner())
        sent = program.launch()
        watch = self.watcher.watch(program.area().inner(), sent, START_TIMEOUT, before=blank)
        if step:
            self.results.add(program.name, step, watch)
        self.shot(program, step or "start-untimed")
        if watch.latency is None:
            raise RuntimeError(f"{program.name} did not show its first page")
        return watch

    def step(self, program: Program, step: str, send, area: Rect | None = None, **kwargs) -> Watch:
        # Without the scroll bars' strip: an overlay thumb fading in after a scroll is not the
        # page arriving, and only one of the two programs shows it after a key.
        area = (area or program.area()).inner()
        before = self.watcher.frame(area)
        if self.args.trace and self.args.shots:
            ARTIFACTS.mkdir(exist_ok=True)
            self.watcher.frames_to = ARTIFACTS / f"frames-{program.name}-{step.replace(' ', '-')}"
        sent = send()
        try:
            watch = self.watcher.watch(area, sent, STEP_TIMEOUT, before=before, **kwargs)
        finally:
            self.watcher.frames_to = None
        if step.split()[0] in self.args.steps:
            self.results.add(program.name, step, watch)
        self.shot(program, step)
        return watch

    def shot(self, program: Program, step: str) -> None:
        """With --shots, the whole screen once the step has settled, to check what was measured."""
        if self.args.shots:
            ARTIFACTS.mkdir(exist_ok=True)
            write_png(ARTIFACTS / f"latency-{program.name}-{step.replace(' ', '-')}.png",
                      self.screen.grab())

    def octave(self, kind: str) -> None:
        program = self.program(kind, OCTAVE_PDF)
        try:
            self.start(program, "start")
            self.keys.move(*program.area().centre())
            if self.wants("memory"):
                self.record_memory(program, "first page")
            if not self.wants("end", "jump", "next", "flick", "zoom", "memory", "sweep"):
                return
            if self.wants("end"):
                self.keys.click(*program.margin_point())
                self.watcher.settle(program.area(), 0.5)
                self.keys.move(*program.area().centre())
                self.step(program, "end", lambda: self.keys.key("End"))
            program.focus_page_box(self.keys)
            time.sleep(0.2)
            self.keys.type("1000")
            self.watcher.settle(program.area(), 0.3)
            self.step(program, "jump", lambda: self.keys.key("Return"))
            self.keys.click(*program.margin_point())
            self.watcher.settle(program.area(), 0.5)
            self.keys.move(*program.area().centre())
            self.step(program, "next", lambda: self.keys.key("n"))
            self.flick(program)
            self.step(program, "zoom", lambda: self.keys.key(program.zoom_key))
            if self.wants("memory"):
                self.record_memory(program, "after the steps")
            if self.wants("sweep"):
                self.sweep(program)
        finally:
            program.stop()

    def sweep(self, program: Program) -> None:
        """Page Down to the end and Page Up back, twice; the memory after each round trip."""
        self.keys.click(*program.margin_point())
        self.watcher.settle(program.area(), 0.5)
        for round_trip in (1, 2):
            for key in ("Page_Down", "Page_Up"):
                for _ in range(SWEEP_KEYS):
                    self.keys.key(key)
                    time.sleep(SWEEP_INTERVAL)
                self.watcher.settle(program.area(), 1.0, timeout=60, page=True)
            time.sleep(2)
            self.record_memory(program, f"after sweep {round_trip}")

    def flick(self, program: Program) -> None:
        """120 wheel notches down, 16 ms apart, from a second connection while this one watches."""
        area = program.area().inner()
        # The margin colour beside the page, left of it in both programs.
        background = program.area().crop(self.screen.grab())[5, 1, :3].astype("int16")
        notches: list[float] = []

        def wheel() -> None:
            flicker = Input(self.display)
            try:
                for _ in range(FLICK_NOTCHES):
                    notches.append(flicker.wheel(5))
                    time.sleep(FLICK_INTERVAL)
            finally:
                flicker.close()

        thread = threading.Thread(target=wheel)
        before = self.watcher.frame(area)
        thread.start()
        while not notches:
            time.sleep(0.001)
        kept: list = []

        def analyse(frame) -> bool:
            blank = blank_pages(frame, background)
            # With --shots, some frames counted blank and every 25th frame, for a look.
            if self.args.shots and (blank and sum(b for b, _ in kept) < 4 or
                                    len(kept) < 12 and self.frames_seen % 25 == 0):
                kept.append((blank, frame))
            self.frames_seen += 1
            return blank

        self.frames_seen = 0
        watch = self.watcher.watch(area, notches[0], STEP_TIMEOUT, before=before, analyse=analyse)
        for index, (blank, frame) in enumerate(kept):
            write_png(ARTIFACTS / f"latency-{program.name}-flick-{index:02d}"
                      f"{'-blank' if blank else ''}.png", frame)
        thread.join()
        if "flick" not in self.args.steps:
            return
        if watch.latency is None:
            self.results.failures.append(f"{program.name} flick: not settled in time")
            return
        # Over the flick and the 300 ms after it: the share of the distinct frames captured that
        # show a blank page, and the share of the time they were on screen.
        end = notches[-1] + FLICK_GRACE
        samples = watch.samples
        frames = {n: blank for t, n, blank in samples if t <= end}
        blank_time = total_time = 0.0
        for (t, _, blank), (t_next, _, _) in zip(samples, samples[1:]):
            if t < end:
                total_time += min(t_next, end) - t
                blank_time += (min(t_next, end) - t) if blank else 0
        share = 100 * sum(frames.values()) / max(1, len(frames))
        late = any(blank for t, _, blank in samples if t > end)
        polls = sum(1 for t, _, _ in samples if t <= end)
        self.results.flick.setdefault(program.name, []).append(
            (share, late, len(frames), watch.latency, 100 * blank_time / max(total_time, 1e-9),
             polls / max(total_time, 1e-9)))
        if blank_pages(watch.final, background):
            self.results.failures.append(f"{program.name} flick: the settled view counts as "
                                         "blank (the measure does not fit this view)")
        self.shot(program, "flick")

    def find(self, kind: str) -> None:
        program = self.program(kind, R_PDF)
        try:
            self.start(program, None)
            self.keys.move(*program.area().centre())
            self.keys.key("ctrl+f")
            area = program.area(find_open=True)
            self.watcher.settle(area, 1.0)
            self.keys.type("functio")
            self.step(program, "find", lambda: self.keys.key("n"), area=area)
            self.step(program, "find next", lambda: self.keys.key("Return"), area=area)
        finally:
            program.stop()

    def record_memory(self, program: Program, when: str) -> None:
        self.results.memory.setdefault((program.name, when), []).append(program.memory())


# ---------------------------------------------------------------------------------------------
# Report


def spread(values: list[float]) -> str:
    return (f"{statistics.median(values):7.3f} s ({min(values):.3f}–{max(values):.3f})"
            if values else "        –")


def report(results: Results, args, rate: float) -> None:
    programs = ["pellam", "evince"]
    print()
    print(f"Pellam: {program_path()}" + (f" with {' '.join(f'{k}={v}' for k, v in args.env.items())}"
                                          if args.env else ""))
    print(f"{args.runs} runs, {args.width}x{args.height}, settled after {args.quiet} s without "
          f"change; screen polled at {rate:.0f} frames/s on average while watching")
    print()
    print(f"{'step':<26}{'pellam median (range)':<30}{'evince median (range)':<30}ratio")
    names = {"start": "start -> first page", "end": "End (last page)", "jump": "page box 1000 + Enter", "next": "next page",
             "zoom": "zoom step", "find": "find 'function': first", "find next": "find: next result"}
    for step, label in names.items():
        if step.split()[0] not in args.steps:
            continue
        p, e = (results.times.get((name, step), []) for name in programs)
        ratio = (f"{statistics.median(p) / statistics.median(e):.2f}"
                 if p and e and statistics.median(e) > 0 else "–")
        print(f"{label:<26}{spread(p):<30}{spread(e):<30}{ratio}")
    if args.before:
        print()
        print(f"Before: {Path(args.before).absolute()}")
        print(f"{'step':<26}{'pellam median (range)':<30}{'before median (range)':<30}ratio")
        for step, label in names.items():
            if step.split()[0] not in args.steps:
                continue
            p, b = (results.times.get((name, step), []) for name in ("pellam", "before"))
            ratio = (f"{statistics.median(p) / statistics.median(b):.2f}"
                     if p and b and statistics.median(b) > 0 else "–")
            print(f"{label:<26}{spread(p):<30}{spread(b):<30}{ratio}")
    if "flick" in args.steps:
        for name in programs + (["before"] if args.before else []):
            runs = results.flick.get(name, [])
            if not runs:
                continue
            shares = [r[0] for r in runs]
            times = [r[4] for r in runs]
            late = sum(1 for r in runs if r[1])
            print(f"flick, {name}: blank in {statistics.median(shares):.1f} % of the frames "
                  f"(median; range {min(shares):.1f}–{max(shares):.1f} %, "
                  f"{min(r[2] for r in runs)}–{max(r[2] for r in runs)} distinct frames a run), "
                  f"{statistics.median(times):.1f} % of the time; blank later than 300 ms after "
                  f"the last notch in {late} of {len(runs)} runs; settled "
                  f"{statistics.median([r[3] for r in runs]):.2f} s after the first notch; "
                  f"screen polled {statistics.median([r[5] for r in runs]):.0f} times/s "
                  "during the flick")
    if args.steps & {"memory", "sweep"}:
        for when in ("first page", "after the steps", "after sweep 1", "after sweep 2"):
            for name in programs + (["before"] if args.before else []):
                samples = results.memory.get((name, when), [])
                if not samples:
                    continue
                totals = [s[0] / 1024 for s in samples]
                parts = ", ".join(f"{n} {k / 1024:.0f}" for n, k in samples[-1][1])
                print(f"memory (PSS) {when}, {name}: median {statistics.median(totals):.0f} MiB "
                      f"(range {min(totals):.0f}–{max(totals):.0f}); last run: {parts}")
    for failure in results.failures:
        print(f"note: {failure}")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--steps", default=",".join(ALL_STEPS),
                        help=f"comma-separated, of {','.join(ALL_STEPS)}")
    parser.add_argument("--programs", default="pellam,evince")
    parser.add_argument("--env", action="append", default=[], metavar="KEY=VALUE",
                        help="an environment variable for the program's runs (repeatable)")
    parser.add_argument("--quiet", type=float, default=1.5,
                        help="seconds without change that count as settled")
    parser.add_argument("--width", type=int, default=1280)
    parser.add_argument("--height", type=int, default=800)
    parser.add_argument("--no-setup", action="store_true")
    parser.add_argument("--before", metavar="PROGRAM",
                        help="another build of the program, run in turn with the others in each "
                             "run; its figures and the ratio against it are printed too")
    parser.add_argument("--trace", action="store_true",
                        help="print when the watched area changed after each input")
    parser.add_argument("--shots", action="store_true",
                        help=f"save the settled screen of each step in {ARTIFACTS} (with --trace, "
                             "also each changed frame of a step)")
    args = parser.parse_args()
    args.steps = set(args.steps.split(","))
    args.env = dict(item.split("=", 1) for item in args.env)
    programs = args.programs.split(",")
    if args.before:
        programs.append("before")
    if not args.no_setup:
        setup()
    if not program_path().exists():
        sys.exit(f"no program at {program_path()} (build it, or set PELLAM_PDF)")
    print(f"load average at the start: {' '.join(f'{v:.2f}' for v in os.getloadavg())} "
          f"on {os.cpu_count()} cores", flush=True)
    display = Xvfb(args.width, args.height)
    tmp = Path(tempfile.mkdtemp(prefix="bench-latency-"))
    bench = None
    try:
        if "pellam" in programs or "before" in programs:
            Pellam.calibrate(display.display, args.width, args.height, tmp / "calibration",
                             args.env)
        bench = Bench(args, display.display, tmp)
        for run in range(args.runs):
            for kind in programs:
                print(f"run {run + 1}/{args.runs}: {kind}", flush=True)
                try:
                    bench.octave(kind)
                    if bench.wants("find"):
                        bench.find(kind)
                except RuntimeError as error:
                    bench.results.failures.append(f"run {run + 1}: {error}")
        rate = bench.watcher.polls / max(bench.watcher.poll_time, 1e-9)
        report(bench.results, args, rate)
        print(f"load average at the end: {' '.join(f'{v:.2f}' for v in os.getloadavg())}")
    finally:
        if bench:
            bench.screen.close()
            bench.keys.close()
        display.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
