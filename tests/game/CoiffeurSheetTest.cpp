// The Coiffeur sheet through a whole game at the table: after every round the rows a person
// adds up give the total shown, and the totals shown decide the winner.
#include <gtest/gtest.h>

#include <string>

#include "GameTestSupport.h"
#include "authority/MessageCodecs.h"
#include "table/CoiffeurScoreBoardController.h"

namespace varnok {
namespace {

// The number a label shows; -1 for the open row's "-/-".
int Shown(const TextElement& label) { return label.Text() == "-/-" ? -1 : std::stoi(label.Text()); }

TEST(CoiffeurSheetTest, TheRowsAddUpToTheTotalsAndTheTotalsDecideTheWinner) {
    for (std::uint64_t seed : {5u, 9u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameSessionOptions options;
        options.seed = seed;
        options.watch = true;
        options.sceneName = "CoiffeurScene";
        test::HeadlessGame game(options, {});
        TableScene& table = game.session->Table();
        auto* sheet = dynamic_cast<CoiffeurScoreBoardController*>(&table.BoardView());
        ASSERT_NE(sheet, nullptr);
        int rounds = 0, winner = 0;
        const auto check = [&](const char* when) {
            for (int team : {1, 2}) {
                const auto& rows = team == 1 ? sheet->pointsTeam1Label : sheet->pointsTeam2Label;
                int sum = 0, played = 0;
                for (const TextElement* row : rows) {
                    const int value = Shown(*row);
                    if (value >= 0) sum += value, ++played;
                }
                const TextElement& total = team == 1 ? *sheet->totalPoints1Label : *sheet->totalPoints2Label;
                EXPECT_EQ(Shown(total), sum) << when << " round " << rounds << ", team " << team;
                // Every row the team has closed shows a number, none that is open.
                int closed = 0;
                for (int row = 0; row < 8; ++row) closed += table.Board().coiffeurTeamFactors[team - 1][row] == 0;
                EXPECT_EQ(played, closed) << when << " round " << rounds << ", team " << team;
            }
        };
        table.afterMessage = [&](int number, const std::string& payload) {
            if (number == 15) {
                ++rounds;
                check("after");
            }
            if (number == 18) {
                const auto result = msg::PartieResultCoiffeur::Read(payload);
                ASSERT_TRUE(result);
                winner = result->winnerTeam;
            }
        };
        ASSERT_TRUE(game.loop.AdvanceUntil([&] { return winner != 0; }, 20000.0));
        EXPECT_EQ(rounds, 16);
        check("at the end");
        for (const auto* rows : {&sheet->pointsTeam1Label, &sheet->pointsTeam2Label})
            for (const TextElement* row : *rows) EXPECT_NE(row->Text(), "-/-") << "every row is played";
        const int total1 = Shown(*sheet->totalPoints1Label), total2 = Shown(*sheet->totalPoints2Label);
        EXPECT_EQ(winner, total2 < total1 ? 1 : 2) << total1 << " to " << total2;
    }
}

}  // namespace
}  // namespace varnok
