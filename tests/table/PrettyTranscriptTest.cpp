// simulate --pretty tells the same games as the transcript: every trick with its cards, winner
// and points, every trump with who passed, every meld, every round and the game's winner.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "authority/MessageCodecs.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scoring/ScoreBoardModel.h"
#include "table/PrettyTranscript.h"
#include "SimulationTestSupport.h"
#include "table/TableSceneSimulation.h"

namespace varnok {
namespace {

std::string Told(SimulationOptions options, bool pretty) {
    options.log = !pretty;
    options.pretty = pretty;
    std::ostringstream out;
    const SimulationResult result = RunSimulation(options, out);
    EXPECT_TRUE(result.ok) << result.error;
    return out.str();
}

// The lines of `all` that begin with `prefix` (after the indentation).
std::vector<std::string> Starting(const std::vector<std::string>& all, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : all) {
        const std::size_t at = line.find_first_not_of(' ');
        if (at != std::string::npos && line.compare(at, prefix.size(), prefix) == 0) found.push_back(line.substr(at));
    }
    return found;
}

struct ToldCase {
    const char* scene;
    std::vector<std::string> settings;
    std::uint64_t seed;
    int undoEvery = 0;  // seat 0 a human seat whose undo button takes back every K-th trick
};

class PrettyTranscriptTest : public ::testing::TestWithParam<ToldCase> {};

TEST_P(PrettyTranscriptTest, TellsEveryTrickTrumpMeldAndResultOfTheTranscript) {
    const ToldCase& told = GetParam();
    SimulationOptions options;
    options.scene = told.scene;
    options.settings = told.settings;
    options.seed = told.seed;
    options.games = 2;
    options.human = told.undoEvery > 0;
    options.undoEvery = told.undoEvery;
    const std::vector<std::string> log = Lines(Told(options, false));
    const std::vector<std::string> pretty = Lines(Told(options, true));

    // The names as the account gives them, and the same board to name cards with.
    Preferences preferences;
    for (const std::string& setting : told.settings) ASSERT_FALSE(ApplyTableSetting(preferences, setting));
    Localisation english;
    english.Load(2);
    const std::string sceneName = SimulationSceneName(told.scene);
    std::unique_ptr<ScoreBoardModel> board = ScoreBoardModel::ForScene(sceneName, preferences, english);
    std::ostringstream unused;
    const PrettyTranscript names(unused, *board, english);
    const bool differenzler = sceneName == "DifferenzlerScene";

    // Rebuild from the transcript what the account must say, in order.
    std::vector<std::string> tricks, trumps, melds, passLeads;
    std::vector<std::pair<int, CardId>> open;
    int rounds = 0, games = 0, stich = 0, deals = 0, undos = 0;
    bool replaying = false;
    for (const std::string& line : log) {
        // After an undo the earlier tricks' results come again; they are not told twice.
        if (line.rfind("# undo ", 0) == 0) {
            replaying = true;
            stich = 0;
            ++undos;
        }
        if (line.rfind("> ", 0) != 0) continue;
        const std::size_t blank = line.find(' ', 2);
        const int number = std::stoi(line.substr(2, blank - 2));
        const std::string payload = blank == std::string::npos ? "" : line.substr(blank + 1);
        // A round's tricks count from its deal (a game may end before its round's ninth trick).
        if (number == 0) stich = 0;
        deals += number == 0;
        if (number == 21) {
            open.clear();
            replaying = false;
        }
        if (number == 1) {
            const auto played = msg::CardPlayed::Read(payload);
            ASSERT_TRUE(played);
            open.emplace_back(played->seat, played->card);
        }
        if (number == 8) {
            const auto points = msg::StichPoints::Read(payload);
            ASSERT_TRUE(points);
            ++stich;
            if (replaying) continue;
            std::string expected = "Trick " + std::to_string(stich) + ":";
            for (std::size_t i = 0; i < open.size(); ++i)
                expected += (i ? ", " : " ") + board->playerNames[open[i].first] + " " + names.CardText(open[i].second);
            expected += " → " + board->playerNames[points->winnerPlayer] + " takes " + std::to_string(points->points);
            tricks.push_back(expected);
        }
        if (number == 4 && !differenzler) {
            const auto set = msg::TrumpfSet::Read(payload);
            ASSERT_TRUE(set);
            std::string expected = english.Get("0_color_" + set->trumpfColor);
            // Schieber names the seat that passed. In Coiffeur the passes begin at the seat after
            // the dealer whenever another seat chose or the choice came back to its seat (each
            // seat's name is checked in PrettyTranscriptPasses).
            std::string lead;
            if (sceneName == "CoiffeurScene") {
                const int first = set->announcingPlayer.value_or(set->trumpfPlayer);
                if (first != set->trumpfPlayer || set->schiebePlayer == set->trumpfPlayer)
                    lead = board->playerNames[first];
                expected = board->playerNames[set->trumpfPlayer] + " chooses " + expected;
            } else if (set->schiebePlayer >= 0) {
                expected = board->playerNames[set->schiebePlayer] + " passes";
            }
            trumps.push_back(expected);
            passLeads.push_back(lead);
        }
        if (number == 13 && !replaying) melds.push_back(payload);
        rounds += number == 15;
        games += number == 18;
    }
    const std::vector<std::string> toldTricks = Starting(pretty, "Trick ");
    ASSERT_EQ(toldTricks.size(), tricks.size());
    for (std::size_t i = 0; i < tricks.size(); ++i)
        EXPECT_EQ(toldTricks[i].substr(0, tricks[i].size()), tricks[i]) << "trick " << i;
    if (!differenzler) {
        const std::vector<std::string> chosen = Starting(pretty, "");
        std::vector<std::string> choices;
        for (const std::string& line : chosen)
            if (line.find(" chooses ") != std::string::npos) choices.push_back(line);
        ASSERT_EQ(choices.size(), trumps.size());
        for (std::size_t i = 0; i < trumps.size(); ++i) {
            EXPECT_NE(choices[i].find(trumps[i]), std::string::npos) << choices[i] << " should say " << trumps[i];
            if (passLeads[i].empty()) continue;
            EXPECT_EQ(choices[i].rfind(passLeads[i], 0), 0u) << choices[i] << " should begin with " << passLeads[i];
            EXPECT_TRUE(choices[i].find(" pass; ") != std::string::npos || choices[i].find(" passes; ") != std::string::npos)
                << choices[i];
        }
    } else {
        EXPECT_EQ(Starting(pretty, "Trump: ").size(), static_cast<std::size_t>(rounds));
        EXPECT_EQ(Starting(pretty, "Announced: ").size(), static_cast<std::size_t>(rounds));
    }
    std::size_t meldLines = 0;
    for (const std::string& line : pretty)
        meldLines += line.find(" melds ") != std::string::npos || line.find(" has the Stöck") != std::string::npos;
    EXPECT_EQ(meldLines, melds.size());
    std::size_t headings = 0, results = 0;
    for (const std::string& line : Starting(pretty, "Round ")) {
        headings += line.find(" · dealer ") != std::string::npos;
        results += line.find(": ") != std::string::npos;
    }
    EXPECT_EQ(headings, static_cast<std::size_t>(deals / 4));
    // A game won before its round's end has no result for that round.
    EXPECT_EQ(results, static_cast<std::size_t>(rounds));
    EXPECT_EQ(Starting(pretty, "Game over ").size(), static_cast<std::size_t>(games));
    EXPECT_EQ(Starting(pretty, "=== Game ").size(), 2u);
    EXPECT_GT(rounds, 1);
    std::size_t takenBack = 0;
    for (const std::string& line : pretty) takenBack += line.find("the trick is played again") != std::string::npos;
    EXPECT_EQ(takenBack, static_cast<std::size_t>(undos));
    if (told.undoEvery > 0) EXPECT_GT(undos, 0);
}

INSTANTIATE_TEST_SUITE_P(Variants, PrettyTranscriptTest,
                         ::testing::Values(ToldCase{"schieber", {"Weisen=0"}, 11}, ToldCase{"schieber", {"GameType=3"}, 5},
                                           ToldCase{"coiffeur", {}, 11},
                                           ToldCase{"differenzler", {"TargetGames=3"}, 11},
                                           ToldCase{"schieber", {"UndoLastTick=1"}, 11, 3},
                                           ToldCase{"differenzler", {"TargetGames=2", "UndoLastTick=1"}, 4, 4}),
                         [](const ::testing::TestParamInfo<ToldCase>& info) {
                             return std::string(info.param.scene) + std::to_string(info.index);
                         });

TEST(PrettyTranscriptTest, NamesCardsHandsAndTeamsForAPerson) {
    Localisation english;
    english.Load(2);
    Preferences preferences;
    std::unique_ptr<ScoreBoardModel> board = ScoreBoardModel::ForScene("SchieberScene", preferences, english);
    std::ostringstream unused;
    const PrettyTranscript pretty(unused, *board, english);
    const std::map<std::string, std::string> french = {
        {"a50", "Spades Ace"}, {"b20", "Hearts Jack"}, {"c10", "Clubs 10"}, {"d06", "Diamonds 6"}, {"a30", "Spades Queen"}};
    for (const auto& [name, text] : french) EXPECT_EQ(pretty.CardText(*ParseCardName(name)), text) << name;
    EXPECT_EQ(pretty.HandText({*ParseCardName("a07"), *ParseCardName("a10"), *ParseCardName("b09"), *ParseCardName("d20")}),
              "Spades 7 10 · Hearts 9 · Diamonds Jack");
    EXPECT_EQ(pretty.TeamText(1), board->playerNames[0] + " & " + board->playerNames[2]);
    EXPECT_EQ(pretty.TeamText(2), board->playerNames[1] + " & " + board->playerNames[3]);
    // Swiss cards: the ten is the Banner; German cards keep the ten.
    board->cardType = 1;
    EXPECT_EQ(pretty.CardText(*ParseCardName("c30")), "Acorns Ober");
    EXPECT_EQ(pretty.CardText(*ParseCardName("d10")), "Bells Banner");
    EXPECT_EQ(pretty.CardText(*ParseCardName("a20")), "Roses Under");
    EXPECT_EQ(pretty.CardText(*ParseCardName("b50")), "Shields Ace");
    board->cardType = 2;
    EXPECT_EQ(pretty.CardText(*ParseCardName("a10")), "Leaves 10");
    EXPECT_EQ(pretty.CardText(*ParseCardName("c20")), "Acorns Under");
}

// Coiffeur's computer seats pass without a message: the trump message's first seat, trump player
// and passing seat tell every pass, each seat by name in the order round the table.
TEST(PrettyTranscriptPasses, CoiffeurNamesEverySeatThatPassed) {
    Localisation english;
    english.Load(2);
    Preferences preferences;
    std::unique_ptr<ScoreBoardModel> board = ScoreBoardModel::ForScene("CoiffeurScene", preferences, english);
    ASSERT_EQ(board->playerNames[0], "Player");
    ASSERT_EQ(board->playerNames[1], "Comp2");
    const struct {
        const char* payload;  // trump, trump player, factor, passing seat, leader, first seat
        const char* told;
    } cases[] = {
        {"b,0,2,-1,0,0", "  Player chooses Hearts for row 2 (×2)"},
        {"a,2,1,-1,2,1", "  Comp2 passes; Comp3 chooses Spades for row 1 (×1)"},
        {"d,3,4,-1,3,1", "  Comp2 and Comp3 pass; Comp4 chooses Diamonds for row 4 (×4)"},
        {"o,0,5,-1,0,1", "  Comp2, Comp3 and Comp4 pass; Player chooses Top down for row 5 (×5)"},
        // Round once and back to the first seat, which must choose now.
        {"b,0,2,0,0,0", "  Player, Comp2, Comp3 and Comp4 pass; Player chooses Hearts for row 2 (×2)"},
        // The first seat's team has no row left: it passes a second time.
        {"c,1,3,1,1,0", "  Player, Comp2, Comp3, Comp4 and Player again pass; Comp2 chooses Clubs for row 3 (×3)"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        PrettyTranscript pretty(out, *board, english);
        pretty.OnMessage(static_cast<int>(MessageType::TrumpfSet), c.payload);
        EXPECT_EQ(out.str(), std::string(c.told) + "\n") << c.payload;
    }
}

}  // namespace
}  // namespace varnok
