#!/usr/bin/env python3
"""Draws the application icon and writes every icon file of the program into this folder.

The icon is a white page with a folded corner and lines of text on a red rounded square. Shapes
are signed-distance functions; each pixel's coverage comes from its distance to the edge, which
anti-aliases every size from 32 to 256 pixels. Standard library only.
"""
import math
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent


def rounded_box(px, py, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def convex_polygon(px, py, points):
    """Signed distance (exact on edges, close enough at corners) to a clockwise convex polygon."""
    d = -1e9
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey)
        d = max(d, ((px - ax) * ey - (py - ay) * ex) / length)
    return d


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def hex_color(text):
    return tuple(int(text[i:i + 2], 16) / 255 for i in (1, 3, 5))


TOP, BOTTOM = hex_color("#ef4444"), hex_color("#b91c1c")
PAPER, FOLD, INK = hex_color("#ffffff"), hex_color("#fecaca"), hex_color("#94a3b8")

PAGE = [(0.27, 0.17), (0.60, 0.17), (0.73, 0.30), (0.73, 0.83), (0.27, 0.83)]
FOLD_SHAPE = [(0.60, 0.17), (0.73, 0.30), (0.60, 0.30)]
LINES = [(0.35, 0.65, 0.43), (0.35, 0.65, 0.52), (0.35, 0.65, 0.61), (0.35, 0.55, 0.70)]


def layers(x, y):
    """The shapes under point (x, y) in unit coordinates, bottom first: (distance, colour)."""
    yield rounded_box(x, y, 0.06, 0.06, 0.94, 0.94, 0.2), mix(TOP, BOTTOM, y)
    yield convex_polygon(x, y, PAGE), PAPER
    yield convex_polygon(x, y, FOLD_SHAPE), FOLD
    for x0, x1, cy in LINES:
        yield rounded_box(x, y, x0, cy - 0.018, x1, cy + 0.018, 0.018), INK


def render(size):
    rows = []
    for j in range(size):
        row = bytearray([0])  # filter type None
        for i in range(size):
            x, y = (i + 0.5) / size, (j + 0.5) / size
            rgb, alpha = (0.0, 0.0, 0.0), 0.0
            for distance, colour in layers(x, y):
                cover = min(max(0.5 - distance * size, 0.0), 1.0)
                if cover:
                    out = cover + alpha * (1 - cover)
                    rgb = tuple((colour[k] * cover + rgb[k] * alpha * (1 - cover)) / out
                                for k in range(3))
                    alpha = out
            row += bytes(round(c * 255) for c in rgb) + bytes([round(alpha * 255)])
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """An ICO whose entries hold PNG data, one per size."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def icns(entries):
    """An ICNS container: 'icns', its total length, then (type, length, PNG data) entries."""
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    pngs = {size: render(size) for size in (32, 128, 256)}
    (HERE / "32x32.png").write_bytes(pngs[32])
    (HERE / "128x128.png").write_bytes(pngs[128])
    (HERE / "128x128@2x.png").write_bytes(pngs[256])
    (HERE / "icon.ico").write_bytes(ico([(32, pngs[32]), (128, pngs[128]), (256, pngs[256])]))
    # icp5: 32 px, ic07: 128 px, ic08: 256 px, each as PNG.
    (HERE / "icon.icns").write_bytes(
        icns([(b"icp5", pngs[32]), (b"ic07", pngs[128]), (b"ic08", pngs[256])]))


if __name__ == "__main__":
    main()
