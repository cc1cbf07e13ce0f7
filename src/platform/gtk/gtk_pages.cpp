#include "platform/gtk/gtk_pages.hpp"

#include <cstdlib>
#include <utility>

namespace zu::gtk {
namespace {

// each switch applied to `settings`, where this WebKit has a feature of that name
void switch_features(WebKitSettings* settings, const std::vector<FeatureSwitch>& switches) {
  if (switches.empty()) return;
  WebKitFeatureList* all = webkit_settings_get_all_features();
  for (const FeatureSwitch& wanted : switches)
    for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
      WebKitFeature* feature = webkit_feature_list_get(all, i);
      if (wanted.name == webkit_feature_get_identifier(feature))
        webkit_settings_set_feature_enabled(settings, feature, wanted.on);
    }
  webkit_feature_list_unref(all);
}

}  // namespace

WebKitWebContext* Pages::web_context() {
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
      +[](WebKitURISchemeRequest* request, gpointer self) { static_cast<Pages*>(self)->serve(request); }, this,
      nullptr);
  // a secure context, as the clipboard needs; never "local", which would break fetch
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, options_.scheme.c_str());
  return context_.get();
}

WebKitWebView* Pages::create_view(WindowLabel label) {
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
                     static_cast<Pages*>(self)->on_message(value, reply);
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
  set_label(view, label);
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
                     if (static_cast<Pages*>(self)->events_().on_navigation(uri ? uri : "")) return FALSE;
                     webkit_policy_decision_ignore(decision);
                     return TRUE;
                   }),
                   this);
  // the page has painted once two animation frames have passed after its load; a hidden page
  // draws no frames, and is ready once its load has run
  signals_.connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* loaded, WebKitLoadEvent event, gpointer self) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     static constexpr char frames[] =
                         "await new Promise(r => document.hidden ? setTimeout(r) : "
                         "requestAnimationFrame(() => requestAnimationFrame(r))); return 1;";
                     webkit_web_view_call_async_javascript_function(
                         loaded, frames, -1, nullptr, nullptr, nullptr, nullptr,
                         +[](GObject* source, GAsyncResult* result, gpointer data) {
                           g_autoptr(GError) error = nullptr;
                           g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(
                               WEBKIT_WEB_VIEW(source), result, &error);
                           // no answer: the page went (its web process ended, or it loads anew)
                           if (!error) static_cast<Pages*>(data)->page_ready(label_of(source));
                         },
                         self);
                   }),
                   this);
  signals_.connect(view, "load-failed",
                   G_CALLBACK(+[](WebKitWebView* failed, WebKitLoadEvent, gchar*, GError*, gpointer self) -> gboolean {
                     static_cast<Pages*>(self)->page_ready(label_of(failed));
                     return FALSE;
                   }),
                   this);
  signals_.connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* ended, WebKitWebProcessTerminationReason reason, gpointer self) {
                     static_cast<Pages*>(self)->ended(label_of(ended), reason);
                   }),
                   this);
  // for the benchmarks: how much of the view each drawn frame covers
  if (options_.bench_draws)
    signals_.connect(view, "draw", G_CALLBACK(+[](GtkWidget* drawn, cairo_t* cr, gpointer self) -> gboolean {
                       cairo_rectangle_list_t* rects = cairo_copy_clip_rectangle_list(cr);
                       long area = 0;
                       std::string boxes;
                       if (rects->status == CAIRO_STATUS_SUCCESS)
                         for (int i = 0; i < rects->num_rectangles; ++i) {
                           const cairo_rectangle_t& r = rects->rectangles[i];
                           area += long(r.width * r.height);
                           // each box as x,y,w,h in the view's points
                           boxes += " " + std::to_string(long(r.x)) + "," + std::to_string(long(r.y)) + "," +
                                    std::to_string(long(r.width)) + "," + std::to_string(long(r.height));
                         }
                       const std::string detail = std::string(label_name(label_of(drawn))) + " " +
                                                  std::to_string(rects->num_rectangles) + " " + std::to_string(area) +
                                                  boxes;
                       cairo_rectangle_list_destroy(rects);
                       static_cast<Pages*>(self)->bench_("draw", detail);
                       return FALSE;
                     }),
                     this);
  // no browser menu on a right click
  g_signal_connect(view, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                        WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  return view;
}

void Pages::ended(WindowLabel label, WebKitWebProcessTerminationReason reason) {
  const auto it = pages_.find(label);
  // ended on our own request (restart): the pages are loading again already
  if (it == pages_.end() || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // a load under it cannot finish now; the next may start
  it->second.loading = false;
  // where the page was, for when it loads again (now, or after "Reload")
  if (const char* current = webkit_web_view_get_uri(it->second.view); current && events_().on_navigation(current))
    it->second.resume_uri = current;
  events_().on_web_process_ended(label, reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT);
}

void Pages::reload(WindowLabel label) {
  const auto it = pages_.find(label);
  if (it == pages_.end()) return;
  Page& page = it->second;
  // the page comes back where it was: the main window on its page, the popover as it is
  request_load(page, page.resume_uri.empty() ? page.uri : page.resume_uri);
}

void Pages::restart() {
  // where each page is, before its web process goes
  for (auto& [label, page] : pages_)
    if (const char* current = webkit_web_view_get_uri(page.view); current && events_().on_navigation(current))
      page.resume_uri = current;
  // the views share one web process: ending it under one ends it under both
  if (first_view_) webkit_web_view_terminate_web_process(first_view_);
  for (auto& [label, page] : pages_) page.loading = false;
  for (auto& [label, page] : pages_)
    if (page.load_started) reload(label);
}

void Pages::show_fault(PageFault fault) {
  const char* text = fault == PageFault::not_loading ? "The interface did not load."
                                                     : "The interface stopped working several times.";
  for (auto& [label, page] : pages_) {
    gtk_label_set_text(page.fault_text, text);
    gtk_stack_set_visible_child_name(page.stack, fault == PageFault::none ? "page" : "fault");
  }
}

GtkWidget* Pages::fault_message(GtkLabel** words) {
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
  *words = GTK_LABEL(text);
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(text), 30);
  gtk_label_set_justify(GTK_LABEL(text), GTK_JUSTIFY_CENTER);
  GtkWidget* button = gtk_button_new_with_label("Reload");
  gtk_widget_set_halign(button, GTK_ALIGN_CENTER);
  signals_.connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                     static_cast<Pages*>(self)->events_().on_reload_asked();
                   }),
                   this);
  gtk_widget_set_valign(text, GTK_ALIGN_END);
  gtk_widget_set_valign(button, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(box), text, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), button, TRUE, TRUE, 0);
  gtk_widget_show_all(box);
  return box;
}

GtkWidget* Pages::create(WindowLabel label, const std::string& path, bool shown) {
  WebKitWebView* view = create_view(label);
  GtkWidget* stack = gtk_stack_new();
  // the window's size is the page's: the message, when it shows, makes do with it
  gtk_stack_set_homogeneous(GTK_STACK(stack), FALSE);
  gtk_stack_add_named(GTK_STACK(stack), GTK_WIDGET(view), "page");
  GtkLabel* fault_text = nullptr;
  gtk_stack_add_named(GTK_STACK(stack), fault_message(&fault_text), "fault");
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_show(stack);
  gtk_stack_set_visible_child_name(GTK_STACK(stack), "page");
  Page& page = pages_[label];
  page.view = view;
  page.stack = GTK_STACK(stack);
  page.fault_text = fault_text;
  page.uri = options_.base_url + path;
  if (shown)
    request_load(page, page.uri);
  else
    queue_waiting_pages();
  return stack;
}

void Pages::load(WindowLabel label) {
  if (const auto it = pages_.find(label); it != pages_.end() && !it->second.load_started)
    request_load(it->second, it->second.uri);
}

void Pages::request_load(Page& page, const std::string& uri) {
  page.load_started = true;
  page.ready = false;
  page.pending = uri;
  page.asked = ++loads_asked_;
  load_next();
}

void Pages::load_next() {
  // Two first loads at once in a web process that has just started can leave both waiting
  // for good (the first document commits, and neither asks for anything more): one page
  // loads at a time, the next once the one before has painted.
  Page* next = nullptr;
  WindowLabel next_label = WindowLabel::main;
  for (auto& [label, page] : pages_) {
    if (page.loading) return;
    if (page.pending && (!next || page.asked < next->asked)) {
      next = &page;
      next_label = label;
    }
  }
  if (!next) return;
  const std::string uri = *std::exchange(next->pending, std::nullopt);
  next->loading = true;
  webkit_web_view_load_uri(next->view, uri.c_str());
  events_().on_page_loading(next_label);
}

void Pages::focus(WindowLabel label) {
  const auto it = pages_.find(label);
  if (it == pages_.end()) return;
  GtkWidget* view = GTK_WIDGET(it->second.view);
  if (gtk_stack_get_visible_child(it->second.stack) == view) gtk_widget_grab_focus(view);
}

void Pages::queue_waiting_pages() {
  if (idle_load_queued_) return;
  idle_load_queued_ = true;
  g_idle_add(+[](gpointer self) -> gboolean {
               auto* pages = static_cast<Pages*>(self);
               pages->idle_load_queued_ = false;
               pages->load_waiting_pages(true);
               return G_SOURCE_REMOVE;
             },
             this);
}

void Pages::load_waiting_pages(bool unless_busy) {
  if (unless_busy)
    for (const auto& [label, page] : pages_)
      if (page.loading || page.pending) return;
  // the popover's first: it is what a click on the tray icon shows, and --compact opens it
  for (const WindowLabel label : {WindowLabel::popover, WindowLabel::main})
    if (const auto it = pages_.find(label); it != pages_.end() && !it->second.load_started)
      request_load(it->second, it->second.uri);
}

void Pages::page_ready(WindowLabel label) {
  const auto it = pages_.find(label);
  if (it == pages_.end() || it->second.ready) return;
  it->second.ready = true;
  it->second.loading = false;
  bench_("paint", label_name(label));
  load_waiting_pages(false);
  load_next();
  events_().on_page_ready(label);
}

void Pages::deliver(std::optional<WindowLabel> to, const std::string& script) {
  for (auto& [label, page] : pages_) {
    if (to && *to != label) continue;
    webkit_web_view_evaluate_javascript(page.view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

void Pages::set_startup_script(const std::string& script) {
  WebKitUserScript* next = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  for (auto& [label, page] : pages_) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(page.view);
    if (startup_script_) webkit_user_content_manager_remove_script(content, startup_script_);
    webkit_user_content_manager_add_script(content, next);
  }
  if (startup_script_) webkit_user_script_unref(startup_script_);
  startup_script_ = next;
}

void Pages::on_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  // the relay posts text; anything else is answered as the core answers a malformed frame
  std::string text;
  if (jsc_value_is_string(value)) {
    g_autofree gchar* posted = jsc_value_to_string(value);
    text = posted;
  }
  const std::string answer = events_().on_page_message(text);
  Ref<JSCValue> result(jsc_value_new_string(jsc_value_get_context(value), answer.c_str()));
  webkit_script_message_reply_return_value(reply, result.get());
}

void Pages::stop() {
  signals_.disconnect_all();
  // the views go with their windows
  pages_.clear();
  first_view_ = nullptr;
  if (startup_script_) webkit_user_script_unref(std::exchange(startup_script_, nullptr));
}

}  // namespace zu::gtk
