#pragma once

// The product mark, read from the same outline the interface draws, as simple drawing
// steps (lines and circular arcs) that any 2D canvas can follow.

#include <string_view>
#include <vector>

#include "lib/desktop.hpp"
#include "product.hpp"

namespace zu {

// The mark's outline as SVG path data; its box is mark_width × mark_height (product.hpp).
std::string_view mark_path();

// Absolute M, L, H, V, A (circular) and Z commands; anything else ends the outline.
std::vector<MarkStep> parse_path(std::string_view d);

// The product mark, ready to draw.
Mark product_mark();

}  // namespace zu
