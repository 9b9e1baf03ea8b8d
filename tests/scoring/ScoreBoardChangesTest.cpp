// What a board tells its displays: each change once, after the model holds the new values.
#include <gtest/gtest.h>

#include <vector>

#include "ScoreBoardFixture.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/DifferenzlerScoreBoardModel.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok::test {
namespace {

// Records each change with the value a display would read at that moment.
struct Recorder : ScoreBoardObserver {
    struct Seen {
        ScoreBoardChange change;
        int seat;
        int value;
        int partieDifferenz;  // the seat's game total as the display would read it
    };
    explicit Recorder(ScoreBoardModel& board) : board(board) { board.AddObserver(this); }
    ~Recorder() override { board.RemoveObserver(this); }
    void OnScoreBoardChanged(ScoreBoardChange change, int seat) override {
        int value = 0;
        switch (change) {
            case ScoreBoardChange::StichPoints:
                value = board.stichStichPoints[seat];
                break;
            case ScoreBoardChange::WeisPoints: value = board.stichWeisPoints[seat]; break;
            case ScoreBoardChange::Counter: value = board.stichStichPoints[0]; break;
            case ScoreBoardChange::Target: value = board.target.value; break;
            default: break;
        }
        seen.push_back({change, seat, value, seat >= 0 ? board.partieDifferenzPoints[seat] : 0});
    }
    std::vector<ScoreBoardChange> Changes() const {
        std::vector<ScoreBoardChange> changes;
        for (const Seen& s : seen) changes.push_back(s.change);
        return changes;
    }
    ScoreBoardModel& board;
    std::vector<Seen> seen;
};

struct BoardChanges : BoardTable, ::testing::Test {};

TEST_F(BoardChanges, SchieberTellsEachChangeAfterMakingIt) {
    ScoreBoardModel board(Settings(ScoreBoardSettings::Kind::Schieber));
    Deal(board, "a", 0);
    Recorder recorder(board);
    board.AddStichPoints(1, 30, 1);
    board.AddWeisPoints(3, 20);
    board.SetTarget({GameTarget::Kind::Points, 1500});
    board.SetPlayerName("Ueli", 2);
    board.ShowCounter();
    board.Reset();
    using C = ScoreBoardChange;
    EXPECT_EQ(recorder.Changes(),
              (std::vector<C>{C::StichPoints, C::WeisPoints, C::Target, C::Names, C::Counter, C::Reset}));
    EXPECT_EQ(recorder.seen[0].seat, 1);
    EXPECT_EQ(recorder.seen[0].value, 30);
    EXPECT_EQ(recorder.seen[1].value, 20);
    EXPECT_EQ(recorder.seen[2].value, 1500);
    EXPECT_EQ(recorder.seen[3].seat, 2);
    EXPECT_EQ(recorder.seen[4].value, 0);  // folded before the display is told
}

TEST_F(BoardChanges, RefusedChangesTellNothing) {
    ScoreBoardModel board(Settings(ScoreBoardSettings::Kind::Schieber));
    Recorder recorder(board);
    board.AddStichPoints(0, 30, 1);  // no round dealt
    Deal(board, "a", 0);
    board.AddStichPoints(4, 30, 1);  // no such seat
    board.SetPlayerName("Nobody", -1);
    board.AddStiche(0, 1);           // tricks have no display
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(BoardChanges, CoiffeurTellsOnlyTheTrumpTeamsPoints) {
    CoiffeurScoreBoardModel board;
    Deal(board, "c", 1);  // team 2 chose
    Recorder recorder(board);
    board.AddStichPoints(0, 50, 1);
    board.AddStichPoints(3, 50, 1);
    board.SetTarget({GameTarget::Kind::Points, 100});  // no target in Coiffeur
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].seat, 3);
    EXPECT_EQ(board.GetTeamRowPoints(2, 2), 150);
}

TEST_F(BoardChanges, DifferenzlerShowsTheRoundBeforeItsTotalIsFolded) {
    DifferenzlerScoreBoardModel board;
    Spiel& spiel = Deal(board, "b", -1);
    board.SetSpielAnsagePoints(2, 40);
    AddTricks(spiel, 9);
    Recorder recorder(board);
    board.AddStichPoints(2, 25, 1);
    // The display reads the round's figures with the old game total; the total follows.
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].partieDifferenz, 0);
    EXPECT_EQ(board.totalSpielPoints[2], 25);
    EXPECT_EQ(board.partieDifferenzPoints[2], 15);
}

TEST_F(BoardChanges, AnObserverThatLeftHearsNothingAndNoneIsToldTwice) {
    ScoreBoardModel board(Settings(ScoreBoardSettings::Kind::Schieber));
    Recorder gone(board);
    Recorder stays(board);
    board.AddObserver(&stays);  // a second registration is ignored
    board.RemoveObserver(&gone);
    board.Reset();
    EXPECT_TRUE(gone.seen.empty());
    EXPECT_EQ(stays.seen.size(), 1u);
}

}  // namespace
}  // namespace varnok::test
