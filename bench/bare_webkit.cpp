// The baseline the benchmarks compare the app with: the least a WebKitGTK program needs
// to put a page on screen the way the app does. One 1280 × 800 window holds one web view
// over a blank page served from a URI scheme of its own, in a web context of its own whose
// website data persists under $XDG_DATA_HOME, with hardware acceleration off; `--two`
// adds a 360 × 560 window, loaded but not shown like the app's popover at launch, whose view
// is related to the first (one web process for both).
//
// It prints `zu-bench <CLOCK_MONOTONIC ms> paint main|tray` once a page has painted (two
// animation frames after its load), as the app does under ZU_BENCH=1.
//
//   bare-webkit [--two] [--gpu] [--tick]
//                                 --gpu: hardware acceleration always, as ZU_GPU=1 does for the app;
//                                 --tick: the page shows one text that changes every 200 ms
//   bare-webkit --clock           prints `zu-bench <ms> clock` and exits (checks the clocks agree)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char* scheme = "bare";
constexpr const char* blank_page =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head><body></body></html>";
// the least a live page does: one short text that changes five times a second
constexpr const char* ticking_page =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head>"
    "<body style=\"background:#0a0a0a;color:#eee;font:14px sans-serif\"><p id=\"t\"></p><script>"
    "const t = document.getElementById('t');"
    "setInterval(() => { t.textContent = (Date.now() / 1000).toFixed(1); }, 200);"
    "</script></body></html>";
const char* page = blank_page;

bool gpu = false;

void mark(const char* what, const char* detail) {
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::printf("zu-bench %.3f %s %s\n", ms, what, detail);
  std::fflush(stdout);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(page, static_cast<gssize>(std::strlen(page)), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(std::strlen(page)));
  webkit_uri_scheme_response_set_content_type(response, "text/html");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

WebKitWebContext* make_context() {
  const std::string data = std::string(g_get_user_data_dir()) + "/bare-webkit";
  const std::string cache = std::string(g_get_user_cache_dir()) + "/bare-webkit";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, scheme, serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), scheme);
  return context;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer label) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_evaluate_javascript(
      view, "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(1))))", -1, nullptr, nullptr,
      nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer label) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        mark("paint", static_cast<const char*>(label));
      },
      label);
}

WebKitWebView* open_window(WebKitWebContext* context, WebKitWebView* related, int width, int height,
                           const char* label, bool visible) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(
      settings, gpu ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  auto* view = WEBKIT_WEB_VIEW(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                                      settings, nullptr)
                                       : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                                      settings, nullptr));
  g_object_unref(settings);
  const GdkRGBA background{10 / 255.0, 10 / 255.0, 10 / 255.0, 1};
  webkit_web_view_set_background_color(view, &background);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), const_cast<char*>(label));

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, (std::string(scheme) + "://page/").c_str());
  gtk_widget_show(GTK_WIDGET(view));
  if (visible) gtk_widget_show(window);
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  bool two = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--clock") {
      mark("clock", "");
      return 0;
    }
    if (arg == "--two") two = true;
    else if (arg == "--gpu") gpu = true;
    else if (arg == "--tick") page = ticking_page;
    else {
      std::fprintf(stderr, "usage: bare-webkit [--two] [--gpu] [--tick] | --clock\n");
      return 2;
    }
  }
  int gtk_argc = 1;
  if (!gtk_init_check(&gtk_argc, &argv)) {
    std::fprintf(stderr, "bare-webkit: cannot open display\n");
    return 1;
  }
  WebKitWebContext* context = make_context();
  WebKitWebView* first = open_window(context, nullptr, 1280, 800, "main", true);
  // like the app's popover: loaded with the main window, not shown
  if (two) open_window(context, first, 360, 560, "tray", false);
  gtk_main();
  g_object_unref(context);
  return 0;
}
