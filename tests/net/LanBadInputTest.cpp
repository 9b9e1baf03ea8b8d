// A host faced with devices that send what they may not: each request is refused, each bad
// stream closed, and the game goes on to an end every honest device agrees on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <regex>

#include "RawPeer.h"
#include "ToolProcess.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
using test::RawPeer;
using test::ToolProcess;

std::optional<nlohmann::json> LastJson(const std::string& text) {
    const auto lines = test::SplitLines(text);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->empty() && it->front() == '{') return nlohmann::json::parse(*it, nullptr, false);
    return std::nullopt;
}

nlohmann::json Shared(nlohmann::json result) {
    result.erase("seat");
    result.erase("name");
    return result;
}

std::vector<std::string> Fields(const std::string& payload) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : payload + ",") {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

std::string Frame(int type, const std::string& text, int seat) {
    std::string frame;
    FrameReader::AppendFrame(frame, {type, text, seat});
    return frame;
}

TEST(LanBadInputTest, TheHostRefusesEachBadRequestAndStreamAndTheGameGoesOn) {
    const auto folder = test::TestFolder("bad-input");
    ToolProcess host({"host", "--port", "0", "--bind", "127.0.0.1", "--no-broadcast", "--players", "4",
                      "--frame-timeout", "300", "--timeout", "60", "--seed", "1"},
                     folder, "host");
    const auto portText = host.AwaitStderr(std::regex("listening on port (\\d+)"), 10s);
    ASSERT_TRUE(portText) << host.Stderr();
    const int port = std::stoi(*portText);
    ToolProcess join1({"join", "127.0.0.1", "--port", *portText, "--seat", "1", "--timeout", "60"}, folder, "join1");
    ToolProcess join2({"join", "127.0.0.1", "--port", *portText, "--seat", "2", "--timeout", "60"}, folder, "join2");
    ASSERT_TRUE(host.AwaitStderr(std::regex("Seat 2 taken"), 10s));
    ASSERT_TRUE(host.AwaitStderr(std::regex("Seat 1 taken"), 10s));

    // The raw device takes seat 3, the last one, so the game starts and then waits for it.
    RawPeer seat3(port);
    ASSERT_TRUE(seat3.Connected());
    ASSERT_TRUE(seat3.Await(63, 5s));
    ASSERT_TRUE(seat3.Send(64, "", 0));  // the host's seat
    ASSERT_TRUE(seat3.Await(63, 5s)) << "seat 0 must be refused with 63";
    ASSERT_TRUE(seat3.Send(64, "", 3));
    const auto yourSeat = seat3.Await(999, 5s);
    ASSERT_TRUE(yourSeat);
    EXPECT_EQ(yourSeat->message, "3");
    ASSERT_TRUE(seat3.Send(58, "Raw,\x01Na\xe2\x80\xaeme", 3));
    // The name lost its comma, its control character and its right-to-left override; the other
    // devices' names may come first.
    bool named = false;
    for (int k = 0; k < 3 && !named; ++k) {
        const auto names = seat3.Await(59, 5s);
        ASSERT_TRUE(names);
        named = Fields(names->message)[3] == "Raw Name";
    }
    EXPECT_TRUE(named);

    // The deal tells seat 3 its hand; then requests for other seats are refused.
    std::vector<std::string> hand;
    for (int k = 0; k < 4 && hand.empty(); ++k) {
        auto deal = seat3.Await(0, 10s);
        ASSERT_TRUE(deal);
        auto fields = Fields(deal->message);
        if (fields[9] == "3") hand.assign(fields.begin(), fields.begin() + 9);
    }
    ASSERT_EQ(hand.size(), 9u);
    EXPECT_TRUE(seat3.Send(52, hand[0] + ",1", 3));          // a card for seat 1
    EXPECT_TRUE(seat3.Send(53, "0,-", 1));                   // a trump for seat 1
    EXPECT_TRUE(seat3.Send(57, "1,40", 3));                  // an announcement for seat 1
    EXPECT_TRUE(seat3.Send(58, "Impostor", 2));              // seat 2's name
    EXPECT_TRUE(seat3.Send(64, "", 1));                      // a second seat
    EXPECT_TRUE(seat3.Send(54, "", 3));                      // a touch nobody awaits
    EXPECT_TRUE(seat3.Send(27, "", 3));                      // the start is the host's
    std::string notHeld;
    for (const char* card : {"a06", "b06", "c06", "d06", "a07", "b07", "c07", "d07", "a08", "b08"})
        if (notHeld.empty() && std::find(hand.begin(), hand.end(), card) == hand.end()) notHeld = card;
    EXPECT_TRUE(seat3.Send(52, "z99,3", 3));  // no card at all

    // Seat 3 plays its first round by hand: it chooses trump and touches when asked, and on each
    // turn tries its cards in hand order, so the host refuses the ones the rules forbid until one
    // is allowed; when first asked for its trump or touch it sends a card, out of turn. Bad
    // streams arrive meanwhile, each on a connection of its own, while the game waits for seat 3.
    bool streamsSent = false;
    int cardsPlayed = 0;
    // A card while the host waits for seat 3's trump choice or touch is out of turn whatever
    // the other seats do meanwhile.
    bool outOfTurnSent = false;
    int touches = 0;
    const auto sendOutOfTurn = [&] {
        if (outOfTurnSent || hand.empty()) return;
        outOfTurnSent = true;
        EXPECT_TRUE(seat3.Send(52, hand.front() + ",3", 3));
    };
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    while (cardsPlayed < 9 && std::chrono::steady_clock::now() < deadline) {
        const auto next = seat3.Next(10s);
        ASSERT_TRUE(next) << "the game stopped with " << cardsPlayed << " cards of seat 3 played";
        const auto fields = Fields(next->message);
        if (next->messageType == 20 && fields.size() >= 2 && fields[1] == "3") {
            sendOutOfTurn();
            ASSERT_TRUE(seat3.Send(53, "0,-", 3));
        } else if (next->messageType == 24 && next->message == "3") {
            sendOutOfTurn();
            // A name may come at any time; the touch stays awaited.
            ASSERT_TRUE(seat3.Send(58, "Raw,\x01Name", 3));
            ASSERT_TRUE(seat3.Send(54, "", 3));
            ++touches;
        } else if (next->messageType == 1 && fields.size() == 2 && fields[1] == "3") {
            // The host's relay of a card of ours that came after its try below had given up.
            const auto it = std::find(hand.begin(), hand.end(), fields[0]);
            if (it != hand.end()) {
                hand.erase(it);
                ++cardsPlayed;
            }
        } else if (next->messageType == 19 && next->message == "3") {
            if (!streamsSent) {
                streamsSent = true;
                RawPeer garbage(port);
                garbage.SendBytes("GET / HTTP/1.0\r\n\r\n");
                EXPECT_TRUE(garbage.AwaitClosed(3s)) << "garbage";
                RawPeer tooLong(port);
                tooLong.SendBytes(std::string("\x40\x9c\xe8\x03", 4));  // 40000 bytes announced, none sent
                EXPECT_TRUE(tooLong.AwaitClosed(3s)) << "too long";
                RawPeer malformed(port);
                malformed.SendBytes(std::string("\x04\x00\xe8\x03\x34\x09\x00x", 8));  // a text cut short
                EXPECT_TRUE(malformed.AwaitClosed(3s)) << "malformed";
                RawPeer half(port);
                half.SendBytes(Frame(52, "a06,3", 3).substr(0, 5));
                EXPECT_TRUE(half.AwaitClosed(5s)) << "half a frame";
                RawPeer seatless(port);
                ASSERT_TRUE(seatless.Await(63, 5s));
                seatless.Close();
            }
            if (cardsPlayed == 0) ASSERT_TRUE(seat3.Send(52, notHeld + ",3", 3));  // a card another seat holds
            std::string played;
            for (const std::string& card : hand) {
                ASSERT_TRUE(seat3.Send(52, card + ",3", 3));
                if (seat3.Await(1, 300ms, card + ",3")) {
                    played = card;
                    break;
                }
            }
            if (played.empty()) continue;  // its card comes back late
            hand.erase(std::remove(hand.begin(), hand.end(), played), hand.end());
            ++cardsPlayed;
        }
    }
    EXPECT_EQ(cardsPlayed, 9) << "seat 3 played its whole round";
    EXPECT_GT(touches, 0) << "seat 3 took no trick";
    seat3.Close();  // the computer plays seat 3 from here on

    ASSERT_EQ(host.Wait(60s), 0) << host.Stderr();
    const std::string notices = host.Stderr();
    for (const char* expected :
         {"Refused request 52 of connection \\d+: names seat 1 over the connection of seat 3",
          "Refused request 53 of connection \\d+: names seat 1 over the connection of seat 3",
          "Refused request 57 of connection \\d+: names seat 1 over the connection of seat 3",
          "Refused request 58 of connection \\d+: names seat 2 over the connection of seat 3",
          "Refused request 64 of connection \\d+: the connection holds a seat already",
          "Refused request 54 of connection \\d+: no touch is awaited from seat 3",
          "Refused request 27 of connection \\d+: not a request a device may send",
          "Refused request 52 of connection \\d+: .*no card is awaited in state",
          "Refused request 52 of connection \\d+: .*does not hold",
          "Refused request 52 of connection \\d+: .* may not be played by seat 3 now",
          "closed: refused: frame with message id",
          "closed: refused: frame of 40000 bytes",
          "closed: refused: malformed message",
          "closed: refused: a frame was left unfinished",
          "left without a seat",
          "Seat 3 left"})
        EXPECT_TRUE(std::regex_search(notices, std::regex(expected))) << expected << "\n" << notices;
    EXPECT_EQ(notices.find("Seat 0"), std::string::npos);

    const auto hostResult = LastJson(host.Stdout());
    ASSERT_TRUE(hostResult && hostResult->is_object()) << host.Stdout();
    for (ToolProcess* join : {&join1, &join2}) {
        ASSERT_EQ(join->Wait(60s), 0) << join->Stdout();
        EXPECT_EQ(Shared(*LastJson(join->Stdout())), Shared(*hostResult));
    }
    EXPECT_EQ((*hostResult)["name"], "Player");
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

TEST(LanSeatTest, ADeviceLeavingBeforeTheStartFreesItsSeatForAnother) {
    const auto folder = test::TestFolder("leave-before-start");
    ToolProcess host({"host", "--port", "0", "--bind", "127.0.0.1", "--no-broadcast", "--players", "3",
                      "--timeout", "60"},
                     folder, "host");
    const auto port = host.AwaitStderr(std::regex("listening on port (\\d+)"), 10s);
    ASSERT_TRUE(port) << host.Stderr();
    // A connection without a seat hears the names like every other.
    RawPeer observer(std::stoi(*port));
    ASSERT_TRUE(observer.Await(63, 5s));
    {
        RawPeer early(std::stoi(*port));
        ASSERT_TRUE(early.Await(63, 5s));
        ASSERT_TRUE(early.Send(64, "", 1));
        ASSERT_TRUE(early.Await(999, 5s));
        ASSERT_TRUE(early.Send(58, "Early", 1));
        ASSERT_TRUE(observer.Await(59, 5s, "Player,Early,Comp3,Comp4"));
    }
    ASSERT_TRUE(host.AwaitStderr(std::regex("Seat 1 left before the start"), 10s)) << host.Stderr();
    EXPECT_TRUE(observer.Await(59, 5s, "Player,Comp2,Comp3,Comp4")) << "the free seat keeps the name of who left";
    observer.Close();
    ToolProcess join1({"join", "127.0.0.1", "--port", *port, "--seat", "1", "--timeout", "60"}, folder, "join1");
    ToolProcess join2({"join", "127.0.0.1", "--port", *port, "--seat", "2", "--timeout", "60"}, folder, "join2");
    ASSERT_EQ(host.Wait(60s), 0) << host.Stderr();
    for (ToolProcess* join : {&join1, &join2}) ASSERT_EQ(join->Wait(60s), 0) << join->Stdout();
    // Seat 1 was given out twice, and the game waited for the second device.
    EXPECT_EQ((*LastJson(join1.Stdout()))["seat"], 1);
    EXPECT_EQ(Shared(*LastJson(join1.Stdout())), Shared(*LastJson(host.Stdout())));
}

TEST(LanSeatTest, TheHostHoldsTenConnectionsAtMost) {
    const auto folder = test::TestFolder("ten-connections");
    ToolProcess host({"host", "--port", "0", "--bind", "127.0.0.1", "--no-broadcast", "--players", "4",
                      "--timeout", "60"},
                     folder, "host");
    const auto port = host.AwaitStderr(std::regex("listening on port (\\d+)"), 10s);
    ASSERT_TRUE(port) << host.Stderr();
    // The host's own client is the first of the ten.
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int k = 0; k < 9; ++k) {
        peers.push_back(std::make_unique<RawPeer>(std::stoi(*port)));
        ASSERT_TRUE(peers.back()->Await(63, 5s)) << "connection " << k + 2;
    }
    RawPeer eleventh(std::stoi(*port));
    EXPECT_TRUE(eleventh.AwaitClosed(5s));
    EXPECT_TRUE(host.AwaitStderr(std::regex("the host holds 10 connections"), 5s)) << host.Stderr();
    // One leaves, and the next device is let in.
    peers.pop_back();
    ASSERT_TRUE(host.AwaitStderr(std::regex("left without a seat"), 5s));
    RawPeer later(std::stoi(*port));
    EXPECT_TRUE(later.Await(63, 5s));
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// The names the host gives out: every device starts with the same default name, so a name
// another seat has already gets the seat's player number; one of blanks alone gets the default.
TEST(LanSeatTest, ANameAnotherSeatHasGetsItsPlayerNumber) {
    const auto folder = test::TestFolder("names");
    ToolProcess host({"host", "--port", "0", "--bind", "127.0.0.1", "--no-broadcast", "--players", "4", "--name",
                      "Anna", "--timeout", "60"},
                     folder, "host");
    const auto port = host.AwaitStderr(std::regex("listening on port (\\d+)"), 10s);
    ASSERT_TRUE(port) << host.Stderr();
    struct NameCase {
        int seat;
        std::string sent;
        std::string given;
    };
    const NameCase cases[] = {
        {1, "Anna", "Anna 2"},        // the host's name
        {2, "Anna 2", "Anna 2 3"},    // the name just given out
        {3, " \t ", "Player"},        // blanks alone: the default name
    };
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (const NameCase& c : cases) {
        peers.push_back(std::make_unique<RawPeer>(std::stoi(*port)));
        RawPeer& peer = *peers.back();
        ASSERT_TRUE(peer.Await(63, 5s));
        ASSERT_TRUE(peer.Send(64, "", c.seat));
        ASSERT_TRUE(peer.Await(999, 5s));
        ASSERT_TRUE(peer.Send(58, c.sent, c.seat));
        // The host's own name may still be on its way to the first device: its names come first.
        auto names = peer.Await(59, 5s);
        ASSERT_TRUE(names) << c.sent;
        if (Fields(names->message)[c.seat] == "Comp" + std::to_string(c.seat + 1)) names = peer.Await(59, 5s);
        ASSERT_TRUE(names) << c.sent;
        EXPECT_EQ(Fields(names->message)[c.seat], c.given) << "sent \"" << c.sent << "\"";
        EXPECT_EQ(Fields(names->message)[0], "Anna");
    }
}

}  // namespace
}  // namespace varnok
