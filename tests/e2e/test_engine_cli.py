"""The engine's command-line tool: a search over a long document, shared between two engines."""
import json
import subprocess

from harness import program_path
from pdf_writer import write_pdf


def engine_tool():
    return program_path().parents[2] / "tools" / "pellam-engine"


def search(pdf, *args):
    result = subprocess.run([str(engine_tool()), "search", str(pdf), *args], capture_output=True,
                            text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def test_a_long_search_shared_between_engines_finds_what_one_engine_finds(tmp_path):
    # Long enough to be shared out in slices; the pages with matches lie on both sides of every
    # slice boundary and at the very end.
    lines = [["Nothing here"] for _ in range(150)]
    for page in (0, 15, 16, 63, 64, 100, 149):
        lines[page] = ["the needle on this page", "and a second needle"]
    pdf = write_pdf(tmp_path / "long.pdf", [(300, 300)] * 150, page_lines=lines)

    shared = search(pdf, "needle", "--context")
    # Below the sharing threshold, each range is searched by one engine alone.
    alone = [hit for first in range(0, 150, 50)
             for hit in search(pdf, "needle", str(first), "50", "--context")]
    assert shared == alone
    assert [hit["page"] for hit in shared] == [p for p in (0, 15, 16, 63, 64, 100, 149)
                                               for _ in range(2)]
    # A range that starts past the first page and runs past the last one.
    assert [hit["page"] for hit in search(pdf, "needle", "60", "1000")] == \
        [63, 63, 64, 64, 100, 100, 149, 149]
