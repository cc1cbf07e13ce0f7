#pragma once

// The desktop behind the core: GTK 3 windows holding WebKitGTK views, the app's own
// URI scheme serving the embedded interface, the page bridge, the tray icon and the
// monitors. Window operations that fail are dropped here, in one place.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "lib/assets.hpp"
#include "platform/gtk/gtk_sni.hpp"
#include "platform/platform.hpp"

namespace zu {
class App;
}

namespace zu::gtk {

// Owns one GObject reference.
template <typename T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* object) : object_(object) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() {
    if (object_) g_object_unref(object_);
  }
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

struct Options {
  std::string base_url;  // where pages load from: the app's origin, or the dev server
  std::span<const EmbeddedAsset> assets;
  std::string data_dir;   // local storage and the rest of the web views' data
  std::string cache_dir;
  bool hardware_acceleration = false;
  // Prints timings of paints, frames and morph events to stdout, for the benchmarks.
  bool bench = false;
};

class GtkPlatform final : public Platform {
 public:
  GtkPlatform(GtkApplication* application, Options options);
  ~GtkPlatform() override;

  // Where window, page, tray and menu events go.
  void attach(App& app) { app_ = &app; }
  int exit_status() const { return exit_status_; }

  void post(std::function<void()> task) override;
  MonoClock::time_point now() const override { return MonoClock::now(); }
  void sleep_for(std::chrono::milliseconds duration) override;
  bool spawn(std::function<void()> work) override;
  void quit(int status) override;

  bool create_window(const WindowSpec& spec, std::string* error) override;
  bool has_window(WindowLabel label) const override;
  void show(WindowLabel label) override;
  void hide(WindowLabel label) override;
  void focus(WindowLabel label) override;
  void unminimize(WindowLabel label) override;
  std::optional<bool> visible(WindowLabel label) override;
  std::optional<bool> minimized(WindowLabel label) override;
  std::optional<bool> fullscreen(WindowLabel label) override;
  std::optional<Rect> frame(WindowLabel label) override;
  void set_frame(WindowLabel label, const Rect& frame) override;
  void set_alpha(WindowLabel label, double alpha) override;
  void set_traffic_lights_hidden(WindowLabel, bool) override {}  // the window manager draws them here
  void style_popover() override;
  bool prefers_reduced_motion() override;

  void emit(std::optional<WindowLabel> to, std::string_view event, const Json& payload) override;
  bool open_url(const std::string& url) override;

  bool create_tray(const std::vector<MenuItem>& menu, std::string* error) override;
  bool has_tray() const override;
  void set_tray_tooltip(const std::string& text) override;
  std::optional<TrayRect> tray_rect() override;

  std::optional<Monitor> monitor_at(double x, double y) override;
  std::optional<Monitor> primary_monitor() override;

 private:
  struct Window {
    GtkWindow* window = nullptr;  // owned by the application
    WebKitWebView* view = nullptr;
    std::optional<std::pair<double, double>> min_size;
    bool min_size_relaxed = false;
    std::optional<Rect> hidden_frame;  // set while hidden, applied when shown
    std::optional<Rect> placed;        // the last frame set
    bool fixed_size = false;           // not resizable by the user
    std::string uri;
    bool load_started = false;
    bool ready = false;
  };

  void bench(std::string_view what, std::string_view detail = {}) const;
  void load(Window& w);
  void page_ready(WindowLabel label);
  void load_waiting_pages(bool unless_busy);
  Window* find(WindowLabel label);
  const Window* find(WindowLabel label) const;
  WebKitWebContext* web_context();
  WebKitWebView* create_view(WindowLabel label);
  void serve(WebKitURISchemeRequest* request);
  void on_page_message(JSCValue* value, WebKitScriptMessageReply* reply);
  GtkWidget* build_menu(const std::vector<MenuItem>& items);
  void tray_event(TrayEvent event);
  bool create_status_icon(std::string* error);
  bool create_notifier_item(GDBusConnection* bus, const std::vector<MenuItem>& menu, std::string* error);

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self);
  static gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget* widget, GdkEvent*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);

  GtkApplication* application_;
  Options options_;
  App* app_ = nullptr;
  int exit_status_ = 0;
  Ref<WebKitWebContext> context_;
  WebKitWebView* first_view_ = nullptr;
  std::map<WindowLabel, Window> windows_;
  bool idle_load_queued_ = false;

  std::unique_ptr<SniTray> notifier_item_;
  Ref<GtkStatusIcon> status_icon_;
  GtkWidget* tray_menu_ = nullptr;
  std::string tooltip_;
};

}  // namespace zu::gtk
