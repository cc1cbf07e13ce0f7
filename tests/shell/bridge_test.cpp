#include "app_fixture.hpp"

namespace zu::test {
namespace {

using json = Json;

std::string message(json body) { return body.dump(); }

TEST_F(AppTest, PageMessagesFromOtherOriginsAreRefusedWithoutEffect) {
  start();
  fake.log.clear();
  for (const json origin : {json("https://evil.example"), json("null"), json(nullptr), json("zu://app.evil")}) {
    const Reply reply = app.page_message(message({{"origin", origin}, {"op", "invoke"}, {"command", "quit"}}));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, "origin not allowed");
  }
  EXPECT_FALSE(app.page_message(message({{"op", "invoke"}, {"command", "quit"}})).ok);
  EXPECT_FALSE(fake.quit_status);
  EXPECT_TRUE(fake.log.empty());
}

TEST_F(AppTest, MalformedPageMessagesAreRefused) {
  start();
  for (const char* text : {"", "not json", "[]", "42", R"({"origin":"zu://app"})", R"({"origin":"zu://app","op":7})",
                           R"({"origin":"zu://app","op":"invoke"})", R"({"origin":"zu://app","op":"emit"})",
                           R"({"origin":"zu://app","op":"open_url","url":3})", R"({"origin":"zu://app","op":"listen"})"}) {
    const Reply reply = app.page_message(text);
    EXPECT_FALSE(reply.ok) << text;
    EXPECT_EQ(reply.error, "malformed message") << text;
  }
}

TEST_F(AppTest, PagesInvokeCommandsAndGetTheirErrors) {
  start();
  EXPECT_TRUE(app.page_message(message({{"origin", "zu://app"}, {"op", "invoke"}, {"command", "set_tray_state"},
                                        {"args", {{"label", "Paused"}}}}))
                  .ok);
  EXPECT_EQ(fake.tooltip, "ZU Rozi: Paused");
  const Reply refused =
      app.page_message(message({{"origin", "zu://app"}, {"op", "invoke"}, {"command", "fit_popover"}}));
  EXPECT_EQ(refused.error, "invalid args `height` for command `fit_popover`: missing field `height`");
}

TEST_F(AppTest, PagesEmitToEveryWindow) {
  start();
  const json model = {{"from", "abc"}, {"model", {{"phase", "paused"}}}};
  EXPECT_TRUE(
      app.page_message(message({{"origin", "zu://app"}, {"op", "emit"}, {"event", "zu-node:state"}, {"payload", model}}))
          .ok);
  app.page_message(message({{"origin", "zu://app"}, {"op", "emit"}, {"event", "ping"}}));
  ASSERT_EQ(fake.emitted.size(), 2u);
  EXPECT_EQ(fake.emitted[0].to, std::nullopt);
  EXPECT_EQ(fake.emitted[0].payload, model);
  EXPECT_TRUE(fake.emitted[1].payload.is_null());
}

TEST_F(AppTest, PagesOpenOnlyTheWalletApplication) {
  start();
  const auto open = [&](const std::string& url) {
    return app.page_message(message({{"origin", "zu://app"}, {"op", "open_url"}, {"url", url}}));
  };
  EXPECT_TRUE(open("https://wallet.zevoru.example/send?to=7df1").ok);
  const Reply refused = open("https://evil.example/");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "url not allowed: https://evil.example/");
  fake.fail_open = true;
  EXPECT_FALSE(open("https://wallet.zevoru.example").ok);
  EXPECT_EQ(fake.opened, std::vector<std::string>{"https://wallet.zevoru.example/send?to=7df1"});
}

// What the relay posts, and the reply text it hands back to the page.
struct Exchange {
  const char* posted;
  const char* answered;
};

class PageExchange : public AppTest, public testing::WithParamInterface<Exchange> {};

TEST_P(PageExchange, MessageTextInReplyTextOut) {
  start();
  EXPECT_EQ(app.on_page_message(GetParam().posted), GetParam().answered) << GetParam().posted;
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, PageExchange,
    testing::Values(
        // accepted calls
        Exchange{R"({"origin":"zu://app","op":"invoke","command":"set_tray_state","args":{"label":"Paused"},"id":4})",
                 R"({"ok":true,"value":null})"},
        Exchange{R"({"origin":"zu://app","op":"invoke","command":"collapse"})", R"({"ok":true,"value":null})"},
        Exchange{R"({"origin":"zu://app","op":"emit","event":"zu-node:state","payload":{"phase":"paused"}})",
                 R"({"ok":true,"value":null})"},
        Exchange{R"({"origin":"zu://app","op":"open_url","url":"https://wallet.zevoru.example/pair"})",
                 R"({"ok":true,"value":null})"},
        // malformed frames
        Exchange{"", R"({"ok":false,"error":"malformed message"})"},
        Exchange{"{\"origin\"", R"({"ok":false,"error":"malformed message"})"},
        Exchange{"[1,2]", R"({"ok":false,"error":"malformed message"})"},
        Exchange{R"({"origin":"zu://app","op":"invoke","command":"fit_popover","args":{"height":1e400}})",
                 R"({"ok":false,"error":"malformed message"})"},
        Exchange{R"({"origin":"zu://app","op":"invoke","command":7})", R"({"ok":false,"error":"malformed message"})"},
        Exchange{R"({"origin":"zu://app","op":"listen","event":"x"})", R"({"ok":false,"error":"malformed message"})"},
        Exchange{R"({"origin":"zu://app.evil","op":"invoke","command":"quit"})",
                 R"({"ok":false,"error":"origin not allowed"})"},
        // unknown commands and argument errors, with the texts the page's promise rejects with
        Exchange{R"({"origin":"zu://app","op":"invoke","command":"self_destruct"})",
                 R"({"ok":false,"error":"unknown command `self_destruct`"})"},
        Exchange{R"({"origin":"zu://app","op":"invoke","command":"expand","args":[1]})",
                 R"({"ok":false,"error":"invalid args `args` for command `expand`: invalid type: array, expected an object"})"},
        Exchange{R"({"origin":"zu://app","op":"invoke","command":"expand","args":{"page":3}})",
                 R"({"ok":false,"error":"invalid args `page` for command `expand`: invalid type: number, expected a string or null"})"},
        Exchange{R"({"origin":"zu://app","op":"invoke","command":"fit_popover","args":{"height":"tall"}})",
                 R"({"ok":false,"error":"invalid args `height` for command `fit_popover`: invalid type: string, expected a number"})"},
        Exchange{R"({"origin":"zu://app","op":"invoke","command":"set_tray_state","args":{}})",
                 R"({"ok":false,"error":"invalid args `label` for command `set_tray_state`: missing field `label`"})"},
        Exchange{R"({"origin":"zu://app","op":"open_url","url":"file:///etc/passwd"})",
                 R"({"ok":false,"error":"url not allowed: file:///etc/passwd"})"},
        // a reply never carries what is not UTF-8 as it is
        Exchange{"{\"origin\":\"zu://app\",\"op\":\"open_url\",\"url\":\"http://x/\xc3\"}",
                 R"({"ok":false,"error":"malformed message"})"}));

TEST_F(AppTest, RepliesCarryTheCommandsErrorTextEscaped) {
  start();
  const std::string reply = app.on_page_message(
      message({{"origin", "zu://app"}, {"op", "invoke"}, {"command", "a\"b\n\xe2\x80\xa8"}}));
  EXPECT_EQ(json::parse(reply), (json{{"ok", false}, {"error", "unknown command `a\"b\n\xe2\x80\xa8`"}}));
  EXPECT_EQ(reply.find('\n'), std::string::npos);
}

TEST(DeliveryScript, CarriesNameAndPayloadAsLiteralsOnly) {
  const std::string script =
      delivery_script("zu-node:navigate\"); alert(1); (\"", json("</script>\u2028'\"\\ \xc3\xa9 ok"));
  EXPECT_EQ(script,
            "window.__ZU_SHELL__&&window.__ZU_SHELL__.deliver(\"zu-node:navigate\\\"); alert(1); (\\\"\","
            "\"</script>\\u2028'\\\"\\\\ \\u00e9 ok\");");
  EXPECT_EQ(delivery_script("zu-node:morph-end", "main"),
            "window.__ZU_SHELL__&&window.__ZU_SHELL__.deliver(\"zu-node:morph-end\",\"main\");");
  // text that is not UTF-8 cannot break out either
  EXPECT_NE(delivery_script("e", json(std::string("\xff\"x"))).find("\\ufffd\\\"x"), std::string::npos);
}

}  // namespace
}  // namespace zu::test
