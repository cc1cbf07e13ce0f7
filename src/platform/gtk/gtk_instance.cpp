#include "platform/gtk/gtk_instance.hpp"

#include <fcntl.h>
#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "product.hpp"

namespace zu::gtk {

Instance::~Instance() {
  stop();
  if (lock_ >= 0) close(lock_);
}

bool Instance::claim() {
  const std::string folder = std::string(g_get_user_runtime_dir()) + "/" + std::string(program);
  g_mkdir_with_parents(folder.c_str(), 0700);
  const std::string lock_path = folder + "/instance.lock", socket_path = folder + "/instance.socket";
  lock_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_ >= 0 && flock(lock_, LOCK_EX | LOCK_NB) == 0) {
    // the first: later launches knock on the socket to bring up the main window
    g_unlink(socket_path.c_str());
    service_ = Ref<GSocketService>(g_socket_service_new());
    Ref<GSocketAddress> address(g_unix_socket_address_new(socket_path.c_str()));
    g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), address.get(), G_SOCKET_TYPE_STREAM,
                                  G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
    signals_.connect(service_.get(), "incoming",
                     G_CALLBACK(+[](GSocketService*, GSocketConnection*, GObject*, gpointer self) -> gboolean {
                       static_cast<Instance*>(self)->knocked_();
                       return FALSE;
                     }),
                     this);
    g_socket_service_start(service_.get());
    return true;
  }
  // another instance runs, or is starting: tell it, for up to two seconds
  Ref<GSocketClient> client(g_socket_client_new());
  Ref<GSocketAddress> address(g_unix_socket_address_new(socket_path.c_str()));
  for (int attempt = 0; attempt < 40; ++attempt) {
    Ref<GSocketConnection> knock(
        g_socket_client_connect(client.get(), G_SOCKET_CONNECTABLE(address.get()), nullptr, nullptr));
    if (knock) return false;
    g_usleep(50'000);
  }
  std::fprintf(stderr, "%s: another instance holds %s but does not answer\n", std::string(program).c_str(),
               lock_path.c_str());
  return false;
}

void Instance::stop() {
  signals_.disconnect_all();
  if (service_) g_socket_service_stop(service_.get());
}

}  // namespace zu::gtk
