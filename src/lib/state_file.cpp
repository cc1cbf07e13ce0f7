#include "lib/state_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "lib/desktop.hpp"
#include "lib/say.hpp"

namespace zu {
namespace {

const char* file_kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of another kind";
}

bool fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

}  // namespace

std::optional<std::string> read_kept_file(const std::string& path, std::string* why) {
  if (why) why->clear();
  const auto pass = [&](const std::string& reason) -> std::optional<std::string> {
    if (why) *why = "ignoring " + path + ": " + reason;
    return std::nullopt;
  };
  const auto not_regular = [&](mode_t mode) {
    return pass(std::string("not a regular file (") + file_kind(mode) + ")");
  };
  // a look first: some kinds cannot be opened at all (a socket), and are named all the same
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return not_regular(info.st_mode);
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, and what
  // stands there may have changed since the look
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;  // nothing kept yet
    return pass(std::strerror(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &info) != 0) return pass(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return not_regular(info.st_mode);
  const auto too_large = [&](std::uint64_t bytes) {
    return pass(std::to_string(bytes) + " bytes, more than " + std::to_string(max_kept_size >> 20) + " MiB");
  };
  if (static_cast<std::uint64_t>(info.st_size) > max_kept_size) return too_large(static_cast<std::uint64_t>(info.st_size));
  // read to one byte past the limit: the file may grow between the look and the read
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == text.size()) {
      if (text.size() > max_kept_size) return too_large(text.size());
      text.resize(std::min(max_kept_size + 1, std::max<std::size_t>(text.size() * 2, 4096)));
    }
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return pass(std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return text;
}

std::optional<std::string> read_state_file(const std::string& path) {
  std::string why;
  auto text = read_kept_file(path, &why);
  if (!why.empty()) say(why);
  return text;
}

bool is_kept_record(std::string_view text, std::string* why) {
  const auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (text.size() > max_kept_size) return fail("longer than a kept record can be");
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return fail("empty");
  if (text[first] != '{') return fail("not a JSON object");
  // the parser's acceptor keeps its nesting on a heap stack, not the call stack
  // (the parser takes a NUL byte for the end of its input, JSON text has none)
  if (text.find('\0') != std::string_view::npos || !Json::accept(text)) return fail("not whole, well-formed JSON");
  return true;
}

std::optional<std::string> read_kept_state(const std::string& path) {
  auto text = read_state_file(path);
  if (!text) return std::nullopt;
  std::string why;
  if (!is_kept_record(*text, &why)) {
    say("ignoring " + path + ": " + why + "; the pages start on their defaults");
    return std::nullopt;
  }
  return text;
}

bool state_folder_writable(const std::string& path, std::string* error) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  const std::string probe = (folder / ".zu-write-check").string();
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(error, "cannot write the data folder " + folder.string());
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool write_state_file(const std::string& path, const std::string& text, std::string* error) {
  const std::filesystem::path target(path);
  std::error_code ignored;
  std::filesystem::create_directories(target.parent_path(), ignored);
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(error, "cannot create " + temporary);
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const bool failed = fail(error, "cannot write " + temporary);
      ::close(fd);
      ::unlink(temporary.c_str());
      return failed;
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const bool failed = fail(error, "cannot flush " + temporary);
    ::close(fd);
    ::unlink(temporary.c_str());
    return failed;
  }
  ::close(fd);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const bool failed = fail(error, "cannot replace " + path);
    ::unlink(temporary.c_str());
    return failed;
  }
  // the rename itself reaches the disk with the folder
  const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace zu
