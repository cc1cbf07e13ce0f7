// The app's own URI scheme: each request goes to the core, and its answer back to WebKit.
#include <libsoup/soup.h>

#include "platform/gtk/gtk_pages.hpp"

namespace zu::gtk {

void Pages::serve(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  Response response = events_().on_scheme_request(uri ? uri : "", path ? path : "");

  const std::size_t size = response.body.size();
  GBytes* bytes = g_bytes_new(response.body.data(), size);
  Ref<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  Ref<WebKitURISchemeResponse> answer(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(answer.get(), response.status, nullptr);
  // the load is only shown with the type set on the response itself, and scripts and
  // styles pass the nosniff check only with it in the headers as well
  for (const auto& [name, value] : response.headers)
    if (name == "Content-Type")
      webkit_uri_scheme_response_set_content_type(answer.get(), value.substr(0, value.find(';')).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

}  // namespace zu::gtk
