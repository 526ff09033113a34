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
#include "src/host/close_guard.h"
#include "src/host/color_scheme.h"
#include "src/host/crash_recovery.h"
#include "src/host/display_restart.h"
#include "src/host/external_links.h"
#include "src/host/file_drop.h"
#include "src/host/file_watch.h"
#include "src/host/fullscreen.h"
#include "src/host/gobject_ptr.h"
#include "src/host/graphics_policy.h"
#include "src/host/host_events.h"
#include "src/host/main_thread.h"
#include "src/host/page_scheme.h"
#include "src/host/print_to_file.h"
#include "src/host/tile_scheme.h"
#include "src/host/window_state.h"
#include "src/lib/command_line.h"
#include "src/lib/commands.h"
#include "src/lib/engine_state.h"
#include "src/lib/launch_path.h"
#include "src/pdfium/engine.h"

namespace pellam {
namespace {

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

// The window belongs to `app`, which runs until it is closed.
GtkWindow* MakeMainWindow(GtkApplication* app, WebKitWebView* view) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_application(window, app);
  gtk_window_set_title(window, config::kWindowTitle);
  KeepWindowState(window);
  FollowFullscreen(window, view);
  GuardWindowClose(window, view);
  GdkGeometry limits{};
  limits.min_width = config::kWindowMinWidth;
  limits.min_height = config::kWindowMinHeight;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  SetWindowIcon(window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // The page (or an automation session) closing its view closes the window.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  return window;
}

// What the set-up step creates; lives until the process ends.
struct Backend {
  EngineState engine;
  LaunchPath launch_path;
  BridgeTargets targets;
  std::unique_ptr<FileWatch> file_watch;
  WebKitWebView* view = nullptr;
};

constexpr int kUsageError = 2;

// Tells the page that a later start handed files over; it takes them as it takes the launch files.
constexpr char kFilesOpenedEvent[] = "files-opened";

// A command-line argument that is a file: URI (a desktop entry's %U gives those) becomes its local
// path; the others stay as given.
std::vector<std::string> LocalPaths(std::vector<std::string> args) {
  for (std::string& arg : args) {
    if (!g_str_has_prefix(arg.c_str(), "file:"))
      continue;
    std::unique_ptr<char, GFreeDeleter> path(g_filename_from_uri(arg.c_str(), nullptr, nullptr));
    if (path)
      arg = path.get();
  }
  return args;
}

// The page travels with handed-over files as the hint "--page=N" (or "").
std::string PageHint(std::optional<int> page) {
  return page ? "--page=" + std::to_string(*page) : "";
}

std::optional<int> PageOfHint(const char* hint) {
  Result<CommandLine> line = ParseCommandLine({config::kProgramName, hint ? hint : ""});
  return line ? line->page : std::nullopt;
}

// In a later start: hands the named PDFs to the running instance, made absolute because that one
// has another working folder (it checks them itself), and ends. Without files the running
// instance only presents its window.
int HandOver(GApplication* app, const LaunchFiles& files) {
  std::vector<GFile*> named;
  for (const std::string& path : files.paths)
    named.push_back(g_file_new_for_commandline_arg(path.c_str()));
  for (const LaunchProblem& problem : files.problems)
    named.push_back(g_file_new_for_commandline_arg(problem.path.c_str()));
  if (named.empty())
    g_application_activate(app);
  else
    g_application_open(app, named.data(), static_cast<gint>(named.size()),
                       PageHint(files.page).c_str());
  for (GFile* file : named)
    g_object_unref(file);
  if (GDBusConnection* bus = g_application_get_dbus_connection(app))
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  return EXIT_SUCCESS;
}

// In the running instance: the files of a later start join the launch files, the page is told to
// take them, and the window comes to the front.
void OnFilesHandedOver(GApplication*, GFile** files, gint count, gchar* hint, gpointer data) {
  auto* backend = static_cast<Backend*>(data);
  std::vector<std::string> args = {config::kProgramName};
  for (gint i = 0; i < count; ++i) {
    std::unique_ptr<char, GFreeDeleter> path(g_file_get_path(files[i]));
    if (path)
      args.emplace_back(path.get());
  }
  LaunchFiles handed = FindLaunchFiles(args);
  handed.page = PageOfHint(hint);
  backend->launch_path.Add(std::move(handed));
  SendHostEvent(backend->view, kFilesOpenedEvent, nlohmann::json::object());
  gtk_window_present(backend->targets.window);
}

}  // namespace

int RunApplication(int argc, char** argv) {
  SoftwareOnlyHost graphics = SoftwareOnlyHost::Prepare();
  Result<CommandLine> line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  if (!line) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", config::kProgramName, line.error().c_str(),
                 config::kProgramName);
    return kUsageError;
  }
  if (line->help) {
    std::fputs(UsageText(config::kProgramName).c_str(), stdout);
    return EXIT_SUCCESS;
  }
  if (line->version) {
    std::printf("%s %s\n", config::kProgramName, config::kVersion);
    return EXIT_SUCCESS;
  }
  if (line->print_to) {
    const int status = PrintToFileAndExit(*line);
    // As after the window closes: the engine worker is not stopped.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  LaunchFiles launch_files = FindLaunchFiles(LocalPaths(line->files));
  launch_files.page = line->page;

  g_set_prgname(config::kProgramName);  // the window's class, as the desktop entry expects
  g_set_application_name(config::kProductName);
  // One instance per user session: a later start hands its files to the running one and ends.
  // Each automation session (the tests) gets an instance of its own.
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN |
                                              (line->automation ? G_APPLICATION_NON_UNIQUE : 0));
  auto app = RefPtr<GtkApplication>::Adopt(gtk_application_new(config::kAppId, flags));
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(app.get()), nullptr, &error)) {
    std::fprintf(stderr, "could not start the application: %s\n", error->message);
    g_error_free(error);
    return EXIT_FAILURE;
  }
  if (g_application_get_is_remote(G_APPLICATION(app.get())))
    return HandOver(G_APPLICATION(app.get()), launch_files);
  MarkMainThread();  // registering the primary instance has initialised GTK

  FollowDesktopColorScheme();
  RefPtr<WebKitWebContext> context = MakeWebContext();
  graphics.WebContextMade();
  RegisterPageScheme(context.get());
  auto content = RefPtr<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
  WebKitWebView* view = MakeWebView(context.get(), content.get(), line->automation);
  // Owns `view`; destroyed only by closing it, which ends the application.
  GtkWindow* window = MakeMainWindow(app.get(), view);
  KeepViewOnPage(view);
  TakeFileDrops(view);
  if (line->automation)
    AllowAutomation(context.get(), view);
  gtk_widget_show_all(GTK_WIDGET(window));

  // Set-up: the engine and the launch path exist before the page can make its first call.
  Result<EngineSender> sender = StartEngine(LibraryCandidates(ProcessLibrarySearchInputs()));
  if (!sender) {
    std::fprintf(stderr, "%s\n", sender.error().c_str());
    return EXIT_FAILURE;
  }
  // Lives until the process ends: this function does not return while serving.
  Backend backend{EngineState(std::move(*sender)), LaunchPath(std::move(launch_files)), {}};
  backend.targets = {window, view, &backend.engine, &backend.launch_path};
  backend.file_watch = std::make_unique<FileWatch>(view);
  backend.targets.file_watch = backend.file_watch.get();
  backend.view = view;

  RegisterTileScheme(context.get(), backend.engine);
  ServeBridge(content.get(), backend.targets);
  RecoverFromCrashes(view, window, backend.engine);
  AllowDisplayRestart(view, window, backend.engine);
  g_signal_connect(app.get(), "open", G_CALLBACK(OnFilesHandedOver), &backend);
  g_signal_connect_swapped(app.get(), "activate", G_CALLBACK(gtk_window_present), window);
  webkit_web_view_load_uri(view, config::kPageUri);

  // The command line was read above; the application sees only the program's name.
  char* own_name[] = {argv[0], nullptr};
  g_application_run(G_APPLICATION(app.get()), 1, own_name);
  // The window is closed: end at once. The engine worker is not stopped and open documents are
  // not closed; the system reclaims everything.
  std::fflush(nullptr);
  std::_Exit(EXIT_SUCCESS);
}

}  // namespace pellam
