#pragma once

// The node model as the shell keeps it: one small file, replaced whole and flushed to
// the disk at every change, so that a change survives the session ending a moment later.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zu {

// The most a kept file may hold to be read at all. A kept record is a few kilobytes and
// the pages may store at most 1 MiB; a file past this is not ours, and reading it whole
// would cost the start its memory and its time.
inline constexpr std::size_t max_kept_size = std::size_t{4} << 20;

// A kept file's text. Opened without waiting (a FIFO or a device there does not hold the
// start up) and read only when it is a regular file of at most `max_kept_size` bytes.
// Nothing when it is missing (`why` left empty) or passed over (`why` says why, as
// "ignoring <path>: <reason>").
std::optional<std::string> read_kept_file(const std::string& path, std::string* why);

// `read_kept_file`, saying on stderr, in one line, why a file there was passed over.
std::optional<std::string> read_state_file(const std::string& path);

// Whether `text` can be a kept record: one JSON object, whole and well formed (UTF-8 in
// its strings), at most `max_kept_size` bytes. Checked without building it and without
// recursion, so that a deep nesting costs no stack. `why` says what it is not.
bool is_kept_record(std::string_view text, std::string* why);

// The node's record as a page starts from: `read_state_file`, and then only a text that
// `is_kept_record`; what is passed over is said in one line and the pages start on their
// defaults. The file itself stays as it is until the next change replaces it.
std::optional<std::string> read_kept_state(const std::string& path);

// Writes `text` to a new file beside `path`, flushes it, renames it over `path` and
// flushes the folder: a reader finds the old text or the new, never a mix. False with
// `error` set when it could not.
bool write_state_file(const std::string& path, const std::string& text, std::string* error);

// Whether files can be made in the folder that holds `path` (made if missing); false
// with `error` set when not.
bool state_folder_writable(const std::string& path, std::string* error);

}  // namespace zu
