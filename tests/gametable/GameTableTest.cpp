// A table without a scene: persons and computers on its seats, seats changing hands at every
// step of the game, and tables that share nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "authority/MessageCheck.h"
#include "authority/MessageCodecs.h"
#include "authority/GameOutcome.h"
#include "gametable/GameTable.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "rules/PlayerController.h"
#include "rules/Spiel.h"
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
        settings.board.target = {GameTarget::Kind::Points, 1500};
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

// The end of a game, for each variant and kind of target: when it comes, who wins, the one
// outcome record, the statistics it writes, and a round finished after the target.
struct GameEndCase {
    const char* name;
    const char* scene;
    int targetType;       // Schieber: 0 points, 1 rounds
    int target;           // points, rounds, or Differenzler rounds
    bool finishTheRound;  // seat 0 asks to play the round out once the target is reached
    int rounds;           // rounds the game lasts; 0 when it depends on the cards
};

class GameEndTest : public ::testing::TestWithParam<GameEndCase> {};

TEST_P(GameEndTest, TheGameEndsAtItsTargetWithOneOutcome) {
    const GameEndCase& c = GetParam();
    GameTableSettings settings = SettingsFor(c.scene, 31);
    settings.board.targetType = c.targetType;
    settings.board.target = settings.board.TargetOf(c.target);
    GameTable table(settings);
    table.SeatPerson(0, "account-7", "Anna");
    Person zero(table, 0);
    Preferences preferences;
    preferences.Set(Keys::DIFFERENZLER_HIGH_SCORES[0], 900);  // the 8-round best, beaten by any win
    std::vector<GameOutcome> outcomes;
    std::vector<int> types;
    int tricks = 0;  // scored in the current round
    table.onMessage = [&](int number, const std::string&) {
        types.push_back(number);
        if (number == MessageNumber(MessageType::NewSpiel)) tricks = 0;
        if (number == MessageNumber(MessageType::StichPoints)) ++tricks;
    };
    std::vector<int> tricksAtTheEnd;  // in the round the outcome came in
    table.AddOutcomeListener([&](const GameOutcome& o) {
        outcomes.push_back(o);
        tricksAtTheEnd.push_back(tricks);
        EXPECT_EQ(o.rounds, static_cast<int>(table.Board().spiele.size()));
    });
    table.AddOutcomeListener([&](const GameOutcome& o) { WriteOfflineStatistics(o, preferences); });

    // Nothing to play on before a game has ended.
    EXPECT_FALSE(table.Submit(0, MessageNumber(MessageType::PlayOn), ""));
    table.Start();
    bool playedOn = false;
    for (int guard = 0; guard < 1'000'000 && !table.AwaitsNewGame(); ++guard) {
        if (c.finishTheRound && !playedOn && !outcomes.empty()) {
            ASSERT_EQ(table.ClientState(), State::WaitingForTouch);
            ASSERT_TRUE(table.Submit(0, MessageNumber(MessageType::PlayOn), "")) << table.LastError();
            playedOn = true;
            continue;
        }
        if (!table.Step() && !zero.Answer()) break;
    }
    ASSERT_TRUE(table.AwaitsNewGame()) << StateName(table.ClientState());
    EXPECT_TRUE(zero.invalid.empty()) << zero.invalid.front();
    EXPECT_TRUE(zero.refusals.empty()) << zero.refusals.front();

    ASSERT_EQ(outcomes.size(), 1u) << "the end of a game is announced once";
    const GameOutcome& o = outcomes.front();
    EXPECT_EQ(o.end, GameOutcome::End::Finished);
    EXPECT_EQ(o.variant, std::string(c.scene).substr(0, std::string(c.scene).size() - 5));
    EXPECT_EQ(o.gameType, table.Board().gameType);
    EXPECT_EQ(o.leftSeat, -1);
    EXPECT_EQ(o.seats[0].id, "account-7");
    EXPECT_EQ(o.seats[0].name, "Anna");
    EXPECT_FALSE(o.seats[0].computer);
    for (int seat = 1; seat < 4; ++seat) {
        EXPECT_TRUE(o.seats[seat].computer);
        EXPECT_EQ(o.seats[seat].name, table.Board().playerNames[seat]);
    }
    EXPECT_EQ(o.winner, table.LastWinner());
    EXPECT_GT(o.rounds, 0);
    if (c.rounds) EXPECT_EQ(o.rounds, c.rounds);

    const std::string variant = o.variant;
    if (variant == "Differenzler") {
        ASSERT_TRUE(o.bySeat);
        ASSERT_EQ(o.points.size(), 4u);
        EXPECT_EQ(o.targetRounds, c.target);
        // The lowest game difference wins.
        for (int p : o.points) EXPECT_GE(p, o.points[o.winner]);
        EXPECT_EQ(o.bestScore, o.points[0]);
    } else {
        ASSERT_FALSE(o.bySeat);
        ASSERT_EQ(o.points.size(), 2u);
        const int own = o.points[o.winner - 1], other = o.points[2 - o.winner];
        if (variant == "Coiffeur") {
            EXPECT_GE(own, other);
        } else if (c.targetType == 0) {
            // The first team at the target wins; team 1 is asked first.
            EXPECT_GE(own, c.target);
            if (o.winner == 2) EXPECT_LT(other, c.target);
        } else {
            // After the last round the higher total wins; a tie goes to team 1.
            EXPECT_EQ(tricksAtTheEnd.front(), 9);
            EXPECT_TRUE(own > other || (own == other && o.winner == 1)) << own << " " << other;
        }
    }

    // The statistics: one game won or lost by seat 0's side.
    const bool won = o.bySeat ? o.winner == 0 : o.winner == 1;
    const std::map<std::string, std::pair<IntKey, IntKey>> counters = {
        {"Schieber", {Keys::WON_SCHIEBER_GAMES, Keys::LOST_SCHIEBER_GAMES}},
        {"Coiffeur", {Keys::WON_COIFFEUR_GAMES, Keys::LOST_COIFFEUR_GAMES}},
        {"Differenzler", {Keys::WON_DIFFERENZLER_GAMES, Keys::LOST_DIFFERENZLER_GAMES}}};
    const auto& [wonKey, lostKey] = counters.at(variant);
    EXPECT_EQ(preferences.Get(wonKey), won ? 1 : 0);
    EXPECT_EQ(preferences.Get(lostKey), won ? 0 : 1);
    if (variant == "Coiffeur" && won) EXPECT_EQ(preferences.Get(Keys::COIFFEUR_HIGH_SCORE), o.bestScore);
    if (variant == "Differenzler" && c.target == 8)
        EXPECT_EQ(preferences.Get(Keys::DIFFERENZLER_HIGH_SCORES[0]), won ? o.points[0] : 900);

    // The messages from the result on: 18 and the touch; played on, the dialog closes and the
    // round runs to its last trick before the new game; else the new game at once.
    const auto result = std::find(types.begin(), types.end(), MessageNumber(MessageType::PartieResult));
    ASSERT_NE(result, types.end());
    EXPECT_EQ(std::count(types.begin(), types.end(), MessageNumber(MessageType::PartieResult)), 1);
    const std::vector<int> after(result, types.end());
    if (!c.finishTheRound) {
        EXPECT_EQ(after, (std::vector<int>{18, 24, 17, 25}));
        return;
    }
    ASSERT_GE(after.size(), 5u);
    EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + 3), (std::vector<int>{18, 24, 17}));
    EXPECT_LT(tricksAtTheEnd.front(), 9) << "the target was to be reached in the middle of a round";
    EXPECT_EQ(tricks, 9) << "the round was played out";
    EXPECT_EQ(std::count(after.begin(), after.end(), MessageNumber(MessageType::NewSpiel)), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), MessageNumber(MessageType::StichPoints)),
              9 - tricksAtTheEnd.front());
    // The trick that reached the target is cleared only now, and every trick after it: each
    // shows the game's points and each of the nine is cleared once. Then the round's result,
    // its touch and the new game.
    EXPECT_EQ(std::count(after.begin(), after.end(), MessageNumber(MessageType::PartieStichPoints)),
              10 - tricksAtTheEnd.front());
    EXPECT_EQ(std::count(types.begin(), types.end(), MessageNumber(MessageType::ClearStich)), 9);
    EXPECT_EQ(std::vector<int>(after.end() - 3, after.end()), (std::vector<int>{15, 24, 25}));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, GameEndTest,
    ::testing::Values(GameEndCase{"SchieberToPoints", "SchieberScene", 0, 1000, false, 0},
                      GameEndCase{"SchieberToRounds", "SchieberScene", 1, 4, false, 4},
                      GameEndCase{"SchieberPointsReachedMidRoundFinishTheRound", "SchieberScene", 0, 50, true, 1},
                      GameEndCase{"CoiffeurAllRows", "CoiffeurScene", 0, 0, false, 16},
                      GameEndCase{"DifferenzlerToGames", "DifferenzlerScene", 0, 8, false, 8}),
    [](const auto& info) { return std::string(info.param.name); });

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

namespace varnok {
namespace {

// Every round's cards in the order played and how the game ended, taken from the board after
// each step, so that watching costs the table nothing and composes no message.
struct PlayedGame {
    std::vector<std::vector<CardId>> rounds;
    int winner = -1;
    bool operator==(const PlayedGame&) const = default;
};

PlayedGame PlayWatchingTheBoard(GameTable& table) {
    PlayedGame game;
    const Spiel* round = nullptr;
    table.Start();
    for (int guard = 0; guard < 100'000 && table.Step(); ++guard) {
        const Spiel* now = table.Board().CurrentSpiel();
        if (!now) continue;
        if (now != round) game.rounds.emplace_back();
        round = now;
        game.rounds.back().assign(now->playedCards.begin(), now->playedCards.end());
    }
    EXPECT_TRUE(table.AwaitsNewGame());
    game.winner = table.LastWinner();
    return game;
}

TEST(GameTableListeners, ATableNobodyListensToPlaysAsOneWithEveryListener) {
    for (const char* scene : {"SchieberScene", "CoiffeurScene", "DifferenzlerScene"}) {
        SCOPED_TRACE(scene);
        // Nobody listens: the table's client reads only the authority's decoded messages.
        GameTable quiet(SettingsFor(scene, 77));
        const PlayedGame unheard = PlayWatchingTheBoard(quiet);

        // Observers and a seat's sink take every message as text.
        GameTable heard(SettingsFor(scene, 77));
        Recorder seat;
        heard.SetSeatSink(1, &seat);
        std::vector<GameMessage> before, after;
        heard.onMessage = [&](int number, const std::string& payload) { before.push_back({number, payload}); };
        heard.afterMessage = [&](int number, const std::string& payload) { after.push_back({number, payload}); };
        const PlayedGame listened = PlayWatchingTheBoard(heard);

        ASSERT_GE(unheard.rounds.size(), 1u);
        for (const auto& round : unheard.rounds) EXPECT_FALSE(round.empty());
        EXPECT_EQ(unheard, listened);
        // Nested answers put the after-calls in another order; each message has both.
        const auto sorted = [](std::vector<GameMessage> messages) {
            std::sort(messages.begin(), messages.end(), [](const GameMessage& a, const GameMessage& b) {
                return std::tie(a.messageType, a.message) < std::tie(b.messageType, b.message);
            });
            return messages;
        };
        EXPECT_EQ(sorted(before), sorted(after));
        ASSERT_FALSE(before.empty());
        for (const GameMessage& message : before)
            EXPECT_TRUE(CheckMessage(MessageDirection::ToClients, message).IsValid())
                << message.messageType << " " << message.message;
        // The seat hears all but the other seats' deals.
        std::vector<GameMessage> forSeat;
        for (const GameMessage& message : before)
            if (message.messageType != MessageNumber(MessageType::DealtHand) || msg::DealtHand::Read(message.message)->seat == 1)
                forSeat.push_back(message);
        EXPECT_EQ(seat.messages, forSeat);
    }
}

}  // namespace
}  // namespace varnok
