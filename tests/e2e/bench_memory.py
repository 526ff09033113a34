"""Memory given back: the PSS of all the program's processes at start, with 30 real documents
open (each tab visited so its pages are drawn), and after closing them all, over a few rounds in
one program. Prints the figures and the target (1.25 x start + 20 MiB); asserts nothing.

    python3 tests/e2e/bench_memory.py [--rounds 3] [--documents 30]
"""
from __future__ import annotations

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from bench_reader import memory_kib  # noqa: E402
from harness import App, standalone_app  # noqa: E402
from reader_ui import click  # noqa: E402

SETTLE_S = 8  # the processes give freed memory back within a few seconds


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


def settled_mib(app: App) -> dict[str, float]:
    time.sleep(SETTLE_S)
    used = {name: kib / 1024 for name, kib in memory_kib(app).items()}
    used["total"] = sum(used.values())
    return used


def shows_pages(app: App) -> bool:
    return app.execute("""return [...document.querySelectorAll('.viewer .page img')].some(
        (image) => image.complete && image.naturalWidth > 0)""")


def open_and_visit(app: App, documents: list[Path]) -> None:
    app.execute("window.__pellamHostEvent('file-drop', {paths: arguments[0]})",
                [str(p) for p in documents])
    app.wait_until(lambda: app.execute("return document.querySelectorAll('.tab').length")
                   == len(documents), timeout=300)
    for document in documents:
        click(app, f'.tab[title$="/{document.name}"] .tab-label')
        app.wait_until(lambda: shows_pages(app), timeout=60)


def close_all(app: App) -> None:
    app.wait_until(lambda: app.execute_async("""const done = arguments[0];
        const close = () => {
          const button = document.querySelector('.tab-close');
          if (!button) return done(true);
          button.click();
          setTimeout(close, 50);
        };
        close();"""), timeout=300)


def line(label: str, used: dict[str, float]) -> str:
    return (f"{label:<22} total {used['total']:7.1f} MiB  host {used['host']:7.1f}  "
            f"web {used['web process']:7.1f}")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--documents", type=int, default=30)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch) / "docs"
        folder.mkdir()
        documents = real_documents(folder, options.documents)
        with standalone_app(Path(scratch) / "home", "bench-memory") as app:
            start = settled_mib(app)
            print(line("at start", start))
            target = 1.25 * start["total"] + 20
            after_rounds = []
            for round_number in range(1, options.rounds + 1):
                open_and_visit(app, documents)
                print(line(f"round {round_number}: {len(documents)} open", settled_mib(app)))
                close_all(app)
                after = settled_mib(app)
                after_rounds.append(after["total"])
                print(line(f"round {round_number}: all closed", after))
        median = statistics.median(after_rounds)
        print(f"after closing all: median {median:.1f} MiB over {len(after_rounds)} rounds; "
              f"target {target:.1f} MiB (1.25 x {start['total']:.1f} + 20): "
              f"{'met' if median <= target else 'NOT met'}; load average "
              f"{os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
