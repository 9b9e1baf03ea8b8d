// Command lines read through one flag table: every refusal says why, and nothing given twice is
// taken silently.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CommandLine.h"

namespace varnok {
namespace {

struct Parsed {
    std::optional<std::string> error;
    int count = 7;
    std::uint64_t seed = 0;
    bool loud = false, help = false;
    std::vector<std::string> sets, words;
    std::string join = "-";
};

Parsed Read(const std::vector<std::string>& args) {
    Parsed p;
    FlagTable flags;
    flags.Number("--count", &p.count, -3, 10)
        .Number<std::uint64_t>("--seed", &p.seed, 0, UINT64_MAX)
        .Switch("--loud", &p.loud)
        .Value("--set", [&](std::string_view v) -> std::optional<std::string> {
            p.sets.emplace_back(v);
            return std::nullopt;
        }, "--set needs KEY=VALUE")
        .Repeatable()
        .OptionalValue("--join", [&](std::string_view v) -> std::optional<std::string> {
            p.join = v;
            return std::nullopt;
        })
        .Words([&](std::string_view w) -> std::optional<std::string> {
            p.words.emplace_back(w);
            return std::nullopt;
        })
        .Stop("--help", &p.help);
    p.error = flags.Parse(args);
    return p;
}

TEST(CommandLine, EveryRefusalSaysWhy) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--count", "1", "--count", "2"}, "--count is given twice"},
        {{"--loud", "--loud"}, "--loud is given twice"},
        {{"--count"}, "--count needs a whole number from -3 to 10"},
        {{"--count", "11"}, "--count needs a whole number from -3 to 10"},
        {{"--count", "+1"}, "--count needs a whole number from -3 to 10"},
        {{"--count", "1x"}, "--count needs a whole number from -3 to 10"},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, "--seed needs a whole number from 0 to 18446744073709551615"},
        {{"--set"}, "--set needs KEY=VALUE"},
        {{"--quiet"}, "unknown argument \"--quiet\""},
        {{"-x"}, "unknown argument \"-x\""},
    };
    for (const auto& [args, error] : cases) EXPECT_EQ(Read(args).error.value_or("taken"), error) << args[0];
}

TEST(CommandLine, WhatIsGivenIsTakenInOrder) {
    const Parsed p = Read({"host", "--count", "-3", "--set", "a=1", "--join", "--set", "b=2", "--seed",
                           "18446744073709551615", "--loud", "other"});
    ASSERT_FALSE(p.error) << *p.error;
    EXPECT_EQ(p.count, -3);
    EXPECT_EQ(p.seed, UINT64_MAX);
    EXPECT_TRUE(p.loud);
    EXPECT_EQ(p.sets, (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(p.join, "") << "a flag after it is not its value";
    EXPECT_EQ(p.words, (std::vector<std::string>{"host", "other"}));
    EXPECT_EQ(Read({"--join", "10.0.0.2"}).join, "10.0.0.2");
    // Help ends the reading: what follows is neither read nor refused.
    const Parsed help = Read({"--count", "2", "--help", "--count", "junk"});
    EXPECT_FALSE(help.error);
    EXPECT_TRUE(help.help);
    EXPECT_EQ(help.count, 2);
}

}  // namespace
}  // namespace varnok
