/*
 * Turns a body, a status, an optional content type and a header list into a WebKit scheme response
 * and finishes the request with it. The body is wrapped in a memory stream, and the headers are
 * appended one by one, so a repeated name is sent once for each entry.
 */
#include "src/host/scheme_response.h"

#include <gio/gio.h>

#include "src/host/gobject_ptr.h"

namespace pellam {

void FinishSchemeRequest(WebKitURISchemeRequest* request,
                         GBytes* body,
                         guint status,
                         const char* content_type,
                         const HeaderList& headers) {
  // The memory stream takes its own reference on `body`, so the caller may drop its reference once
  // this returns.
  auto stream = RefPtr<GInputStream>::Adopt(g_memory_input_stream_new_from_bytes(body));
  auto response = RefPtr<WebKitURISchemeResponse>::Adopt(
      webkit_uri_scheme_response_new(stream.get(), g_bytes_get_size(body)));
  // A null reason phrase lets WebKit use the standard text for the status.
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  if (content_type)
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers)
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);  // takes them
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace pellam
