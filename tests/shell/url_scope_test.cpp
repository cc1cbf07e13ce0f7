#include <gtest/gtest.h>

#include "lib/url_scope.hpp"

namespace zu::test {
namespace {

struct Address {
  const char* url;
  bool allowed;
};

class OpenUrlScope : public testing::TestWithParam<Address> {};

TEST_P(OpenUrlScope, AllowsTheWalletApplicationAndBelowOnly) {
  EXPECT_EQ(url_in_scope(GetParam().url, "https://wallet.zevoru.example"), GetParam().allowed) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, OpenUrlScope,
    testing::Values(
        Address{"https://wallet.zevoru.example", true}, Address{"https://wallet.zevoru.example/", true},
        Address{"https://wallet.zevoru.example/send?to=7df1#top", true},
        Address{"https://WALLET.Zevoru.Example/x", true}, Address{"HTTPS://wallet.zevoru.example/x", true},
        Address{"https://wallet.zevoru.example:443/x", true},
        Address{"https://wallet.zevoru.example:0443/x", true},
        // other schemes
        Address{"http://wallet.zevoru.example/", false}, Address{"javascript:alert(1)", false},
        Address{"file:///etc/passwd", false}, Address{"zu://app/", false},
        Address{"wss://wallet.zevoru.example/", false}, Address{"//wallet.zevoru.example/", false},
        // user info and host tricks
        Address{"https://user@wallet.zevoru.example/", false},
        Address{"https://wallet.zevoru.example@evil.example/", false},
        Address{"https://wallet.zevoru.example:pass@evil.example/", false},
        Address{"https://wallet.zevoru.example.evil.example/", false},
        Address{"https://evilwallet.zevoru.example/", false}, Address{"https://evil.example/wallet.zevoru.example", false},
        Address{"https://evil.example/?https://wallet.zevoru.example", false},
        Address{"https://wallet.zevoru.example%2eevil.example/", false},
        Address{"https://wallet%2Ezevoru.example/", false}, Address{"https://wallet.zevoru.example./", false},
        Address{"https://wallet.zevoru.example\\@evil.example/", false},
        Address{"https://wallet.zevoru.example /", false}, Address{"https://wallet.zevoru.example\t/", false},
        Address{" https://wallet.zevoru.example/", false}, Address{"https://wallet.zevoru.example\n.evil/", false},
        // ports
        Address{"https://wallet.zevoru.example:8443/", false}, Address{"https://wallet.zevoru.example:/", false},
        Address{"https://wallet.zevoru.example:99999999/", false},
        Address{"https://wallet.zevoru.example:44a/", false},
        // what follows the host must be a path
        Address{"https://wallet.zevoru.example?x=1", false}, Address{"https://wallet.zevoru.example#x", false},
        Address{"", false}, Address{"https://", false}, Address{"https:///x", false}));

TEST(OpenUrlScopeWithPath, StaysBelowTheSettingsPath) {
  const char* scope = "https://example.org/wallet";
  EXPECT_TRUE(url_in_scope("https://example.org/wallet", scope));
  EXPECT_TRUE(url_in_scope("https://example.org/wallet/send", scope));
  EXPECT_FALSE(url_in_scope("https://example.org/wallet-evil", scope));
  EXPECT_FALSE(url_in_scope("https://example.org/other", scope));
  EXPECT_TRUE(url_in_scope("https://example.org/app/x", "https://example.org/app/"));
  EXPECT_FALSE(url_in_scope("https://example.org/apple", "https://example.org/app/"));
}

}  // namespace
}  // namespace zu::test
