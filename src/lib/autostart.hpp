#pragma once

// Starting at login, the XDG way: the session starts what it finds in the autostart
// folders, a user's entry (`$XDG_CONFIG_HOME/autostart`) in place of a system one of the
// same name (`$XDG_CONFIG_DIRS/autostart`), and an entry with `Hidden=true` starts
// nothing. Plain file work: no desktop is asked.

#include <optional>
#include <string>
#include <vector>

namespace zu {

struct AutostartPlaces {
  std::string user_entry;                 // the user's entry, written or removed
  std::vector<std::string> system_entries;  // where an installed entry of the same name may be
  std::string executable;                 // the running program, as the entry starts it
  bool from_build_folder = false;         // `executable` is where the build left it
};

// `path` as one argument of a desktop entry's Exec key, quoted where it needs to be.
std::string exec_argument(const std::string& path);

// The user's entry: one that starts `executable` in the tray, or, with `hidden`, one that
// turns a system entry of the same name off.
std::string autostart_entry(const std::string& executable, bool hidden);

// What the user's entry should be for `on`: the entry's text, or nothing when there
// should be none (off, and no system entry to turn off).
std::optional<std::string> wanted_autostart(const AutostartPlaces& places, bool on);

// Makes the user's entry what `on` asks (written whole through a new file and a rename,
// or removed); leaves an entry that is already right alone. False with `error` set when
// it could not.
bool apply_autostart(const AutostartPlaces& places, bool on, std::string* error);

}  // namespace zu
