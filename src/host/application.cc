#include "src/host/application.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/host/app_config.h"
#include "src/host/automation.h"
#include "src/host/bridge.h"
#include "src/host/external_links.h"
#include "src/host/file_drop.h"
#include "src/host/gobject_ptr.h"
#include "src/host/graphics_policy.h"
#include "src/host/main_thread.h"
#include "src/host/page_scheme.h"
#include "src/host/tile_scheme.h"
#include "src/lib/commands.h"
#include "src/lib/engine_state.h"
#include "src/lib/launch_path.h"
#include "src/pdfium/engine.h"

namespace pellam {
namespace {

constexpr std::string_view kAutomationFlag = "--automation";

// The web context keeps the page's storage under the per-application data folders, so that it
// survives restarts.
RefPtr<WebKitWebContext> MakeWebContext() {
  std::unique_ptr<char, GFreeDeleter> data_dir(
      g_build_filename(g_get_user_data_dir(), config::kAppId, nullptr));
  std::unique_ptr<char, GFreeDeleter> cache_dir(
      g_build_filename(g_get_user_cache_dir(), config::kAppId, nullptr));
  auto data_manager = RefPtr<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  auto context = RefPtr<WebKitWebContext>::Adopt(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  // Page images are cached by the back end and held by the page while shown; a browser's memory
  // and disk caches would only keep more copies of them (hundreds of megabytes after a long
  // scroll).
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

// The view is floating until the window takes it.
WebKitWebView* MakeWebView(WebKitWebContext* context,
                           WebKitUserContentManager* content,
                           bool automation) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content,
                                            "is-controlled-by-automation", automation, nullptr));
  ChooseGraphics(webkit_web_view_get_settings(view));
#ifdef PELLAM_DEV_SERVER
  // The page's developer tools, while the page is being developed.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
#endif
  return view;
}

void SetWindowIcon(GtkWindow* window) {
  auto icon =
      RefPtr<GdkPixbuf>::Adopt(gdk_pixbuf_new_from_resource(config::kIconResource, nullptr));
  if (icon)
    gtk_window_set_icon(window, icon.get());
}

GtkWindow* MakeMainWindow(WebKitWebView* view) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config::kWindowTitle);
  gtk_window_set_default_size(window, config::kWindowWidth, config::kWindowHeight);
  GdkGeometry limits{};
  limits.min_width = config::kWindowMinWidth;
  limits.min_height = config::kWindowMinHeight;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  SetWindowIcon(window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // The page (or an automation session) closing its view closes the window.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  return window;
}

// A page whose web process has ended is reloaded, and brings its open documents back from the
// saved session; the documents the ended page had open are closed first. A page that keeps
// ending its process is left blank rather than reloaded in a loop.
constexpr gint64 kMinimumLifeBeforeReload = 10 * G_USEC_PER_SEC;

struct CrashRecovery {
  const EngineState* engine = nullptr;
  gint64 last_reload = 0;
};

void OnWebProcessTerminated(WebKitWebView* view,
                            WebKitWebProcessTerminationReason reason,
                            gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
    return;
  auto* recovery = static_cast<CrashRecovery*>(data);
  const char* what =
      reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "crashed";
  CloseEveryDocument(*recovery->engine);
  gint64 now = g_get_monotonic_time();
  if (recovery->last_reload != 0 && now - recovery->last_reload < kMinimumLifeBeforeReload) {
    std::fprintf(stderr, "the page %s again; not reloading it\n", what);
    return;
  }
  std::fprintf(stderr, "the page %s; reloading it\n", what);
  recovery->last_reload = now;
  webkit_web_view_load_uri(view, config::kPageUri);
}

// `recovery` lives until the process ends.
void ReloadAfterCrash(WebKitWebView* view, CrashRecovery* recovery) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), recovery);
}

// What the set-up step creates; lives until the process ends.
struct Backend {
  EngineState engine;
  LaunchPath launch_path;
  BridgeTargets targets;
  CrashRecovery crash_recovery;
};

}  // namespace

int RunApplication(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  bool automation = std::ranges::find(args, kAutomationFlag) != args.end();

  gtk_init(&argc, &argv);
  g_set_application_name(config::kProductName);
  MarkMainThread();

  RefPtr<WebKitWebContext> context = MakeWebContext();
  RegisterPageScheme(context.get());
  auto content = RefPtr<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
  WebKitWebView* view = MakeWebView(context.get(), content.get(), automation);
  GtkWindow* window = MakeMainWindow(view);  // owns `view`; destroyed only by closing it
  KeepViewOnPage(view);
  TakeFileDrops(view);
  if (automation)
    AllowAutomation(context.get(), view);
  gtk_widget_show_all(GTK_WIDGET(window));

  // Set-up: the engine and the launch path exist before the page can make its first call.
  Result<EngineSender> sender = StartEngine(LibraryCandidates(ProcessLibrarySearchInputs()));
  if (!sender) {
    std::fprintf(stderr, "%s\n", sender.error().c_str());
    return EXIT_FAILURE;
  }
  // Lives until the process ends: this function does not return while serving.
  Backend backend{EngineState(std::move(*sender)), LaunchPath(FindLaunchFiles(args)), {}, {}};
  backend.targets = {window, &backend.engine, &backend.launch_path};
  backend.crash_recovery.engine = &backend.engine;

  RegisterTileScheme(context.get(), backend.engine);
  ServeBridge(content.get(), backend.targets);
  ReloadAfterCrash(view, &backend.crash_recovery);
  webkit_web_view_load_uri(view, config::kPageUri);

  gtk_main();
  // The window is closed: end at once. The engine worker is not stopped and open documents are
  // not closed; the system reclaims everything.
  std::fflush(nullptr);
  std::_Exit(EXIT_SUCCESS);
}

}  // namespace pellam
