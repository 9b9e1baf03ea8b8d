// A seat's colour letters: what Has answers after letters come, go and are cleared.
#include <gtest/gtest.h>

#include "rules/Types.h"

namespace varnok {
namespace {

TEST(ColorLetters, HasFollowsAddEraseAndClear) {
    ColorLetters letters("aca");
    EXPECT_TRUE(letters.Has('a'));
    EXPECT_TRUE(letters.Has('c'));
    EXPECT_FALSE(letters.Has('b'));
    // A repeated letter stays held until its last copy goes.
    letters.Erase(0);
    EXPECT_EQ(letters, "ca");
    EXPECT_TRUE(letters.Has('a'));
    letters.Erase(1);
    EXPECT_EQ(letters, "c");
    EXPECT_FALSE(letters.Has('a'));
    EXPECT_TRUE(letters.Has('c'));
    letters.clear();
    EXPECT_FALSE(letters.Has('c'));
    letters += 'd';
    EXPECT_TRUE(letters.Has('d'));
    EXPECT_FALSE(letters.Has('c'));
}

TEST(ColorLetters, LettersOutsideAToZAreFoundToo) {
    ColorLetters letters("X");
    letters += '7';
    EXPECT_TRUE(letters.Has('X'));
    EXPECT_TRUE(letters.Has('7'));
    EXPECT_FALSE(letters.Has('x'));
    EXPECT_FALSE(letters.Has('8'));
    letters.Erase(0);
    EXPECT_FALSE(letters.Has('X'));
    EXPECT_TRUE(letters.Has('7'));
}

}  // namespace
}  // namespace varnok
