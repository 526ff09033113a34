/*
 * Takes drags of files from other programs away from the web view and turns them into host events
 * for the page. drag-motion sends "enter" once per hover and accepts the drag as a copy, and
 * drag-leave sends "leave". drag-drop asks for the text/uri-list data. drag-data-received turns
 * the URIs into UTF-8 local paths and sends "file-drop". The two flags in DropState, which the
 * view owns, keep "enter" and "leave" paired and let only the data this code asked for be taken.
 * Drags that carry no URI list, or start inside this program, fall through to the web view.
 */
#include "src/host/file_drop.h"

#include <memory>
#include <string>
#include <vector>

#include "src/host/gobject_ptr.h"
#include "src/host/host_events.h"

namespace pellam {
namespace {

struct DropState {
  WebKitWebView* view = nullptr;
  // True from the first motion of a file drag until its leave, so repeated motion events send
  // "enter" only once.
  bool files_over = false;
  // Set only by this code's own data request, so data arriving for the web view's own drags is
  // left alone.
  bool awaiting_data = false;
};

GdkAtom UriListAtom() {
  return gdk_atom_intern_static_string("text/uri-list");
}

// A drag from another program that carries a list of URIs (a file manager's files).
bool OffersFiles(GdkDragContext* context) {
  // A drag with a source widget started in this program, such as a drag within the page, so it
  // stays the web view's.
  if (gtk_drag_get_source_widget(context))
    return false;
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == UriListAtom())
      return true;
  }
  return false;
}

void SendDragPhase(DropState* state, const char* phase) {
  SendHostEvent(state->view, "file-drag", {{"phase", phase}});
}

void SendDrop(DropState* state, const std::vector<std::string>& paths) {
  SendHostEvent(state->view, "file-drop", {{"paths", paths}});
}

std::vector<std::string> LocalPaths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  char** uris = gtk_selection_data_get_uris(data);
  for (char** uri = uris; uri && *uri; ++uri) {
    // URIs that are not local files, such as http ones, give null and are dropped.
    std::unique_ptr<char, GFreeDeleter> path(g_filename_from_uri(*uri, nullptr, nullptr));
    // The page gets text: a path that is not UTF-8 could not be opened from there.
    if (path && g_utf8_validate(path.get(), -1, nullptr))
      paths.emplace_back(path.get());
  }
  g_strfreev(uris);
  return paths;
}

gboolean OnDragMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (!OffersFiles(context))
    return FALSE;
  if (!state->files_over) {
    state->files_over = true;
    SendDragPhase(state, "enter");
  }
  // Copy is the only action offered, so the source keeps its files.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;  // handled: the web view does not see the drag
}

void OnDragLeave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (!state->files_over)
    return;
  // GTK also sends drag-leave just before drag-drop, so on a drop the page gets "leave" ahead of
  // "file-drop".
  state->files_over = false;
  SendDragPhase(state, "leave");
  // Stops the web view's own leave handling for a drag it never saw the motion of.
  g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean OnDragDrop(GtkWidget* widget,
                    GdkDragContext* context,
                    gint,
                    gint,
                    guint time,
                    gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (!OffersFiles(context))
    return FALSE;
  state->awaiting_data = true;
  // The data arrives later through drag-data-received; returning TRUE claims the drop meanwhile.
  gtk_drag_get_data(widget, context, UriListAtom(), time);
  return TRUE;
}

void OnDragDataReceived(GtkWidget* widget,
                        GdkDragContext* context,
                        gint,
                        gint,
                        GtkSelectionData* selection,
                        guint,
                        guint time,
                        gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (!state->awaiting_data)
    return;
  state->awaiting_data = false;
  std::vector<std::string> paths = LocalPaths(selection);
  // Reports failure when no usable path came, for example a drop of remote URIs only; del stays
  // FALSE, so the source deletes nothing.
  gtk_drag_finish(context, /*success=*/!paths.empty(), /*del=*/FALSE, time);
  if (!paths.empty())
    SendDrop(state, paths);
  // Keeps the web view from handling the same data as well.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
}

}  // namespace

void TakeFileDrops(WebKitWebView* view) {
  auto* state = new DropState{view};
  // The view owns the state and frees it when the view is finalized.
  g_object_set_data_full(G_OBJECT(view), "pellam-drop-state", state,
                         [](gpointer p) { delete static_cast<DropState*>(p); });
  g_signal_connect(view, "drag-motion", G_CALLBACK(OnDragMotion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(OnDragLeave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(OnDragDrop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(OnDragDataReceived), state);
}

}  // namespace pellam
