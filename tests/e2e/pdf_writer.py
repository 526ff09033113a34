"""A tiny PDF writer for the end-to-end fixtures: pages of given sizes with a line of text each,
an optional nested outline whose entries point at pages, link and other annotations, page labels,
embedded files and an information dictionary."""
from __future__ import annotations

from dataclasses import dataclass, field
from pathlib import Path


@dataclass
class Bookmark:
    title: str
    page: int | None  # 0-based target page, or None for an entry without a destination
    children: list[Bookmark] = field(default_factory=list)


@dataclass
class Picture:
    """An RGB image drawn at `rect` (x, y, width, height in points from the bottom-left)."""
    width: int
    height: int
    rgb: bytes  # width * height * 3 samples, rows from the top
    rect: tuple[float, float, float, float]


def _text(value: str) -> str:
    escaped = value.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    return f"({escaped})"


class _Objects:
    def __init__(self) -> None:
        self.bodies: list[bytes] = []

    def reserve(self) -> int:
        self.bodies.append(b"")
        return len(self.bodies)

    def set(self, number: int, body: str | bytes) -> None:
        self.bodies[number - 1] = body.encode("latin-1") if isinstance(body, str) else body

    def add(self, body: str | bytes) -> int:
        number = self.reserve()
        self.set(number, body)
        return number


def _assemble(objects: _Objects, catalog: int, info: int | None = None) -> bytes:
    """The file: the objects in order, an exact cross-reference table and the trailer."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects.bodies, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(offsets) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    trailer = f"<< /Size {len(offsets) + 1} /Root {catalog} 0 R"
    if info:
        trailer += f" /Info {info} 0 R"
    out += f"trailer\n{trailer} >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return bytes(out)


def _stream(data: bytes) -> bytes:
    return b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def _write_outline(objects: _Objects, parent: int, items: list[Bookmark],
                   pages: list[int]) -> tuple[int, int, int]:
    """Writes `items` under `parent`; returns the first and last entry and how many entries lie
    below `parent` (every entry is open)."""
    numbers = [objects.reserve() for _ in items]
    total = 0
    for index, (number, item) in enumerate(zip(numbers, items)):
        entries = [f"/Title {_text(item.title)}", f"/Parent {parent} 0 R"]
        if index > 0:
            entries.append(f"/Prev {numbers[index - 1]} 0 R")
        if index + 1 < len(numbers):
            entries.append(f"/Next {numbers[index + 1]} 0 R")
        if item.page is not None:
            entries.append(f"/Dest [{pages[item.page]} 0 R /XYZ null null null]")
        below = 0
        if item.children:
            first, last, below = _write_outline(objects, number, item.children, pages)
            entries.append(f"/First {first} 0 R /Last {last} 0 R /Count {below}")
        objects.set(number, "<< " + " ".join(entries) + " >>")
        total += 1 + below
    return numbers[0], numbers[-1], total


@dataclass
class Link:
    rect: tuple[float, float, float, float]  # left, bottom, right, top in points
    body: str  # the annotation's dictionary after /Rect; "{page N}" becomes page N's reference


def _link_annotation(link: Link, pages: list[int]) -> str:
    body = link.body
    for index, number in enumerate(pages):
        body = body.replace(f"{{page {index}}}", f"{number} 0 R")
    rect = " ".join(f"{v:g}" for v in link.rect)
    return f"<< /Type /Annot /Subtype /Link /Rect [{rect}] /Border [0 0 0] {body} >>"


@dataclass
class Attached:
    """A file embedded in the document, listed in its name tree unless only an annotation
    refers to it."""
    name: str
    data: bytes
    description: str | None = None
    in_name_tree: bool = True


def _write_files(objects: _Objects, files: list[Attached]) -> list[int]:
    """Writes each file's stream and file specification; the specifications' numbers."""
    specs = []
    for attached in files:
        stream = objects.add(b"<< /Type /EmbeddedFile /Length %d /Params << /Size %d >> >>\n"
                             b"stream\n" % (len(attached.data), len(attached.data))
                             + attached.data + b"\nendstream")
        desc = f" /Desc {_text(attached.description)}" if attached.description else ""
        specs.append(objects.add(f"<< /Type /Filespec /F {_text(attached.name)} "
                                 f"/UF {_text(attached.name)} /EF << /F {stream} 0 R >>{desc} >>"))
    return specs


def _lines_content(lines: list[str], height: float) -> bytes:
    """Lines of 24 pt text 36 pt apart, the first one's baseline 108 pt below the top, in
    Windows-1252."""
    shown = " ".join(f"{_text(line)} Tj 0 -36 Td" for line in lines)
    return f"BT /F1 24 Tf 72 {height - 108:g} Td {shown} ET".encode("cp1252")


def write_pdf(path: Path, sizes: list[tuple[float, float]], *, title: str | None = None,
              outline: list[Bookmark] | None = None, shared_text: str | None = None,
              page_lines: list[list[str]] | None = None,
              links: dict[int, list[Link]] | None = None, page_labels: str | None = None,
              pictures: dict[int, list[Picture]] | None = None,
              annotations: dict[int, list[str]] | None = None,
              files: list[Attached] | None = None, info: str = "") -> Path:
    """Writes a PDF with one page per (width, height) in points. Each page shows "Page N" (or
    `shared_text` on every page, which keeps very long documents small, or its own lines from
    `page_lines`, which may hold any character of Windows-1252 such as "é"), drawn over the page's `pictures` (by 0-based page index). `links` gives pages
    their link annotations by page index; `page_labels` is written verbatim as the catalog's
    /PageLabels. `annotations` gives pages further annotations, each the inside of its dictionary
    ("/Subtype /Text /Rect [...] /Contents (...)"), where "{annot K}" becomes a reference to the
    page's K-th one and "{file K}" to the K-th of `files`; `files` are listed in the catalog's
    embedded-files name tree (unless told not to be). `info` is written into the information dictionary after /Title."""
    objects = _Objects()
    catalog = objects.reserve()
    page_tree = objects.reserve()
    font = objects.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
                       + (" /Encoding /WinAnsiEncoding" if page_lines is not None else "") + " >>")
    shared = None
    if shared_text is not None:
        shared = objects.add(_stream(f"BT /F1 24 Tf 36 36 Td {_text(shared_text)} Tj ET".encode()))
    specs = _write_files(objects, files or [])
    pages = [objects.reserve() for _ in sizes]
    for index, (width, height) in enumerate(sizes):
        if page_lines is not None:
            content = objects.add(_stream(_lines_content(page_lines[index], height)))
        else:
            content = shared or objects.add(_stream(
                f"BT /F1 36 Tf 72 {height - 108:g} Td {_text(f'Page {index + 1}')} Tj ET".encode()))
        annots = [objects.add(_link_annotation(link, pages)) for link in (links or {}).get(index, [])]
        own = [objects.reserve() for _ in (annotations or {}).get(index, [])]
        for number, body in zip(own, (annotations or {}).get(index, [])):
            for k, ref in enumerate(own):
                body = body.replace(f"{{annot {k}}}", f"{ref} 0 R")
            for k, ref in enumerate(specs):
                body = body.replace(f"{{file {k}}}", f"{ref} 0 R")
            objects.set(number, f"<< /Type /Annot {body} >>")
        annots += own
        annots_entry = f" /Annots [{' '.join(f'{a} 0 R' for a in annots)}]" if annots else ""
        xobjects, contents = "", f"{content} 0 R"
        drawn = (pictures or {}).get(index, [])
        if drawn:
            draw = b""
            for k, picture in enumerate(drawn):
                image = objects.add(
                    b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB"
                    b" /BitsPerComponent 8 /Length %d >>\nstream\n"
                    % (picture.width, picture.height, len(picture.rgb))
                    + picture.rgb + b"\nendstream")
                xobjects += f" /Im{k} {image} 0 R"
                x, y, w, h = picture.rect
                draw += f"q {w:g} 0 0 {h:g} {x:g} {y:g} cm /Im{k} Do Q\n".encode()
            contents = f"[{objects.add(_stream(draw))} 0 R {content} 0 R]"
        resources = f"/Font << /F1 {font} 0 R >>" + (f" /XObject <<{xobjects} >>" if xobjects else "")
        objects.set(pages[index],
            f"<< /Type /Page /Parent {page_tree} 0 R /MediaBox [0 0 {width:g} {height:g}] "
            f"/Resources << {resources} >> /Contents {contents}{annots_entry} >>")
    kids = " ".join(f"{p} 0 R" for p in pages)
    objects.set(page_tree, f"<< /Type /Pages /Kids [{kids}] /Count {len(pages)} >>")

    catalog_entries = f"/Type /Catalog /Pages {page_tree} 0 R"
    if outline:
        root = objects.reserve()
        first, last, count = _write_outline(objects, root, outline, pages)
        objects.set(root, f"<< /Type /Outlines /First {first} 0 R /Last {last} 0 R "
                          f"/Count {count} >>")
        catalog_entries += f" /Outlines {root} 0 R"
    if page_labels:
        catalog_entries += f" /PageLabels {page_labels}"
    if files:
        names = " ".join(f"{_text(f.name)} {spec} 0 R" for f, spec in zip(files, specs)
                         if f.in_name_tree)
        catalog_entries += f" /Names << /EmbeddedFiles << /Names [{names}] >> >>"
    objects.set(catalog, f"<< {catalog_entries} >>")
    title_entry = f"/Title {_text(title)} " if title else ""
    info = objects.add(f"<< {title_entry}{info} >>") if title or info else None

    path.write_bytes(_assemble(objects, catalog, info))
    return path
