#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>

#include "fake_platform.hpp"
#include "lib/app.hpp"
#include "lib/assets.hpp"

namespace zu::test {
namespace {

// A small asset table, compressed the way the build does it.
class Assets : public testing::Test {
 protected:
  void add(std::string_view path, const std::string& text) {
    auto& packed = storage_.emplace_back(BrotliEncoderMaxCompressedSize(text.size()) + 64);
    std::size_t size = packed.size();
    ASSERT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size, packed.data()));
    table.push_back({path, std::span<const std::uint8_t>(packed.data(), size), text.size()});
  }

  void SetUp() override {
    add("/index.html", "<!doctype html><div id=root></div>");
    add("/assets/index-1a2b3c4d.js", "console.log(1)");
    add("/assets/style-9z8y7x6w.css", "body{}");
    add("/zu.svg", "<svg/>");
    add("/_headers", "/*\n  X-Robots-Tag: noindex\n");
    add("/guide.html", "guide");
    add("/docs/index.html", "docs");
    add("/assets/geist-latin-wght-normal-BgDaEnEv.woff2", std::string("wOF2\0\1", 6));
  }

  const std::string_view body_of(std::string_view path) { return resolve_asset(table, path)->path; }

  std::vector<EmbeddedAsset> table;
  std::deque<std::vector<std::uint8_t>> storage_;
};

struct Lookup {
  const char* request;
  const char* answered_by;
};

class AssetLookup : public Assets, public testing::WithParamInterface<Lookup> {};

TEST_P(AssetLookup, FallsBackToTheDocument) { EXPECT_EQ(body_of(GetParam().request), GetParam().answered_by); }

INSTANTIATE_TEST_SUITE_P(
    Paths, AssetLookup,
    testing::Values(Lookup{"/", "/index.html"}, Lookup{"/compact", "/index.html"}, Lookup{"/compact/", "/index.html"},
                    Lookup{"/demo", "/index.html"}, Lookup{"/index.html", "/index.html"},
                    Lookup{"/assets/index-1a2b3c4d.js", "/assets/index-1a2b3c4d.js"},
                    Lookup{"/assets/index-1a2b3c4d.js?v=2#x", "/assets/index-1a2b3c4d.js"},
                    Lookup{"/zu.svg#mark", "/zu.svg"}, Lookup{"/guide", "/guide.html"}, Lookup{"/docs", "/docs/index.html"},
                    Lookup{"/docs/", "/docs/index.html"}, Lookup{"/_headers", "/_headers"},
                    Lookup{"/compact?zu.svg", "/index.html"}, Lookup{"/../../etc/passwd", "/index.html"},
                    Lookup{"/assets/../zu.svg", "/index.html"}, Lookup{"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
                    Lookup{"/assets/index-1a2b3c4d.js%00.png", "/index.html"}, Lookup{"", "/index.html"},
                    Lookup{"assets/index-1a2b3c4d.js", "/index.html"}, Lookup{"//zu.svg", "/index.html"}));

TEST_F(Assets, NothingOutsideTheTableIsAnswered) {
  std::vector<EmbeddedAsset> no_document(table.begin() + 1, table.end());
  EXPECT_EQ(resolve_asset(no_document, "/missing"), nullptr);
  const Response missing = serve(no_document, "/missing");
  EXPECT_EQ(missing.status, 404);
  EXPECT_TRUE(missing.body.empty());
}

TEST_F(Assets, PagesAreServedDecompressedWithTypeAndPolicy) {
  const Response page = serve(table, "/compact");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<!doctype html><div id=root></div>");
  const auto header = [&](const Response& r, std::string_view name) {
    for (const auto& [k, v] : r.headers)
      if (k == name) return v;
    return std::string();
  };
  EXPECT_EQ(header(page, "Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(header(page, "X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(header(page, "Content-Security-Policy"),
            "base-uri 'none'; connect-src 'self'; default-src 'self'; font-src 'self' data:; form-action 'none'; "
            "frame-src 'none'; img-src 'self' data:; object-src 'none'; script-src 'self'; "
            "style-src 'self' 'unsafe-inline'");
  EXPECT_EQ(header(serve(table, "/assets/index-1a2b3c4d.js"), "Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(header(serve(table, "/assets/style-9z8y7x6w.css"), "Content-Type"), "text/css; charset=utf-8");
  EXPECT_EQ(header(serve(table, "/zu.svg"), "Content-Type"), "image/svg+xml");
  EXPECT_EQ(header(serve(table, "/_headers"), "Content-Type"), "text/plain; charset=utf-8");
  const Response font = serve(table, "/assets/geist-latin-wght-normal-BgDaEnEv.woff2");
  EXPECT_EQ(header(font, "Content-Type"), "font/woff2");
  EXPECT_EQ(font.body.size(), 6u);
}

TEST_F(Assets, ACorruptEntryIsNotServed) {
  const std::uint8_t junk[] = {1, 2, 3, 4};
  const std::vector<EmbeddedAsset> broken = {{"/index.html", junk, 40}};
  EXPECT_EQ(serve(broken, "/").status, 404);
  EXPECT_FALSE(decompress(broken[0]));
  // a size that does not match what decompresses is refused too
  std::vector<EmbeddedAsset> wrong_size = {table[0]};
  wrong_size[0].size += 1;
  EXPECT_FALSE(decompress(wrong_size[0]));
}

TEST(ContentTypes, FollowTheExtensionOfTheLastName) {
  EXPECT_EQ(content_type_for("/a.b/c"), "text/plain; charset=utf-8");
  EXPECT_EQ(content_type_for("/x.exe"), "application/octet-stream");
  EXPECT_EQ(content_type_for("/app.JS"), "application/octet-stream");
}

TEST_F(Assets, TheAppsSchemeAnswersOnlyItsOwnHost) {
  FakePlatform fake;
  App app(fake, AppConfig{"zu://app", "https://wallet.example", {}, table});
  const Response page = app.on_scheme_request("zu://app/compact", "/compact");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<!doctype html><div id=root></div>");
  EXPECT_EQ(app.on_scheme_request("zu://app", "").status, 200);
  for (const char* other : {"zu://app.evil/index.html", "zu://evil/index.html", "zu://appx"}) {
    const Response refused = app.on_scheme_request(other, "/index.html");
    EXPECT_EQ(refused.status, 404) << other;
    EXPECT_TRUE(refused.body.empty()) << other;
  }
}

}  // namespace
}  // namespace zu::test
