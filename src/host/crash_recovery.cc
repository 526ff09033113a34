/*
 * Reacts to the web process ending unexpectedly. It first closes every document the engine holds,
 * then reloads the page, unless the last reload was under ten seconds ago; in that case a modal
 * dialog asks whether to reload or quit. The state lives in one CrashRecovery held as the view's
 * object data, so it is freed with the view.
 */
#include "src/host/crash_recovery.h"

#include <cstdio>

#include "src/host/app_config.h"
#include "src/lib/commands.h"

namespace pellam {
namespace {

// A page that lived shorter than this since its last reload is not reloaded without asking.
constexpr gint64 kMinimumLifeBeforeReload = 10 * G_USEC_PER_SEC;

// These are dialog response ids. They are positive so that they cannot clash with GTK's negative
// built-in responses.
enum Choice { kReload = 1, kQuit = 2 };

struct CrashRecovery {
  GtkWindow* window = nullptr;
  const EngineState* engine = nullptr;
  // Monotonic time of the last reload in microseconds. Zero means no reload yet, so the first
  // crash always reloads.
  gint64 last_reload = 0;
  GtkWidget* question = nullptr;  // the message asking what to do, while it shows
};

void Reload(WebKitWebView* view, CrashRecovery& recovery) {
  recovery.last_reload = g_get_monotonic_time();
  webkit_web_view_load_uri(view, config::kPageUri);
}

void OnAnswer(GtkDialog* dialog, gint response, gpointer data) {
  // The record is read from the dialog's data because the handler's data carries the view.
  auto* recovery = static_cast<CrashRecovery*>(g_object_get_data(G_OBJECT(dialog), "recovery"));
  auto* view = static_cast<WebKitWebView*>(data);
  // It is cleared before the dialog goes, so a later crash can ask again.
  recovery->question = nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (response == kQuit) {
    // Destroying the main window ends the application.
    gtk_widget_destroy(GTK_WIDGET(recovery->window));
    return;
  }
  // Reload, or the message closed without a choice: the window is of no use blank.
  std::fprintf(stderr, "reloading the page as asked\n");
  Reload(view, *recovery);
}

void AskWhatToDo(WebKitWebView* view, CrashRecovery& recovery) {
  // Only one question is shown at a time; a further crash while it shows adds no second dialog.
  if (recovery.question)
    return;
  GtkWidget* dialog = gtk_message_dialog_new(
      recovery.window,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "The document display stopped working");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "It stopped twice within a few seconds. Reload it to go on reading: the open documents "
      "come back. If it keeps stopping, quit and start again.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Quit", kQuit, "_Reload", kReload, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kReload);
  gtk_window_set_title(GTK_WINDOW(dialog), config::kWindowTitle);
  g_object_set_data(G_OBJECT(dialog), "recovery", &recovery);
  g_signal_connect(dialog, "response", G_CALLBACK(OnAnswer), view);
  recovery.question = dialog;
  gtk_widget_show_all(dialog);
}

void OnWebProcessTerminated(WebKitWebView* view,
                            WebKitWebProcessTerminationReason reason,
                            gpointer data) {
  // Terminations requested through the API are deliberate and are not treated as crashes.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
    return;
  auto* recovery = static_cast<CrashRecovery*>(data);
  const char* what =
      reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "crashed";
  // The engine's documents are closed on both paths below, before any reload or question.
  CloseEveryDocument(*recovery->engine);
  gint64 now = g_get_monotonic_time();
  // For example, a crash 4 s after a reload gives 4,000,000 µs, which is under 10,000,000, so the
  // user is asked; a crash after 12 s reloads again.
  if (recovery->last_reload != 0 && now - recovery->last_reload < kMinimumLifeBeforeReload) {
    std::fprintf(stderr, "the page %s again; not reloading it\n", what);
    AskWhatToDo(view, *recovery);
    return;
  }
  std::fprintf(stderr, "the page %s; reloading it\n", what);
  Reload(view, *recovery);
}

}  // namespace

void RecoverFromCrashes(WebKitWebView* view, GtkWindow* window, const EngineState& engine) {
  auto* recovery = new CrashRecovery{.window = window, .engine = &engine};
  // Tying the record to the view frees it when the view is finalised; the signal below uses the
  // same pointer.
  g_object_set_data_full(G_OBJECT(view), "pellam-crash-recovery", recovery,
                         [](gpointer data) { delete static_cast<CrashRecovery*>(data); });
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), recovery);
}

}  // namespace pellam
