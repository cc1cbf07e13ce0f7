#pragma once

#include <string_view>

namespace zu {

inline constexpr std::string_view product_name = "ZU Rozi";
inline constexpr std::string_view product_version = ZU_VERSION;
inline constexpr std::string_view app_id = "io.zu.Rozi";
// The windows' class (both parts of WM_CLASS), which the desktop entry names to group them.
inline constexpr std::string_view wm_class = "zu-rozi";
inline constexpr std::string_view tray_id = "zu-node";

// Pages are served from the embedded assets under this origin.
inline constexpr std::string_view app_scheme = "zu";
inline constexpr std::string_view app_origin = "zu://app";
// While developing, pages come from the Vite dev server instead.
inline constexpr std::string_view dev_origin = "http://127.0.0.1:5317";

// The companion wallet web application: the one place pages may open in the browser.
inline constexpr std::string_view wallet_app_url = ZU_WALLET_APP_URL;

}  // namespace zu
