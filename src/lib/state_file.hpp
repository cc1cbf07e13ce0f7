#pragma once

// The node model as the shell keeps it: one small file, replaced whole and flushed to
// the disk at every change, so that a change survives the session ending a moment later.

#include <optional>
#include <string>

namespace zu {

// The file's text; nothing when it is missing or unreadable.
std::optional<std::string> read_state_file(const std::string& path);

// Writes `text` to a new file beside `path`, flushes it, renames it over `path` and
// flushes the folder: a reader finds the old text or the new, never a mix. False with
// `error` set when it could not.
bool write_state_file(const std::string& path, const std::string& text, std::string* error);

// Whether files can be made in the folder that holds `path` (made if missing); false
// with `error` set when not.
bool state_folder_writable(const std::string& path, std::string* error);

}  // namespace zu
