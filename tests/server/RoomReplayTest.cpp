// A room's game rebuilt from its records must be the game it was: the same frames to every seat,
// the same board, the same seat awaited, wherever the records stop.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "server/GameTableRoomGame.h"
#include "server/RoomReplay.h"

namespace varnok::server {
namespace {

// Plays a table game to a chosen point while writing records, builds a second game from those
// records with Replay and compares the two. RecordedGame drives the original through Move, and
// each record carries the time that passed before it, so the replay can let the same time pass. A
// Recorder collects the frames of either game per seat, which is the main evidence. Both games
// need the same STEP and SHOW_SECONDS. After the comparison they are played on side by side, so
// that differences no frame had shown yet come out too.
constexpr double STEP = 0.05;
constexpr double SHOW_SECONDS = 0.2;

struct Recorder : RoomGameOutput {
    std::array<std::vector<std::string>, 4> frames;
    int finished = 0;
    void SendToSeat(int seat, int messageType, const std::string& message) override {
        // A negative seat means everyone, so the frame is copied into all four lists. The type
        // goes in front with a comma, which is what Move searches for.
        for (int k = 0; k < 4; ++k)
            if (seat < 0 || seat == k) frames[k].push_back(std::to_string(messageType) + "," + message);
    }
    void GameFinished(const nlohmann::json&) override { ++finished; }
};

// Plays a game as a room does (people at seats 0 and 2, the computer at 1 and 3), writing the
// records a room writes, until `stopWhen` says so.
struct RecordedGame {
    RoomGameSettings settings;
    // Declared before the game that writes into it, so it is built first and destroyed last.
    Recorder out;
    std::unique_ptr<RoomGame> game;
    std::vector<nlohmann::json> records;
    // Game time advanced but not yet written into a record; it must be carried over, not dropped,
    // or the replay would run behind.
    double sinceRecord = 0;
    int cardsPlayed = 0;
    int roundsEnded = 0;
    bool stopped = false;

    explicit RecordedGame(int gameType, std::uint64_t seed) {
        settings.gameType = gameType;
        settings.endPoints = gameType == 6 ? 2 : 1000;
        if (gameType != 6) settings.colorFactors = {1, 1, 1, 1, 1, 1, 1, 1};
        settings.seed = seed;
        game = GameTableRoomGame::Factory(SHOW_SECONDS)(settings, out);
        Record({{"kind", "game"}, {"gameType", gameType}, {"weisSetting", 0}, {"endType", 0},
                {"endPoints", settings.endPoints}, {"colorFactors", settings.colorFactors}, {"seed", seed}});
        for (int seat : {0, 2}) {
            game->SetPerson(seat, true, "P" + std::to_string(seat));
            Record({{"kind", "person"}, {"seat", seat}, {"person", true}, {"name", "P" + std::to_string(seat)}});
        }
        game->Start();
        Record({{"kind", "start"}});
    }
    void Record(nlohmann::json r) {
        // Four silent steps of 0.05 followed by a card give that card's record an afterSeconds of
        // about 0.2. Records made with no time in between leave the field out.
        if (sinceRecord > 0) r["afterSeconds"] = sinceRecord;
        sinceRecord = 0;
        records.push_back(std::move(r));
    }
    // One move of the room: the awaited person answers (its first card the table takes, or the
    // computer deciding for it when `timeOut`), else time passes.
    void Move(bool timeOut) {
        // No awaited seat means the game moves by time alone, so the clock is advanced by one
        // step.
        const auto seat = game->AwaitedSeat();
        if (!seat) {
            const std::size_t before = out.frames[0].size();
            game->Advance(STEP);
            sinceRecord += STEP;
            for (std::size_t i = before; i < out.frames[0].size(); ++i) {
                // Only frames added by this step are looked at. The comma in the prefix keeps a
                // longer type number that starts with the same digits from matching.
                if (out.frames[0][i].rfind("65,", 0) == 0) ++cardsPlayed;
                if (out.frames[0][i].rfind("15,", 0) == 0) ++roundsEnded;
            }
            // A step that sent seat 0 nothing gets no record; its time stays in sinceRecord for
            // the next one.
            if (out.frames[0].size() != before) Record({{"kind", "advance"}});
            return;
        }
        const std::size_t before = out.frames[0].size();
        if (timeOut) {
            game->DecideFor(*seat);
            // Request returns a value when it refuses, so an empty result means accepted. Only
            // accepted requests are recorded, and the replay never sees the refused attempts made
            // here; a refusal that sent frames or changed the game would make the two differ.
            Record({{"kind", "decide"}, {"seat", *seat}});
        } else if (!game->Request(*seat, 53, "0,-")) {
            Record({{"kind", "request"}, {"seat", *seat}, {"number", 53}, {"payload", "0,-"}});
        } else if (!game->Request(*seat, 57, "0")) {
            Record({{"kind", "request"}, {"seat", *seat}, {"number", 57}, {"payload", "0"}});
        } else {
            // Tries the positions 0 to 8 and stops at the first card taken, so that one move plays
            // one card.
            for (int position = 0; position < 9; ++position) {
                const std::string payload = std::to_string(position) + "," + std::to_string(*seat);
                if (!game->Request(*seat, 52, payload)) {
                    Record({{"kind", "request"}, {"seat", *seat}, {"number", 52}, {"payload", payload}});
                    break;
                }
            }
        }
        // An answer can send frames at once, without an Advance, so the person's own cards have to
        // be counted here as well.
        for (std::size_t i = before; i < out.frames[0].size(); ++i) {
            if (out.frames[0][i].rfind("65,", 0) == 0) ++cardsPlayed;
            if (out.frames[0][i].rfind("15,", 0) == 0) ++roundsEnded;
        }
    }
};

struct Stop {
    const char* name;
    int gameType;
    std::function<bool(const RecordedGame&)> reached;
    int timeOutEvery;  // every n-th decision of a person is the computer's (0: none)
    bool stopGame;     // the owner stops the game at the end
};

TEST(RoomReplay, ARoomRebuiltFromItsRecordsIsTheGameItWasWhereverTheRecordsEnd) {
    // The counts pick awkward places: the mid-trick stop is first possible at 10 cards, two full
    // tricks and two cards, and 13, 17 and 21 are each one card into a trick.
    const Stop stops[] = {
        {"mid-trick", 0, [](const RecordedGame& g) { return g.cardsPlayed % 4 == 2 && g.cardsPlayed > 8; }, 0, false},
        {"between rounds", 0, [](const RecordedGame& g) { return g.roundsEnded == 1; }, 0, false},
        {"after a time-out", 0, [](const RecordedGame& g) { return g.cardsPlayed >= 13; }, 3, false},
        {"stopped by its owner", 0, [](const RecordedGame& g) { return g.cardsPlayed >= 6; }, 0, true},
        {"Coiffeur mid-round", 5, [](const RecordedGame& g) { return g.cardsPlayed >= 21; }, 0, false},
        {"Differenzler mid-round", 6, [](const RecordedGame& g) { return g.cardsPlayed >= 17; }, 2, false},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.name);
        RecordedGame original(stop.gameType, 4242 + stop.gameType);
        int decisions = 0;
        // The limit ends the loop if the stop is never reached; the assertion after it then
        // reports that.
        for (int moves = 0; moves < 20000 && !stop.reached(original); ++moves) {
            const bool person = original.game->AwaitedSeat().has_value();
            // Only decisions of people are counted: with timeOutEvery 3, the third, sixth and
            // ninth go to the computer. Zero ends the condition before the modulo, so nothing is
            // divided by it.
            original.Move(person && stop.timeOutEvery && ++decisions % stop.timeOutEvery == 0);
        }
        ASSERT_TRUE(stop.reached(original)) << "the game never got there";
        // The original game is not told of the stop; only the record is added, and it must come
        // back as room.stopped.
        if (stop.stopGame) original.Record({{"kind", "stop"}});

        Recorder again;
        auto settings = ReplaySettings(original.records);
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->seed, original.settings.seed);
        auto rebuilt = GameTableRoomGame::Factory(SHOW_SECONDS)(*settings, again);
        const ReplayedRoom room = Replay(*rebuilt, original.records, STEP);

        for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(again.frames[seat], original.out.frames[seat]) << "seat " << seat;
        EXPECT_EQ(rebuilt->AwaitedSeat(), original.game->AwaitedSeat());
        for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(rebuilt->RedrawFor(seat), original.game->RedrawFor(seat));
        EXPECT_TRUE(room.started);
        EXPECT_EQ(room.stopped, stop.stopGame);
        EXPECT_TRUE(room.seats[0].person && room.seats[2].person);
        EXPECT_FALSE(room.seats[1].person || room.seats[3].person);

        // Both go on alike from there.
        for (int moves = 0; moves < 400; ++moves) {
            // Read before Move, which may change who is awaited.
            const auto seat = original.game->AwaitedSeat();
            original.Move(false);
            if (seat) {
                // The rebuilt game takes the same answer the original took.
                const auto& r = original.records.back();
                // The last record is the request Move has just written. Its afterSeconds is not
                // needed, because the rebuilt game has already been advanced step by step
                // alongside the original.
                if (r.value("kind", "") == "request")
                    EXPECT_FALSE(rebuilt->Request(r["seat"], r["number"], r["payload"].get<std::string>()));
            } else {
                rebuilt->Advance(STEP);
            }
        }
        // Compares everything sent since the start again, now with the moves made after the
        // rebuild.
        for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(again.frames[seat], original.out.frames[seat]) << "seat " << seat;
    }
}

// Refused in turn: no records, records without a game, a game without a seed, and a negative seed,
// which the unsigned seed cannot hold.
TEST(RoomReplay, RecordsWithoutAGameOrItsSeedGiveNoSettings) {
    EXPECT_FALSE(ReplaySettings({}));
    EXPECT_FALSE(ReplaySettings({{{"kind", "room"}}, {{"kind", "person"}, {"seat", 0}}}));
    EXPECT_FALSE(ReplaySettings({{{"kind", "game"}, {"gameType", 0}}}));
    EXPECT_FALSE(ReplaySettings({{{"kind", "game"}, {"seed", -3}}}));
}

}  // namespace
}  // namespace varnok::server
