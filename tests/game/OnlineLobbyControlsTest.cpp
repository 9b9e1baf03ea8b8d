// The online table's controls in a window under Xvfb against a varnok-server of the test's own: a
// lobby longer than a page, the server's refusals in the player's language, long chat lines, and
// the stop and play buttons of a protected room's creator as another seat sees them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "../support/OnlineTestClient.h"
#include "MenuTestSupport.h"
#include "OnlineWindowSuite.h"
#include "OnlineTestSupport.h"
#include "app/game/CarpetLabels.h"
#include "dialogs/ChatBoxController.h"
#include "dialogs/TableButtonController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "menu/MenuButton.h"
#include "menu/MenuGameController.h"
#include "online/Protocol.h"
#include "onlinegame/RefusalTexts.h"
#include "onlinegame/RoomDialogController.h"
#include "onlinegame/SFSController.h"
#include "platform/PreferenceKeys.h"
#include "table/GameController.h"
#include "table/TableScene.h"
#include "ui/UiScrollList.h"
#include "ui/UiToggle.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
using online::Op;
using test::OnlineTestClient;
using test::ServerProcess;
using wire::Value;

// Drives the room lobby by wheel, keys and mouse and checks which rooms its rows show, which one
// is joined and what a refusal puts in the status line. The lobby tests start a server, let test
// clients open rooms on it and then open the lobby, waiting until the expected number is listed.
// Two more do without the lobby: one feeds hand-made frames to the functions choosing a refusal's
// words, the other reads the codes from the server's raw answers.
class OnlineLobbyControlsTest : public test::OnlineWindowSuite {
protected:
    std::vector<std::string> ChatLines() {
        std::vector<std::string> lines;
        UiScrollList& list = Table().Dialogs()->Chat().Lines();
        for (int i = 0; i < list.LineCount(); ++i) lines.push_back(list.Line(i).Text());
        return lines;
    }
};

// People of the test's own holding open rooms (one each).
std::vector<std::unique_ptr<OnlineTestClient>> Rooms(int port, int count, std::vector<std::string>& names) {
    // Stops at the first client that cannot log in or gets no RoomJoined, so callers compare
    // names.size() with the count they asked for. A name is added only once the server has
    // confirmed the room, which keeps names[i] and holders[i] about the same room: index 0 is
    // "Tisch 1".
    std::vector<std::unique_ptr<OnlineTestClient>> holders;
    for (int i = 1; i <= count; ++i) {
        auto holder = std::make_unique<OnlineTestClient>(port);
        if (!holder->LoggedIn("Wirt" + std::to_string(i))) break;
        const std::string name = "Tisch " + std::to_string(i);
        holder->connection.CreateRoom(name, "", "Varnok", "varnok", test::RoomVariables("Varnok"));
        if (!holder->Expect(Op::RoomJoined)) break;
        names.push_back(name);
        holders.push_back(std::move(holder));
    }
    return holders;
}

// A row's text starts with the room name, and three spaces set it off from what follows, so "Tisch
// 3   x" gives "Tisch 3". Without the three spaces find returns npos and the whole text comes
// back.
std::string NameOfRow(const std::string& firstLine) { return firstLine.substr(0, firstLine.find("   ")); }

// With eight rooms and five rows the first visible index runs from 0 to 8 - 5 = 3. The steps build
// on each other's position.
TEST_F(OnlineLobbyControlsTest, ALobbyOfEightRoomsScrollsByWheelKeysAndArrowsAndJoinsTheLastRoom) {
    const auto folder = test::TestFolder("lobby-scroll");
    ServerProcess server(folder);
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    std::vector<std::string> names;
    auto holders = Rooms(server.Port(), 8, names);
    ASSERT_EQ(names.size(), 8u);
    OnlineOptions options;
    options.port = server.Port();
    options.loginName = "Anna";
    test::MenuWindow& w = OpenOnline("SchieberScene", options);
    RoomDialogController* lobby = Table().Lobby();
    ASSERT_TRUE(FramesUntil([&] { return lobby->ListedRooms() == 8 && lobby->Popup().IsSettledOpen(); }));
    // The lobby keeps the server's order; what each row shows follows the view.
    std::vector<std::string> order;
    for (const OnlineRoom& room : Table().Online()->Rooms()) order.push_back(room.name);
    ASSERT_EQ(order.size(), 8u);
    // Compares the five visible rows with order from index first on, then the lobby's own first
    // row, so that neither the texts nor the index can pass alone. first may be at most
    // order.size() - ROWS: shows(3) reads order[3] to order[7], the last of eight.
    const auto shows = [&](int first) {
        for (int i = 0; i < RoomDialogController::ROWS; ++i)
            if (NameOfRow(lobby->Row(i).Text()) != order[first + i]) return false;
        return lobby->FirstRow() == first;
    };
    EXPECT_TRUE(shows(0));
    EXPECT_TRUE(lobby->ScrollDownButton().IsShown());
    EXPECT_TRUE(lobby->ScrollDownButton().IsEnabled());
    EXPECT_FALSE(lobby->ScrollUpButton().IsEnabled()) << "nothing above the first room";
    EXPECT_EQ(lobby->ScrollPosition().Text(), "1\u20135\n/ 8");

    // The wheel, one notch down over the list.
    w.Wheel(w.PixelOf(lobby->Row(2)), -1);
    EXPECT_TRUE(shows(1));
    // Down on the last line moves the list on; the focus stays there.
    w.Click(lobby->Row(4));
    // The list starts at 1, so row 4 shows order[1 + 4]; the click has also put the focus there
    // for the Down key.
    EXPECT_EQ(lobby->NameField().Text(), order[5]);
    w.Key(SDLK_DOWN);
    EXPECT_TRUE(shows(2));
    EXPECT_TRUE(lobby->Row(4).HasFocus());
    // Up at the top line, then the page keys to both ends.
    w.Click(lobby->Row(0));
    w.Key(SDLK_UP);
    EXPECT_TRUE(shows(1));
    w.Key(SDLK_PAGEDOWN);
    EXPECT_TRUE(shows(3)) << "a page down stops at the last page";
    EXPECT_FALSE(lobby->ScrollDownButton().IsEnabled());
    w.Key(SDLK_PAGEUP);
    EXPECT_TRUE(shows(0));
    // The arrow beside the list: the last page.
    w.Click(lobby->ScrollDownButton());
    EXPECT_TRUE(shows(3));
    EXPECT_EQ(lobby->ScrollPosition().Text(), "4\u20138\n/ 8");
    w.Wheel(w.PixelOf(lobby->Row(2)), -3);
    EXPECT_TRUE(shows(3)) << "the wheel stops at the end";
    w.Shot("online-lobby-scrolled");

    // A room that goes away while the list is scrolled: the view stays at its end.
    holders[0]->connection.LeaveRoom();
    ASSERT_TRUE(FramesUntil([&] { return lobby->ListedRooms() == 7; })) << lobby->ListedRooms();
    // The old order still has the room that went, which would shift the comparison by one, so it
    // is read again before shows is used. With seven rooms the last start drops from 3 to 7 - 5 =
    // 2.
    order.clear();
    for (const OnlineRoom& room : Table().Online()->Rooms()) order.push_back(room.name);
    EXPECT_EQ(std::count(order.begin(), order.end(), "Tisch 1"), 0) << "a removed room leaves the list";
    EXPECT_TRUE(shows(2));

    // The last row's room is the one joined.
    w.Click(lobby->Row(4));
    EXPECT_EQ(lobby->NameField().Text(), order[6]);
    w.Click(lobby->JoinButton());
    ASSERT_TRUE(FramesUntil([&] { return Table().Online()->CurrentPhase() == SFSController::Phase::InRoom; }))
        << lobby->Status().Text();
    EXPECT_EQ(Table().Online()->RoomName(), order[6]);
}

TEST_F(OnlineLobbyControlsTest, TheScrolledLobbyAndTheServersRefusalsReadWellInEveryLanguageAndSize) {
    const auto folder = test::TestFolder("lobby-languages");
    ServerProcess server(folder);
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    std::vector<std::string> names;
    auto holders = Rooms(server.Port(), 7, names);
    ASSERT_EQ(names.size(), 7u);
    // A protected room that is full: four people in it.
    OnlineTestClient owner(server.Port());
    ASSERT_TRUE(owner.LoggedIn("Vreni"));
    owner.connection.CreateRoom("Voll", "pw", "Varnok", "varnok", test::RoomVariables("Varnok"));
    ASSERT_TRUE(owner.Expect(Op::RoomJoined));
    // The owner and three guests make four. The guests stay through all six passes, so Voll is
    // full from here on; with the seven others it makes the eight rooms waited for below.
    std::vector<std::unique_ptr<OnlineTestClient>> guests;
    for (int k = 1; k <= 3; ++k) {
        guests.push_back(std::make_unique<OnlineTestClient>(server.Port()));
        ASSERT_TRUE(guests.back()->LoggedIn("Gast" + std::to_string(k)));
        guests.back()->connection.JoinRoom("Voll", "pw");
        ASSERT_TRUE(guests.back()->Expect(Op::RoomJoined));
    }
    // Numbers the logins Anna1 to Anna6 over three languages and two sizes, so a pass does not
    // depend on the server having let go of the name used in the pass before.
    int shown = 0;
    for (int language : {1, 2, 3})
        for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 450}}) {
            texts.Load(language);
            const std::string tag = texts.Code() + "-" + std::to_string(width) + "x" + std::to_string(height);
            SCOPED_TRACE(tag);
            NewWindow(width, height);
            OnlineOptions options;
            options.port = server.Port();
            options.loginName = "Anna" + std::to_string(++shown);
            test::MenuWindow& w = OpenOnline("SchieberScene", options);
            RoomDialogController* lobby = Table().Lobby();
            ASSERT_TRUE(FramesUntil([&] { return lobby->ListedRooms() == 8 && lobby->Popup().IsSettledOpen(); }));
            w.Click(lobby->ScrollDownButton());
            ASSERT_EQ(lobby->FirstRow(), 3);
            // Each refusal in the player's words: a wrong password, a full room, a name taken.
            struct Refusal {
                const char* key;
                std::function<void()> act;
            };
            // The table is made anew in each pass because its actions refer to that pass's window
            // and lobby. Voll is full in the first case as well, so expecting the password refusal
            // there also fixes the server's order: the password is looked at before the number of
            // people.
            const Refusal refusals[] = {
                {"refusalWrongPassword",
                 [&] {
                     lobby->ChooseRoom("Voll");
                     w.Retype(lobby->PasswordField(), "falsch");
                     w.Click(lobby->JoinButton());
                 }},
                {"refusalRoomFull",
                 [&] {
                     lobby->ChooseRoom("Voll");
                     w.Retype(lobby->PasswordField(), "pw");
                     w.Click(lobby->JoinButton());
                 }},
                {"refusalRoomExists",
                 [&] {
                     // "Tisch 1" is held by the first of the other clients. The switch may still
                     // be on from the protected room chosen before, so it is clicked only when on;
                     // a blind click could turn it on instead.
                     w.Retype(lobby->NameField(), names[0]);
                     if (lobby->PasswordSwitch().IsOn()) w.Click(lobby->PasswordSwitch());
                     w.Click(lobby->CreateButton());
                 }},
            };
            for (const Refusal& refusal : refusals) {
                SCOPED_TRACE(refusal.key);
                // Clears the answer to the case before. Left in place, it would end the wait at
                // once and the comparison would read the wrong refusal.
                lobby->SetStatus("");
                refusal.act();
                ASSERT_TRUE(FramesUntil([&] { return !lobby->Status().Text().empty(); }));
                EXPECT_EQ(lobby->Status().Text(), texts.Get(refusal.key));
                EXPECT_TRUE(lobby->Popup().IsShown()) << "the lobby stays";
            }
            lobby->ChooseRoom("Voll");
            w.Retype(lobby->PasswordField(), "falsch");
            w.Click(lobby->JoinButton());
            // Waits for the very text, not just any: the status was not cleared after the loop and
            // may still show the refusal of the taken name. The label widths are then measured
            // with a refusal on display.
            ASSERT_TRUE(FramesUntil([&] { return lobby->Status().Text() == texts.Get("refusalWrongPassword"); }));
            for (const DialogLabel& label : lobby->Labels())
                EXPECT_LE(label.text->GetWidth(), label.room + 0.5f) << label.text->Text();
            w.Shot("online-lobby-scrolled-" + tag);
        }
}

TEST(RefusalTextsTest, TheServersCodesBecomeThePlayersWordsAndAnUnknownCodeKeepsTheServersOwn) {
    Localisation texts;
    struct Case {
        const char* what;
        bool room;
        std::optional<int> code;
        const char* key;  // nullptr: the server's text
    };
    const Case cases[] = {
        {"wrong password", true, online::ROOM_WRONG_PASSWORD, "refusalWrongPassword"},
        {"full", true, online::ROOM_FULL, "refusalRoomFull"},
        {"running", true, online::ROOM_GAME_RUNNING, "refusalGameRunning"},
        {"exists", true, online::ROOM_EXISTS, "refusalRoomExists"},
        {"no room", true, online::ROOM_NOT_FOUND, "refusalNoRoom"},
        {"settings", true, online::ROOM_BAD_SETTINGS, "refusalRoomSettings"},
        {"a newer server's code", true, 77, nullptr},
        {"an older server without codes", true, std::nullopt, nullptr},
        {"login: too many", false, online::ERROR_TOO_MANY_LOGINS, "refusalTooManyLogins"},
        {"login: bad token", false, online::ERROR_BAD_TOKEN, "refusalBadToken"},
        {"login: unknown", false, 16, nullptr},
    };
    for (int language : {1, 2, 3}) {
        texts.Load(language);
        // Begins empty for each language and takes in room and login refusals together, so the
        // eight known codes need eight different texts. The three cases that keep the server's own
        // text skip it, or they would count as doubles.
        std::set<std::string> seen;
        for (const Case& c : cases) {
            SCOPED_TRACE(texts.Code() + ": " + c.what);
            Value frame = Value::MakeObject();
            frame.Set("text", "the server's own words");
            if (c.code) frame.Set("code", *c.code);
            const std::string shown = c.room ? RoomRefusalText(frame, texts) : LoginRefusalText(frame, texts);
            if (!c.key) {
                EXPECT_EQ(shown, "the server's own words");
                continue;
            }
            EXPECT_TRUE(texts.Has(c.key));
            EXPECT_EQ(shown, texts.Get(c.key));
            EXPECT_TRUE(seen.insert(shown).second) << "two refusals read the same: " << shown;
        }
    }
}

TEST_F(OnlineLobbyControlsTest, TheServerNamesEachRefusalByItsCodeAndKeepsItsText) {
    const auto folder = test::TestFolder("refusal-codes");
    ServerProcess server(folder);
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    OnlineTestClient owner(server.Port());
    ASSERT_TRUE(owner.LoggedIn("Vreni"));
    owner.connection.CreateRoom("Stube", "pw", "Varnok", "varnok", test::RoomVariables("Varnok"));
    ASSERT_TRUE(owner.Expect(Op::RoomJoined));
    // This person is refused every time and so stays outside all rooms, which keeps one case from
    // changing the start of the next.
    OnlineTestClient other(server.Port());
    ASSERT_TRUE(other.LoggedIn("Beni"));
    struct Case {
        const char* what;
        std::function<void()> act;
        Op op;
        int code;
        const char* text;
    };
    // Usual settings with one value replaced, so that the refusal comes from end_points. It is
    // declared before the cases because one of them refers to it.
    Value bad = test::RoomVariables("Varnok");
    bad.Set("end_points", 5);
    // The near misses matter: "PW" against "pw" shows that a password is matched by case, and
    // "Stub" against "Stube" that a name must match in full.
    const Case cases[] = {
        {"wrong password", [&] { other.connection.JoinRoom("Stube", "PW"); }, Op::RoomJoinError,
         online::ROOM_WRONG_PASSWORD, "Wrong password"},
        {"no such room", [&] { other.connection.JoinRoom("Stub", "pw"); }, Op::RoomJoinError, online::ROOM_NOT_FOUND,
         "No room named"},
        {"name taken", [&] { other.connection.CreateRoom("Stube", "", "Varnok", "varnok", test::RoomVariables("Varnok")); },
         Op::RoomCreateError, online::ROOM_EXISTS, "already exists"},
        {"bad settings", [&] { other.connection.CreateRoom("Anders", "", "Varnok", "varnok", bad); },
         Op::RoomCreateError, online::ROOM_BAD_SETTINGS, ""},
        {"already inside", [&] { owner.connection.JoinRoom("Stube", "pw"); }, Op::RoomJoinError,
         online::ROOM_LEAVE_FIRST, "Leave the room"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        OnlineTestClient& asked = std::string(c.what) == "already inside" ? owner : other;
        // RoomJoined is awaited too: a request wrongly granted then fails at once on the op below
        // instead of running out the wait.
        auto answer = asked.ExpectAny({Op::RoomJoinError, Op::RoomCreateError, Op::RoomJoined});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->Int("op").value_or(0), static_cast<int>(c.op));
        EXPECT_EQ(answer->Int("code").value_or(0), c.code);
        EXPECT_NE(answer->String("text").value_or("").find(c.text), std::string::npos)
            << "old clients still read the text: " << answer->String("text").value_or("");
    }
}

}  // namespace
}  // namespace varnok
