#pragma once

// Keeps the pages running. A page that has not loaded and painted within `page_load_limit`
// of starting to load (its web process stuck, or never started) is loaded again in a new web
// process, once; a web process that ends is reloaded, unless it keeps ending. Past either,
// the windows show a message with a button to try again.

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "lib/desktop.hpp"

namespace zu {

// How long a page may take from the start of its load to its first paint. A page paints
// within a second or two even on a loaded two-core machine; this is far beyond that, so
// that only a page that will not come is taken for one.
inline constexpr std::chrono::seconds page_load_limit{20};

// A web process that ends this often within a minute is not reloaded again: the windows
// show a message with a button instead, so that a page that crashes at once does not spin.
inline constexpr std::size_t web_process_ends_allowed = 3;
inline constexpr std::chrono::minutes web_process_end_window{1};
// Both pages share one web process: its end reaches each window within moments, and counts once.
inline constexpr std::chrono::seconds same_web_process_end{2};

class PageRecovery {
 public:
  explicit PageRecovery(Platform& platform) : platform_(platform) {}
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

  // A window's page started to load (the first time, or again).
  void loading(WindowLabel window);
  // It loaded and painted.
  void ready(WindowLabel window);
  // The web process under it ended.
  void ended(WindowLabel window, bool over_memory_limit);
  // The user asked for the pages again after they were given up.
  void reload_asked();

  PageFault fault() const { return fault_; }

 private:
  struct Load {
    unsigned attempt = 0;     // this load's number: a watch of an earlier one does nothing
    bool painted = false;
    bool restarted = false;   // it stalled once and was loaded again in a new web process
  };

  void watch_expired(WindowLabel window, unsigned attempt);
  void give_up(PageFault fault);

  Platform& platform_;
  std::map<WindowLabel, Load> loads_;
  // when the web process ended, within the last minute; past a few the pages are given up
  std::vector<MonoClock::time_point> ends_;
  PageFault fault_ = PageFault::none;
  // timers hold this weakly: one that comes due after the owner has gone does nothing
  std::shared_ptr<PageRecovery*> self_ = std::make_shared<PageRecovery*>(this);
};

}  // namespace zu
