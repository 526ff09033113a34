/*
 * Keeps the web view on its one page and sends outside links to the system. DecidePolicy lets
 * responses through and refuses reloads made by hand. It lets in-view navigation to the page go
 * ahead and refuses everything else. Before refusing, it hands an external link to the default
 * handler when the user asked for a new window, or clicked with Ctrl or Shift held. IsExternalUrl
 * checks that the URL parses and that its lower-cased scheme is on the list. OpenExternalUrl
 * checks again before launching. Neither handler that KeepViewOnPage connects keeps any state.
 */
#include "src/host/external_links.h"

#include <gio/gio.h>

#include <array>
#include <memory>

#include "src/host/app_config.h"
#include "src/host/gobject_ptr.h"

namespace pellam {
namespace {

constexpr std::array<std::string_view, 4> kExternalSchemes = {"http", "https", "mailto", "tel"};

bool IsPageUri(std::string_view uri) {
  std::string_view page = config::kPageUri;
  // Matches the page URI, anything that starts with it, and the page URI short of its last
  // character; for a page URI ending in "/", the same address without that slash also counts.
  return uri.starts_with(page) || uri == page.substr(0, page.size() - 1);
}

void OpenClickedLink(WebKitNavigationAction* action) {
  guint modifiers = webkit_navigation_action_get_modifiers(action);
  // Either modifier is enough; the masked bits convert to true when any is set.
  bool wants_new_window = modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A plain click, a script-made navigation or a link that is not external opens nothing here; the
  // caller refuses the navigation either way.
  if (wants_new_window && webkit_navigation_action_is_user_gesture(action) && IsExternalUrl(uri))
    (void)OpenExternalUrl(uri);
}

// A reload asked for by the person (a key or a menu of the web view) would build the interface
// anew and lose every tab's history; the host's own loads (after a crash) are no user gesture.
bool IsReloadByHand(WebKitNavigationAction* action) {
  return webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD &&
         webkit_navigation_action_is_user_gesture(action);
}

// The page draws its own context menu; the web view's (Back, Forward, Stop, Reload) never shows.
gboolean RefuseViewMenu(WebKitWebView*,
                        WebKitContextMenu*,
                        GdkEvent*,
                        WebKitHitTestResult*,
                        gpointer) {
  return TRUE;
}

gboolean DecidePolicy(WebKitWebView*,
                      WebKitPolicyDecision* decision,
                      WebKitPolicyDecisionType type,
                      gpointer) {
  // Only navigation and new-window decisions are filtered below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return FALSE;  // the default: show what the page loads
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Checked before the page-URI case, so a hand reload of the page itself is refused as well.
  if (IsReloadByHand(action)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Only in-view navigation reaches the page; a new-window request for the page URI falls through
  // and is refused.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && IsPageUri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Unlike a click in the view, a new-window request needs no modifier, only a user gesture.
    if (webkit_navigation_action_is_user_gesture(action) && IsExternalUrl(uri))
      (void)OpenExternalUrl(uri);
  } else {
    OpenClickedLink(action);
  }
  // Every decision that reaches here is refused, whether or not a link was handed out.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

bool IsExternalUrl(std::string_view url) {
  std::string text(url);
  // A reference with no scheme, such as a relative path, fails this check.
  if (!g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr))
    return false;
  std::unique_ptr<char, GFreeDeleter> scheme(g_uri_parse_scheme(text.c_str()));
  if (!scheme)
    return false;
  // Schemes compare without regard to case, so "HTTPS:…" passes as "https".
  std::unique_ptr<char, GFreeDeleter> lower(g_ascii_strdown(scheme.get(), -1));
  for (std::string_view allowed : kExternalSchemes) {
    if (allowed == lower.get())
      return true;
  }
  return false;
}

Result<void> OpenExternalUrl(const std::string& url) {
  if (!IsExternalUrl(url))
    return Fail(url + " is not an external link");
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    // Uses GError's message when one was set, otherwise "no handler".
    std::string reason = error ? error->message : "no handler";
    g_clear_error(&error);
    return Fail("could not open " + url + ": " + reason);
  }
  return {};
}

void KeepViewOnPage(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(DecidePolicy), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(RefuseViewMenu), nullptr);
}

}  // namespace pellam
