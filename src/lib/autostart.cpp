#include "lib/autostart.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "lib/state_file.hpp"
#include "product.hpp"

namespace zu {

std::string exec_argument(const std::string& path) {
  // the characters the desktop entry format reserves in an argument
  static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  bool needs_quotes = path.empty();
  for (const char c : path) {
    if (reserved.find(c) != std::string_view::npos) needs_quotes = true;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';  // not a field code
    quoted += c;
  }
  if (needs_quotes) quoted = '"' + quoted + '"';
  // then the string escapes every value of the file has
  std::string value;
  for (const char c : quoted) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value;
}

std::string autostart_entry(const std::string& executable, bool hidden) {
  std::string text = "[Desktop Entry]\nType=Application\nName=" + std::string(product_name) +
                     "\nComment=Starts the node monitor in the tray at login\nExec=" + exec_argument(executable) +
                     " --hidden\nIcon=" + std::string(app_id) + "\nTerminal=false\nNoDisplay=true\n";
  text += hidden ? "Hidden=true\n" : "X-GNOME-Autostart-enabled=true\n";
  return text;
}

std::optional<std::string> wanted_autostart(const AutostartPlaces& places, bool on) {
  if (on) return autostart_entry(places.executable, false);
  for (const auto& entry : places.system_entries) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(entry, ignored)) return autostart_entry(places.executable, true);
  }
  return std::nullopt;
}

bool apply_autostart(const AutostartPlaces& places, bool on, std::string* error) {
  if (places.user_entry.empty()) return true;
  const auto wanted = wanted_autostart(places, on);
  if (wanted == read_state_file(places.user_entry)) return true;
  if (wanted) return write_state_file(places.user_entry, *wanted, error);
  if (::unlink(places.user_entry.c_str()) == 0 || errno == ENOENT) return true;
  if (error) *error = "cannot remove " + places.user_entry + ": " + std::strerror(errno);
  return false;
}

}  // namespace zu
