#pragma once

// The web pages: the shared web context and the app's own scheme, one view per window
// with the bridge's scripts, the order pages load in, the scripts the core runs in them,
// and the message shown in their place once they were given up.

#include <webkit2/webkit2.h>

#include <map>
#include <optional>
#include <string>

#include "lib/desktop.hpp"
#include "platform/gtk/gobject.hpp"
#include "platform/gtk/gtk_common.hpp"

namespace zu::gtk {

class Pages {
 public:
  Pages(const Options& options, const Events& events, const Bench& bench)
      : options_(options), events_(events), bench_(bench) {}
  ~Pages() { stop(); }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  // The page of a window, at `path` under the app's origin: the widget the window holds.
  // The page on screen loads at once; a hidden window's waits until it has painted, or
  // until nothing else is loading, so the two do not slow each other down.
  GtkWidget* create(WindowLabel label, const std::string& path, bool shown);
  // A window that shows loads its page, if it has not yet.
  void load(WindowLabel label);
  // The keys go to the page, which moves its own focus from there.
  void focus(WindowLabel label);
  void deliver(std::optional<WindowLabel> to, const std::string& script);
  void set_startup_script(const std::string& script);
  // Loads the page again where it was when its web process ended.
  void reload(WindowLabel label);
  // Ends the web process the pages share, however it is, and loads again in a new one each
  // page that had started to load, where it was.
  void restart();
  void show_fault(PageFault fault);
  void stop();

 private:
  struct Page {
    WebKitWebView* view = nullptr;  // in its window
    GtkStack* stack = nullptr;      // the page, or a plain message when the page cannot run
    GtkLabel* fault_text = nullptr;  // the message's words
    std::string uri;
    std::string resume_uri;  // where the page was when its web process ended
    bool load_started = false;  // its first load was asked for
    bool ready = false;         // its latest load has painted
    bool loading = false;       // a load of it is under way
    std::optional<std::string> pending;  // a load asked for, waiting for the one under way
    unsigned long asked = 0;             // when it was asked for, to go in turn
  };

  WebKitWebContext* web_context();
  WebKitWebView* create_view(WindowLabel label);
  GtkWidget* fault_message(GtkLabel** text);
  // Loads `uri` in the page once no other page is loading (load_next).
  void request_load(Page& page, const std::string& uri);
  void load_next();
  void page_ready(WindowLabel label);
  void load_waiting_pages(bool unless_busy);
  void queue_waiting_pages();
  void ended(WindowLabel label, WebKitWebProcessTerminationReason reason);
  void on_message(JSCValue* value, WebKitScriptMessageReply* reply);
  // gtk_scheme.cpp
  void serve(WebKitURISchemeRequest* request);

  const Options& options_;
  const Events& events_;
  const Bench& bench_;
  Signals signals_;
  Ref<WebKitWebContext> context_;
  WebKitUserScript* startup_script_ = nullptr;  // in every view's content manager
  WebKitWebView* first_view_ = nullptr;
  std::map<WindowLabel, Page> pages_;
  bool idle_load_queued_ = false;
  unsigned long loads_asked_ = 0;
};

}  // namespace zu::gtk
