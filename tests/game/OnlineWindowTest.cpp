// Online games in the window: the table links to a varnok-server of the test's own, creates the
// room, and three headless seats (`varnok-tool online-join`) play the other places. The window's
// own seat is played through SDL's mouse events, as a person would.
#include <fstream>
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>
#include <thread>

#include "MenuTestSupport.h"
#include "OnlineTestSupport.h"
#include "OnlineWindowSuite.h"
#include "app/game/CarpetLabels.h"
#include "app/game/GameOptions.h"
#include "dialogs/ChatBoxController.h"
#include "dialogs/EndDialogController.h"
#include "dialogs/QuestionDialogController.h"
#include "authority/MessageTable.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "dialogs/MessageBoxController.h"
#include "net/LanResult.h"
#include "onlinegame/RoomDialogController.h"
#include "onlinegame/SFSController.h"
#include "online/Connection.h"
#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "table/TableScene.h"
#include "ui/UiSlider.h"
#include "ui/UiToggle.h"
#include "menu/MenuButton.h"
#include "menu/MenuGameController.h"
#include "platform/PreferenceKeys.h"
#include "ui/UiScrollList.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
using test::ServerProcess;
using test::ToolProcess;

// Adds to the suite what a person at the window and the other seats do. The tests build on it by
// starting a ServerProcess, opening a table with options that name its port, and then passing
// FramesUntil a condition. Nothing moves in the window between such calls, since frames run only
// inside the helpers and clicks, so the steps of a test must stay in order.
class OnlineWindowTest : public test::OnlineWindowSuite {
protected:
    // The login name is fixed to "Anna", and the whole game test builds its own LanResult with the
    // same name. With create set the window opens the room itself and so sits at seat 0, the one
    // whose touch starts the game.
    OnlineOptions At(const ServerProcess& server, const std::string& room, bool create) {
        OnlineOptions o;
        o.port = server.Port();
        o.roomName = room;
        o.create = create;
        o.loginName = "Anna";
        return o;
    }

    // Takes a position in SDL's window pixels, y counted from the top, and only queues the event;
    // it has no effect until a later frame reads the queue. Press and release share the second
    // branch, so a type other than motion must be a mouse button event. Fractions are cut off by
    // the casts, which is why callers round first.
    void PushMouse(Uint32 type, Vec2 at) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = static_cast<Sint32>(at.x);
            event.motion.y = static_cast<Sint32>(at.y);
            event.motion.state = SDL_BUTTON_LMASK;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<Sint32>(at.x);
            event.button.y = static_cast<Sint32>(at.y);
        }
        SDL_PushEvent(&event);
    }
    // Drags the card upwards with the mouse, from the pixel at its centre.
    void DragCard(const Card& card) {
        Scene& scene = Table().GetScene();
        // The camera's screen point counts y from the bottom while SDL counts it from the top,
        // hence the subtraction from the window's height below: in a window 720 pixels high, a
        // card centre at y 100 is pressed at y 620. Rounding comes before the cast in PushMouse,
        // so 412.7 becomes 413 and not 412.
        const Vec2 centre = scene.Camera().WorldToScreen(Table().Table().TableCard(card.id).Object().Position().XY());
        const Vec2 start{std::round(centre.x), std::round(static_cast<float>(window->PixelHeight()) - centre.y)};
        // Upwards means a smaller y for SDL. The pointer passes a point 40 pixels up and ends 90
        // pixels up, and the release repeats that last point so that the card is let go where it
        // was dragged to. All four events are in the queue before the single frame runs.
        PushMouse(SDL_MOUSEBUTTONDOWN, start);
        PushMouse(SDL_MOUSEMOTION, {start.x, start.y - 40});
        PushMouse(SDL_MOUSEMOTION, {start.x, start.y - 90});
        PushMouse(SDL_MOUSEBUTTONUP, {start.x, start.y - 90});
        menu->Frames(1);
    }
    // One step of the person at the window: the trump or announcement dialog answered with its
    // own buttons, a playable card dragged on the seat's turn.
    void StepOwnSeat() {
        // At most one action is taken for each call, and a call with nothing to do simply returns;
        // the caller repeats it with frames between. An open dialog is answered first, then a
        // finished round, and a card is tried last. A dialog still moving is not settled, so its
        // buttons are left alone until a later call.
        TrumpfDialogController& trumpf = Table().Dialogs()->Trumpf();
        if (trumpf.Popup().IsSettledOpen()) {
            if (trumpf.AnsageSlider()) {
                menu->Click(*trumpf.OkButton());
                return;
            }
            int choice = TrumpfDialogController::PASS_POSITION;
            // Counting downwards lets the lowest shown sign win, because each hit overwrites the
            // one before: with signs 3 and 1 shown, choice becomes 3 and then 1. When no sign is
            // shown it keeps PASS_POSITION, so the dialog is still answered and the game cannot
            // hang on it.
            for (int i = TrumpfDialogController::PASS_POSITION - 1; i >= 0; --i)
                if (trumpf.Sign(i).IsShown()) choice = i;
            menu->Click(trumpf.Sign(choice));
            return;
        }
        // The round's result is read, then a touch goes on.
        if (Client().CurrentState() == State::WaitingForTouch && Table().Dialogs()->End().Popup().IsSettledOpen()) {
            menu->ClickAt({static_cast<float>(window->PixelWidth()) / 2, static_cast<float>(window->PixelHeight()) / 2});
            return;
        }
        if (Client().CurrentState() != State::PlayingHumanCard) return;
        PlayerController& own = Client().Seat(Client().myPlayerNumber);
        // The table's own input decides what may be played: a card counts when the playable card
        // found at its position is that very card. The first such card in the hand's order is
        // dragged, and the return ends the loop before the played card can change the stack being
        // walked.
        for (Card* card : own.cardStack)
            if (Table().Input().PlayableCardAt(Table().Table().TableCard(card->id).Object().Position().XY()) ==
                card->id) {
                DragCard(*card);
                return;
            }
    }
    // Starts three tool processes named Seat1 to Seat3, the names the whole game test later looks
    // for on the board. The room must already exist, since none of them gets --create, and group
    // must be the one the room was made in. Their timeout of 150 seconds equals the time the test
    // allows for play. Arguments in extra are appended last.
    std::vector<std::unique_ptr<ToolProcess>> Joiners(const ServerProcess& server, const char* group,
                                                      const std::filesystem::path& folder, const std::string& room,
                                                      const std::vector<std::string>& extra = {}) {
        std::vector<std::unique_ptr<ToolProcess>> seats;
        for (int k = 1; k <= 3; ++k) {
            std::vector<std::string> args = {"online-join", "--port", std::to_string(server.Port()), "--group", group,
                                             "--room", room, "--name", "Seat" + std::to_string(k), "--timeout", "150"};
            args.insert(args.end(), extra.begin(), extra.end());
            seats.push_back(std::make_unique<ToolProcess>(args, folder, "seat" + std::to_string(k)));
        }
        return seats;
    }
};

// A person of the test's own at the server: logs in, joins a room, chats, leaves.
class Peer {
public:
    // Only starts the connection. The login follows from Poll once the Connected event arrives, so
    // a Peer that is never polled never gets logged in. The parameter hides the member of the same
    // name here, but Poll uses the member, which holds the moved string by then.
    Peer(int port, std::string name) : connection(Settings(port)), name(std::move(name)) { connection.Connect(); }
    static online::ConnectionSettings Settings(int port) {
        online::ConnectionSettings s;
        s.port = port;
        return s;
    }
    // Turns the server's messages into plain fields that a test can wait on. Events other than
    // Connected and Message are ignored, and a missing "op" reads as 0. A RoomJoined without a
    // room object leaves roomId as it was.
    void Poll() {
        connection.Poll([this](const online::Event& e) {
            if (e.kind == online::Event::Kind::Connected) connection.Login(name);
            if (e.kind != online::Event::Kind::Message) return;
            const auto op = static_cast<online::Op>(e.message.Int("op").value_or(0));
            if (op == online::Op::LoginOk) loggedIn = true;
            if (op == online::Op::RoomJoined)
                if (const wire::Value* r = e.message.ObjectAt("room")) roomId = static_cast<int>(r->Int("id").value_or(0));
            if (op == online::Op::PublicMessageEvent) heard.push_back(e.message.String("text").value_or(""));
        });
    }
    online::Connection connection;
    std::string name;
    bool loggedIn = false;
    // 0 until the server confirms a join. It is not set back when the room is left, so it tells
    // that a join has happened, not that the peer is still inside.
    int roomId = 0;
    // Texts exactly as they came over the wire, header included, oldest first.
    std::vector<std::string> heard;
};

// An empty chat gives an empty string, since index n - 1 would be -1 there. Tests can therefore
// compare with it before anything was said.
std::string LastLine(ChatBoxController& chat) {
    const int n = chat.Lines().LineCount();
    return n ? chat.Lines().Line(n - 1).Text() : std::string();
}

// One continuous story in which every stage needs the state left by the one before: the list, a
// refused and an accepted password, the chat with a second person, that person leaving, and
// finally the loss of the server.
TEST_F(OnlineWindowTest, TheLobbyListsJoinsAProtectedRoomChatsSeesALeaverAndGoesBackWhenTheServerStops) {
    const auto folder = test::TestFolder("online-lobby");
    ServerProcess server(folder);
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    // Two rooms wait for players: one open, one with a password.
    ToolProcess open({"online-join", "--port", std::to_string(server.Port()), "--room", "Offen", "--create", "--name",
                      "Otto", "--timeout", "60"},
                     folder, "open");
    ToolProcess secret({"online-join", "--port", std::to_string(server.Port()), "--room", "Geheim", "--create",
                        "--password", "pw", "--name", "Gina", "--timeout", "60"},
                       folder, "secret");
    OnlineOptions options;
    options.port = server.Port();
    options.loginName = "Anna";
    // Matters only at the end, after the server has stopped, where the reconnecting line gets 10
    // seconds to appear and the return to the menu 30.
    options.reconnectSeconds = 1;
    test::MenuWindow& w = OpenOnline("SchieberScene", options);
    RoomDialogController* lobby = Table().Lobby();
    ASSERT_NE(lobby, nullptr);
    // Both parts are needed: the list may fill before the popup has come to rest or after it,
    // clicks need the settled popup, and the loop below reads rows 0 and 1.
    ASSERT_TRUE(FramesUntil([&] { return lobby->ListedRooms() == 2 && lobby->Popup().IsSettledOpen(); }))
        << lobby->ListedRooms() << " " << StateLine();
    EXPECT_EQ(StateLine(), texts.Get("SfsStateJoinRoom"));
    // The order of the rows is not assumed. The protected room is found by its name followed by a
    // blank at the start of the line. Each room holds just its creator, so both lines must show
    // 1/4, and comparing the two booleans demands the protected mark on that row and its absence
    // on the other.
    int secretRow = -1;
    for (int i = 0; i < 2; ++i) {
        const std::string line = lobby->Row(i).Text();
        if (line.rfind("Geheim ", 0) == 0) secretRow = i;
        EXPECT_NE(line.find("1/4"), std::string::npos) << line;
        EXPECT_EQ(line.find(texts.Get("RoomProtectedMark")) != std::string::npos, line.rfind("Geheim ", 0) == 0) << line;
        EXPECT_NE(lobby->RowDetails(i).Text().find("1000"), std::string::npos) << lobby->RowDetails(i).Text();
    }
    ASSERT_GE(secretRow, 0);
    w.Shot("online-lobby");
    // A wrong password: the server's refusal on the status line, the lobby stays.
    w.Click(lobby->Row(secretRow));
    EXPECT_EQ(lobby->NameField().Text(), "Geheim");
    // Differs from the real password "pw" only in case, so the refusal also shows that passwords
    // are compared with case.
    w.Retype(lobby->PasswordField(), "PW");
    w.Click(lobby->JoinButton());
    // Works as a signal because the status line is still empty at this point; any text in it is
    // the answer to the join just sent.
    ASSERT_TRUE(FramesUntil([&] { return !lobby->Status().Text().empty(); })) << StateLine();
    EXPECT_EQ(lobby->Status().Text(), texts.Get("refusalWrongPassword"));
    EXPECT_TRUE(lobby->Popup().IsShown());
    EXPECT_EQ(Table().Online()->CurrentPhase(), SFSController::Phase::Lobby);
    w.Shot("online-lobby-refused");
    w.Retype(lobby->PasswordField(), "pw");
    w.Click(lobby->JoinButton());
    ASSERT_TRUE(FramesUntil([&] { return Table().Online()->CurrentPhase() == SFSController::Phase::InRoom; }));
    w.Settle();
    EXPECT_FALSE(lobby->IsShowing());
    EXPECT_EQ(Table().Online()->RoomName(), "Geheim");
    // Seats are numbered from 0 and the creator holds 0, so the first to join gets 1. The next
    // person is expected at 2, which the checks on playerNames[2] rely on.
    EXPECT_EQ(Client().myPlayerNumber, 1);
    EXPECT_FALSE(Client().isRoomPasswordProtected) << "only the creator's table may stop the game";
    EXPECT_EQ(Table().Table().Board().playerNames[0], "Gina");

    // Chat both ways; ": " and commas stay in the text.
    Peer bob(server.Port(), "Bob");
    // FramesUntil moves only the window. The second person has a connection of its own that
    // advances only in Poll, so a wait for something that must reach him has to poll him inside
    // its condition.
    ASSERT_TRUE(FramesUntil([&] {
        bob.Poll();
        return bob.loggedIn;
    }));
    bob.connection.JoinRoom("Geheim", "pw");
    ASSERT_TRUE(FramesUntil([&] {
        bob.Poll();
        return bob.roomId > 0 && Table().Table().Board().playerNames[2] == "Bob";
    })) << Table().Table().Board().playerNames[2];
    ChatBoxController& chat = Table().Dialogs()->Chat();
    EXPECT_EQ(LastLine(chat), "Admin: Bob " + texts.Get("playerHasJoinRoom"));
    w.Click(chat.OpenButton());
    w.Settle();
    w.Click(chat.Input());
    w.Type("Hoi zäme, wer spielt: ich");
    w.Key(SDLK_RETURN);
    ASSERT_TRUE(FramesUntil([&] {
        bob.Poll();
        return !bob.heard.empty() && LastLine(chat) == "Anna: Hoi zäme, wer spielt: ich";
    })) << LastLine(chat);
    // On the wire a line is a header up to the line break, then the text; the chat shows the name,
    // ": " and the text. "26,Anna\nHoi zäme, wer spielt: ich" thus appears as "Anna: Hoi zäme, wer
    // spielt: ich". The text holds a comma and a ": " of its own, so splitting at any but the
    // first of each would damage it.
    EXPECT_EQ(bob.heard.back(), "26,Anna\nHoi zäme, wer spielt: ich");
    bob.connection.SendPublicMessage("26,Bob\nJa, gern: 3 Runden, dann Schluss", bob.roomId);
    ASSERT_TRUE(FramesUntil([&] { return LastLine(chat) == "Bob: Ja, gern: 3 Runden, dann Schluss"; })) << LastLine(chat);
    w.Shot("online-chat");
    // Bob leaves: his seat is the computer's again.
    bob.connection.LeaveRoom();
    ASSERT_TRUE(FramesUntil([&] {
        bob.Poll();
        // The computer's name counts from 1 while the array counts from 0, so index 2 shows Comp3.
        return Table().Table().Board().playerNames[2] == "Comp3";
    })) << Table().Table().Board().playerNames[2];
    EXPECT_EQ(LastLine(chat), "Admin: Bob " + texts.Get("playerHasLeftRoom"));

    // The server goes away: the reconnecting line, then the menu says why.
    server.Stop();
    ASSERT_TRUE(FramesUntil([&] { return LastLine(chat) == "Try to reconnect"; }, 10s)) << LastLine(chat);
    ASSERT_TRUE(FramesUntil([&] { return menu->scenes->SceneName() == "MenuScene" && !menu->scenes->Switching(); }, 30s))
        << LastLine(chat);
    w.Settle();
    MessageBoxController& box = w.Controller().MessageBox();
    EXPECT_TRUE(box.Popup().IsSettledOpen());
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the text and allows more to follow it.
    EXPECT_EQ(box.Message().Text().rfind(texts.Get("SfsConnectionLost"), 0), 0u) << box.Message().Text();
    EXPECT_EQ(preferences.Get(Keys::GAME_MODE), GAME_MODE_OFFLINE) << "the menu starts offline again";
    EXPECT_NE(w.Controller().SchieberMenuButton().Text().find(texts.Get("0_gameMode")), std::string::npos)
        << w.Controller().SchieberMenuButton().Text();
    w.Shot("online-server-gone");
}

// Runs the same click on the online button through a table of networks, devices and server
// properties. A refusal must leave the mode offline and explain itself in a box; an accepted
// choice must switch the mode and open no popup.
TEST_F(OnlineWindowTest, TheOnlineChoiceIsRefusedWithoutNetworkOrForABuildTooOld) {
    using Device = MenuGameController::Device;
    struct Case {
        const char* what;
        bool reachable;
        Device device;
        const char* properties;
        const char* refusal;  // nullptr: online is chosen
    };
    // Each device has a pair on both sides of its limit: Android passes with minver 72 and is
    // refused at 73, iOS passes with miniosver 190 and is refused at 191. The passing cases set
    // the other platform's key to 500, which would refuse them if the wrong key were read. The
    // desktop passes with both at 500.
    const Case cases[] = {
        {"no network", false, Device::Desktop, "{}", "NoDataConnectionAvailable"},
        {"android too old", true, Device::Android, R"({"minver": 73})", "DialogMessageOldVersion"},
        {"android current", true, Device::Android, R"({"minver": 72, "miniosver": 500})", nullptr},
        {"ios too old", true, Device::Ios, R"({"miniosver": 191})", "DialogMessageOldVersion"},
        {"ios current", true, Device::Ios, R"({"miniosver": 190, "minver": 500})", nullptr},
        {"desktop never too old", true, Device::Desktop, R"({"minver": 500, "miniosver": 500})", nullptr},
    };
    const auto folder = test::TestFolder("online-refusals");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The preferences outlive each menu, and an accepted case leaves them online. Without this
        // line the next case would start in the wrong mode, and it must come before the menu is
        // built.
        preferences.Set(Keys::GAME_MODE, GAME_MODE_OFFLINE);
        OnlineOptions menuOnline;
        menuOnline.port = 1;
        // Assigning alone would build the new menu while the old one still exists, because a
        // unique_ptr destroys its old object only after the new one is ready.
        menu.reset();
        menu = std::make_unique<test::MenuWindow>(*window, preferences, texts, "MenuScene", std::nullopt, LanOptions{},
                                                  std::nullopt, std::nullopt, menuOnline);
        test::MenuWindow& w = *menu;
        w.Settle();
        // The stream below lives in a block of its own, so that it is closed and its text written
        // out before LoadFile opens the same file.
        const auto file = folder / "properties.json";
        { std::ofstream(file) << c.properties; }
        ASSERT_TRUE(w.ads.LoadFile(file));
        MenuGameController& controller = w.Controller();
        controller.device = c.device;
        controller.networkReachable = [&c] { return c.reachable; };
        w.Click(controller.OnlineButton());
        w.Settle();
        if (c.refusal) {
            EXPECT_EQ(preferences.Get(Keys::GAME_MODE), GAME_MODE_OFFLINE) << "the mode is not changed";
            EXPECT_FALSE(controller.OnlineButton().IsChosen());
            EXPECT_NE(controller.CoiffeurMenuButton().Text().find(texts.Get("0_gameMode")), std::string::npos)
                << controller.CoiffeurMenuButton().Text();
            ASSERT_TRUE(controller.MessageBox().Popup().IsSettledOpen());
            EXPECT_EQ(controller.MessageBox().Message().Text(), texts.Get(c.refusal));
            if (std::string(c.what) == "no network") w.Shot("online-no-network");
        } else {
            EXPECT_EQ(preferences.Get(Keys::GAME_MODE), GAME_MODE_ONLINE);
            EXPECT_EQ(w.Menu().Ui().TopPopup(), nullptr);
        }
    }
}

// Follows a person from the menu to a room of their own. The menu hands its online options to the
// table, so the port is set there once and the table opened by the Coiffeur button finds the same
// server.
TEST_F(OnlineWindowTest, TheMenusOnlineChoiceOpensTheLobbyWhereAPersonCreatesAProtectedRoom) {
    const auto folder = test::TestFolder("online-menu");
    ServerProcess server(folder);
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    OnlineOptions menuOnline;
    menuOnline.port = server.Port();
    menu = std::make_unique<test::MenuWindow>(*window, preferences, texts, "MenuScene", std::nullopt, LanOptions{},
                                              std::nullopt, std::nullopt, menuOnline);
    test::MenuWindow& w = *menu;
    w.Settle();
    MenuGameController& controller = w.Controller();
    ASSERT_TRUE(controller.OnlineButton().IsEnabled());
    EXPECT_EQ(controller.DisabledReason(MenuGameController::ONLINE_FEATURE).Text(), texts.Get("OnlineHint"));
    w.Click(controller.OnlineButton());
    EXPECT_EQ(preferences.Get(Keys::GAME_MODE), GAME_MODE_ONLINE);
    EXPECT_TRUE(controller.OnlineButton().IsChosen());
    EXPECT_EQ(controller.DisabledReason(MenuGameController::ONLINE_FEATURE).Text(), texts.Get("3_gameModeHint"));
    EXPECT_NE(controller.CoiffeurMenuButton().Text().find(texts.Get("3_gameMode")), std::string::npos)
        << controller.CoiffeurMenuButton().Text();
    w.Shot("online-menu");
    // Pressed again: offline; once more: online.
    w.Click(controller.OnlineButton());
    // The button toggles the mode: the three clicks in this test give online, offline, online. The
    // last one is needed, or the next button would open an offline table without a lobby.
    EXPECT_EQ(preferences.Get(Keys::GAME_MODE), GAME_MODE_OFFLINE);
    w.Click(controller.OnlineButton());
    w.Click(controller.CoiffeurMenuButton());
    // Asks the scenes directly, because the Table() helper dereferences the pointer and a table
    // does not exist while the menu is still shown.
    ASSERT_TRUE(FramesUntil([&] { return menu->scenes->Table() != nullptr && !menu->scenes->Switching(); }));
    ASSERT_NE(Table().Online(), nullptr);
    EXPECT_EQ(Client().SceneName(), "CoiffeurScene");
    RoomDialogController* lobby = Table().Lobby();
    ASSERT_TRUE(FramesUntil([&] { return lobby->Popup().IsSettledOpen(); })) << StateLine();
    EXPECT_EQ(lobby->ListedRooms(), 0);
    // With no rooms listed, row 0 is used to say so; its text is no room that could be joined.
    EXPECT_EQ(lobby->RowDetails(0).Text(), texts.Get("RoomNoneOpen"));
    // Create without a name: the lobby says what is missing.
    w.Retype(lobby->NameField(), "");
    w.Click(lobby->CreateButton());
    EXPECT_EQ(lobby->Status().Text(), texts.Get("RoomNameMissing"));
    w.Retype(lobby->NameField(), "Stammtisch");
    w.Click(lobby->PasswordSwitch());
    EXPECT_TRUE(lobby->PasswordSwitch().IsOn());
    w.Retype(lobby->PasswordField(), "Jass4");
    w.Shot("online-lobby-create");
    w.Click(lobby->CreateButton());
    ASSERT_TRUE(FramesUntil([&] { return Table().Online()->CurrentPhase() == SFSController::Phase::InRoom; }))
        << lobby->Status().Text();
    EXPECT_TRUE(Table().Online()->IsCreator());
    // True here because this window created the room; a table that joined a protected room has it
    // false, as the lobby test checks.
    EXPECT_TRUE(Client().isRoomPasswordProtected);
    EXPECT_EQ(Client().myPlayerNumber, 0);
    EXPECT_EQ(preferences.Get(Keys::DEFAULT_ROOM_NAME), "Stammtisch");
    // Another person sees it protected, and joins with what the creator typed.
    ToolProcess joiner({"online-join", "--port", std::to_string(server.Port()), "--group", "Coiffeur", "--room",
                        "Stammtisch", "--password", "Jass4", "--name", "Beni", "--timeout", "20"},
                       folder, "joiner");
    // Accepts any of the three other seats, since the point is that the joiner got in with the
    // password typed above, not where it sits.
    ASSERT_TRUE(FramesUntil([&] {
        for (int seat = 1; seat < 4; ++seat)
            if (Table().Table().Board().playerNames[seat] == "Beni") return true;
        return false;
    })) << joiner.Stderr();
}

// The lobby and the chat as a person sees them, in each language and in a small window: every
// label keeps within its room.
TEST_F(OnlineWindowTest, TheLobbyAndTheChatFitInEveryLanguageAndSize) {
    // Makes six passes, three languages by two window sizes, against one server and one waiting
    // room. Each pass builds the window and the menu anew.
    const auto folder = test::TestFolder("online-looks");
    ServerProcess server(folder);
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    ToolProcess secret({"online-join", "--port", std::to_string(server.Port()), "--room", "Jassfreunde Zürich",
                        "--create", "--password", "pw", "--name", "Gina", "--timeout", "120"},
                       folder, "secret");
    int shown = 0;
    for (int language : {1, 2, 3})
        for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 450}}) {
            // Loaded before the menu is built, so that the labels are created in this language.
            texts.Load(language);
            const std::string tag = texts.Code() + "-" + std::to_string(width) + "x" + std::to_string(height);
            SCOPED_TRACE(tag);
            menu.reset();
            window.reset();
            std::string error;
            window = SdlWindow::Open(test::TestWindowOptions(width, height), &error);
            ASSERT_TRUE(window) << error;
            OnlineOptions options;
            options.port = server.Port();
            // Gives Anna1 to Anna6, one name for each pass. The chat line searched for below
            // starts with it, so it can only come from the window now open.
            options.loginName = "Anna" + std::to_string(++shown);
            test::MenuWindow& w = OpenOnline("SchieberScene", options);
            RoomDialogController* lobby = Table().Lobby();
            ASSERT_TRUE(FramesUntil([&] { return lobby->ListedRooms() == 1 && lobby->Popup().IsSettledOpen(); }));
            w.Click(lobby->Row(0));
            // Wrong on purpose: the refusal fills the status line, so the labels are measured
            // while that text is showing as well.
            w.Retype(lobby->PasswordField(), "falsch");
            w.Click(lobby->JoinButton());
            ASSERT_TRUE(FramesUntil([&] { return !lobby->Status().Text().empty(); }));
            // Compares each text's width with the room its label has, with half a unit of
            // tolerance for rounding: in a room of 200 a width of 200.4 passes and 200.6 fails.
            for (const DialogLabel& label : lobby->Labels())
                EXPECT_LE(label.text->GetWidth(), label.room + 0.5f) << label.text->Text();
            w.Shot("online-lobby-" + tag);
            w.Retype(lobby->PasswordField(), "pw");
            w.Click(lobby->JoinButton());
            ASSERT_TRUE(FramesUntil([&] { return Table().Online()->CurrentPhase() == SFSController::Phase::InRoom; }));
            ChatBoxController& chat = Table().Dialogs()->Chat();
            w.Settle();
            w.Click(chat.OpenButton());
            w.Settle();
            w.Click(chat.Input());
            w.Type("Grüezi, wer spielt: Schieber?");
            w.Key(SDLK_RETURN);
            // The line of the previous window leaving may come after it.
            const auto said = [&] {
                for (int i = 0; i < chat.Lines().LineCount(); ++i)
                    if (chat.Lines().Line(i).Text() == options.loginName + ": Grüezi, wer spielt: Schieber?") return true;
                return false;
            };
            ASSERT_TRUE(FramesUntil(said)) << LastLine(chat);
            EXPECT_TRUE(chat.Panel().IsSettledOpen());
            w.Shot("online-chat-" + tag);
        }
}

// One whole game to play. The scene is what the window opens and the group is what the headless
// seats ask for, so the two must name the same variant or the seats would not find the room. The
// name also goes into the test's name, its folder and its screenshots.
struct VariantCase {
    const char* name;
    const char* scene;
    const char* group;
    bool windowDrops = false;  // the window's connection drops in the first round and resumes
};

class OnlineWholeGameTest : public OnlineWindowTest, public ::testing::WithParamInterface<VariantCase> {};

// Plays from creating the room to the final result, then compares the window's count with that of
// every headless seat. The window goes through mouse events only, and its seat acts each time the
// waiting condition is evaluated.
TEST_P(OnlineWholeGameTest, TheWindowAndThreeHeadlessSeatsPlayAWholeGame) {
    const VariantCase& c = GetParam();
    const auto folder = test::TestFolder(std::string("online-whole-") + c.name);
    // Headless seats answer at once, faster than the default rate for people.
    ServerProcess server(folder, {"--step-seconds", "0"});
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    test::MenuWindow& w = OpenOnline(c.scene, At(server, "Tisch", true));
    SFSController* sfs = Table().Online();
    ASSERT_NE(sfs, nullptr);
    EXPECT_EQ(Client().GameMode(), GAME_MODE_ONLINE);
    ASSERT_TRUE(FramesUntil([&] { return sfs->CurrentPhase() == SFSController::Phase::InRoom; }))
        << StateLine() << "\n" << server.Stderr();
    EXPECT_TRUE(sfs->IsCreator());
    EXPECT_EQ(Client().myPlayerNumber, 0);
    EXPECT_EQ(StateLine(), texts.Get("waitingForPlayers"));
    // Started only once the window is in its room: the seats join and do not create, and the
    // window must hold seat 0 to be the one that starts the game.
    auto seats = Joiners(server, c.group, folder, "Tisch");
    ASSERT_TRUE(FramesUntil([&] { return StateLine() == texts.Get("touchScreenToStart"); }))
        << StateLine() << "\n" << seats[0]->Stderr();
    // The names come from the server: the joiners' nicks at their seats.
    std::set<std::string> names;
    // The three processes start side by side and may join in any order, so the names are compared
    // as a set and not seat by seat.
    for (int seat = 1; seat < 4; ++seat) names.insert(Table().Table().Board().playerNames[seat]);
    EXPECT_EQ(names, (std::set<std::string>{"Seat1", "Seat2", "Seat3"}));
    w.Shot(std::string("online-") + c.name + "-full");
    // The creator's touch starts the game.
    const Vec2 centre{static_cast<float>(window->PixelWidth()) / 2, static_cast<float>(window->PixelHeight()) / 2};
    w.ClickAt(centre);
    // A full hand is 9 cards, 36 cards among four players, so this size means that the deal has
    // arrived.
    ASSERT_TRUE(FramesUntil([&] { return Client().Seat(0).cardStack.size() == 9; }, 10s)) << StateLine();
    bool shot = false;
    bool ended = false;
    TableScene& table = Table().Table();
    // The hook already installed is kept and called first, so the table goes on working as before.
    // It is captured before the assignment replaces it; calling table.afterMessage inside the new
    // function would call itself without end.
    table.afterMessage = [&ended, earlier = table.afterMessage](int number, const std::string& payload) {
        if (earlier) earlier(number, payload);
        if (number == MessageNumber(MessageType::PartieResult)) ended = true;
    };
    // The condition also does the playing: FramesUntil evaluates it before each frame, so the own
    // seat gets one step per frame until the final result sets ended.
    ASSERT_TRUE(FramesUntil(
        [&] {
            StepOwnSeat();
            // Six cards left means three of nine are played, the middle of the first round. Later
            // rounds pass through six again, so the flag keeps both the picture and the dropped
            // connection to a single time.
            if (!shot && Client().Seat(0).cardStack.size() == 6) {
                w.Shot(std::string("online-") + c.name + "-playing");
                shot = true;
                if (c.windowDrops) sfs->Connection().DropForTest(1.0);
            }
            return ended;
        },
        150s))
        << StateName(Client().CurrentState()) << " " << StateLine();
    w.Shot(std::string("online-") + c.name + "-end");
    // Every headless seat and the window count the same rounds and points; the headless seats
    // also name the same winner.
    const auto scoreOf = [](const nlohmann::json& line) {
        // Keeps only what both sides report: the rounds, and whichever of the two score keys the
        // variant has. Copying a missing key would fail, hence the check. The library keeps object
        // keys sorted, so equal scores give equal strings whatever order they were written in.
        nlohmann::json score = {{"rounds", line["rounds"]}};
        for (const char* key : {"teamPoints", "seatDifferences"})
            if (line.contains(key)) score[key] = line[key];
        return score.dump();
    };
    const nlohmann::json mine = nlohmann::json::parse(LanResult::Of(Table().Table(), 0, "Anna").ToJson());
    // The first seat's line is the measure for the winner, so the seats are compared with each
    // other and not with the window. A key that is absent reads as -1 on both sides and passes,
    // which lets one loop serve results by team and by seat.
    std::optional<nlohmann::json> first;
    for (auto& seat : seats) {
        // The exit is awaited before the output is parsed, because the result is complete only
        // when the process has ended.
        ASSERT_EQ(seat->Wait(30s), 0) << seat->Stdout() << seat->Stderr();
        const nlohmann::json line = nlohmann::json::parse(seat->Stdout());
        EXPECT_EQ(scoreOf(line), scoreOf(mine));
        EXPECT_EQ(line["lost"], 0);
        EXPECT_EQ(line["duplicated"], 0);
        if (!first) first = line;
        EXPECT_EQ(line.value("winnerTeam", -1), first->value("winnerTeam", -1));
        EXPECT_EQ(line.value("winnerSeat", -1), first->value("winnerSeat", -1));
    }
    EXPECT_GE(mine["rounds"].get<int>(), 1);
    if (c.windowDrops) {
        // The chat said so both times, and nothing was lost or came twice.
        ChatBoxController& chat = Table().Dialogs()->Chat();
        std::vector<std::string> lines;
        for (int i = 0; i < chat.Lines().LineCount(); ++i) lines.push_back(chat.Lines().Line(i).Text());
        // Gives the line's index, or the number of lines when it is absent. Among 5 lines a
        // missing text yields 5, so the first check fails if the reconnecting line never came and
        // the second, 5 < 5, fails if the resuming line never came.
        const auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
        EXPECT_LT(at("Try to reconnect"), at("Connection resume"));
        EXPECT_LT(at("Connection resume"), static_cast<long>(lines.size()));
        EXPECT_EQ(sfs->Connection().Counts().lost, 0u);
        EXPECT_EQ(sfs->Connection().Counts().duplicated, 0u);
    }
}

// The last case repeats Schieber with a dropped connection; the others leave windowDrops at its
// default of false. GoogleTest needs the names made here to be unique and to consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Variants, OnlineWholeGameTest,
                         ::testing::Values(VariantCase{"Schieber", "SchieberScene", "Varnok"},
                                           VariantCase{"Coiffeur", "CoiffeurScene", "Coiffeur"},
                                           VariantCase{"Differenzler", "DifferenzlerScene", "Differenzler"},
                                           VariantCase{"SchieberWindowDrops", "SchieberScene", "Varnok", true}),
                         [](const ::testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// For a refused command line only args and error count; the test moves on before it reads the
// remaining fields, so they hold nullptr and 0.
struct OnlineFlagsCase {
    std::vector<std::string> args;
    const char* error;  // a part of the refusal; nullptr: accepted
    const char* host;
    int port;
    const char* room;
    bool create;
};

TEST(OnlineFlagsTest, TheCommandLineNamesTheServerAndTheRoom) {
    const std::vector<OnlineFlagsCase> cases = {
        {{"--online"}, nullptr, "127.0.0.1", 9933, "", false},
        {{"--online", "--server", "jass.example.org"}, nullptr, "jass.example.org", 9933, "", false},
        {{"--online", "--server", "10.0.0.5:4000"}, nullptr, "10.0.0.5", 4000, "", false},
        {{"--online", "--server", "[::1]:4001"}, nullptr, "::1", 4001, "", false},
        {{"--online", "--room", "Tisch", "--create", "--password", "x"}, nullptr, "127.0.0.1", 9933, "Tisch", true},
        {{"--online", "--server", "host:0"}, "1 to 65535", nullptr, 0, nullptr, false},
        {{"--online", "--server", "host:99999"}, "1 to 65535", nullptr, 0, nullptr, false},
        {{"--online", "--server", "host:"}, "port after", nullptr, 0, nullptr, false},
        {{"--online", "--server", "::1"}, "brackets", nullptr, 0, nullptr, false},
        {{"--online", "--server", ":80"}, "host is missing", nullptr, 0, nullptr, false},
        {{"--online", "--server", "a b"}, "no host name", nullptr, 0, nullptr, false},
        {{"--room", "Tisch"}, "need --online", nullptr, 0, nullptr, false},
        {{"--online", "--create"}, "need --room", nullptr, 0, nullptr, false},
        {{"--online", "--host"}, "exclude each other", nullptr, 0, nullptr, false},
        {{"--online", "--online"}, "twice", nullptr, 0, nullptr, false},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        // Fresh for each case, so that a flag set by one command line cannot carry over into the
        // next.
        GameOptions options;
        // An empty result means success; otherwise it holds the refusal's text, of which the case
        // names only a part, so the rest of the wording may change freely.
        const auto error = GameOptions::Parse(c.args, options);
        if (c.error) {
            ASSERT_TRUE(error.has_value());
            EXPECT_NE(error->find(c.error), std::string::npos) << *error;
            continue;
        }
        ASSERT_FALSE(error.has_value()) << *error;
        ASSERT_TRUE(options.online.has_value());
        // Naming a server on the command line leads straight to a table, even when no room is
        // given.
        EXPECT_FALSE(options.StartsInMenu());
        EXPECT_EQ(options.online->host, c.host);
        EXPECT_EQ(options.online->port, c.port);
        EXPECT_EQ(options.online->roomName, c.room);
        EXPECT_EQ(options.online->create, c.create);
    }
}

}  // namespace
}  // namespace varnok
