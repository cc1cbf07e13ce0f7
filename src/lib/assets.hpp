#pragma once

// The interface's files, embedded Brotli-compressed at build time, and the rules that
// decide which of them answers a request.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/desktop.hpp"

namespace zu {

struct EmbeddedAsset {
  std::string_view path;                 // "/index.html", "/assets/index-1a2b3c4d.js", …
  std::span<const std::uint8_t> brotli;  // the file, compressed
  std::size_t size = 0;                  // its size once decompressed
};

// The files built into the program.
std::span<const EmbeddedAsset> embedded_assets();

// The content security policy every page is served with.
std::string_view page_policy();

// The file that answers a request path: the path itself, then path + ".html", then
// path + "/index.html", then "/index.html". A query or fragment is never part of the
// lookup. Nothing outside `assets` is ever answered.
const EmbeddedAsset* resolve_asset(std::span<const EmbeddedAsset> assets, std::string_view request_path);

std::string_view content_type_for(std::string_view path);

std::optional<std::string> decompress(const EmbeddedAsset& asset);


// The whole answer to a request for `request_path`.
Response serve(std::span<const EmbeddedAsset> assets, std::string_view request_path);

}  // namespace zu
