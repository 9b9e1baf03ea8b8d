// The form and JSON readers: what they keep, what they refuse, and their limits.
#include <gtest/gtest.h>

#include "web/Glicko.h"
#include "web/Readers.h"

namespace varnok::web {
namespace {

TEST(FormReader, DecodesFields) {
    Form form;
    ASSERT_TRUE(ReadForm("pid=12&message=Anna+l%C3%A4dt+ein%2C+Raum%201&empty=&flag", form).ok);
    EXPECT_EQ(form.Get("pid"), "12");
    EXPECT_EQ(form.Get("message"), "Anna l\xC3\xA4" "dt ein, Raum 1");
    EXPECT_EQ(form.Get("empty"), "");
    EXPECT_EQ(form.Get("flag"), "");
    EXPECT_FALSE(form.Get("missing"));
    ASSERT_TRUE(ReadForm("", form).ok);
    EXPECT_TRUE(form.fields.empty());
}

TEST(FormReader, RefusesBadOrOversizedForms) {
    const FormLimits limits{64, 3, 8, 16};
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"bad escape", "a=%zz"},
        {"cut escape", "a=%4"},
        {"escape at the end", "a=%"},
        {"repeated field", "a=1&a=2"},
        {"no name", "=1"},
        {"too many fields", "a=1&b=2&c=3&d=4"},
        {"long name", "abcdefghi=1"},
        {"long value", "a=" + std::string(17, 'v')},
        {"long value once decoded", [] { std::string b = "a="; for (int i = 0; i < 17; ++i) b += "%41"; return b; }()},
        {"too large", std::string(65, 'a')},
    };
    for (const auto& [what, body] : cases) {
        Form form;
        const auto result = ReadForm(body, form, limits);
        EXPECT_FALSE(result.ok) << what;
        EXPECT_FALSE(result.error.empty()) << what;
    }
}

TEST(JsonReader, RefusesBeyondItsLimitsBeforeParsing) {
    const JsonLimits limits{256, 3, 10, 8};
    nlohmann::json value;
    EXPECT_TRUE(ReadJson(R"({"a":[1,2,{"b":"short"}]})", value, limits).ok);
    EXPECT_EQ(value["a"][2]["b"], "short");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"too deep", "[[[[1]]]]"},
        {"too many values", "[1,2,3,4,5,6,7,8,9,10,11]"},
        {"long string", R"(["123456789"])"},
        {"long key", R"({"123456789":1})"},
        {"too large", "[" + std::string(300, ' ') + "]"},
        {"not JSON", "{"},
        {"trailing text", "{} x"},
    };
    for (const auto& [what, text] : cases) {
        const auto result = ReadJson(text, value, limits);
        EXPECT_FALSE(result.ok) << what;
        EXPECT_FALSE(result.error.empty()) << what;
    }
    // A bracket inside a string is no nesting.
    EXPECT_TRUE(ReadJson(R"(["[[[[", "]\"["])", value, limits).ok);
}

TEST(IntegerField, TakesWholeNumbersInRangeOnly) {
    EXPECT_EQ(IntegerField("0", 0, 12), 0);
    EXPECT_EQ(IntegerField("12", 0, 12), 12);
    EXPECT_EQ(IntegerField("-5", -10, 0), -5);
    for (const char* bad : {"", "13", "-1", "+1", "01", "-0", "1.0", " 1", "1 ", "0x1", "99999999999999999999999"})
        EXPECT_FALSE(IntegerField(bad, 0, 12)) << bad;
}

// The worked example of the Glicko-2 paper.
TEST(Glicko, MatchesThePublishedExample) {
    const Rating after = UpdateRating({1500, 200, 0.06}, {{{1400, 30, 0.06}, 1}, {{1550, 100, 0.06}, 0}, {{1700, 300, 0.06}, 0}});
    EXPECT_NEAR(after.rating, 1464.06, 0.01);
    EXPECT_NEAR(after.deviation, 151.52, 0.01);
    EXPECT_NEAR(after.volatility, 0.05999, 0.00001);
}

}  // namespace
}  // namespace varnok::web
