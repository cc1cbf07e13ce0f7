#pragma once

namespace zu {

inline constexpr const char* product_name = "ZU Rozi";
inline constexpr const char* product_version = ZU_VERSION;

// Builds the application and runs it until it ends; returns the process's exit status.
int run(int argc, char** argv);

}  // namespace zu
