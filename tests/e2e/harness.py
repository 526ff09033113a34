"""Drives the real program under Xvfb through WebKitWebDriver, with a plain HTTP client.

Xvfb, the driver and the program are this harness's own processes; each is stopped by its id.
Every App gets its own data and cache folders, so no run sees another's storage.
"""
from __future__ import annotations

import base64
import contextlib
import json
import os
import shutil
import socket
import subprocess
import time
import urllib.error
import urllib.request
from dataclasses import dataclass
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
ARTIFACTS = Path(__file__).resolve().parent / "artifacts"


def program_path() -> Path:
    """The program under test: $PELLAM_PDF, else the default build folder's. Absolute, as some
    tests start it from another working folder."""
    default = REPO / "build" / "src" / "host" / "pellam-pdf"
    return Path(os.environ.get("PELLAM_PDF", default)).absolute()


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def stop_process(process: subprocess.Popen, timeout: float = 5) -> None:
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Unattended:
    """The program started without the automation driver, whose session ends with the page's
    process (a crash, a restart of the display): its error output is kept in `errors`, and it
    is stopped on leaving the `with` block."""

    def __init__(self, env: dict[str, str], args: list[str], errors: Path) -> None:
        self.errors = open(errors, "w+")
        self.process = subprocess.Popen([str(program_path()), *args], env=env,
                                        stdout=subprocess.DEVNULL, stderr=self.errors)
        self.pid = self.process.pid

    def lines(self) -> list[str]:
        """What the program has written to its error output so far."""
        self.errors.seek(0)
        return self.errors.read().splitlines()

    def said(self, text: str) -> bool:
        self.errors.seek(0)
        return text in self.errors.read()

    def poll(self) -> int | None:
        return self.process.poll()

    def __enter__(self) -> "Unattended":
        return self

    def __exit__(self, *exc) -> None:
        stop_process(self.process)
        self.errors.close()


class Xvfb:
    """A virtual X display of its own; Xvfb picks a free display number."""

    def __init__(self, width: int = 1600, height: int = 1200) -> None:
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            stop_process(self.process)
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"

    def stop(self) -> None:
        stop_process(self.process)


def program_environment(display: str, home: Path) -> dict[str, str]:
    """The environment of the driver and so of the program: its own display and folders."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "WAYLAND", "DBUS"))}
    for name in ("data", "cache", "config", "runtime"):
        (home / name).mkdir(parents=True, exist_ok=True)
    (home / "runtime").chmod(0o700)
    env.update(
        DISPLAY=display,
        GDK_BACKEND="x11",
        XDG_DATA_HOME=str(home / "data"),
        XDG_CACHE_HOME=str(home / "cache"),
        XDG_CONFIG_HOME=str(home / "config"),
        XDG_RUNTIME_DIR=str(home / "runtime"),
        # No session bus: nothing may start one on the tests' behalf.
        DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent",
        NO_AT_BRIDGE="1",
        GTK_USE_PORTAL="0",
    )
    return env


class WebDriverError(RuntimeError):
    pass


class BridgeError(Exception):
    """A bridge call that the host answered with an error message."""


class WebDriver:
    """One WebKitWebDriver process; the program it starts inherits `env`."""

    def __init__(self, env: dict[str, str], log: Path) -> None:
        self.port = free_port()
        self.log_path = log
        self.log = open(log, "ab")
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.base = f"http://127.0.0.1:{self.port}"
        deadline = time.monotonic() + 10
        while True:
            try:
                if self.request("GET", "/status")["ready"]:
                    break
            except (OSError, WebDriverError):
                pass
            if time.monotonic() > deadline:
                self.stop()
                raise RuntimeError("WebKitWebDriver did not start")
            time.sleep(0.05)

    def request(self, method: str, path: str, body: dict | None = None,
                timeout: float = 120) -> dict | list | str | None:
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"null").get("value")
        except urllib.error.HTTPError as error:
            try:
                value = json.loads(error.read()).get("value", {})
            except ValueError:
                value = {}
            raise WebDriverError(f"{method} {path}: {value.get('error')}: "
                                 f"{value.get('message')}") from None

    def stop(self) -> None:
        stop_process(self.process)
        self.log.close()


class App:
    """The program, started by a WebDriver session with --automation and `args`."""

    def __init__(self, display: str, home: Path, args: list[str] = (), name: str = "app",
                 extra_env: dict[str, str] | None = None) -> None:
        self.home = home
        self.args = list(args)
        self.env = program_environment(display, home) | (extra_env or {})
        ARTIFACTS.mkdir(exist_ok=True)
        self.driver = WebDriver(self.env, ARTIFACTS / f"{name}.log")
        self.session = None
        try:
            self.start()
        except BaseException:
            self.close()
            raise

    # Lifecycle

    def start(self) -> None:
        capabilities = {
            "webkitgtk:browserOptions": {
                "binary": str(program_path()),
                "args": ["--automation", *self.args],
            },
            "timeouts": {"script": 120_000},
        }
        body = {"capabilities": {"alwaysMatch": capabilities}}
        try:
            value = self.driver.request("POST", "/session", body, timeout=60)
        except (OSError, WebDriverError):
            # A program that could not reach the display leaves the driver waiting: start
            # over once with a fresh driver, so a passing hiccup of the machine is not a failure.
            self.driver.stop()
            self.driver = WebDriver(self.env, self.driver.log_path)
            value = self.driver.request("POST", "/session", body, timeout=120)
        self.session = value["sessionId"]
        self.wait_for_page()

    def wait_for_page(self, timeout: float = 30) -> None:
        """Waits until a page has loaded that can reach the host and was not marked by
        `reload`. A script sent while the page is unloading or loading fails; it is simply
        tried again."""
        def loaded() -> bool:
            try:
                return self.execute("return document.readyState === 'complete' && "
                                    "!!window.webkit && !window.__e2eReloading")
            except WebDriverError:
                return False
        self.wait_until(loaded, timeout=timeout)

    def reload(self) -> None:
        """Reloads the page and waits for the new one."""
        self.execute("window.__e2eReloading = true; location.reload()")
        self.wait_for_page()

    def stop(self) -> None:
        if self.session:
            try:
                self.driver.request("DELETE", f"/session/{self.session}", timeout=30)
            except (OSError, WebDriverError):
                pass
            self.session = None

    def restart(self, args: list[str] | None = None) -> None:
        """Ends the program and starts it again with the same data folders."""
        self.stop()
        if args is not None:
            self.args = list(args)
        self.start()

    def close(self) -> None:
        self.stop()
        self.driver.stop()

    # WebDriver commands

    def command(self, method: str, path: str, body: dict | None = None):
        return self.driver.request(method, f"/session/{self.session}{path}", body)

    def execute(self, script: str, *args):
        return self.command("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script: str, *args):
        """Runs `script` with `args`; the script calls the last argument with its result."""
        return self.command("POST", "/execute/async", {"script": script, "args": list(args)})

    def find(self, css: str) -> str:
        value = self.command("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(value.values()))

    def screenshot(self, name: str) -> Path:
        ARTIFACTS.mkdir(exist_ok=True)
        path = ARTIFACTS / f"{name}.png"
        # The web view hands out a screenshot after its next drawing of the page; a page that
        # has nothing to redraw (drawn without a GPU, nothing changing) would never give one.
        self.execute("""const mark = document.createElement('div');
            mark.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0';
            document.body.append(mark);
            requestAnimationFrame(() => requestAnimationFrame(() => mark.remove()));""")
        path.write_bytes(base64.b64decode(self.command("GET", "/screenshot")))
        return path

    # The page's bridge

    def post(self, message):
        """Posts `message` to the host's bridge; returns {"ok": value} or {"error": text}."""
        return self.execute_async(
            """const [message, done] = arguments;
            window.webkit.messageHandlers.pellam.postMessage(message).then(
              (value) => done({ok: value === undefined ? null : value}),
              (error) => done({error: error instanceof Error ? error.message : String(error)}));""",
            message)

    def call(self, command: str, args: dict | None = None):
        """Calls a bridge command; returns its result or raises BridgeError with the message."""
        answer = self.post({"command": command, "args": args or {}})
        if "error" in answer:
            raise BridgeError(answer["error"])
        return answer["ok"]

    def load_image(self, url: str) -> dict:
        """Loads `url` into an off-screen image; returns {"loaded", "width", "height"}."""
        return self.execute_async(
            """const [url, done] = arguments;
            const image = new Image();
            image.onload = () => done({loaded: true, width: image.naturalWidth,
                                       height: image.naturalHeight});
            image.onerror = () => done({loaded: false});
            image.src = url;""", url)

    # The window, as the X server sees it

    def windows_titled(self, title: str) -> list[str]:
        return windows_titled(self.env, title)

    @staticmethod
    def wait_until(condition, timeout: float = 10, interval: float = 0.05):
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError("condition not met in time")
            time.sleep(interval)


def windows_titled(env: dict[str, str], title: str) -> list[str]:
    """Ids of the windows on `env`'s display whose title is exactly `title`."""
    result = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=env,
                            capture_output=True, text=True)
    return result.stdout.split()


def remove_tree(path: Path) -> None:
    shutil.rmtree(path, ignore_errors=True)


@contextlib.contextmanager
def standalone_app(home: Path, name: str, extra_env: dict[str, str] | None = None):
    """The program on a display of its own, outside pytest (for the benchmark scripts)."""
    display = Xvfb()
    try:
        app = App(display.display, home, name=name, extra_env=extra_env)
        try:
            yield app
        finally:
            app.close()
    finally:
        display.stop()


@dataclass(frozen=True)
class Process:
    pid: int
    name: str  # the command name, as /proc/PID/stat gives it
    state: str
    parent: int
    session: int


def process_table() -> list[Process]:
    """Every process of the machine, read from /proc (those that end meanwhile left out)."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        found.append(Process(pid=int(entry.name), name=stat[stat.index("(") + 1:stat.rindex(")")],
                             state=fields[0], parent=int(fields[1]), session=int(fields[3])))
    return found


def programs_with_data(home: Path) -> list[int]:
    """Ids of the program's processes that run with this data folder (so only one test's)."""
    marker = f"XDG_DATA_HOME={home / 'data'}".encode()
    found = []
    for entry in Path("/proc").iterdir():
        try:
            if (entry.name.isdigit() and (entry / "comm").read_text().strip() == "pellam-pdf"
                    and marker in (entry / "environ").read_bytes().split(b"\0")):
                found.append(int(entry.name))
        except OSError:
            continue
    return found
