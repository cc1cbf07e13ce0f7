#pragma once

#include <string_view>

#include "product.hpp"

namespace zu {

// Pages are served from the embedded assets under this origin.
inline constexpr std::string_view app_scheme = "zu";
inline constexpr std::string_view app_origin = "zu://app";
// While developing, pages come from the Vite dev server instead.
inline constexpr std::string_view dev_origin = "http://127.0.0.1:5317";

}  // namespace zu
