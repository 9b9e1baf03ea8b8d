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
    std::vector<std::string> tricks, trumps, melds;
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
            // Schieber names the seat that passed; Coiffeur a choice that came back to its seat.
            if (set->schiebePlayer >= 0) expected = board->playerNames[set->schiebePlayer] + " passes";
            trumps.push_back(expected);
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
        for (std::size_t i = 0; i < trumps.size(); ++i)
            EXPECT_NE(choices[i].find(trumps[i]), std::string::npos) << choices[i] << " should say " << trumps[i];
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
    board->cardType = 1;
    EXPECT_EQ(pretty.CardText(*ParseCardName("c30")), "Acorns Ober");
    EXPECT_EQ(pretty.CardText(*ParseCardName("d10")), "Bells Banner");
}

}  // namespace
}  // namespace varnok
