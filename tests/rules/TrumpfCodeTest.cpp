// The compact trump code: reading and writing the text codes, and the Slalom turn.
#include <gtest/gtest.h>

#include "rules/Types.h"

namespace varnok {
namespace {

// Reads text codes into a TrumpfCode and checks its fields, the text written back, the turn to the
// next trick and the trump colour test. A code is a letter a to d, o or u, or os or us for Slalom,
// and the single letters may carry a row digit 7 or 8. Modes without a trump colour hold color -1,
// and a code without a digit holds row 0.
struct CodeCase {
    const char* text;
    TrumpfCode::Mode mode;
    int color;
    bool bottomUp;
    int row;
    char letter;
};

class TrumpfCodeText : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TrumpfCodeText, ReadsAndWritesBack) {
    const CodeCase& c = GetParam();
    const TrumpfCode code = TrumpfCode::FromText(c.text);
    EXPECT_EQ(code.mode, c.mode);
    EXPECT_EQ(code.color, c.color);
    EXPECT_EQ(code.bottomUp, c.bottomUp);
    EXPECT_EQ(code.row, c.row);
    EXPECT_EQ(code.Letter(), c.letter);
    EXPECT_EQ(code.Text(), c.text);
    EXPECT_TRUE(IsTrumpfCode(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TrumpfCodeText,
    ::testing::Values(CodeCase{"a", TrumpfCode::COLOR, 0, false, 0, 'a'},
                      CodeCase{"d", TrumpfCode::COLOR, 3, false, 0, 'd'},
                      CodeCase{"o", TrumpfCode::OBENABE, -1, false, 0, 'o'},
                      CodeCase{"u", TrumpfCode::UNDENUFE, -1, true, 0, 'u'},
                      CodeCase{"os", TrumpfCode::SLALOM, -1, false, 0, 'o'},
                      CodeCase{"us", TrumpfCode::SLALOM, -1, true, 0, 'u'},
                      CodeCase{"7b", TrumpfCode::COLOR, 1, false, 7, 'b'},
                      CodeCase{"8u", TrumpfCode::UNDENUFE, -1, true, 8, 'u'}));

// Near misses must not be read as their valid part: 7 lacks a mode, 9a has no such row, 7os puts a
// row on Slalom and A is upper case.
TEST(TrumpfCode, TextsThatNameNoModeAreNone) {
    for (const char* text : {"", "s", "X", "e", "ab", "7", "9a", "7os", "oo", "A"}) {
        EXPECT_TRUE(TrumpfCode::FromText(text).IsNone()) << text;
        EXPECT_EQ(TrumpfCode::FromText(text).Text(), "") << text;
        EXPECT_FALSE(IsTrumpfCode(text)) << text;
    }
}

TEST(TrumpfCode, OnlySlalomTurnsForTheNextTrick) {
    EXPECT_EQ(TrumpfCode::FromText("os").Next().Text(), "us");
    EXPECT_EQ(TrumpfCode::FromText("us").Next().Text(), "os");
    EXPECT_EQ(TrumpfCode::FromText("os").Next().Next(), TrumpfCode::FromText("os"));
    for (const char* text : {"a", "o", "u", "7c"}) EXPECT_EQ(TrumpfCode::FromText(text).Next().Text(), text);
}

TEST(TrumpfCode, OnlyAColourModeHasATrumpColour) {
    const TrumpfCode c = TrumpfCode::FromText("c");
    EXPECT_TRUE(c.IsTrumpfColor(2));
    EXPECT_FALSE(c.IsTrumpfColor(1));
    // A colourless code stores -1 itself, so comparing the numbers alone would wrongly make -1
    // trump under o or u.
    EXPECT_FALSE(c.IsTrumpfColor(-1));
    for (const char* text : {"o", "u", "os", "us", ""})
        for (int color = -1; color < 4; ++color) EXPECT_FALSE(TrumpfCode::FromText(text).IsTrumpfColor(color)) << text;
    EXPECT_EQ(TrumpfCode::FromText("7c").WithoutRow(), c);
}

}  // namespace
}  // namespace varnok
