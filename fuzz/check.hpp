#pragma once

// What a fuzz target holds to: a broken promise ends the run with its reason, and
// libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace zu::fuzz {

inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace zu::fuzz
