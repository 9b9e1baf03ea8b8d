// Simulated games whose own seat is a human seat answered by the auto-play timer, with undos.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SimulationTestSupport.h"
#include "table/TableSceneSimulation.h"

namespace varnok {
namespace {

const char* const SCENES[] = {"schieber", "coiffeur", "differenzler"};

// Every answer of the own seat (52, 53, 57) follows the question that asked it (19, 20, 29),
// and every question to it is answered: whole games reach their end.
TEST(SimulateHumanTest, TheTimerAnswersEveryQuestionOfTheOwnSeatToTheEndOfTheGame) {
    for (const char* scene : SCENES) {
        SCOPED_TRACE(scene);
        SimulationOptions options;
        options.scene = scene;
        options.human = true;
        options.games = 2;
        options.seed = 5;
        options.log = true;
        std::string log;
        const SimulationResult result = Simulate(options, &log);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.played, 2);
        int questions = 0, answers = 0;
        std::string asked;  // the open question to seat 0, if any
        for (const std::string& line : Lines(log)) {
            const bool own19 = line == "> 19 0";
            const bool own20 = line.rfind("> 20 ", 0) == 0 && line.substr(5).find(",0,") != std::string::npos;
            const bool own29 = line == "> 29 0";
            if (own19 || own20 || own29) {
                ++questions;
                asked = line.substr(2, 2);
            }
            for (const auto& [question, answer] : {std::pair{"19", "< 52 "}, {"20", "< 53 "}, {"29", "< 57 "}}) {
                if (line.rfind(answer, 0) != 0) continue;
                EXPECT_EQ(asked, question) << line;
                asked.clear();
                ++answers;
            }
        }
        EXPECT_GT(questions, 30);
        // Only a pass of the trump choice is asked again: every question has its one answer.
        EXPECT_EQ(answers, questions);
    }
}

// Taking back every K-th trick changes no game's outcome; the transcript names each undo and
// shows what the authority sends for it.
TEST(SimulateHumanTest, UndoingEveryKthTrickLeavesEveryGameAsItWas) {
    // Seed 40 with dealer 1: a seat's last tactic steers its next lead, so it must come back too.
    const struct {
        const char* scene;
        std::uint64_t seed;
        int geber;
    } runs[] = {{"schieber", 8, 0}, {"schieber", 40, 1}, {"coiffeur", 8, 0}, {"differenzler", 8, 0}};
    for (const auto& run : runs) {
        const char* scene = run.scene;
        for (int every : {1, 4}) {
            SCOPED_TRACE(std::string(scene) + " seed " + std::to_string(run.seed) + " every " + std::to_string(every));
            SimulationOptions options;
            options.scene = scene;
            options.human = true;
            options.seed = run.seed;
            options.geber = run.geber;
            options.log = true;
            std::string plainLog;
            const SimulationResult plain = Simulate(options, &plainLog);
            ASSERT_TRUE(plain.ok) << plain.error;
            // The tricks that can be taken back: all but each round's ninth.
            int offered = 0;
            for (const std::string& line : Lines(plainLog)) {
                offered += line.rfind("> 8 ", 0) == 0;
                offered -= line.rfind("> 15 ", 0) == 0;
            }
            options.settings = {"UndoLastTick=1"};
            options.undoEvery = every;
            std::string log;
            const SimulationResult undone = Simulate(options, &log);
            ASSERT_TRUE(undone.ok) << undone.error;
            ASSERT_EQ(undone.games.size(), plain.games.size());
            EXPECT_EQ(undone.games[0].ToJson(), plain.games[0].ToJson());
            const std::vector<std::string> lines = Lines(log);
            int undos = 0;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].rfind("# undo round ", 0) != 0) continue;
                ++undos;
                // The first trick starts again (21 and a receipt); a later one is replayed up to the
                // trick before, each with its points and the wait for a touch.
                ASSERT_LT(i + 1, lines.size());
                const bool first = lines[i].size() >= 8 && lines[i].substr(lines[i].size() - 8) == " trick 1";
                EXPECT_EQ(lines[i + 1].substr(0, 4), first ? "> 21" : "> 8 ") << lines[i];
            }
            // Every K-th trick is taken back unless it is a round's ninth.
            if (every == 1) EXPECT_EQ(undos, offered);
            EXPECT_GE(undos, offered / every - (offered + 8) / 9);
            EXPECT_LE(undos, offered / every + 1);
        }
    }
}

TEST(SimulateHumanTest, UndoOptionsThatCannotWorkAreRefused) {
    const struct {
        bool human;
        std::vector<std::string> settings;
        int every;
        const char* says;
    } cases[] = {
        {false, {"UndoLastTick=1"}, 2, "needs --human"},
        {true, {}, 2, "UndoLastTick=1"},
        {true, {"UndoLastTick=0"}, 2, "UndoLastTick=1"},
        {true, {"UndoLastTick=1"}, -1, "at least 1"},
    };
    for (const auto& c : cases) {
        SimulationOptions options;
        options.human = c.human;
        options.settings = c.settings;
        options.undoEvery = c.every;
        const auto error = ValidateSimulation(options);
        ASSERT_TRUE(error.has_value()) << c.says;
        EXPECT_NE(error->find(c.says), std::string::npos) << *error;
    }
}

}  // namespace
}  // namespace varnok
