#pragma once

// Ownership of GObject references and signal connections, so that no path forgets an
// unref and no handler outlives the object it was given.

#include <glib-object.h>

#include <utility>
#include <vector>

namespace zu::gtk {

// Owns one GObject reference: takes over the one it is given.
template <typename T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* object) : object_(object) {}
  // Takes a reference of its own on an object someone else owns.
  static Ref retain(T* object) { return Ref(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }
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

// The signal handlers one owner connected: all disconnected when the owner goes.
class Signals {
 public:
  Signals() = default;
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;
  ~Signals() { disconnect_all(); }

  void connect(gpointer instance, const char* signal, GCallback handler, gpointer data) {
    const gulong id = g_signal_connect(instance, signal, handler, data);
    if (id) held_.emplace_back(Ref<GObject>::retain(G_OBJECT(instance)), id);
  }

  void disconnect_all() {
    for (auto& [object, id] : held_)
      if (g_signal_handler_is_connected(object.get(), id)) g_signal_handler_disconnect(object.get(), id);
    held_.clear();
  }

 private:
  std::vector<std::pair<Ref<GObject>, gulong>> held_;
};

}  // namespace zu::gtk
