// The trick's tints come from the winner the rules recorded, drawn by the table.
#include <gtest/gtest.h>

#include "rules/RoundTable.h"
#include "table/StichTints.h"

#include <set>

#include "authority/MessageTable.h"
#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scene/SceneObject.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/CardController.h"
#include "table/TableScene.h"

namespace varnok {
namespace {

struct TintRecorder : Card {
    using Card::Card;
    int losing = 0, normal = 0, bock = 0;
    void SetNormalTint() override { ++normal; losing = 0; }
    void SetLosingTint() override { ++losing; }
    void SetBockMark(bool shown) override { bock += shown; }
};

struct TintTable : RoundTable {
    TintTable(bool winnerSetting, bool bockSetting) : RoundTable(0, 1), winner(winnerSetting), bockTick(bockSetting) {}
    bool ShowWinnerCardSetting() const override { return winner; }
    bool ShowBockCardTickSetting() const override { return bockTick; }
    bool IsBockCard(const Card& card) override { return card.name() == "b50"; }
    bool winner, bockTick;
};

struct TintCase {
    const char* name;
    bool winnerSetting;
    bool bockSetting;
    int cardsPlayed;
    std::vector<int> losing;  // per card in play order
    std::vector<int> bock;    // ticks received, one per drawing while the trick is open
};

class StichTintsTest : public ::testing::TestWithParam<TintCase> {};

// Trump "a", b06 led by seat 0, then b50 (wins), b07, b08.
TEST_P(StichTintsTest, FromTheWinner) {
    const TintCase& c = GetParam();
    TintTable table(c.winnerSetting, c.bockSetting);
    CardDesk desk(0, "SchieberScene", [](CardId id) { return std::make_unique<TintRecorder>(id); }, 1);
    Spiel spiel(table.Players(), &desk, true, true);
    spiel.trumpfColor = spiel.originalTrumpfColor = TrumpfCode::Color(0);
    spiel.InitNewStich();
    Stich& stich = spiel.stiche.back();
    std::vector<TintRecorder*> cards;
    const char* names[] = {"b06", "b50", "b07", "b08"};
    for (int i = 0; i < c.cardsPlayed; ++i) {
        auto* card = static_cast<TintRecorder*>(desk.GetCardByName(names[i]));
        card->playerNumber = i;
        stich.AddCard(card);
        stich.ShowWinnerCard(stich.GetWinnerPlayer());
        StichTints::Show(stich, table);
        cards.push_back(card);
    }
    EXPECT_EQ(stich.winnerPlayer, c.cardsPlayed == 1 ? 0 : 1);
    for (int i = 0; i < c.cardsPlayed; ++i) {
        EXPECT_EQ(cards[i]->losing, c.losing[i]) << names[i];
        EXPECT_GE(cards[i]->normal, 1) << names[i] << " is reset to its normal tint first";
        EXPECT_EQ(cards[i]->bock, c.bock[i]) << names[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StichTintsTest,
    ::testing::Values(TintCase{"OpenTrickPlain", false, false, 3, {0, 0, 0}, {0, 0, 0}},
                      TintCase{"CompleteTrickTintsLosers", false, false, 4, {1, 0, 1, 1}, {0, 0, 0, 0}},
                      TintCase{"OpenTrickWhenAsked", true, false, 3, {1, 0, 1}, {0, 0, 0}},
                      TintCase{"LedCardAloneWins", true, false, 1, {0}, {0}},
                      TintCase{"BockTickWhileOpen", false, true, 3, {0, 0, 0}, {0, 2, 0}},
                      TintCase{"NoBockTickOnCompleteTrick", false, true, 4, {1, 0, 1, 1}, {0, 2, 0, 0}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// On the table a complete trick's winning card lies over the other three, wherever in the trick
// it was played (the later cards would otherwise cover it).
TEST(StichTintsOnTheTable, TheWinningCardLiesOverTheOthers) {
    FrameLoop loop;
    Preferences preferences;
    Localisation texts;
    TableSceneOptions options;
    options.seed = 4;
    options.computerSeat0 = true;
    TableScene table(loop, preferences, texts, options);
    table.Parts().record.enabled = false;
    GameController& client = table.Client();
    table.Parts().trumpfDialog.onShow = [&] {
        loop.Delay(0.0, [&] { client.OnTrumpfChoose(client.ComputerTrumpfChoice()); });
    };
    std::set<int> winnerPlaces;
    int checked = 0;
    table.afterMessage = [&](int number, const std::string&) {
        if (number != static_cast<int>(MessageType::StichPoints)) return;
        const Stich& stich = table.Board().CurrentSpiel()->stiche.back();
        ASSERT_TRUE(stich.IsComplete());
        const int winner = (stich.winnerPlayer - stich.vorhandPlayer + 8) % 4;
        const int top = table.TableCard(stich.cards[winner]->id).Object().SortingOrder();
        for (int i = 0; i < 4; ++i)
            if (i != winner) EXPECT_GT(top, table.TableCard(stich.cards[i]->id).Object().SortingOrder()) << i;
        winnerPlaces.insert(winner);
        ++checked;
    };
    Subscription touches = loop.OnFrame([&](float) {
        if (client.CurrentState() == State::WaitingForTouch || client.CurrentState() == State::ReadyToStart)
            client.ScreenTouched();
    });
    ASSERT_TRUE(loop.AdvanceUntil([&] { return checked >= 27; }, 2000.0));
    EXPECT_EQ(winnerPlaces.size(), 4u) << "the winner came from every place in the trick";
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// The own card is drawn into the trick before the authority relays it: the winner and the marks
// shown then must be those of the trick once it holds the card, in every mode, for every card
// that could come and at every place in the trick.
TEST(StichTintsOnItsWay, AreTheMarksOfTheTrickThatTakesTheCard) {
    TintTable table(/*winnerSetting=*/true, /*bockSetting=*/false);
    CardDesk desk(0, "SchieberScene", [](CardId id) { return std::make_unique<TintRecorder>(id); }, 1);
    const char* led[] = {"c20", "c50", "a08"};
    int checked = 0;
    for (const char* mode : {"a", "c", "o", "u"}) {
        for (int laid = 0; laid <= 3; ++laid) {
            Spiel spiel(table.Players(), &desk, true, true);
            spiel.trumpfColor = spiel.originalTrumpfColor = TrumpfCode::FromText(mode);
            spiel.InitNewStich();
            Stich& stich = spiel.stiche.back();
            for (int i = 0; i < laid; ++i) {
                Card* card = desk.GetCardByName(led[i]);
                card->playerNumber = (2 + i) % 4;
                stich.AddCard(card);
                stich.ShowWinnerCard(stich.GetWinnerPlayer());
            }
            const int seat = (2 + laid) % 4;
            for (int id = 0; id < CARD_COUNT; ++id) {
                Card* coming = desk.GetCard(static_cast<CardId>(id));
                if (stich.HasCard(coming->id)) continue;
                const int winnerShown = stich.WinnerPlayerWith(coming->id, seat);
                StichTints::ShowWith(stich, *coming, seat, table);
                std::vector<int> shown;
                for (Card* c : stich.cards) shown.push_back(static_cast<TintRecorder*>(c)->losing);
                shown.push_back(static_cast<TintRecorder*>(coming)->losing);

                Stich taken = stich;
                coming->playerNumber = seat;
                taken.AddCard(coming);
                taken.ShowWinnerCard(taken.GetWinnerPlayer());
                spiel.playedMask &= ~Bit(coming->id);  // the probe leaves the round as it was
                EXPECT_EQ(winnerShown, taken.winnerPlayer) << mode << " " << laid << " " << coming->name();
                StichTints::Show(taken, table);
                std::vector<int> after;
                for (Card* c : taken.cards) after.push_back(static_cast<TintRecorder*>(c)->losing);
                EXPECT_EQ(shown, after) << mode << " " << laid << " " << coming->name();
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 4 * (36 + 35 + 34 + 33));
}

}  // namespace
}  // namespace varnok
