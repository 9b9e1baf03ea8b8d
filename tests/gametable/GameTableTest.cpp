// A table without a scene: persons and computers on its seats, seats changing hands at every
// step of the game, and tables that share nothing.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "authority/MessageCheck.h"
#include "authority/MessageCodecs.h"
#include "gametable/GameTable.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "rules/PlayerController.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok {
namespace {

GameTableSettings SettingsFor(const std::string& sceneName, std::uint64_t seed) {
    Preferences preferences;
    GameTableSettings settings = GameTableSettings::FromPreferences(sceneName, preferences, Localisation::Current());
    settings.seed = seed;
    if (sceneName == "SchieberScene") {
        // Every mode open, so Obenabe and Undenufe rounds (whose trump count a computer player
        // carries from one decision to the next) come up; short games.
        settings.board.gameType = 2;
        settings.board.colorFactors = {1, 1, 1, 1, 1, 1, 0, 0};
        settings.board.targetPoints = 1500;
    }
    return settings;
}

// A person at a seat: hears the seat's messages and answers what it is asked with the first
// card the rules allow, the first mode the authority takes, and 40 points announced.
class Person : public MessageSink {
public:
    Person(GameTable& table, int seat) : table(table), seat(seat) { table.SetSeatSink(seat, this); }
    ~Person() override { table.SetSeatSink(seat, nullptr); }

    void ProcessServerRequest(int messageType, const std::string& message) override {
        heard.push_back({messageType, message});
        const MessageCheck check = CheckMessage(MessageDirection::ToClients, {messageType, message});
        if (!check.IsValid()) invalid.push_back(std::to_string(messageType) + " " + message);
        switch (static_cast<MessageType>(messageType)) {
            case MessageType::DealtHand:
                if (auto hand = msg::DealtHand::Read(message); !hand || hand->seat != seat) foreignDeals++;
                break;
            case MessageType::AskCard:
                if (auto ask = msg::AskCard::Read(message); ask && ask->seat == seat) asked = messageType;
                break;
            case MessageType::AskTrumpf:
                if (auto ask = msg::AskTrumpf::Read(message); ask && ask->seat == seat) asked = messageType;
                break;
            case MessageType::AskAnsage:
                if (auto ask = msg::AskAnsage::Read(message); ask && ask->seat == seat) asked = messageType;
                break;
            default: break;
        }
    }

    // Answers a pending question; false when there is none (or the seat is no longer a person's).
    bool Answer() {
        if (asked < 0) return false;
        const int question = asked;
        asked = -1;
        if (!table.IsPerson(seat)) return false;
        if (question == MessageNumber(MessageType::AskCard)) {
            PlayerController& hand = table.Player(seat);
            const CardMask playable = hand.GetPlayableMask();
            for (const Card* card : hand.cardStack)
                if (playable & Bit(card->id))
                    return Accept(MessageNumber(MessageType::ClientCard), msg::ClientCard{card->id, seat}.Compose());
            refusals.push_back("no playable card");
            return false;
        }
        if (question == MessageNumber(MessageType::AskAnsage))
            return Accept(MessageNumber(MessageType::ClientAnsage), msg::ClientAnsage{seat, 40}.Compose());
        // The first mode the authority takes: a plain mode, a Coiffeur row with a mode, a pass.
        for (int row : {0, 7, 8})
            for (int position = 0; position < 8; ++position)
                if (table.Submit(seat, MessageNumber(MessageType::ClientTrumpf), msg::ClientTrumpf{position, row}.Compose()))
                    return true;
        for (int pass : {8, 10})
            if (table.Submit(seat, MessageNumber(MessageType::ClientTrumpf), msg::ClientTrumpf{pass, 0}.Compose()))
                return true;
        refusals.push_back("no trump mode was taken: " + table.LastError());
        return false;
    }

    GameTable& table;
    int seat;
    int asked = -1;
    int foreignDeals = 0;
    std::vector<GameMessage> heard;
    std::vector<std::string> invalid;
    std::vector<std::string> refusals;

private:
    bool Accept(int number, const std::string& payload) {
        if (table.Submit(seat, number, payload)) return true;
        refusals.push_back(std::to_string(number) + " " + payload + ": " + table.LastError());
        return false;
    }
};

// Steps the table and answers its persons until `games` games have ended; `between` runs
// before every step. False when the table stops waiting for nobody.
bool Play(GameTable& table, std::vector<Person*> persons, int games, const std::function<void()>& between = {}) {
    if (between) between();
    table.Start();
    for (int ended = 0, guard = 0; guard < 2'000'000; ++guard) {
        if (between) between();
        if (table.Step()) continue;
        bool answered = false;
        for (Person* person : persons) answered = answered || person->Answer();
        if (answered) continue;
        if (!table.AwaitsNewGame()) return false;
        if (++ended == games) return true;
        table.StartNextGame(table.Settings().seed + static_cast<std::uint64_t>(ended));
    }
    return false;
}

// No card is played twice in a round, and a round followed by another has all 36 played (the
// game's last may end at the trick that reaches the target).
void ExpectWholeRounds(const std::vector<GameMessage>& transcript) {
    std::set<int> played;
    int rounds = 0;
    for (const GameMessage& m : transcript) {
        if (m.messageType == MessageNumber(MessageType::NewSpiel)) EXPECT_EQ(played.size(), 36u) << "a round ended early";
        if (m.messageType == MessageNumber(MessageType::NewSpiel) ||
            m.messageType == MessageNumber(MessageType::NewPartie))
            played.clear();
        if (m.messageType != MessageNumber(MessageType::CardPlayed)) continue;
        const auto card = msg::CardPlayed::Read(m.message);
        ASSERT_TRUE(card);
        EXPECT_TRUE(played.insert(card->card).second) << "card played twice: " << m.message;
        if (played.size() == 36) ++rounds;
    }
    EXPECT_GT(rounds, 0);
}

// Records the authority's messages as the table sends them.
class Recorder : public MessageSink {
public:
    void ProcessServerRequest(int messageType, const std::string& message) override {
        messages.push_back({messageType, message});
    }
    std::vector<GameMessage> messages;
};

struct SeatChangeCase {
    const char* scene;
    std::vector<State> mustReach;  // states the variant's game certainly passes through
};

class SeatChangeTest : public ::testing::TestWithParam<SeatChangeCase> {};

// The authority's states a game passes through between steps, with a person at seats 1 and 3.
std::set<State> StatesOfAGame(const std::string& scene) {
    GameTable table(SettingsFor(scene, 21));
    table.SeatPerson(1, "p1", "Anna");
    table.SeatPerson(3, "p3", "Beat");
    Person one(table, 1), three(table, 3);
    std::set<State> seen;
    EXPECT_TRUE(Play(table, {&one, &three}, 2, [&] { seen.insert(table.Authority().ServerState()); }));
    seen.insert(table.Authority().ServerState());
    return seen;
}

TEST_P(SeatChangeTest, TheComputerTakesASeatAndItsPersonTakesItBackInEveryState) {
    const std::string scene = GetParam().scene;
    const std::set<State> states = StatesOfAGame(scene);
    for (State must : GetParam().mustReach) EXPECT_TRUE(states.count(must)) << StateName(must) << " never reached";

    for (State at : states) {
        for (bool takeOverFirst : {true, false}) {
            SCOPED_TRACE(std::string(StateName(at)) + (takeOverFirst ? ": taken over, then back" : ": back, then taken over"));
            GameTable table(SettingsFor(scene, 21));
            table.SeatPerson(1, "p1", "Anna");
            if (takeOverFirst) table.SeatPerson(3, "p3", "Beat");
            Person one(table, 1), three(table, 3);
            Recorder all;
            table.SetSeatSink(0, &all);
            std::vector<GameOutcome> outcomes;
            table.AddOutcomeListener([&](const GameOutcome& o) { outcomes.push_back(o); });
            int phase = 0;  // 0: waiting for the state, 1: changed once, 2: changed back
            int stepsSince = 0;
            std::optional<SeatReturn> back;
            const auto change = [&](bool toComputer) {
                if (toComputer) {
                    table.TakeOverSeat(3);
                    EXPECT_FALSE(table.IsPerson(3));
                } else {
                    back = table.ReturnSeat(3, "p3", "Beat");
                    ASSERT_TRUE(back);
                    EXPECT_TRUE(table.IsPerson(3));
                    for (const GameMessage& m : back->messages)
                        EXPECT_TRUE(CheckMessage(MessageDirection::ToClients, m).IsValid()) << m.message;
                    EXPECT_EQ(back->messages.front().messageType, MessageNumber(MessageType::YourSeat));
                    if (back->round) EXPECT_EQ(back->round->hand, table.Player(3).handMask);
                    EXPECT_EQ(back->state, table.Authority().ServerState());
                }
            };
            const bool finished = Play(table, {&one, &three}, 2, [&] {
                if (phase == 0 && table.Authority().ServerState() == at) {
                    change(takeOverFirst);
                    phase = 1;
                } else if (phase == 1 && ++stepsSince == 7) {
                    change(!takeOverFirst);
                    phase = 2;
                }
            });
            EXPECT_TRUE(finished) << "the game stopped in " << StateName(table.Authority().ServerState());
            EXPECT_GE(phase, 1);
            EXPECT_TRUE(one.refusals.empty()) << one.refusals.front();
            EXPECT_TRUE(three.refusals.empty()) << three.refusals.front();
            EXPECT_TRUE(three.invalid.empty()) << three.invalid.front();
            EXPECT_EQ(three.foreignDeals, 0) << "a seat was told another seat's hand";
            ExpectWholeRounds(all.messages);
            int abandoned = 0;
            for (const GameOutcome& o : outcomes) {
                if (o.end != GameOutcome::End::Abandoned) continue;
                ++abandoned;
                EXPECT_EQ(o.leftSeat, 3);
            }
            EXPECT_EQ(abandoned, 1) << "the person left once";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, SeatChangeTest,
    ::testing::Values(SeatChangeCase{"SchieberScene",
                                     {State::ReadyToStart, State::WaitingForCard, State::WaitingForTrumpf,
                                      State::EndOfStich, State::ShowingWeis, State::EndOfSpiel, State::EndOfPartie,
                                      State::NewPartie}},
                      SeatChangeCase{"CoiffeurScene", {State::WaitingForCard, State::WaitingForTrumpf, State::EndOfSpiel}},
                      SeatChangeCase{"DifferenzlerScene", {State::WaitingForCard, State::WaitingForAnsage, State::EndOfSpiel}}),
    [](const auto& info) { return std::string(info.param.scene).substr(0, std::string(info.param.scene).size() - 5); });

TEST(GameTableRequests, ARequestFromAnotherSeatOrOutOfTurnIsRefusedAndChangesNothing) {
    GameTable table(SettingsFor("SchieberScene", 5));
    table.SeatPerson(2, "p2", "Anna");
    Person two(table, 2);
    Recorder all;
    table.SetSeatSink(0, &all);
    table.Start();
    while (two.asked != MessageNumber(MessageType::AskCard)) {
        if (table.Step()) continue;
        ASSERT_TRUE(two.Answer());
    }
    const CardId held = table.Player(2).cardStack.front()->id;
    const CardId other = table.Player(1).cardStack.front()->id;
    const std::size_t sent = all.messages.size();
    const int card = MessageNumber(MessageType::ClientCard);
    const int trumpf = MessageNumber(MessageType::ClientTrumpf);
    struct Case {
        int seat;
        int number;
        std::string payload;
    };
    for (const Case& c : {Case{1, card, msg::ClientCard{other, 1}.Compose()},   // a computer's seat
                          Case{2, card, msg::ClientCard{held, 1}.Compose()},    // for another seat
                          Case{2, card, msg::ClientCard{other, 2}.Compose()},   // a card it does not hold
                          Case{2, card, "a99,2"},                               // no card at all
                          Case{2, trumpf, msg::ClientTrumpf{0, 0}.Compose()},  // a trump nobody asked for
                          Case{2, MessageNumber(MessageType::Receipt), ""}}) {  // not a seat's request
        EXPECT_FALSE(table.Submit(c.seat, c.number, c.payload)) << c.payload;
        EXPECT_FALSE(table.LastError().empty()) << c.payload;
    }
    EXPECT_EQ(all.messages.size(), sent) << "a refused request sent something";
    EXPECT_EQ(table.Authority().ServerState(), State::WaitingForCard);
    EXPECT_TRUE(two.Answer());
}

TEST(GameTableOutcome, AFinishedGameIsAnnouncedOnceWithTheWinnerTheBoardNames) {
    for (const char* scene : {"SchieberScene", "CoiffeurScene", "DifferenzlerScene"}) {
        SCOPED_TRACE(scene);
        GameTable table(SettingsFor(scene, 3));
        table.SeatPerson(0, "account-7", "Anna");
        Person zero(table, 0);
        std::vector<GameOutcome> outcomes;
        std::vector<int> roundsOnTheBoard;
        table.AddOutcomeListener([&](const GameOutcome& o) {
            outcomes.push_back(o);
            roundsOnTheBoard.push_back(static_cast<int>(table.Board().spiele.size()));
        });
        ASSERT_TRUE(Play(table, {&zero}, 1));
        ASSERT_EQ(outcomes.size(), 1u);
        const GameOutcome& o = outcomes.front();
        EXPECT_EQ(o.end, GameOutcome::End::Finished);
        EXPECT_EQ(o.winner, table.LastWinner());
        EXPECT_EQ(o.rounds, roundsOnTheBoard.front());
        EXPECT_GT(o.rounds, 0);
        EXPECT_EQ(o.seats[0].id, "account-7");
        EXPECT_EQ(o.seats[0].name, "Anna");
        EXPECT_FALSE(o.seats[0].computer);
        EXPECT_TRUE(o.seats[1].computer);
        EXPECT_EQ(o.points.size(), o.bySeat ? 4u : 2u);
        if (o.bySeat) {
            // The lowest game difference wins.
            for (int p : o.points) EXPECT_GE(p, o.points[o.winner]);
        } else {
            EXPECT_GE(o.points[o.winner - 1], o.points[2 - o.winner]);
        }
    }
}

TEST(GameTableIsolation, TwoTablesPlayedInTurnPlayAsEachAlone) {
    for (const char* scene : {"SchieberScene", "CoiffeurScene", "DifferenzlerScene"}) {
        SCOPED_TRACE(scene);
        const auto alone = [&](std::uint64_t seed) {
            GameTable table(SettingsFor(scene, seed));
            Recorder r;
            table.SetSeatSink(0, &r);
            EXPECT_TRUE(Play(table, {}, 2));
            return r.messages;
        };
        const std::vector<GameMessage> a = alone(101), b = alone(202);
        ASSERT_NE(a, b) << "two seeds that play alike prove nothing";

        GameTable tableA(SettingsFor(scene, 101)), tableB(SettingsFor(scene, 202));
        Recorder ra, rb;
        tableA.SetSeatSink(0, &ra);
        tableB.SetSeatSink(0, &rb);
        tableA.Start();
        tableB.Start();
        std::array<GameTable*, 2> tables{&tableA, &tableB};
        std::array<int, 2> ended{};
        for (bool busy = true; busy;) {
            busy = false;
            for (int k = 0; k < 2; ++k) {
                if (tables[k]->Step()) {
                    busy = true;
                } else if (tables[k]->AwaitsNewGame() && ++ended[k] < 2) {
                    tables[k]->StartNextGame(tables[k]->Settings().seed + 1);
                    busy = true;
                }
            }
        }
        EXPECT_EQ(ra.messages, a);
        EXPECT_EQ(rb.messages, b);

        // And on two threads at once.
        std::vector<GameMessage> ta, tb;
        std::thread first([&] { ta = alone(101); });
        std::thread second([&] { tb = alone(202); });
        first.join();
        second.join();
        EXPECT_EQ(ta, a);
        EXPECT_EQ(tb, b);
    }
}

}  // namespace
}  // namespace varnok
