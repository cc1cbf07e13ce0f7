#pragma once

// What the program says on stderr: one line under its own name, "<program>: <what>".

#include <cstdio>
#include <string_view>

#include "product.hpp"

namespace zu {

inline void say(std::string_view what) {
  // one write for the whole line, so that lines of other threads do not cut into it
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(), static_cast<int>(what.size()),
               what.data());
}

}  // namespace zu
