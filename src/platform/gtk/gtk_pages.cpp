// Web pages: the shared web context, one view per window, the order pages load in,
// scripts run in them, where they may navigate, and the messages they post.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/gtk/gtk_platform.hpp"

namespace zu::gtk {
namespace {

// "Name=1,Other=0" (a bare name turns it on) applied to `settings`.
void switch_features(WebKitSettings* settings, std::string_view wanted) {
  if (wanted.empty()) return;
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

}  // namespace

WebKitWebContext* GtkPlatform::web_context() {
  if (context_) return context_.get();
  Ref<WebKitWebsiteDataManager> data(webkit_website_data_manager_new("base-data-directory", options_.data_dir.c_str(),
                                                                     "base-cache-directory",
                                                                     options_.cache_dir.c_str(), nullptr));
  WebKitMemoryPressureSettings* pressure = nullptr;
  if (options_.web_memory_limit_mib > 0) {
    pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(pressure, options_.web_memory_limit_mib);
  }
  context_ = Ref<WebKitWebContext>(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager",
                                                                   data.get(), "memory-pressure-settings", pressure,
                                                                   nullptr)));
  if (pressure) webkit_memory_pressure_settings_free(pressure);
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(
      context_.get(), options_.scheme.c_str(),
      +[](WebKitURISchemeRequest* request, gpointer self) { static_cast<GtkPlatform*>(self)->serve(request); }, this,
      nullptr);
  // a secure context, as the clipboard needs; never "local", which would break fetch
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, options_.scheme.c_str());
  return context_.get();
}

WebKitWebView* GtkPlatform::create_view(WindowLabel label) {
  Ref<WebKitUserContentManager> content(webkit_user_content_manager_new());
  WebKitUserScript* relay = webkit_user_script_new_for_world(
      options_.relay_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      options_.bridge_world.c_str(), nullptr, nullptr);
  WebKitUserScript* page = webkit_user_script_new(options_.page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content.get(), relay);
  webkit_user_content_manager_add_script(content.get(), page);
  if (startup_script_) webkit_user_content_manager_add_script(content.get(), startup_script_);
  webkit_user_script_unref(relay);
  webkit_user_script_unref(page);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content.get(), options_.bridge_handler.c_str(), options_.bridge_world.c_str());
  signals_.connect(content.get(), ("script-message-with-reply-received::" + options_.bridge_handler).c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer self) -> gboolean {
                     static_cast<GtkPlatform*>(self)->on_page_message(value, reply);
                     return TRUE;
                   }),
                   this);

  Ref<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_hardware_acceleration_policy(settings.get(), options_.hardware_acceleration
                                                                       ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                       : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  switch_features(settings.get(), options_.webkit_features);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);

  // both views share one web process: the second is related to the first, and so shares its context
  auto* view = WEBKIT_WEB_VIEW(
      first_view_ ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first_view_, "settings", settings.get(),
                                 "user-content-manager", content.get(), nullptr)
                  : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(), "settings", settings.get(),
                                 "user-content-manager", content.get(), nullptr));
  if (!first_view_) first_view_ = view;

  // the main page paints its own dark background; the popover's corners stay clear
  const GdkRGBA background =
      label == WindowLabel::popover ? GdkRGBA{0, 0, 0, 0} : GdkRGBA{10 / 255.0, 10 / 255.0, 10 / 255.0, 1};
  webkit_web_view_set_background_color(view, &background);
  g_object_set_data(G_OBJECT(view), "zu-label", GINT_TO_POINTER(static_cast<int>(label)));
  signals_.connect(view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) -> gboolean {
                     if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                       webkit_policy_decision_ignore(decision);
                       return TRUE;
                     }
                     if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
                     WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                         WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                     const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     if (static_cast<GtkPlatform*>(self)->allowed_navigation(uri ? uri : "")) return FALSE;
                     webkit_policy_decision_ignore(decision);
                     return TRUE;
                   }),
                   this);
  // the page has painted once two animation frames have passed after its load
  signals_.connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* loaded, WebKitLoadEvent event, gpointer self) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     webkit_web_view_evaluate_javascript(
                         loaded, "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(1))))", -1,
                         nullptr, nullptr, nullptr,
                         +[](GObject* source, GAsyncResult* result, gpointer data) {
                           g_autoptr(GError) error = nullptr;
                           g_autoptr(JSCValue) value =
                               webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
                           static_cast<GtkPlatform*>(data)->page_ready(label_of(source));
                         },
                         self);
                   }),
                   this);
  signals_.connect(view, "load-failed",
                   G_CALLBACK(+[](WebKitWebView* failed, WebKitLoadEvent, gchar*, GError*, gpointer self) -> gboolean {
                     static_cast<GtkPlatform*>(self)->page_ready(label_of(failed));
                     return FALSE;
                   }),
                   this);
  signals_.connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* ended, WebKitWebProcessTerminationReason reason, gpointer self) {
                     static_cast<GtkPlatform*>(self)->page_terminated(label_of(ended), reason);
                   }),
                   this);
  // for the benchmarks: how much of the view each drawn frame covers
  if (options_.bench_draws)
    signals_.connect(view, "draw", G_CALLBACK(+[](GtkWidget* drawn, cairo_t* cr, gpointer self) -> gboolean {
                       cairo_rectangle_list_t* rects = cairo_copy_clip_rectangle_list(cr);
                       long area = 0;
                       if (rects->status == CAIRO_STATUS_SUCCESS)
                         for (int i = 0; i < rects->num_rectangles; ++i)
                           area += long(rects->rectangles[i].width * rects->rectangles[i].height);
                       const std::string detail = std::string(label_name(label_of(drawn))) + " " +
                                                  std::to_string(rects->num_rectangles) + " " + std::to_string(area);
                       cairo_rectangle_list_destroy(rects);
                       static_cast<GtkPlatform*>(self)->bench("draw", detail);
                       return FALSE;
                     }),
                     this);
  // no browser menu on a right click
  g_signal_connect(view, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                        WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  return view;
}

void GtkPlatform::page_terminated(WindowLabel label, WebKitWebProcessTerminationReason reason) {
  auto* w = find(label);
  if (!w || gave_up_) return;
  // where the page was, for when it loads again (now, or after "Reload")
  if (const char* current = webkit_web_view_get_uri(w->view); current && allowed_navigation(current))
    w->resume_uri = current;
  // both pages share one web process: its end reaches each of them, and counts once
  const auto now = MonoClock::now();
  std::erase_if(terminations_, [&](auto at) { return now - at > std::chrono::minutes(1); });
  if (terminations_.empty() || now - terminations_.back() > std::chrono::seconds(2)) {
    terminations_.push_back(now);
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "went over its memory limit" : "crashed";
    if (terminations_.size() > 3) {
      std::fprintf(stderr, "zu-rozi: the web process %s again (%zu times within a minute); not reloading\n", why,
                   terminations_.size());
      show_fault(true);
      return;
    }
    std::fprintf(stderr, "zu-rozi: the web process %s; reloading the interface\n", why);
  }
  if (terminations_.size() > 3) return;
  reload(*w);
}

void GtkPlatform::reload(Window& w) {
  // the page comes back where it was: the main window on its page, the popover as it is
  const std::string uri = w.resume_uri.empty() ? w.uri : w.resume_uri;
  w.ready = false;
  w.load_started = true;
  webkit_web_view_load_uri(w.view, uri.c_str());
}

void GtkPlatform::show_fault(bool shown) {
  gave_up_ = shown;
  for (auto& [label, w] : windows_) gtk_stack_set_visible_child_name(w.stack, shown ? "fault" : "page");
}

GtkWidget* GtkPlatform::fault_message() {
  static const bool styled = [] {
    Ref<GtkCssProvider> css(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.get(), "#zu-fault { background-color: #0a0a0a; color: #ededed; padding: 12px; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return true;
  }();
  (void)styled;
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(box, "zu-fault");
  gtk_widget_set_valign(box, GTK_ALIGN_FILL);
  gtk_widget_set_halign(box, GTK_ALIGN_FILL);
  GtkWidget* text = gtk_label_new("The interface stopped working several times.");
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(text), 30);
  gtk_label_set_justify(GTK_LABEL(text), GTK_JUSTIFY_CENTER);
  GtkWidget* button = gtk_button_new_with_label("Reload");
  gtk_widget_set_halign(button, GTK_ALIGN_CENTER);
  signals_.connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                     auto* platform = static_cast<GtkPlatform*>(self);
                     platform->terminations_.clear();
                     platform->show_fault(false);
                     for (auto& [label, w] : platform->windows_) platform->reload(w);
                   }),
                   this);
  gtk_widget_set_valign(text, GTK_ALIGN_END);
  gtk_widget_set_valign(button, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(box), text, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), button, TRUE, TRUE, 0);
  gtk_widget_show_all(box);
  return box;
}

bool GtkPlatform::allowed_navigation(std::string_view uri) const {
  // our pages stay on our own origin
  const std::string& base = options_.base_url;
  return uri == base || uri.starts_with(base + "/");
}

void GtkPlatform::load(Window& w) {
  if (w.load_started) return;
  w.load_started = true;
  webkit_web_view_load_uri(w.view, w.uri.c_str());
}

void GtkPlatform::queue_waiting_pages() {
  if (idle_load_queued_) return;
  idle_load_queued_ = true;
  g_idle_add(+[](gpointer self) -> gboolean {
               auto* platform = static_cast<GtkPlatform*>(self);
               platform->idle_load_queued_ = false;
               platform->load_waiting_pages(true);
               return G_SOURCE_REMOVE;
             },
             this);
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
  events().on_page_ready(label);
}

void GtkPlatform::deliver(std::optional<WindowLabel> to, std::string_view event, const std::string& script) {
  assert_main_thread();
  bench("emit", event);
  for (auto& [label, w] : windows_) {
    if (to && *to != label) continue;
    webkit_web_view_evaluate_javascript(w.view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

void GtkPlatform::set_startup_script(const std::string& script) {
  assert_main_thread();
  WebKitUserScript* next = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  for (auto& [label, w] : windows_) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(w.view);
    if (startup_script_) webkit_user_content_manager_remove_script(content, startup_script_);
    webkit_user_content_manager_add_script(content, next);
  }
  if (startup_script_) webkit_user_script_unref(startup_script_);
  startup_script_ = next;
}

bool GtkPlatform::open_url(const std::string& url) {
  g_autoptr(GError) error = nullptr;
  return g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
}

void GtkPlatform::on_page_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  // the relay posts text; anything else is answered as the core answers a malformed frame
  std::string text;
  if (jsc_value_is_string(value)) {
    g_autofree gchar* posted = jsc_value_to_string(value);
    text = posted;
  }
  const std::string answer = events().on_page_message(text);
  Ref<JSCValue> result(jsc_value_new_string(jsc_value_get_context(value), answer.c_str()));
  webkit_script_message_reply_return_value(reply, result.get());
}

}  // namespace zu::gtk
