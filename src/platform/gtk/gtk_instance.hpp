#pragma once

// One instance per user without a session bus: a lock and a socket in the runtime folder.
// The first instance holds the lock and listens; a later launch knocks on the socket, which
// brings up the first one's main window, and ends.

#include <gio/gio.h>

#include <functional>

#include "platform/gtk/gobject.hpp"

namespace zu::gtk {

class Instance {
 public:
  // `knocked` runs on the main thread each time a later launch knocks.
  explicit Instance(std::function<void()> knocked) : knocked_(std::move(knocked)) {}
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // True for the first instance; false when another has it (and was told to reopen).
  bool claim();
  void stop();

 private:
  std::function<void()> knocked_;
  Ref<GSocketService> service_;
  Signals signals_;
  int lock_ = -1;
};

}  // namespace zu::gtk
