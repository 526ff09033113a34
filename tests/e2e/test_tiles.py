"""Page images through the pdftile scheme, as the page's images load them."""
import pytest


@pytest.fixture(scope="module")
def document(app, fixtures):
    return app.call("open_document", {"path": str(fixtures.three_pages)})


@pytest.mark.parametrize("query, width, height", [
    ("w=300", 300, 400),   # page 2 is 300 x 400 points
    ("w=513", 513, 684),
    ("w=10", 16, 21),      # clamped up to 16
    ("", 1000, 1333),      # no width: 1000
    ("w=120&cache=0", 120, 160),
])
def test_a_tile_has_the_requested_width(app, document, query, width, height):
    image = app.load_image(f"pdftile://localhost/{document['id']}/1?{query}")
    assert image == {"loaded": True, "width": width, "height": height}


def test_a_cached_tile_is_the_same_image(app, document):
    url = f"pdftile://localhost/{document['id']}/0?w=256"
    first = app.load_image(url)
    again = app.load_image(f"pdftile://localhost/other/{document['id']}/0?w=256")
    assert first == again == {"loaded": True, "width": 256, "height": 331}


@pytest.mark.parametrize("path", [
    "{id}/x?w=300",        # page is not a number
    "{id}/-1?w=300",
    "{id}/?w=300",          # empty page segment
    "4294967296/0?w=300",   # id beyond 32 bits
    "{id}/3?w=300",         # page out of range
    "999999/0?w=300",       # no such document
])
def test_bad_tile_requests_fail_to_load(app, document, path):
    url = "pdftile://localhost/" + path.format(id=document["id"])
    assert app.load_image(url) == {"loaded": False}


def test_a_closed_documents_tiles_fail_to_load(app, fixtures):
    info = app.call("open_document", {"path": str(fixtures.three_pages)})
    assert app.load_image(f"pdftile://localhost/{info['id']}/0?w=200")["loaded"]
    app.call("close_document", {"id": info["id"]})
    assert app.load_image(f"pdftile://localhost/{info['id']}/0?w=201") == {"loaded": False}
