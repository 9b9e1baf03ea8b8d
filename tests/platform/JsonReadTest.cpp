// Outside JSON is read with a depth limit: a deep document is refused while it is read, never
// built, and says why; everything we write stays far inside the limit.
#include <gtest/gtest.h>

#include <string>

#include "platform/JsonRead.h"
#include "platform/Preferences.h"

namespace varnok {
namespace {

std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonRead, TheDepthIsLimitedAndEveryFaultTellsItsKind) {
    struct Case {
        std::string text;
        JsonFault fault;
    };
    const Case cases[] = {
        {Nested(JSON_MAX_DEPTH), JsonFault::None},
        {Nested(JSON_MAX_DEPTH + 1), JsonFault::TooDeep},
        {R"({"a":{"b":)" + Nested(JSON_MAX_DEPTH - 2) + "}}", JsonFault::None},
        {R"({"a":{"b":)" + Nested(JSON_MAX_DEPTH - 1) + "}}", JsonFault::TooDeep},
        // Far too deep for the stack of any recursive walk, and unfinished.
        {std::string(1'000'000, '['), JsonFault::TooDeep},
        {R"({"x":)" + Nested(100'000) + R"(,"y":0})", JsonFault::TooDeep},
        {R"({"a":)", JsonFault::Syntax},
        {R"({"a":1} trailing)", JsonFault::Syntax},
        {"", JsonFault::Syntax},
    };
    for (const Case& c : cases) {
        nlohmann::json plain;
        nlohmann::ordered_json ordered;
        const std::string shown = c.text.substr(0, 40);
        EXPECT_EQ(ReadJson(c.text, plain), c.fault) << shown;
        EXPECT_EQ(ReadJson(c.text, ordered), c.fault) << shown;
        EXPECT_EQ(plain.is_discarded(), c.fault != JsonFault::None) << shown;
    }
}

TEST(JsonRead, WhatIsReadIsTheWholeDocument) {
    nlohmann::ordered_json value;
    ASSERT_EQ(ReadJson(R"({"z":[1,{"y":"ü"}],"a":null,"n":-3.5})", value), JsonFault::None);
    EXPECT_EQ(value.dump(), R"({"z":[1,{"y":"ü"}],"a":null,"n":-3.5})");
    EXPECT_EQ(ReadJson("[1,2]", value, 1), JsonFault::None);
    EXPECT_EQ(ReadJson("[[1],2]", value, 1), JsonFault::TooDeep);
}

TEST(JsonRead, ADeepPreferencesFileIsRefusedWithItsReason) {
    std::string error;
    const std::string deep = R"({"version":1,"values":{"MyName":"A","x":)" + Nested(200'000) + "}}";
    EXPECT_FALSE(Preferences::ParseJson(deep, &error));
    EXPECT_EQ(error, "nested deeper than 64 levels");
    const auto good = Preferences::ParseJson(R"({"version":1,"values":{"MyName":"A","x":[[1]]}})", &error);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->count("MyName"), 1u);
}

}  // namespace
}  // namespace varnok
