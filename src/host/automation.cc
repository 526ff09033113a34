/*
 * Enables automation on the web context and, for each session that starts, gives the session the
 * program's name and version and makes its requests for a new browsing context return the one view
 * passed to AllowAutomation.
 */
#include "src/host/automation.h"

#include "src/host/app_config.h"
#include "src/host/gobject_ptr.h"

namespace pellam {
namespace {

// Returns the same view for every request, so a session never gets a second window.
WebKitWebView* MainWebView(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void OnAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  auto info = RefPtr<WebKitApplicationInfo>::Adopt(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), config::kProgramName);
  webkit_application_info_set_version(info.get(), config::kVersionMajor, config::kVersionMinor,
                                      config::kVersionMicro);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(MainWebView), view);
}

}  // namespace

void AllowAutomation(WebKitWebContext* context, WebKitWebView* view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(OnAutomationStarted), view);
}

}  // namespace pellam
