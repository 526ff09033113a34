/*
 * Answers requests on the page's scheme from compiled-in GResources. A URI on the page origin has
 * its path mapped to a resource name, and the resource's bytes go out with a type chosen by file
 * ending plus fixed security and caching headers; anything else gets a plain-text 404.
 * RegisterPageScheme ties ServePageFile to the context and marks the scheme secure.
 */
#include "src/host/page_scheme.h"

#include <gio/gio.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "src/host/app_config.h"
#include "src/host/gobject_ptr.h"
#include "src/host/scheme_response.h"

namespace pellam {
namespace {

struct MimeType {
  std::string_view extension;
  const char* type;
  const char* header;  // the Content-Type header, with a charset for text
};

constexpr std::array kMimeTypes = {
    MimeType{".html", "text/html", "text/html; charset=utf-8"},
    MimeType{".js", "text/javascript", "text/javascript; charset=utf-8"},
    MimeType{".css", "text/css", "text/css; charset=utf-8"},
    MimeType{".json", "application/json", "application/json"},
    MimeType{".svg", "image/svg+xml", "image/svg+xml"},
    MimeType{".png", "image/png", "image/png"},
    MimeType{".ico", "image/x-icon", "image/x-icon"},
    MimeType{".woff2", "font/woff2", "font/woff2"},
    MimeType{".woff", "font/woff", "font/woff"},
};

constexpr MimeType kUnknownType{"", "application/octet-stream", "application/octet-stream"};

// The match is case-sensitive, so a path with none of these endings, or with one like ".HTML",
// gets application/octet-stream.
const MimeType& MimeTypeOf(std::string_view path) {
  for (const MimeType& mime : kMimeTypes) {
    if (path.ends_with(mime.extension))
      return mime;
  }
  return kUnknownType;
}

// The resource that holds the file at `path` of the page, or "" for a path that names none.
std::string ResourcePathOf(std::string_view path) {
  // An empty path or "/" maps to index.html under the resource prefix.
  if (path.empty() || path == "/")
    return std::string(config::kPageResourcePrefix) + "/index.html";
  // Paths without a leading slash, or with any segment that starts with a dot ("/../x",
  // "/.hidden"), are refused, so lookups stay under the prefix.
  if (!path.starts_with('/') || path.find("/.") != std::string_view::npos)
    return {};
  return std::string(config::kPageResourcePrefix) + std::string(path);
}

void Finish(WebKitURISchemeRequest* request,
            GBytes* body,
            guint status,
            const char* content_type,
            const char* content_type_header) {
  FinishSchemeRequest(request, body, status, content_type,
                      {{"Content-Type", content_type_header},
                       {"Content-Security-Policy", config::kContentSecurityPolicy},
                       {"Cache-Control", "no-cache"}});
}

void ServePageFile(WebKitURISchemeRequest* request, gpointer) {
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  std::string resource;
  // Only URIs on the page origin followed by a slash get a resource; any other host leaves
  // `resource` empty and so ends in a 404.
  if (uri.starts_with(std::string(config::kPageOrigin) + "/"))
    resource = ResourcePathOf(webkit_uri_scheme_request_get_path(request));

  // The lookup returns a new reference, adopted below, or null for a missing resource; its error
  // detail is not asked for.
  GBytes* data = resource.empty() ? nullptr
                                  : g_resources_lookup_data(resource.c_str(),
                                                            G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!data) {
    static constexpr char kNotFound[] = "not found";
    // The static text is wrapped, not copied; the length leaves out the string's terminating NUL.
    auto body = RefPtr<GBytes>::Adopt(g_bytes_new_static(kNotFound, sizeof(kNotFound) - 1));
    Finish(request, body.get(), 404, "text/plain", "text/plain; charset=utf-8");
    return;
  }
  auto body = RefPtr<GBytes>::Adopt(data);
  const MimeType& mime = MimeTypeOf(resource);
  Finish(request, body.get(), 200, mime.type, mime.header);
}

}  // namespace

void RegisterPageScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, config::kPageScheme, ServePageFile, nullptr,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, config::kPageScheme);
}

}  // namespace pellam
