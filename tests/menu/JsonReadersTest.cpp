// The saved game and the properties refuse a deeply nested document with the reason, and compose
// that reason without walking the value.
#include <gtest/gtest.h>

#include <string>

#include "menu/Properties.h"
#include "menu/SavedGame.h"

namespace varnok {
namespace {

std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReaders, DeepDocumentsAreRefusedWithTheReason) {
    const std::string deep = Nested(80'000);
    std::string error;
    // A field of the wrong kind quotes its value in the message: here it would be 80,000 levels.
    EXPECT_FALSE(Properties::FromJson(R"({"minver":)" + deep + "}", &error));
    EXPECT_EQ(error, "the document is nested deeper than 64 levels");
    error.clear();
    EXPECT_FALSE(SavedGame::FromJson(R"({"version":1,"scene":"SchieberScene","partieStiche":)" + deep + "}", &error));
    EXPECT_EQ(error, "nested deeper than 64 levels");
    // Shallow, the same wrong field is still told as before.
    EXPECT_FALSE(Properties::FromJson(R"({"minver":[[1]]})", &error));
    EXPECT_EQ(error, R"(field "minver" is not a whole number: [[1]])");
}

}  // namespace
}  // namespace varnok
