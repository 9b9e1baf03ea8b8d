// Long chat lines and the stop and play buttons of an online table, in a window under Xvfb
// against a varnok-server of the test's own, with a person of the test's own at another seat.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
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
#include "onlinegame/RoomDialogController.h"
#include "onlinegame/SFSController.h"
#include "platform/PreferenceKeys.h"
#include "scoring/ScoreBoardModel.h"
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

// The tests here run a real table window against a server process started per test and check what
// is typed, shown and sent. Where a second person is needed, a bare protocol client takes a seat,
// so that what the server passes on can be read or sent without a second window. The window moves
// on only while frames run, so anything that has to travel through the server is waited for with
// FramesUntil, while effects of a click or key are checked directly. Joining the room comes before
// chat or play, as the room's id and seats come from it.
class OnlineChatAndStopTest : public test::OnlineWindowSuite {
protected:
    // Typed in pieces, as the window gets text: SDL carries a few bytes per event.
    void TypeLong(const std::string& text) {
        // Pieces are at most 24 bytes, and n steps back while the byte after the piece is a UTF-8
        // continuation byte (10xxxxxx), so no character is cut in two. If the two bytes of "ü"
        // fall at offsets 23 and 24 of a piece, n becomes 23 and the whole letter opens the next
        // piece. The last piece ends with the text and needs no step back.
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t n = std::min<std::size_t>(24, text.size() - i);
            while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) --n;
            menu->Type(text.substr(i, n));
            i += n;
        }
    }
    // Bob's next extension response of this command; the game messages before it are passed.
    static bool Heard(OnlineTestClient& person, const std::string& command) {
        // The deadline covers the whole search, and each Expect waits 200 ms at most, so a silent
        // server ends in false after about five seconds. Responses with another command are used
        // up on the way, so commands have to be asked for in the order they arrive. The loop
        // itself runs no frames of the window.
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until) {
            auto response = person.Expect(Op::ExtensionResponse, 200ms);
            if (response && response->String("cmd").value_or("") == command) return true;
        }
        return false;
    }
};

// The separator goes between pieces and not before the first one taken, so the result can be
// compared with the original text. Pieces "Bob1:", "ab", "cd" from 1 with an empty separator give
// "abcd"; a start at or past the end gives an empty string.
std::string Joined(const std::vector<std::string>& pieces, std::size_t from, const std::string& between) {
    std::string all;
    for (std::size_t i = from; i < pieces.size(); ++i) all += (i > from ? between : "") + pieces[i];
    return all;
}

TEST_F(OnlineChatAndStopTest, ALongChatLineIsTypedWholeSentWholeAndShownWrappedInsideTheBox) {
    const auto folder = test::TestFolder("chat-wrap");
    ServerProcess server(folder);
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    const std::string said =
        "Grüezi mitenand, hüt spielemer bis am Morge: wer gwünnt zahlt es Bier, wer verliert zahlt zwei, abgmacht?";
    // 25 characters of address and 70 of "x" make 95 without a space, so wrapping between words
    // has no place to break it.
    const std::string word = "https://example.org/jass/" + std::string(70, 'x');
    // One server lives through all six passes (three languages, two window sizes), so the number
    // goes into the player and room names to keep them apart: Anna1 in "Plauderstube 1", then
    // Anna2 in "Plauderstube 2".
    int round = 0;
    for (int language : {2, 1, 3})
        for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 450}}) {
            texts.Load(language);
            const std::string tag = texts.Code() + "-" + std::to_string(width) + "x" + std::to_string(height);
            SCOPED_TRACE(tag);
            NewWindow(width, height);
            OnlineOptions options;
            options.port = server.Port();
            options.loginName = "Anna" + std::to_string(++round);
            options.roomName = "Plauderstube " + std::to_string(round);
            options.create = true;
            menu = std::make_unique<test::MenuWindow>(*window, preferences, texts, "SchieberScene", std::nullopt,
                                                      LanOptions{}, std::nullopt, options);
            test::MenuWindow& w = *menu;
            ASSERT_TRUE(FramesUntil([&] { return Table().Online()->CurrentPhase() == SFSController::Phase::InRoom; }));
            OnlineTestClient bob(server.Port());
            ASSERT_TRUE(bob.LoggedIn("Bob" + std::to_string(round)));
            bob.connection.JoinRoom(options.roomName, "");
            auto joined = bob.Expect(Op::RoomJoined);
            ASSERT_TRUE(joined);
            // Bob's client keeps no room for the test, so the id is read from the join answer; his
            // own message further down has to name the room by it.
            const int roomId = static_cast<int>(joined->ObjectAt("room")->Int("id").value_or(0));
            ChatBoxController& chat = Table().Dialogs()->Chat();
            w.Settle();
            w.Click(chat.OpenButton());
            w.Settle();
            w.Click(chat.Input());
            TypeLong(said);
            // The field takes the whole text and shows its end, inside the field.
            ASSERT_EQ(chat.Input().Text(), said);
            const std::string shownText = chat.Input().TextObject().Text();
            // rfind with position 0 finds a match only at the very start, so this asks whether the
            // shown text begins with the ellipsis.
            ASSERT_EQ(shownText.rfind(UiTextField::ELLIPSIS, 0), 0u) << shownText;
            const std::string visible = shownText.substr(std::string(UiTextField::ELLIPSIS).size());
            EXPECT_LT(visible.size(), said.size());
            // What follows the ellipsis must be the tail of the typed text, byte for byte: with 40
            // bytes visible, the last 40 bytes of the line are compared.
            EXPECT_EQ(said.substr(said.size() - visible.size()), visible);
            EXPECT_LE(chat.Input().TextObject().GetWidth(), chat.Input().Size().x);
            if (round == 1) w.Shot("online-chat-typing");
            // The log may already hold lines, so the count before sending is the index at which
            // the new message's first piece will stand.
            const int before = chat.Lines().LineCount();
            w.Key(SDLK_RETURN);
            EXPECT_EQ(chat.Input().Text(), "");
            auto heard = bob.Expect(Op::PublicMessageEvent);
            ASSERT_TRUE(heard);
            // On the wire a newline parts the sender's name from the text, after the number and
            // comma; in the chat box the same message reads as name, colon, space and text.
            EXPECT_EQ(heard->String("text").value_or(""), "26," + Table().Online()->LoginName() + "\n" + said);
            const std::string line = Table().Online()->LoginName() + ": " + said;
            // The line comes back in pieces that each fit, broken between words.
            const auto pieces = [&](int from) {
                // The lines are read afresh at each call, since the waits below call this once per
                // frame while the log is still growing.
                std::vector<std::string> all;
                for (int i = from; i < chat.Lines().LineCount(); ++i) all.push_back(chat.Lines().Line(i).Text());
                return all;
            };
            // A break between words drops the space there, so joining with one space must give
            // back the exact line. A lost word, or one cut in the middle, would make the wait run
            // out.
            ASSERT_TRUE(FramesUntil([&] { return Joined(pieces(before), 0, " ") == line; }))
                << Joined(pieces(before), 0, "|");
            EXPECT_GE(pieces(before).size(), 2u);
            for (int i = before; i < chat.Lines().LineCount(); ++i) {
                EXPECT_LE(chat.Lines().Line(i).GetWidth(), chat.Lines().LineRoom()) << chat.Lines().Line(i).Text();
                // A continued line stands further in than the line it continues.
                if (i > before)
                    EXPECT_GT(chat.Lines().Line(i).LocalPosition().x, chat.Lines().Line(before).LocalPosition().x);
            }

            // A word longer than a line is broken between its characters.
            const int second = chat.Lines().LineCount();
            // A bare client has no chat box to put the message together, so Bob's text carries the
            // number, his name and the newline itself.
            bob.connection.SendPublicMessage("26,Bob" + std::to_string(round) + "\n" + word, roomId);
            // At least three pieces are due: the name with its colon alone, as the word does not
            // fit behind it, and the word in two parts or more.
            ASSERT_TRUE(FramesUntil([&] { return pieces(second).size() >= 3u; })) << Joined(pieces(second), 0, "|");
            const auto got = pieces(second);
            EXPECT_EQ(got.front(), "Bob" + std::to_string(round) + ":");
            EXPECT_EQ(Joined(got, 1, ""), word);
            // An empty piece would leave the joined text unchanged, so the comparison above cannot
            // notice it.
            for (const std::string& piece : got) EXPECT_FALSE(piece.empty());
            for (int i = second; i < chat.Lines().LineCount(); ++i)
                EXPECT_LE(chat.Lines().Line(i).GetWidth(), chat.Lines().LineRoom()) << chat.Lines().Line(i).Text();
            // The newest line is in view.
            EXPECT_TRUE(chat.Lines().Line(chat.Lines().LineCount() - 1).IsActive());
            w.Shot("online-chat-wrapped-" + tag);
        }
}

TEST_F(OnlineChatAndStopTest, AChatMessageTooLongForTheServerStaysInTheFieldWithAWord) {
    const auto folder = test::TestFolder("chat-too-long");
    ServerProcess server(folder);
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    OnlineOptions options;
    options.port = server.Port();
    options.loginName = "Anna";
    options.roomName = "Stube";
    options.create = true;
    menu = std::make_unique<test::MenuWindow>(*window, preferences, texts, "SchieberScene", std::nullopt, LanOptions{},
                                              std::nullopt, options);
    test::MenuWindow& w = *menu;
    ASSERT_TRUE(FramesUntil([&] { return Table().Online()->CurrentPhase() == SFSController::Phase::InRoom; }));
    // Four bytes a character: a long name and a full field are more than the server takes.
    std::string name, text;
    // Ten characters of four bytes make a name of 40 bytes; the field's limit counts characters,
    // so a text of MAX_MESSAGE of them is four times as many bytes and still fits the field.
    for (int i = 0; i < 10; ++i) name += "\xF0\x9F\x83\x8F";
    for (std::size_t i = 0; i < ChatBoxController::MAX_MESSAGE; ++i) text += "\xF0\x9F\x82\xA1";
    // The long name is put on the board at the window's own seat after the login, so the login
    // itself goes through with the short "Anna".
    Table().Table().Board().SetPlayerName(name, Client().myPlayerNumber);
    ChatBoxController& chat = Table().Dialogs()->Chat();
    w.Settle();
    w.Click(chat.OpenButton());
    w.Settle();
    w.Click(chat.Input());
    TypeLong(text);
    ASSERT_EQ(chat.Input().Text(), text);
    w.Key(SDLK_RETURN);
    EXPECT_EQ(chat.Input().Text(), text) << "nothing typed is lost";
    ASSERT_GE(chat.Lines().LineCount(), 1);
    std::string last;
    // The notice may itself be wrapped, so the lines are joined with spaces before it is searched
    // for; looking line by line could miss it.
    for (int i = 0; i < chat.Lines().LineCount(); ++i) last += (last.empty() ? "" : " ") + chat.Lines().Line(i).Text();
    EXPECT_NE(last.find(texts.Get("chatTooLong")), std::string::npos) << last;
    // Shortened, it goes.
    for (int i = 0; i < 40; ++i) w.Key(SDLK_BACKSPACE);
    w.Key(SDLK_RETURN);
    // An empty field is the sign that the message went out, since a refused one stays where it was
    // typed.
    EXPECT_EQ(chat.Input().Text(), "");
}

TEST_F(OnlineChatAndStopTest, TheCreatorOfAProtectedRoomStopsAndContinuesAndTheOtherSeatIsTold) {
    const auto folder = test::TestFolder("stop-play");
    // Silent seats are played by the server after two seconds, so the game comes round quickly.
    ServerProcess server(folder, {"--time-limit", "2", "--time-margin", "0", "--step-seconds", "0"});
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    // This 25 is the allowance the table shows on its state line; it is separate from the server's
    // limit of 2, after which the server plays for a silent seat.
    const auto propertiesFile = folder / "properties.json";
    { std::ofstream(propertiesFile) << R"({"timelimit": 25})"; }
    int round = 0;
    for (int language : {2, 1, 3})
        for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 450}}) {
            texts.Load(language);
            const std::string tag = texts.Code() + "-" + std::to_string(width) + "x" + std::to_string(height);
            SCOPED_TRACE(tag);
            NewWindow(width, height);
            OnlineOptions menuOnline;
            menuOnline.port = server.Port();
            menuOnline.loginName = "Anna" + std::to_string(round + 1);
            // The window starts in the menu scene with no room given, so the room has to be made
            // by hand in the lobby; the port and login name come along in the last argument.
            menu = std::make_unique<test::MenuWindow>(*window, preferences, texts, "MenuScene", std::nullopt,
                                                      LanOptions{}, std::nullopt, std::nullopt, menuOnline);
            test::MenuWindow& w = *menu;
            ASSERT_TRUE(w.ads.LoadFile(propertiesFile));
            w.Settle();
            // From the menu, as a person goes: online, Schieber, a room with a password.
            MenuGameController& controller = w.Controller();
            // The online button's check is replaced, so the test does not depend on the network of
            // the machine it runs on.
            controller.networkReachable = [] { return true; };
            w.Click(controller.OnlineButton());
            w.Click(controller.SchieberMenuButton());
            ASSERT_TRUE(FramesUntil([&] {
                // The order of the conditions matters: Table() may be used only once the scene
                // holds a table and the switch is over, and the && stops before it until then.
                return menu->scenes->Table() && !menu->scenes->Switching() && Table().Lobby()->Popup().IsSettledOpen();
            }));
            RoomDialogController& lobby = *Table().Lobby();
            const std::string roomName = "Stopp " + std::to_string(++round);
            w.Retype(lobby.NameField(), roomName);
            // A click turns the switch over, so it is clicked only when off; clicking one that is
            // already on would create a room without a password.
            if (!lobby.PasswordSwitch().IsOn()) w.Click(lobby.PasswordSwitch());
            w.Retype(lobby.PasswordField(), "pw");
            w.Click(lobby.CreateButton());
            ASSERT_TRUE(FramesUntil([&] { return Table().Online()->CurrentPhase() == SFSController::Phase::InRoom; }))
                << lobby.Status().Text();
            ASSERT_TRUE(Client().isRoomPasswordProtected);
            OnlineTestClient bob(server.Port());
            ASSERT_TRUE(bob.LoggedIn("Bob" + std::to_string(round)));
            bob.connection.JoinRoom(roomName, "pw");
            // Bob must be seated before the start, so that a person and not the computer holds a
            // place and is told of the stop.
            ASSERT_TRUE(bob.Expect(Op::RoomJoined));
            w.Settle();
            // The creator's touch starts it; the computer takes the empty places.
            w.ClickAt({static_cast<float>(window->PixelWidth()) / 2, static_cast<float>(window->PixelHeight()) / 2});
            TableDialogs& dialogs = *Table().Dialogs();
            TableButtonController& stop = dialogs.StopButton();
            TableButtonController& play = dialogs.PlayButton();
            // The condition also acts: on each frame it answers an open trump question, then looks
            // at the state. Without that the game would wait on the window's seat. 40 seconds
            // leave room for silent seats that take two seconds a turn.
            ASSERT_TRUE(FramesUntil(
                [&] {
                    TrumpfDialogController& trumpf = dialogs.Trumpf();
                    if (trumpf.Popup().IsSettledOpen()) {
                        // Counting ends before PASS_POSITION, so the first sign shown is chosen
                        // and the question is never passed on.
                        for (int i = 0; i < TrumpfDialogController::PASS_POSITION; ++i)
                            if (trumpf.Sign(i).IsShown()) {
                                w.Click(trumpf.Sign(i));
                                break;
                            }
                    }
                    return Client().CurrentState() == State::PlayingHumanCard && stop.IsShown();
                },
                40s))
                << StateName(Client().CurrentState()) << " " << StateLine();
            EXPECT_FALSE(play.IsShown());
            // The hand is counted before the stop; the same number after the pause shows that no
            // card was played for this seat.
            const std::size_t cards = Client().Seat(Client().myPlayerNumber).cardStack.size();

            w.Click(stop.Button());
            EXPECT_EQ(Client().CurrentState(), State::GameStopped);
            EXPECT_FALSE(stop.IsShown());
            EXPECT_TRUE(play.IsShown());
            // The state changes with the click, but the state line is written as frames run, so it
            // is waited for.
            ASSERT_TRUE(FramesUntil([&] { return StateLine() == texts.Get("GameStopped"); })) << StateLine();
            EXPECT_TRUE(Heard(bob, "game_stop")) << "the other seat is told";
            // Stopped is stopped: longer than the server's time limit, and nobody plays for the
            // creator, nor does his own allowance count on the state line.
            const auto until = std::chrono::steady_clock::now() + 3s;
            // Frames keep running during the three seconds, where a plain sleep would hold the
            // window's own timers still and prove nothing about them.
            FramesUntil([&] { return std::chrono::steady_clock::now() >= until; });
            EXPECT_EQ(Client().CurrentState(), State::GameStopped);
            EXPECT_EQ(Client().Seat(Client().myPlayerNumber).cardStack.size(), cards);
            EXPECT_EQ(StateLine(), texts.Get("GameStopped"));
            w.Shot("online-stopped-" + tag);

            w.Click(play.Button());
            EXPECT_EQ(Client().CurrentState(), State::PlayingHumanCard);
            EXPECT_TRUE(stop.IsShown());
            EXPECT_FALSE(play.IsShown());
            EXPECT_TRUE(Heard(bob, "game_continue"));
            // The allowance of the properties counts down on the state line again, from the top.
            ASSERT_TRUE(FramesUntil([&] { return StateLine() == texts.Get("timeLimit") + ": 25"; }, 5s)) << StateLine();
        }
}

// The parts are swapped here: the bare client creates the room and gives the commands, and the
// window is the guest who has to obey them.
TEST_F(OnlineChatAndStopTest, AnotherSeatHoldsStillWhileTheCreatorHasStoppedTheGame) {
    const auto folder = test::TestFolder("stop-other-seat");
    ServerProcess server(folder, {"--time-limit", "2", "--time-margin", "0", "--step-seconds", "0"});
    ASSERT_GT(server.Port(), 0) << server.Stderr();
    OnlineTestClient vreni(server.Port());
    ASSERT_TRUE(vreni.LoggedIn("Vreni"));
    // No lobby is involved, so the room's settings are put together by hand and go with the
    // request that creates it.
    Value vars = Value::MakeObject();
    vars.Set("game_type", 0);
    vars.Set("weis_settings", 1);
    vars.Set("end_type", 0);
    vars.Set("end_points", 1000);
    vars.Set("color_factors", "1,1,1,1,0,0,0,0");
    vreni.connection.CreateRoom("Stubete", "pw", "Varnok", "varnok", vars);
    auto created = vreni.Expect(Op::RoomJoined);
    ASSERT_TRUE(created);
    const int roomId = static_cast<int>(created->ObjectAt("room")->Int("id").value_or(0));
    OnlineOptions options;
    options.port = server.Port();
    options.loginName = "Anna";
    // The name and password must match the room created above; create is left unset, so the window
    // joins that room.
    options.roomName = "Stubete";
    options.password = "pw";
    menu = std::make_unique<test::MenuWindow>(*window, preferences, texts, "SchieberScene", std::nullopt, LanOptions{},
                                              std::nullopt, options);
    test::MenuWindow& w = *menu;
    ASSERT_TRUE(FramesUntil([&] { return Table().Online()->CurrentPhase() == SFSController::Phase::InRoom; }));
    EXPECT_FALSE(Client().isRoomPasswordProtected) << "only the creator gets the buttons";
    vreni.connection.SendExtension("GAME_START", "27,", roomId);
    TableDialogs& dialogs = *Table().Dialogs();
    // The window's seat is asked for a card (a trump question on the way is answered).
    ASSERT_TRUE(FramesUntil(
        [&] {
            TrumpfDialogController& trumpf = dialogs.Trumpf();
            if (trumpf.Popup().IsSettledOpen())
                for (int i = 0; i < TrumpfDialogController::PASS_POSITION; ++i)
                    if (trumpf.Sign(i).IsShown()) {
                        w.Click(trumpf.Sign(i));
                        break;
                    }
            return Client().CurrentState() == State::PlayingHumanCard;
        },
        40s))
        << StateName(Client().CurrentState());
    EXPECT_FALSE(dialogs.StopButton().IsShown());
    const std::size_t cards = Client().Seat(Client().myPlayerNumber).cardStack.size();
    // The command goes out as Vreni's, so the window learns of it only through the server; that is
    // why the state is read after the wait for the state line.
    vreni.connection.SendExtension("GAME_STOP", "60,", roomId);
    ASSERT_TRUE(FramesUntil([&] { return StateLine() == texts.Get("GameStopped"); }, 5s)) << StateLine();
    EXPECT_EQ(Client().CurrentState(), State::GameStopped);
    // Longer than the allowance's first step and the server's limit: nothing moves, the state
    // line keeps saying why, and the seat's own card cannot be played.
    const auto until = std::chrono::steady_clock::now() + 3s;
    FramesUntil([&] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_EQ(StateLine(), texts.Get("GameStopped"));
    PlayerController& own = Client().Seat(Client().myPlayerNumber);
    // front() on an empty hand would be undefined, so the test ends here if there is no card.
    ASSERT_FALSE(own.cardStack.empty());
    EXPECT_FALSE(Client().PlayOwnCard(*own.cardStack.front(), false));
    EXPECT_EQ(own.cardStack.size(), cards);
    EXPECT_FALSE(dialogs.PlayButton().IsShown());

    vreni.connection.SendExtension("GAME_CONTINUE", "61,", roomId);
    ASSERT_TRUE(FramesUntil([&] { return Client().CurrentState() == State::PlayingHumanCard; }, 5s));
    // The seat's turn goes on with its allowance counting again, and its card is taken.
    ASSERT_TRUE(FramesUntil([&] { return StateLine().rfind(texts.Get("timeLimit") + ": ", 0) == 0; }, 5s))
        << StateLine();
    // The last playable card in the hand is kept; the pointer stays null if there is none, which
    // the assertion after the loop catches before it is used.
    Card* playable = nullptr;
    for (Card* card : own.cardStack)
        if (own.IsCardPlayable(card->id)) playable = card;
    ASSERT_NE(playable, nullptr);
    // The id is copied first, so the wait after the play can ask the hand by id and need not go
    // through the card once it has left.
    const CardId id = playable->id;
    // True means the play was accepted; the card is still in the hand until the server's relay
    // comes back, hence the wait before counting.
    EXPECT_TRUE(Client().PlayOwnCard(*playable, false));
    // Taken: the server relays it, and the hand lets it go.
    ASSERT_TRUE(FramesUntil([&] { return !own.HasCard(id); }, 5s));
    // The count was taken before the stop, so one card fewer also shows that none went during the
    // pause.
    EXPECT_EQ(own.cardStack.size(), cards - 1);
}

}  // namespace
}  // namespace varnok
