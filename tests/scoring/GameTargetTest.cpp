// What a bare target number means at a table, and the bounds a new game is begun with.
#include "scoring/GameTarget.h"

#include <gtest/gtest.h>

#include "ScoreBoardFixture.h"
#include "platform/PreferenceKeys.h"
#include "rules/Types.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok::test {
namespace {

using Kind = GameTarget::Kind;

TEST(GameTargetTest, TheKindFollowsTheVariantAndTheStoredChoice) {
    struct Case {
        int gameType, targetType;
        Kind kind;
    };
    const Case cases[] = {
        {0, 0, Kind::Points}, {0, 1, Kind::Rounds}, {3, 0, Kind::Points}, {3, 1, Kind::Rounds},
        {GAME_TYPE_SCHIEBER_MAX, 1, Kind::Rounds},
        // Any choice but 0 is a number of rounds, as the board always read it.
        {2, 7, Kind::Rounds},
        // Coiffeur carries its creator's Schieber target along, of either kind.
        {GAME_TYPE_COIFFEUR, 0, Kind::Points}, {GAME_TYPE_COIFFEUR, 1, Kind::Rounds},
        // A Differenzler game lasts a number of rounds whatever was chosen for Schieber.
        {GAME_TYPE_DIFFERENZLER, 0, Kind::Games}, {GAME_TYPE_DIFFERENZLER, 1, Kind::Games},
    };
    for (const Case& c : cases) {
        const GameTarget target = GameTarget::Of(c.gameType, c.targetType, 37);
        EXPECT_EQ(target, (GameTarget{c.kind, 37})) << c.gameType << "/" << c.targetType;
        EXPECT_EQ(target.CountsRounds(), c.kind != Kind::Points) << c.gameType << "/" << c.targetType;
    }
}

TEST(GameTargetTest, EachKindHasItsStoredKeyAndBounds) {
    struct Case {
        GameTarget target;
        std::string_view key;
        bool inRange;
    };
    const Case cases[] = {
        {{Kind::Points, 99}, "TargetPoints", false},   {{Kind::Points, 100}, "TargetPoints", true},
        {{Kind::Points, 100000}, "TargetPoints", true}, {{Kind::Points, 100001}, "TargetPoints", false},
        {{Kind::Rounds, 3}, "TargetRounds", false},     {{Kind::Rounds, 4}, "TargetRounds", true},
        {{Kind::Rounds, 1000}, "TargetRounds", true},   {{Kind::Rounds, 1001}, "TargetRounds", false},
        {{Kind::Games, 1}, "TargetGames", false},       {{Kind::Games, 2}, "TargetGames", true},
        {{Kind::Games, 1000}, "TargetGames", true},     {{Kind::Games, 1001}, "TargetGames", false},
        // A number that is a fine count of rounds is no points target, and the other way round.
        {{Kind::Points, 8}, "TargetPoints", false},     {{Kind::Rounds, 2500}, "TargetRounds", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameTarget::StoredKey(c.target.kind).name, c.key) << c.target.value;
        EXPECT_EQ(c.target.InRange(), c.inRange) << c.key << " " << c.target.value;
    }
}

struct StoredTargets : BoardTable, ::testing::Test {};

// One store, three tables: each reads the number its kind is stored under.
TEST_F(StoredTargets, EachBoardReadsTheNumberOfItsKind) {
    prefs.Set(Keys::TARGET_POINTS, 2500);
    prefs.Set(Keys::TARGET_ROUNDS, 6);
    prefs.Set(Keys::TARGET_GAMES, 12);
    struct Case {
        int targetType;
        ScoreBoardSettings::Kind board;
        GameTarget target;
    };
    using B = ScoreBoardSettings::Kind;
    const Case cases[] = {
        {0, B::Schieber, {Kind::Points, 2500}},   {1, B::Schieber, {Kind::Rounds, 6}},
        {0, B::Coiffeur, {Kind::Points, 2500}},   {1, B::Coiffeur, {Kind::Rounds, 6}},
        {0, B::Differenzler, {Kind::Games, 12}}, {1, B::Differenzler, {Kind::Games, 12}},
    };
    for (const Case& c : cases) {
        prefs.Set(Keys::TARGET_TYPE, c.targetType);
        const auto board = ScoreBoardModel::ForSettings(Settings(c.board));
        EXPECT_EQ(board->target, c.target) << static_cast<int>(c.board) << "/" << c.targetType;
        EXPECT_EQ(board->targetType, c.targetType) << "the stored choice is kept with every variant";
        EXPECT_EQ(ScoreBoardSettings::StoredTarget(prefs, board->gameType), c.target);
    }
}

// A board made from settings whose target kind does not fit its variant reads it as that
// variant's kind; a target set later takes the Schieber choice along.
TEST_F(StoredTargets, TheBoardKeepsTheKindAndTheChoiceTogether) {
    ScoreBoardSettings settings;
    settings.targetType = 1;
    settings.target = {Kind::Points, 8};
    EXPECT_EQ(ScoreBoardModel::ForSettings(settings)->target, (GameTarget{Kind::Rounds, 8}));

    settings.kind = ScoreBoardSettings::Kind::Differenzler;
    const auto differenzler = ScoreBoardModel::ForSettings(settings);
    EXPECT_EQ(differenzler->target, (GameTarget{Kind::Games, 8}));
    differenzler->SetTarget(differenzler->settings.TargetOf(10));
    EXPECT_EQ(differenzler->target, (GameTarget{Kind::Games, 10}));
    EXPECT_EQ(differenzler->targetType, 1) << "a Differenzler target leaves the Schieber choice alone";
    differenzler->SetTarget({Kind::Points, 9});
    EXPECT_EQ(differenzler->target, (GameTarget{Kind::Games, 9})) << "its game always counts rounds";

    const auto schieber = ScoreBoardModel::ForSettings({});
    schieber->SetTarget({Kind::Rounds, 5});
    EXPECT_EQ(schieber->targetType, 1);
    schieber->SetTarget({Kind::Points, 1500});
    EXPECT_EQ(schieber->targetType, 0);
}

}  // namespace
}  // namespace varnok::test
