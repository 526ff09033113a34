#include "src/host/page_scheme.h"

#include <gio/gio.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "src/host/app_config.h"
#include "src/host/gobject_ptr.h"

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

const MimeType& MimeTypeOf(std::string_view path) {
  for (const MimeType& mime : kMimeTypes) {
    if (path.ends_with(mime.extension))
      return mime;
  }
  return kUnknownType;
}

// The resource that holds the file at `path` of the page, or "" for a path that names none.
std::string ResourcePathOf(std::string_view path) {
  if (path.empty() || path == "/")
    return std::string(config::kPageResourcePrefix) + "/index.html";
  if (!path.starts_with('/') || path.find("/.") != std::string_view::npos)
    return {};
  return std::string(config::kPageResourcePrefix) + std::string(path);
}

void Finish(WebKitURISchemeRequest* request,
            GBytes* body,
            guint status,
            const char* content_type,
            const char* content_type_header) {
  auto stream = RefPtr<GInputStream>::Adopt(g_memory_input_stream_new_from_bytes(body));
  auto response = RefPtr<WebKitURISchemeResponse>::Adopt(
      webkit_uri_scheme_response_new(stream.get(), g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type_header);
  soup_message_headers_append(headers, "Content-Security-Policy", config::kContentSecurityPolicy);
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes `headers`
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void ServePageFile(WebKitURISchemeRequest* request, gpointer) {
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  std::string resource;
  if (uri.starts_with(std::string(config::kPageOrigin) + "/"))
    resource = ResourcePathOf(webkit_uri_scheme_request_get_path(request));

  GBytes* data = resource.empty() ? nullptr
                                  : g_resources_lookup_data(resource.c_str(),
                                                            G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!data) {
    static constexpr char kNotFound[] = "not found";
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
