// The carpet's marks in whole games: the trump player in yellow, the Coiffeur announcer in red,
// each keeping its mark beside the other; the trick-points counter with "ShowTickPoints".
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "GameTestSupport.h"
#include "authority/MessageCodecs.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok {
namespace {

TEST(CarpetMarksTest, ATrumpMarkAndAnAnnouncerMarkKeepEachOtherUnlessOnOneName) {
    test::HeadlessGame game(3);
    CarpetLabels& labels = game.session->Labels();
    const auto colours = [&] {
        std::string seen;
        for (int r = 0; r < 4; ++r) {
            const Color c = labels.NameLabel(r).GetColor();
            seen += c == Colors::YELLOW ? 'Y' : c == CarpetLabels::ANNOUNCER_RED ? 'R' : c == Colors::WHITE ? 'w' : '?';
        }
        return seen;
    };
    const struct {
        bool trumpf;  // else the announcer
        int position;
        const char* after;
    } steps[] = {
        {true, 1, "wYww"},  {false, 2, "wYRw"}, {true, 3, "wwRY"},
        {false, 3, "wwwR"},  // the same name: the later mark wins, the earlier red is cleared
        {true, -1, "wwwR"},  // -1 only clears the yellow
        {true, 0, "YwwR"},
    };
    for (const auto& step : steps) {
        if (step.trumpf) labels.ShowTrumpfPlayer(step.position);
        else labels.ShowCoiffeurAnsagePlayer(step.position);
        EXPECT_EQ(colours(), step.after) << (step.trumpf ? "trump " : "announcer ") << step.position;
    }
}

TEST(CarpetMarksTest, ACoiffeurGameMarksEachRoundsAnnouncerAndTrumpPlayer) {
    GameSessionOptions options;
    options.seed = 8;
    options.sceneName = "CoiffeurScene";
    options.watch = true;
    test::HeadlessGame game(options, {});
    CarpetLabels& labels = game.session->Labels();
    std::optional<msg::TrumpfSet> set;
    int checked = 0, apart = 0;
    game.session->Table().onMessage = [&](int number, const std::string& payload) {
        if (number != static_cast<int>(MessageType::TrumpfSet)) return;
        auto read = msg::TrumpfSet::Read(payload);
        ASSERT_TRUE(read) << payload;
        set = *read;
    };
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&]() -> bool {
            if (set) {
                // The message has been applied by the end of the frame it came in.
                EXPECT_TRUE(set->announcingPlayer.has_value());
                const int trumpf = game.Client().GetRelativePlayer(set->trumpfPlayer);
                const int announcer = game.Client().GetRelativePlayer(set->announcingPlayer.value_or(-1));
                for (int r = 0; r < 4; ++r) {
                    const Color expected = r == trumpf ? Colors::YELLOW : r == announcer ? CarpetLabels::ANNOUNCER_RED : Colors::WHITE;
                    EXPECT_EQ(labels.NameLabel(r).GetColor(), expected) << "round " << checked << " label " << r;
                }
                apart += trumpf != announcer;
                ++checked;
                set.reset();
            }
            return game.session->GamesFinished() > 0;
        },
        4000.0));
    EXPECT_EQ(checked, 16);
    EXPECT_GT(apart, 0) << "some announcer passed the choice to the partner";
}

TEST(CarpetMarksTest, TheCounterShowsTheTricksPointsOnlyWithShowTickPoints) {
    for (const char* on : {"1", "0"}) {
        SCOPED_TRACE(std::string("ShowTickPoints ") + on);
        test::HeadlessGame game(5, true, {{"ShowTickPoints", on}});
        const TextElement& counter = game.session->Labels().StichPointsCounter();
        int shown = 0, emptiedAfterShown = 0;
        std::string last;
        ASSERT_TRUE(game.loop.AdvanceUntil(
            [&] {
                const Spiel* spiel = game.session->Table().Board().CurrentSpiel();
                const Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
                const std::string text = counter.Text();
                if (!text.empty()) {
                    ++shown;
                    // The points of the trick on the table, as far as it has been played.
                    EXPECT_TRUE(stich && !stich->cards.empty()) << text;
                    if (stich) EXPECT_EQ(text, std::to_string(stich->points));
                } else if (!last.empty()) {
                    ++emptiedAfterShown;
                }
                last = text;
                return spiel && spiel->stiche.size() == 9 && stich && stich->IsComplete();
            },
            600.0));
        if (std::string(on) == "1") {
            EXPECT_GT(shown, 0);
            EXPECT_GE(emptiedAfterShown, 7) << "cleared with each trick";
        } else {
            EXPECT_EQ(shown, 0);
        }
    }
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// In a network game the names (59) may arrive after the state line told whose turn it is.
TEST(CarpetMarksTest, TheStateLineNamesTheNextPlayerByTheNamesLastSent) {
    test::HeadlessGame game(3);
    CarpetLabels& labels = game.session->Labels();
    labels.ShowMessage(3);
    const std::string before = labels.StateText().Text();
    game.session->Table().ClientInput().ProcessServerRequest(static_cast<int>(MessageType::PlayerNames), "Ann,Ben,Cy,Dora");
    EXPECT_EQ(labels.StateText().Text(), labels.Text("nextPlayer", "") + ": Dora") << "was: " << before;
    // A text in the line stays when the names change.
    labels.ShowText("Connecting...");
    game.session->Table().ClientInput().ProcessServerRequest(static_cast<int>(MessageType::PlayerNames), "Ann,Ben,Cy,Dan");
    EXPECT_EQ(labels.StateText().Text(), "Connecting...");
}

}  // namespace
}  // namespace varnok
