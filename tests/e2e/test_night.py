"""Night mode in the real window: the back end draws night pages whose pictures keep their
colours, and the filtered day images bridge until they arrive."""
from __future__ import annotations

from pathlib import Path

import pytest

from pdf_writer import Picture, write_pdf
from reader_ui import next_frames, png_pixels, screenshot

LETTER = (612, 792)
# Light colours, which a filter that turns lightness over would make dark.
BLOCKS = [(120, 190, 240), (250, 200, 120), (120, 210, 120), (240, 150, 190)]
PHOTO_RECT = (206, 492, 200, 150)  # x, y, width, height in points: 150 points below the top


def blocks_image(side: int = 16) -> Picture:
    """Four blocks of colour, two by two, `side` samples each."""
    rows = []
    for y in range(2 * side):
        row = b"".join(bytes(BLOCKS[(y // side) * 2 + x // side]) for x in range(2 * side))
        rows.append(row)
    return Picture(width=2 * side, height=2 * side, rgb=b"".join(rows), rect=PHOTO_RECT)


@pytest.fixture(scope="module")
def photo_pdf(tmp_path_factory) -> Path:
    return write_pdf(tmp_path_factory.mktemp("night") / "photo.pdf", [LETTER],
                     page_lines=[["A photograph below"]], pictures={0: [blocks_image()]})


def page_images(app):
    return app.execute("""return [...document.querySelectorAll('.page-img, .thumb-img')].map(
        (i) => ({cls: i.className, src: i.getAttribute('src'), done: i.complete}));""")


def all_night(app) -> bool:
    images = page_images(app)
    return bool(images) and all(i["src"].endswith("&night=1") and i["done"]
                                and "page-img-" not in i["cls"] for i in images)


def test_night_pages_keep_the_photo_in_its_colours(launch, photo_pdf):
    app = launch(str(photo_pdf))
    app.wait_until(lambda: (images := page_images(app)) and all(i["done"] for i in images),
                   timeout=30)
    box = app.execute("""const b = document.querySelector('.page[data-page="1"]')
                           .getBoundingClientRect(); return [b.left, b.top, b.width, b.height];""")
    _, _, day = png_pixels(screenshot(app, "night-photo-day").read_bytes())

    # Right after the switch the day image is still there, under the filter.
    after_click = app.execute_async("""const done = arguments[0];
        const root = document.querySelector('#root > div');
        // Mutations are reported once the drawing that made them is complete.
        const watch = new MutationObserver(() => {
          if (!root.classList.contains('dark')) return;
          watch.disconnect();
          done([...document.querySelectorAll('.page-img')].map(
            (i) => [i.className, i.getAttribute('src')]));
        });
        watch.observe(document.body, {subtree: true, attributes: true, childList: true});
        document.querySelector('button[title="Night mode"]').click();""")
    assert after_click
    for cls, src in after_click:
        assert cls == "page-img page-img-dark" and not src.endswith("&night=1"), after_click
    app.wait_until(lambda: all_night(app), timeout=20)
    next_frames(app)
    _, _, night = png_pixels(screenshot(app, "night-photo-night").read_bytes())

    def at(pixels, px: float, py: float):
        """The screenshot's pixel at a point of the page in points from its top-left."""
        return pixels[round(box[1] + py * box[3] / LETTER[1])][round(box[0] + px * box[2] / LETTER[0])]

    x, y, w, h = PHOTO_RECT
    top = LETTER[1] - y - h
    for k, colour in enumerate(BLOCKS):
        px, py = x + w * (0.25 + 0.5 * (k % 2)), top + h * (0.25 + 0.5 * (k // 2))
        assert all(abs(a - b) <= 12 for a, b in zip(at(day, px, py), colour)), (k, at(day, px, py))
        assert all(abs(a - b) <= 12 for a, b in zip(at(night, px, py), colour)), (k, at(night, px, py))
    # The paper around it is dark.
    for px, py in [(x - 30, top + h / 2), (x + w + 30, top + h / 2), (x + w / 2, top - 15)]:
        assert min(at(day, px, py)) >= 240
        assert max(at(night, px, py)) <= 40, (px, py, at(night, px, py))
