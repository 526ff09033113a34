"""A stand-in for a file manager: a small window at (x, y) whose button drags the given files as a
text/uri-list. Run with a Python that has GTK 3 bindings (python3-gi). Prints "ready" once shown,
and exits after the drag ends or after a minute."""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main() -> None:
    x, y = int(sys.argv[1]), int(sys.argv[2])
    uris = [GLib.filename_to_uri(path, None) for path in sys.argv[3:]]
    window = Gtk.Window(title="drag source")
    window.move(x, y)
    button = Gtk.Button(label="drag me")
    button.set_size_request(200, 100)
    button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    button.drag_source_add_uri_targets()
    button.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris(uris))
    button.connect("drag-end", lambda *_: GLib.timeout_add(500, Gtk.main_quit))
    window.add(button)
    window.connect("map-event", lambda *_: print("ready", flush=True))
    window.show_all()
    GLib.timeout_add_seconds(60, Gtk.main_quit)
    Gtk.main()


if __name__ == "__main__":
    main()
