#include "platform/gtk/gtk_platform.hpp"

#include <libsoup/soup.h>

#include <cmath>
#include <system_error>
#include <thread>

#include "lib/app.hpp"
#include "lib/config.hpp"
#include "platform/gtk/bridge_scripts.hpp"

namespace zu::gtk {
namespace {

struct Task {
  std::function<void()> run;
};

gboolean run_task(gpointer data) {
  static_cast<Task*>(data)->run();
  return G_SOURCE_REMOVE;
}

void drop_task(gpointer data) { delete static_cast<Task*>(data); }

// The user cannot resize it: its hints allow exactly this size.
void fix_size(GtkWindow* window, int width, int height) {
  GdkGeometry hints{};
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

bool has_state(GtkWindow* window, GdkWindowState state) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & state) != 0;
}

Monitor monitor_of(GdkMonitor* monitor) {
  GdkRectangle geometry, work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const double s = gdk_monitor_get_scale_factor(monitor);
  const auto physical = [s](const GdkRectangle& r) { return Rect{r.x * s, r.y * s, r.width * s, r.height * s}; };
  return {physical(geometry), physical(work), s};
}

}  // namespace

void GtkPlatform::bench(std::string_view what, std::string_view detail) const {
  if (!options_.bench) return;
  const double ms = std::chrono::duration<double, std::milli>(MonoClock::now().time_since_epoch()).count();
  std::printf("zu-bench %.3f %.*s %.*s\n", ms, int(what.size()), what.data(), int(detail.size()), detail.data());
  std::fflush(stdout);
}

GtkPlatform::GtkPlatform(GtkApplication* application, Options options)
    : application_(application), options_(std::move(options)) {}

GtkPlatform::~GtkPlatform() {
  if (tray_menu_) gtk_widget_destroy(tray_menu_);
}

void GtkPlatform::post(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task{std::move(task)}, drop_task);
}

void GtkPlatform::sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

bool GtkPlatform::spawn(std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void GtkPlatform::quit(int status) {
  exit_status_ = status;
  g_application_quit(G_APPLICATION(application_));
}

GtkPlatform::Window* GtkPlatform::find(WindowLabel label) {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

const GtkPlatform::Window* GtkPlatform::find(WindowLabel label) const {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

WebKitWebContext* GtkPlatform::web_context() {
  if (context_) return context_.get();
  Ref<WebKitWebsiteDataManager> data(webkit_website_data_manager_new("base-data-directory", options_.data_dir.c_str(),
                                                                     "base-cache-directory",
                                                                     options_.cache_dir.c_str(), nullptr));
  context_ = Ref<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(data.get()));
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context_.get(), std::string(app_scheme).c_str(), on_scheme_request, this,
                                         nullptr);
  // a secure context, as the clipboard needs; never "local", which would break fetch
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(app_scheme).c_str());
  return context_.get();
}

WebKitWebView* GtkPlatform::create_view(WindowLabel label) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* relay =
      webkit_user_script_new_for_world(relay_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge_world, nullptr, nullptr);
  WebKitUserScript* page = webkit_user_script_new(page_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, relay);
  webkit_user_content_manager_add_script(content, page);
  webkit_user_script_unref(relay);
  webkit_user_script_unref(page);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, bridge_handler, bridge_world);
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + bridge_handler).c_str(),
                   G_CALLBACK(on_script_message), this);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, options_.hardware_acceleration
                                                                 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  if (const char* wanted = std::getenv("ZU_WEBKIT_FEATURES")) {
    WebKitFeatureList* all = webkit_settings_get_all_features();
    for (std::string_view rest = wanted; !rest.empty();) {
      const auto comma = rest.find(',');
      const std::string_view item = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      const auto eq = item.find('=');
      const std::string name(item.substr(0, eq));
      const bool on = eq == std::string_view::npos || item.substr(eq + 1) != "0";
      for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(all, i);
        if (name == webkit_feature_get_identifier(feature)) webkit_settings_set_feature_enabled(settings, feature, on);
      }
    }
    webkit_feature_list_unref(all);
  }
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

  // both views share one web process: the second is related to the first, and so shares its context
  auto* view = WEBKIT_WEB_VIEW(
      first_view_ ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first_view_, "settings", settings,
                                 "user-content-manager", content, nullptr)
                  : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(), "settings", settings,
                                 "user-content-manager", content, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  if (!first_view_) first_view_ = view;

  // the main page paints its own dark background; the popover's corners stay clear
  const GdkRGBA background = label == WindowLabel::tray ? GdkRGBA{0, 0, 0, 0} : GdkRGBA{10 / 255.0, 10 / 255.0, 10 / 255.0, 1};
  webkit_web_view_set_background_color(view, &background);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  // the page has painted once two animation frames have passed after its load
  g_object_set_data(G_OBJECT(view), "zu-label", GINT_TO_POINTER(static_cast<int>(label)));
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* loaded, WebKitLoadEvent event, gpointer self) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     webkit_web_view_evaluate_javascript(
                         loaded, "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(1))))", -1,
                         nullptr, nullptr, nullptr,
                         +[](GObject* source, GAsyncResult* result, gpointer data) {
                           g_autoptr(GError) error = nullptr;
                           g_autoptr(JSCValue) value =
                               webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
                           static_cast<GtkPlatform*>(data)->page_ready(
                               static_cast<WindowLabel>(GPOINTER_TO_INT(g_object_get_data(source, "zu-label"))));
                         },
                         self);
                   }),
                   this);
  g_signal_connect(view, "load-failed",
                   G_CALLBACK(+[](WebKitWebView* failed, WebKitLoadEvent, gchar*, GError*, gpointer self) -> gboolean {
                     static_cast<GtkPlatform*>(self)->page_ready(
                         static_cast<WindowLabel>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(failed), "zu-label"))));
                     return FALSE;
                   }),
                   this);
  g_signal_connect(view, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                        WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  return view;
}

bool GtkPlatform::create_window(const WindowSpec& spec, std::string* error) {
  GtkWidget* widget = gtk_application_window_new(application_);
  if (!widget) {
    if (error) *error = "could not create the window `" + std::string(label_name(spec.label)) + "`";
    return false;
  }
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(spec.width), static_cast<int>(spec.height));
  gtk_window_set_decorated(window, spec.decorated);
  gtk_window_set_keep_above(window, spec.always_on_top);
  if (spec.all_workspaces) gtk_window_stick(window);
  gtk_window_set_skip_taskbar_hint(window, spec.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, spec.skip_taskbar);
  if (spec.min_size) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(spec.min_size->first);
    hints.min_height = static_cast<int>(spec.min_size->second);
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (spec.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (!spec.resizable) fix_size(window, static_cast<int>(spec.width), static_cast<int>(spec.height));
  // GTK pins a window that is not resizable to its content's size, so such a window is
  // made resizable to GTK and held to the size we give it by its hints instead
  gtk_window_set_resizable(window, TRUE);

  WebKitWebView* view = create_view(spec.label);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));

  g_object_set_data(G_OBJECT(window), "zu-label", GINT_TO_POINTER(static_cast<int>(spec.label)));
  if (spec.label == WindowLabel::main) g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  if (spec.label == WindowLabel::tray) g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), this);

  Window& created = windows_[spec.label] =
      Window{window, view, spec.min_size, false, std::nullopt, std::nullopt, !spec.resizable,
             options_.base_url + spec.path, false, false};
  // The page on screen loads first; the hidden window's waits until it has painted, or
  // until nothing else is loading, so the two do not slow each other down.
  if (spec.visible) {
    load(created);
    gtk_window_present(window);
  } else if (!idle_load_queued_) {
    idle_load_queued_ = true;
    g_idle_add(+[](gpointer self) -> gboolean {
                 auto* platform = static_cast<GtkPlatform*>(self);
                 platform->idle_load_queued_ = false;
                 platform->load_waiting_pages(true);
                 return G_SOURCE_REMOVE;
               },
               this);
  }
  return true;
}

bool GtkPlatform::has_window(WindowLabel label) const { return find(label) != nullptr; }

void GtkPlatform::load(Window& w) {
  if (w.load_started) return;
  w.load_started = true;
  webkit_web_view_load_uri(w.view, w.uri.c_str());
}

void GtkPlatform::load_waiting_pages(bool unless_busy) {
  if (unless_busy)
    for (const auto& [label, w] : windows_)
      if (w.load_started && !w.ready) return;
  for (auto& [label, w] : windows_) load(w);
}

void GtkPlatform::page_ready(WindowLabel label) {
  auto* w = find(label);
  if (!w || w->ready) return;
  w->ready = true;
  bench("paint", label_name(label));
  load_waiting_pages(false);
  if (app_) app_->on_page_ready(label);
}

void GtkPlatform::show(WindowLabel label) {
  auto* w = find(label);
  if (!w) return;
  load(*w);
  const auto pending = std::exchange(w->hidden_frame, std::nullopt);
  gtk_widget_show(GTK_WIDGET(w->window));
  // a frame set while hidden is applied once the window is back
  if (pending) set_frame(label, *pending);
}

void GtkPlatform::hide(WindowLabel label) {
  if (auto* w = find(label)) gtk_widget_hide(GTK_WIDGET(w->window));
}

void GtkPlatform::focus(WindowLabel label) {
  if (auto* w = find(label)) gtk_window_present(w->window);
}

void GtkPlatform::unminimize(WindowLabel label) {
  if (auto* w = find(label)) gtk_window_deiconify(w->window);
}

std::optional<bool> GtkPlatform::visible(WindowLabel label) {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  return gtk_widget_get_visible(GTK_WIDGET(w->window)) != FALSE;
}

std::optional<bool> GtkPlatform::minimized(WindowLabel label) {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  return has_state(w->window, GDK_WINDOW_STATE_ICONIFIED);
}

std::optional<bool> GtkPlatform::fullscreen(WindowLabel label) {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  return has_state(w->window, GDK_WINDOW_STATE_FULLSCREEN);
}

std::optional<Rect> GtkPlatform::frame(WindowLabel label) {
  const auto* w = find(label);
  if (!w) return std::nullopt;
  if (w->hidden_frame) return w->hidden_frame;
  // only we move a window without decorations, and the window manager may not have
  // confirmed our last move yet: what we set is where it is
  if (w->placed && !gtk_window_get_decorated(w->window)) return w->placed;
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(w->window, &x, &y);
  gtk_window_get_size(w->window, &width, &height);
  return Rect{double(x), double(y), double(width), double(height)};
}

void GtkPlatform::set_frame(WindowLabel label, const Rect& rect) {
  auto* w = find(label);
  if (!w) return;
  if (options_.bench) {
    char detail[96];
    std::snprintf(detail, sizeof detail, "%s %.1f %.1f %.1f %.1f", std::string(label_name(label)).c_str(), rect.x,
                  rect.y, rect.width, rect.height);
    bench("frame", detail);
  }
  const int width = std::max(1, static_cast<int>(std::lround(rect.width)));
  const int height = std::max(1, static_cast<int>(std::lround(rect.height)));
  // a morph passes the main window through sizes below its minimum
  if (w->min_size) {
    const bool below = width < w->min_size->first || height < w->min_size->second;
    if (below != w->min_size_relaxed) {
      GdkGeometry hints{};
      hints.min_width = below ? 1 : static_cast<int>(w->min_size->first);
      hints.min_height = below ? 1 : static_cast<int>(w->min_size->second);
      gtk_window_set_geometry_hints(w->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
      w->min_size_relaxed = below;
    }
  }
  w->placed = rect;
  // GTK drops a move of a hidden window that was shown before: keep it for the next showing
  w->hidden_frame = gtk_widget_get_visible(GTK_WIDGET(w->window)) ? std::nullopt : std::optional<Rect>(rect);
  if (w->fixed_size) fix_size(w->window, width, height);
  gtk_window_move(w->window, static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(rect.y)));
  gtk_window_resize(w->window, width, height);
}

void GtkPlatform::set_alpha(WindowLabel label, double alpha) {
  if (alpha > 0) bench("alpha", label_name(label));
  if (auto* w = find(label)) gtk_widget_set_opacity(GTK_WIDGET(w->window), std::clamp(alpha, 0.0, 1.0));
}

void GtkPlatform::style_popover() {
  auto* w = find(WindowLabel::tray);
  if (!w) return;
  GtkWidget* widget = GTK_WIDGET(w->window);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) gtk_widget_set_visual(widget, rgba);
  gtk_widget_set_app_paintable(widget, TRUE);
}

bool GtkPlatform::prefers_reduced_motion() {
  gboolean animations = TRUE;
  if (GtkSettings* settings = gtk_settings_get_default())
    g_object_get(settings, "gtk-enable-animations", &animations, nullptr);
  return !animations;
}

void GtkPlatform::emit(std::optional<WindowLabel> to, std::string_view event, const Json& payload) {
  bench("emit", event);
  const std::string script = delivery_script(event, payload);
  for (auto& [label, w] : windows_) {
    if (to && *to != label) continue;
    webkit_web_view_evaluate_javascript(w.view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

bool GtkPlatform::open_url(const std::string& url) {
  GError* error = nullptr;
  const bool opened = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
  if (error) g_error_free(error);
  return opened;
}

std::optional<Monitor> GtkPlatform::monitor_at(double x, double y) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    const Monitor m = monitor_of(gdk_display_get_monitor(display, i));
    const Rect& b = m.bounds;
    if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return m;
  }
  return std::nullopt;
}

std::optional<Monitor> GtkPlatform::primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  return monitor_of(monitor);
}

void GtkPlatform::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<GtkPlatform*>(self)->serve(request);
}

void GtkPlatform::serve(WebKitURISchemeRequest* request) {
  // only the app's own host is answered
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const std::string prefix = std::string(app_origin) + "/";
  if (uri != app_origin && !uri.starts_with(prefix)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  Response response = zu::serve(options_.assets, webkit_uri_scheme_request_get_path(request));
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

gboolean GtkPlatform::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                        gpointer self) {
  static_cast<GtkPlatform*>(self)->on_page_message(value, reply);
  return TRUE;
}

void GtkPlatform::on_page_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  Reply answer = Reply::failure("malformed message");
  if (app_ && jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    answer = app_->page_message(text);
    g_free(text);
  }
  Json body = answer.ok ? Json{{"ok", true}, {"value", answer.value}}
                                  : Json{{"ok", false}, {"error", answer.error}};
  const std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  Ref<JSCValue> result(jsc_value_new_string(jsc_value_get_context(value), text.c_str()));
  webkit_script_message_reply_return_value(reply, result.get());
}

gboolean GtkPlatform::on_delete(GtkWidget* widget, GdkEvent*, gpointer self) {
  auto* platform = static_cast<GtkPlatform*>(self);
  const auto label = static_cast<WindowLabel>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "zu-label")));
  if (platform->app_) platform->app_->on_close_requested(label);
  return TRUE;  // never destroyed
}

gboolean GtkPlatform::on_focus_out(GtkWidget* widget, GdkEvent*, gpointer self) {
  auto* platform = static_cast<GtkPlatform*>(self);
  const auto label = static_cast<WindowLabel>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "zu-label")));
  if (platform->app_) platform->app_->on_focus_lost(label);
  return FALSE;
}

gboolean GtkPlatform::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer self) {
  auto* platform = static_cast<GtkPlatform*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string_view uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // our pages stay on our own origin
    const std::string& base = platform->options_.base_url;
    if (uri != base && !uri.starts_with(base + "/")) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace zu::gtk
