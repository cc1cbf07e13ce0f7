#include "lib/page_recovery.hpp"

#include <string>

#include "lib/say.hpp"

namespace zu {
namespace {

std::string page_name(WindowLabel window) {
  return window == WindowLabel::main ? "the main window's page" : "the popover's page";
}

}  // namespace

void PageRecovery::loading(WindowLabel window) {
  Load& load = loads_[window];
  load.painted = false;
  const unsigned attempt = ++load.attempt;
  platform_.post_after(page_load_limit, [self = std::weak_ptr(self_), window, attempt] {
    if (const auto owner = self.lock()) (*owner)->watch_expired(window, attempt);
  });
}

void PageRecovery::ready(WindowLabel window) {
  Load& load = loads_[window];
  load.painted = true;
  // it came: a stall much later is a new one, and may be loaded again once more
  load.restarted = false;
}

void PageRecovery::watch_expired(WindowLabel window, unsigned attempt) {
  Load& load = loads_[window];
  if (load.attempt != attempt || load.painted || fault_ != PageFault::none) return;
  const std::string limit = std::to_string(page_load_limit.count()) + " s";
  if (load.restarted) {
    say(page_name(window) + " did not load within " + limit + " again; not reloading");
    give_up(PageFault::not_loading);
    return;
  }
  load.restarted = true;
  say(page_name(window) + " did not load within " + limit + "; loading it again");
  // the page's web process may be stuck: the load goes to a new one, with the other page's
  platform_.restart_pages();
}

void PageRecovery::ended(WindowLabel window, bool over_memory_limit) {
  if (fault_ != PageFault::none) return;
  const auto now = platform_.now();
  std::erase_if(ends_, [&](auto at) { return now - at > web_process_end_window; });
  if (ends_.empty() || now - ends_.back() > same_web_process_end) {
    ends_.push_back(now);
    const std::string why = over_memory_limit ? "went over its memory limit" : "crashed";
    if (ends_.size() > web_process_ends_allowed) {
      say("the web process " + why + " again (" + std::to_string(ends_.size()) + " times within a minute); not reloading");
      give_up(PageFault::crashing);
      return;
    }
    say("the web process " + why + "; reloading the interface");
  }
  platform_.reload_page(window);
}

void PageRecovery::give_up(PageFault fault) {
  fault_ = fault;
  platform_.show_page_fault(fault);
}

void PageRecovery::reload_asked() {
  const PageFault was = std::exchange(fault_, PageFault::none);
  ends_.clear();
  for (auto& [window, load] : loads_) load.restarted = false;
  platform_.show_page_fault(PageFault::none);
  if (was == PageFault::not_loading) {
    // what held the pages up may hold them still: they start again in a new web process
    platform_.restart_pages();
    return;
  }
  for (const auto window : {WindowLabel::main, WindowLabel::popover})
    if (platform_.has_window(window)) platform_.reload_page(window);
}

}  // namespace zu
