// The computer trump choice: mode scores, the Schieber decision and the Coiffeur rows.
#include <gtest/gtest.h>

#include "PlayersTestSupport.h"
#include "players/AITrumpf.h"

namespace varnok {
namespace {

using testing::Cards;

// A round dealt with only the deciding seat's hand (seat 1, the seat after dealer 0).
struct Choice {
    explicit Choice(const std::string& hand, int gameType = 0) : sit(gameType, 1) {
        sit.NewRound({0, Cards(hand), 0, 0}, 0);
    }
    std::string Ask() { return AITrumpf::SetTrumpfColor(*sit.table.seats[1], sit.board); }
    int Score(std::string_view key) {
        auto m = AITrumpf::ScoreHand(*sit.table.seats[1], IsCoiffeur(sit.table.gameType));
        for (int i = 0; i < m.count; ++i)
            if (m.keys[i] == key) return m.scores[i];
        return -1;
    }
    AISituation sit;
};

TEST(AITrumpfScores, ColourUndenufeAndObenabe) {
    Choice strong("b06 b09 b20 b50 a50 c50 d07 d08 c07");
    EXPECT_EQ(strong.Score("b"), 58 + 28 + 23 + 16 + 6 + 6);
    Choice noDiamonds("b06 b09 b20 b50 a50 c50 c07 c08 a07");
    EXPECT_EQ(noDiamonds.Score("d"), 0) << "side aces count only with a card of the colour";
    Choice low("a06 a07 a08 b07 c20 c30 d40 d50 b50");
    EXPECT_EQ(low.Score("u"), 35) << "70 halved below 80";
    Choice lowCoiffeur("a06 a07 a08 b07 c20 c30 d40 d50 b50", GAME_TYPE_COIFFEUR);
    EXPECT_EQ(lowCoiffeur.Score("u"), 70);
    EXPECT_EQ(lowCoiffeur.Score("us"), -1) << "no Slalom in Coiffeur";
}

TEST(AITrumpfSchieber, Decisions) {
    struct Case {
        std::string hand;
        bool only3Colors;
        int schiebePlayer;
        std::string expected;
    };
    const Case cases[] = {
        {"b06 b09 b20 b50 a50 c50 d07 d08 c07", true, -1, "b"},
        // Equal scores: the earlier colour.
        {"a20 a09 a50 a10 c20 c09 c50 c10 b06", false, -1, "a"},
        // 112 with four cards and equal factors.
        {"a20 a06 a07 a08 b50 c30 c40 d30 d40", false, -1, "a"},
        // 108 with three cards in four colours: pass.
        {"a20 a09 a06 b50 c30 c40 d30 d40 b30", false, -1, "X"},
        // ... in three colours with the jack: choose.
        {"a20 a09 a06 b50 b30 b40 c30 c40 c10", false, -1, "a"},
        // After the partner passed even the weakest hand chooses.
        {"a06 a07 b08 b10 c07 c08 d06 d07 d08", false, 3, "u"},
    };
    for (const Case& c : cases) {
        Choice choice(c.hand);
        choice.sit.board.only3Colors = c.only3Colors;
        choice.sit.spiel().schiebePlayer = c.schiebePlayer;
        const std::string t = choice.Ask();
        if (c.schiebePlayer >= 0) {
            EXPECT_NE(t, "X") << c.hand;
            EXPECT_EQ(choice.sit.spiel().schiebePlayer, c.schiebePlayer);
        } else {
            EXPECT_EQ(t, c.expected) << c.hand;
            EXPECT_EQ(choice.sit.spiel().schiebePlayer, t == "X" ? 1 : -1) << "a pass marks the round";
        }
    }
}

TEST(AITrumpfSchieber, FourLowCardsChooseUndenufeWhenItIsOffered) {
    Choice offered("a06 b06 c06 d06 a30 b40 c20 d10 a40", 2);
    EXPECT_EQ(offered.Ask(), "u");
    Choice closed("a06 b06 c06 d06 a30 b40 c20 d10 a40", 0);
    EXPECT_NE(closed.Ask(), "u");
}

TEST(AITrumpfSchieber, HigherFactorsWeighTheChoice) {
    // Game type 1 doubles a and c; a strong b hand with a weaker a still goes by the weighted value.
    Choice choice("b20 b09 b50 b10 b06 a20 a09 a07 c50", 1);
    choice.sit.board.only3Colors = false;
    EXPECT_EQ(choice.Score("b"), 58 + 28 + 23 + 16 + 16 + 6);
    EXPECT_EQ(choice.Score("a"), 58 + 28 + 16 + 6 + 6);
    // (1 + 1/10) * 147 = 161 against (1 + 2/10) * 114 = 136.
    EXPECT_EQ(choice.Ask(), "b");
}

TEST(AITrumpfCoiffeur, PassesFirstThenTakesTheWeightedRow) {
    Choice choice("a06 a07 a09 a20 b30 b50 c50 d30 d40", GAME_TYPE_COIFFEUR);
    choice.sit.board.colorFactors = {0, 2, 3, 4, 5, 6, 7, 8, 0, 0};  // row a played
    EXPECT_EQ(choice.Ask(), "X");
    EXPECT_TRUE(choice.sit.spiel().coiffeurHasGeschoben[1]);
    // Asked again: b 45 x 98 beats o 60 x 56, d 44 x 70 and the rest.
    EXPECT_EQ(choice.Ask(), "b");
}

TEST(AITrumpfCoiffeur, StrongHandGoesToRowEight) {
    Choice choice("b06 b09 b20 b50 a50 c50 d07 d08 c07", GAME_TYPE_COIFFEUR);
    EXPECT_EQ(choice.Ask(), "8b");
    choice.sit.board.colorFactors = {1, 2, 3, 4, 5, 6, 7, 0, 0, 0};
    EXPECT_EQ(choice.Ask(), "7b");
}

TEST(AITrumpfCoiffeur, NoRowLeftPassesWithoutMarking) {
    Choice choice("b06 b09 b20 b50 a50 c50 d07 d08 c07", GAME_TYPE_COIFFEUR);
    choice.sit.board.colorFactors.assign(10, 0);
    EXPECT_EQ(choice.Ask(), "X");
    EXPECT_FALSE(choice.sit.spiel().coiffeurHasGeschoben[1]);
}

TEST(AITrumpfFactors, PositionsInTheModeList) {
    FixedAITable schieber(nullptr, 3);
    EXPECT_EQ(AITrumpf::GetTrumpfFactor("u", schieber), 3);
    EXPECT_EQ(AITrumpf::GetTrumpfFactor("os", schieber), 0);
    EXPECT_EQ(AITrumpf::GetTrumpfFactor("7a", schieber), 1) << "not in the list";
    EXPECT_EQ(AITrumpf::GetTrumpfFactor("s", schieber), 0) << "past the end of the factors";
    EXPECT_EQ(AITrumpf::GetCoiffeurTrumpfFactor("u", CardDesk::COIFFEUR_CARD_COLORS), 5);
    EXPECT_EQ(AITrumpf::GetCoiffeurTrumpfFactor("x", CardDesk::COIFFEUR_CARD_COLORS), 1);
}

}  // namespace
}  // namespace varnok
