#include "lib/assets.hpp"

#include <brotli/decode.h>

#include <array>

namespace zu {
namespace {

constexpr std::string_view policy =
    "base-uri 'none'; connect-src 'self'; default-src 'self'; font-src 'self' data:; form-action 'none'; "
    "frame-src 'none'; img-src 'self' data:; object-src 'none'; script-src 'self'; "
    "style-src 'self' 'unsafe-inline'";

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> types{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".woff2", "font/woff2"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".txt", "text/plain; charset=utf-8"},
    {".ico", "image/x-icon"},
}};

const EmbeddedAsset* find(std::span<const EmbeddedAsset> assets, std::string_view path) {
  for (const auto& asset : assets)
    if (asset.path == path) return &asset;
  return nullptr;
}

}  // namespace

std::string_view page_policy() { return policy; }

const EmbeddedAsset* resolve_asset(std::span<const EmbeddedAsset> assets, std::string_view request_path) {
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  if (path.empty() || path.front() != '/') path = "/";
  std::string_view trimmed = path;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  const std::string candidates[] = {std::string(path), std::string(trimmed) + ".html", std::string(trimmed) + "/index.html"};
  for (const auto& candidate : candidates)
    if (const auto* asset = find(assets, candidate)) return asset;
  return find(assets, "/index.html");
}

std::string_view content_type_for(std::string_view path) {
  const std::string_view name = path.substr(path.rfind('/') + 1);
  const auto dot = name.rfind('.');
  // "/_headers" and other names without an extension are plain text
  if (dot == std::string_view::npos) return "text/plain; charset=utf-8";
  for (const auto& [suffix, type] : types)
    if (name.substr(dot) == suffix) return type;
  return "application/octet-stream";
}

std::optional<std::string> decompress(const EmbeddedAsset& asset) {
  std::string out(asset.size, '\0');
  std::size_t decoded = out.size();
  const auto result = BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &decoded,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) return std::nullopt;
  return out;
}

Response serve(std::span<const EmbeddedAsset> assets, std::string_view request_path) {
  Response response;
  response.headers = {{"Content-Security-Policy", std::string(policy)},
                      {"X-Content-Type-Options", "nosniff"},
                      {"Referrer-Policy", "no-referrer"},
                      {"Cache-Control", "no-cache"}};
  const EmbeddedAsset* asset = resolve_asset(assets, request_path);
  auto body = asset ? decompress(*asset) : std::nullopt;
  if (!body) {
    response.status = 404;
    response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    return response;
  }
  response.body = std::move(*body);
  response.headers.emplace_back("Content-Type", std::string(content_type_for(asset->path)));
  return response;
}

}  // namespace zu
