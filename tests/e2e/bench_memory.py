"""Memory given back: the PSS of all the program's processes at start, with 30 real documents
open (each tab visited so its pages are drawn), and after closing them all, over a few rounds in
one program. Prints the figures and the target (1.25 x start + 20 MiB); asserts nothing.

The program runs without the automation driver (under automation the display is never restarted,
as the driver's session would end with it): documents come from its command line and, in later
rounds, from a later start handing them over on a session bus of the benchmark's own; tabs are
visited and closed with the keyboard (xdotool). As root, each process's PSS is counted as if the
program ran alone (other web views on the machine share its libraries and lower the system's
figures); otherwise the system's PSS.

    python3 tests/e2e/bench_memory.py [--rounds 3] [--documents 30]
    PELLAM_PDF=/path/pellam-pdf python3 tests/e2e/bench_memory.py   # another build
"""
from __future__ import annotations

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from bench_latency import alone_pss_kib, pss_kib  # noqa: E402
from harness import (App, Xvfb, process_table, program_environment,  # noqa: E402
                     program_path, programs_with_data, stop_process)

SETTLE_S = 8  # the processes give freed memory back within a few seconds
TITLE = "Pellam PDF"
VISIT_S = 1.5  # a visited tab draws its first pages within this


def real_documents(folder: Path, count: int) -> list[Path]:
    """`count` copies of the system's PDF manuals, each under a name of its own."""
    found = sorted({p.resolve() for p in Path("/usr/share/doc").rglob("*.pdf") if p.is_file()})
    if not found:
        sys.exit("no PDF manuals under /usr/share/doc")
    copies = []
    for n in range(count):
        source = found[n % len(found)]
        copy = folder / f"{n:02}-{source.name}"
        shutil.copyfile(source, copy)
        copies.append(copy)
    return copies


class Program:
    def __init__(self, env: dict[str, str], home: Path) -> None:
        self.env, self.home = env, home
        self.process: subprocess.Popen | None = None
        self.window = ""

    def start(self, documents: list[Path]) -> None:
        self.process = subprocess.Popen([str(program_path()), *map(str, documents)], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = App.wait_until(lambda: self.xdotool("search", "--onlyvisible", "--class",
                                                          "pellam-pdf").split()[:1], timeout=60)[0]

    def xdotool(self, *args: str) -> str:
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                              text=True).stdout.strip()

    def title(self) -> str:
        return self.xdotool("getwindowname", self.window)

    def key(self, keys: str) -> None:
        self.xdotool("windowfocus", "--sync", self.window, "key", keys)

    def hand_over(self, documents: list[Path]) -> None:
        subprocess.run([str(program_path()), *map(str, documents)], env=self.env,
                       capture_output=True, timeout=60, check=True)

    def visit_all(self, documents: list[Path]) -> None:
        """Waits for every tab, then shows each in turn."""
        first = f"{documents[0].name} - {TITLE}"
        App.wait_until(lambda: self.title() == first, timeout=120, interval=0.2)
        time.sleep(VISIT_S * 4)  # the other tabs open after the first
        for document in documents[1:] + documents[:1]:
            self.key("ctrl+Tab")
            App.wait_until(lambda: self.title() == f"{document.name} - {TITLE}", timeout=60,
                           interval=0.1)
            time.sleep(VISIT_S)

    def close_all(self, count: int) -> None:
        for _ in range(count):
            self.key("ctrl+w")
            time.sleep(0.1)
        App.wait_until(lambda: self.title() == TITLE, timeout=60, interval=0.2)

    def processes(self) -> list[tuple[str, int]]:
        hosts = programs_with_data(self.home)
        return [("host" if p.pid in hosts else "web process", p.pid)
                for p in process_table() if p.pid in hosts or p.parent in hosts]

    def settled_mib(self) -> dict[str, float]:
        time.sleep(SETTLE_S)
        found = self.processes()
        alone = alone_pss_kib([pid for _, pid in found])
        used = {"host": 0.0, "web process": 0.0}
        for name, pid in found:
            used[name] += (alone[pid] if alone else pss_kib(pid)) / 1024
        used["total"] = sum(used.values())
        return used

    def stop(self) -> None:
        if self.process:
            stop_process(self.process)


def line(label: str, used: dict[str, float]) -> str:
    return (f"{label:<22} total {used['total']:7.1f} MiB  host {used['host']:7.1f}  "
            f"web {used['web process']:7.1f}")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--documents", type=int, default=30)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        folder = scratch / "docs"
        folder.mkdir()
        documents = real_documents(folder, options.documents)
        display = Xvfb()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                f"--address=unix:path={scratch / 'bus'}"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        home = scratch / "home"
        env = program_environment(display.display, home)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        program = Program(env, home)
        try:
            program.start([])
            start = program.settled_mib()
            print(line("at start", start), flush=True)
            target = 1.25 * start["total"] + 20
            after_rounds = []
            for round_number in range(1, options.rounds + 1):
                program.hand_over(documents)
                program.visit_all(documents)
                print(line(f"round {round_number}: {len(documents)} open", program.settled_mib()),
                      flush=True)
                program.close_all(len(documents))
                after = program.settled_mib()
                after_rounds.append(after["total"])
                print(line(f"round {round_number}: all closed", after), flush=True)
        finally:
            program.stop()
            stop_process(bus)
            display.stop()
        median = statistics.median(after_rounds)
        print(f"after closing all: median {median:.1f} MiB over {len(after_rounds)} rounds; "
              f"target {target:.1f} MiB (1.25 x {start['total']:.1f} + 20): "
              f"{'met' if median <= target else 'NOT met'}; PSS "
              f"{'as if alone' if os.geteuid() == 0 else 'of the system'}; load average "
              f"{os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
