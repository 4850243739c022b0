// The JSON reader's nesting limit and the excerpts that one-line errors quote.
#include <gtest/gtest.h>

#include "platform/core/json_file.h"

namespace sh {
namespace {

TEST(JsonFile, NestingIsCountedOutsideStringsUpToTheLimit) {
    const std::string at100 = std::string(100, '[') + std::string(100, ']');
    const std::string at101 = "\n  " + std::string(101, '[') + std::string(101, ']');
    struct Case {
        std::string text;
        std::optional<std::string> at;
    };
    const Case cases[] = {
        {at100, std::nullopt},
        {at101, "line 2, column 103"},
        {"{\"a\": \"" + std::string(500, '[') + "\"}", std::nullopt},  // brackets in a string
        {"[\"\\\"" + std::string(500, '{') + "\"]", std::nullopt},     // after an escaped quote
        {std::string(300, ']') + at100, std::nullopt},                 // stray closers never go below 0
        {std::string(101, '{'), "line 1, column 101"},                 // not JSON, still too deep
    };
    for (const Case& c : cases) EXPECT_EQ(jsonTooDeepAt(c.text), c.at) << c.text.substr(0, 40);
    EXPECT_NO_THROW(parseJsonText(at100, "x.json"));
    EXPECT_THROW(parseJsonText(at101, "x.json"), DataError);
    EXPECT_NO_THROW(parseJsonText(at101, "scene.json", Nesting::Unlimited));
}

TEST(JsonFile, TheParsersQuoteIsCutToAnExcerpt) {
    // An unterminated string quotes itself whole in the parser's message.
    try {
        parseJsonText("{\"a\": \"" + std::string(5000, 'x') + "\x01", "long.json");
        ADD_FAILURE() << "parsed";
    } catch (const DataError& e) {
        const std::string msg = e.what();
        EXPECT_EQ(msg.rfind("long.json: not valid JSON: ", 0), 0u) << msg;
        EXPECT_NE(msg.find("last read: '\"xxxx"), std::string::npos) << msg;
        EXPECT_NE(msg.find("...'"), std::string::npos) << msg;
        EXPECT_LT(msg.size(), 300u) << msg;
    }
}

TEST(JsonFile, ExcerptsAreShortEscapedAndMarkedWhenCut) {
    struct Case {
        std::string text, excerpt;
    };
    const Case cases[] = {
        {"short", "short"},
        {std::string(60, 'a'), std::string(60, 'a')},
        {std::string(61, 'a'), std::string(60, 'a') + "..."},
        {"tab\there\x01\x7f", "tab\\x09here\\x01\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},           // whole UTF-8 characters stay
        {"bad \xff\xc3 utf8 \xc2\x85", "bad \\xff\\xc3 utf8 \\xc2\\x85"},   // broken ones and C1 controls do not
        {std::string(59, 'a') + "\xc3\xa9", std::string(59, 'a') + "..."},  // a character the cut would split
    };
    for (const Case& c : cases) EXPECT_EQ(textExcerpt(c.text), c.excerpt);
    EXPECT_EQ(jsonExcerpt(nlohmann::json::parse(std::string(1000, '[') + std::string(1000, ']'))),
              "a list nested deeper than 100 levels");
    EXPECT_EQ(jsonExcerpt(nlohmann::json("a\nb")), "\"a\\nb\"");
}

}  // namespace
}  // namespace sh
