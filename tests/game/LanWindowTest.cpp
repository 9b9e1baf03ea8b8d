// Local-network games in the window: the menu's entry, the player-count and seat choosers, the
// waiting states, the network error and a host that goes away. The other devices are
// `varnok-tool` processes on the loopback.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <regex>
#include <thread>

#include "../net/RawPeer.h"
#include "../net/ToolProcess.h"
#include "MenuTestSupport.h"
#include "app/game/CarpetLabels.h"
#include "dialogs/ChoiceDialog.h"
#include "dialogs/GameMessageBoxController.h"
#include "dialogs/MessageBoxController.h"
#include "dialogs/TableDialogs.h"
#include "menu/MPSelector.h"
#include "menu/MenuButton.h"
#include "net/DiscoveryBroadcaster.h"
#include "net/LanHost.h"
#include "table/GameController.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
using test::ToolProcess;

// A discovery port of this test run only, so parallel runs do not hear each other.
unsigned short DiscoveryPort(int offset) { return static_cast<unsigned short>(21000 + (getpid() * 7 + offset) % 20000); }

class LanWindowTest : public test::MenuWindowSuite {
protected:
    test::MenuWindow& OpenWith(std::string startScene, std::optional<LanOptions> lan, LanOptions menuLan = {}) {
        menu = std::make_unique<test::MenuWindow>(*window, preferences, texts, std::move(startScene), std::move(lan),
                                                  std::move(menuLan));
        menu->Settle();
        return *menu;
    }
    // Frames on the virtual clock while real time passes for the network, until `done`.
    bool FramesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            menu->Frames(1);
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
    GameSession& Table() { return *menu->scenes->Table(); }
    std::string StateLine() { return Table().Labels().StateText().Text(); }
    static bool Settled(ChoiceDialog* dialog) { return dialog && dialog->Popup().IsSettledOpen(); }
    // Opens a variant from the menu with the local-network mode chosen in the chooser.
    void ChooseLocalMode(test::MenuWindow& window, bool host) {
        MenuGameController& controller = window.Controller();
        ASSERT_TRUE(controller.LocalNetworkButton().IsEnabled());
        window.Click(controller.LocalNetworkButton());
        window.Settle();
        MPSelector& selector = controller.LocalNetworkSelector();
        ASSERT_TRUE(selector.Dialog().Popup().IsSettledOpen());
        EXPECT_EQ(selector.LocalHostButton().Text(), "LOCAL HOST");
        window.Shot("lan-menu-chooser");
        window.Click(host ? selector.LocalHostButton() : selector.LocalClientButton());
        window.Settle();
        EXPECT_FALSE(selector.Dialog().IsShowing());
        EXPECT_EQ(preferences.Get(Keys::GAME_MODE), host ? GAME_MODE_HOST : GAME_MODE_CLIENT);
        EXPECT_TRUE(controller.LocalNetworkButton().IsChosen());
        EXPECT_EQ(controller.DisabledReason(MenuGameController::LOCAL_NETWORK_FEATURE).Text(),
                  texts.Get(host ? "1_gameModeHint" : "2_gameModeHint"));
        // The variant buttons say what they would open now.
        EXPECT_NE(controller.SchieberMenuButton().Text().find(texts.Get(host ? "1_gameMode" : "2_gameMode")),
                  std::string::npos)
            << controller.SchieberMenuButton().Text();
        window.Shot(host ? "lan-menu-host" : "lan-menu-join");
    }
};

TEST_F(LanWindowTest, TheLocalNetworkEntrySwitchesBetweenItsModesAndOffline) {
    LanOptions menuLan;
    menuLan.port = 0;
    menuLan.bindAddress = "127.0.0.1";
    menuLan.discoveryPort = DiscoveryPort(3);
    test::MenuWindow& window = OpenWith("MenuScene", std::nullopt, menuLan);
    MenuGameController& controller = window.Controller();
    // Closing the chooser keeps offline play.
    window.Click(controller.LocalNetworkButton());
    window.Settle();
    window.Click(controller.LocalNetworkSelector().Dialog().CloseButton());
    window.Settle();
    EXPECT_EQ(preferences.Get(Keys::GAME_MODE), GAME_MODE_OFFLINE);
    EXPECT_FALSE(controller.LocalNetworkButton().IsChosen());
    ChooseLocalMode(window, /*host=*/false);
    // Pressed again, the button switches back to offline at once.
    window.Click(controller.LocalNetworkButton());
    window.Settle();
    EXPECT_EQ(preferences.Get(Keys::GAME_MODE), GAME_MODE_OFFLINE);
    EXPECT_EQ(window.Menu().Ui().TopPopup(), nullptr);
    EXPECT_EQ(controller.DisabledReason(MenuGameController::LOCAL_NETWORK_FEATURE).Text(), texts.Get("LocalNetworkHint"));
    EXPECT_NE(controller.SchieberMenuButton().Text().find(texts.Get("0_gameMode")), std::string::npos);

    // Closing the host's player-count chooser goes back to the menu, which is offline again.
    ChooseLocalMode(window, /*host=*/true);
    window.Click(controller.CoiffeurMenuButton());
    window.Settle();
    ASSERT_NE(window.scenes->Table(), nullptr);
    ChoiceDialog* count = Table().Lan()->PlayerCountSelector();
    ASSERT_TRUE(FramesUntil([&] { return Settled(count); })) << StateLine();
    window.Click(count->CloseButton());
    ASSERT_TRUE(FramesUntil([&] { return window.scenes->SceneName() == "MenuScene" && !window.scenes->Switching(); }));
    EXPECT_EQ(preferences.Get(Keys::GAME_MODE), GAME_MODE_OFFLINE);
    EXPECT_EQ(window.Menu().Ui().TopPopup(), nullptr) << "nothing went wrong, so the menu says nothing";
}

TEST_F(LanWindowTest, AHostFromTheMenuChoosesTwoPlayersWaitsForOneDeviceAndStarts) {
    LanOptions menuLan;
    menuLan.port = 0;
    menuLan.bindAddress = "127.0.0.1";
    menuLan.discoveryPort = DiscoveryPort(1);
    test::MenuWindow& window = OpenWith("MenuScene", std::nullopt, menuLan);
    ChooseLocalMode(window, /*host=*/true);
    window.Click(window.Controller().SchieberMenuButton());
    window.Settle();
    ASSERT_NE(window.scenes->Table(), nullptr);
    ASSERT_NE(Table().Lan(), nullptr);
    EXPECT_EQ(Table().Client().GameMode(), GAME_MODE_HOST);
    // Its own client connects, and the player-count chooser asks.
    ChoiceDialog* count = Table().Lan()->PlayerCountSelector();
    ASSERT_TRUE(FramesUntil([&] { return Settled(count); })) << StateLine();
    EXPECT_TRUE(Table().Client().isDialogActive);
    EXPECT_EQ(count->Choice(0).Text(), "2 PLAYERS");
    EXPECT_EQ(count->Header().Text(), "HOW MANY PLAYERS?");
    window.Shot("lan-host-player-count");
    window.Click(count->Choice(0));
    window.Settle();
    EXPECT_FALSE(count->IsShowing());
    EXPECT_FALSE(Table().Client().isDialogActive);
    LanHost& server = Table().Lan()->GetServer();
    EXPECT_EQ(server.maxPlayers, 1);
    EXPECT_EQ(StateLine(), texts.Get("waitingForPlayers"));
    EXPECT_EQ(Table().Client().CurrentState(), State::Idle);
    window.Shot("lan-host-waiting");

    // A connection that leaves without taking a seat leaves the seats as they were: the host's
    // own seat above all.
    const auto seatlessVisit = [&] {
        const auto types = [&] {
            std::vector<int> seen;
            for (int seat = 0; seat < 4; ++seat) seen.push_back(static_cast<int>(Table().Client().Seat(seat).playerType));
            return seen;
        };
        const std::vector<int> before = types();
        test::RawPeer seatless(server.Port());
        ASSERT_TRUE(FramesUntil([&] { return seatless.Await(63, 5ms).has_value(); }));
        const int open = server.OpenConnections();
        seatless.Close();
        ASSERT_TRUE(FramesUntil([&] { return server.OpenConnections() == open - 1; }));
        EXPECT_EQ(Table().Client().Seat(0).playerType, PlayerController::multiHost);
        EXPECT_EQ(types(), before);
    };
    seatlessVisit();
    EXPECT_EQ(server.playerCount, 0);
    EXPECT_EQ(Table().Client().CurrentState(), State::Idle);

    const auto folder = test::TestFolder("window-host");
    ToolProcess join({"join", "127.0.0.1", "--port", std::to_string(server.Port()), "--seat", "2", "--timeout", "60"},
                     folder, "join");
    ASSERT_TRUE(FramesUntil([&] { return Table().Client().CurrentState() == State::ReadyToStart; }))
        << StateLine() << "\n" << join.Stderr();
    EXPECT_EQ(StateLine(), texts.Get("touchScreenToStart"));
    EXPECT_EQ(Table().Client().Seat(2).playerType, PlayerController::multiClient);
    window.Shot("lan-host-ready");
    // The touch starts the game: the broadcast stops and the deal reaches both tables.
    Table().Client().ScreenTouched();
    ASSERT_TRUE(FramesUntil([&] { return Table().Client().Seat(0).cardStack.size() == 9; }));
    EXPECT_FALSE(server.IsBroadcasting());
    EXPECT_NE(StateLine(), texts.Get("touchScreenToStart"));
    seatlessVisit();
    EXPECT_EQ(Table().Client().Seat(2).playerType, PlayerController::multiClient);
    window.Frames(60);
    window.Shot("lan-host-playing");
    // The host leaves: the device says so and ends.
    menu.reset();
    ASSERT_EQ(join.Wait(20s), 3) << join.Stdout();
    EXPECT_NE(join.Stdout().find("the host went away"), std::string::npos) << join.Stdout();
}

TEST_F(LanWindowTest, ADeviceFromTheMenuJoinsTheHostOfItsVariantAndGoesBackWhenTheHostLeaves) {
    const unsigned short discovery = DiscoveryPort(2);
    const auto folder = test::TestFolder("window-join");
    const auto host = [&](const char* scene, const char* name) {
        return std::make_unique<ToolProcess>(
            std::vector<std::string>{"host", "--port", "0", "--bind", "127.0.0.1", "--players", "2", "--scene", scene,
                                     "--discovery-port", std::to_string(discovery), "--timeout", "120"},
            folder, name);
    };
    // A Coiffeur game is announced on the same port; the Schieber table must not take it.
    auto coiffeur = host("coiffeur", "coiffeur-host");
    auto schieber = host("schieber", "schieber-host");
    ASSERT_TRUE(coiffeur->AwaitStderr(std::regex("listening on port (\\d+)"), 10s));
    ASSERT_TRUE(schieber->AwaitStderr(std::regex("listening on port (\\d+)"), 10s));

    LanOptions menuLan;
    menuLan.discoveryPort = discovery;
    test::MenuWindow& window = OpenWith("MenuScene", std::nullopt, menuLan);
    ChooseLocalMode(window, /*host=*/false);
    window.Click(window.Controller().SchieberMenuButton());
    // Before the fade is over the table is there, looking for its host.
    ASSERT_TRUE(FramesUntil([&] { return window.scenes->Table() != nullptr; }, 5s));
    EXPECT_EQ(StateLine(), "Connecting...");
    window.Shot("lan-join-connecting");
    ChoiceDialog* seats = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        if (!window.scenes->Table()) return true;
        seats = Table().Lan()->RoleSelector();
        return Settled(seats);
    })) << StateLine();
    ASSERT_NE(window.scenes->Table(), nullptr) << "the table left for " << window.scenes->SceneName() << "\n"
                                               << window.Controller().MessageBox().Message().Text();
    EXPECT_EQ(StateLine(), texts.Get("waitingForPlayers"));
    EXPECT_EQ(seats->Header().Text(), "CHOOSE YOUR SEAT");
    EXPECT_EQ(seats->Choice(2).Text(), "PLAYER 4");
    window.Shot("lan-join-seat");
    window.Click(seats->Choice(2));
    window.Settle();
    EXPECT_EQ(Table().Client().myPlayerNumber, 3);
    // The host is complete with this device and starts by itself; the deal arrives.
    ASSERT_TRUE(FramesUntil([&] { return Table().Client().Seat(3).cardStack.size() == 9; }, 20s))
        << schieber->Stderr();
    EXPECT_EQ(Table().Client().GameMode(), GAME_MODE_CLIENT);
    EXPECT_EQ(Table().Client().SceneName(), "SchieberScene");
    EXPECT_TRUE(std::regex_search(schieber->Stderr(), std::regex("Seat 3 taken")));
    EXPECT_FALSE(std::regex_search(coiffeur->Stderr(), std::regex("Seat \\d taken"))) << coiffeur->Stderr();
    window.Frames(60);
    window.Shot("lan-join-playing");

    schieber->Signal(SIGKILL);
    ASSERT_TRUE(FramesUntil([&] { return window.scenes->SceneName() == "MenuScene" && !window.scenes->Switching(); }))
        << "the device stays at the table of a host that has gone";
    MessageBoxController& box = window.Controller().MessageBox();
    window.Settle();
    EXPECT_TRUE(box.Popup().IsSettledOpen());
    EXPECT_EQ(box.Message().Text(), texts.Get("hostLeft"));
    EXPECT_EQ(preferences.Get(Keys::GAME_MODE), GAME_MODE_OFFLINE) << "the menu starts offline again";
    window.Shot("lan-join-host-gone");
}

TEST_F(LanWindowTest, ANetworkErrorIsShownAndTheDeviceReturnsToTheMenuWithIt) {
    // A port nobody listens on: the connection is refused.
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor probe(
        context, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    const int closedPort = probe.local_endpoint().port();
    probe.close();
    LanOptions lan;
    lan.address = "127.0.0.1";
    lan.port = closedPort;
    test::MenuWindow& window = OpenWith("SchieberScene", lan);
    GameMessageBoxController* tableBox = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        if (!window.scenes->Table()) return true;
        tableBox = &Table().Dialogs()->MessageBox();
        return tableBox->Popup().IsShown();
    }));
    ASSERT_TRUE(FramesUntil([&] { return window.scenes->SceneName() == "MenuScene" && !window.scenes->Switching(); }));
    window.Settle();
    MessageBoxController& box = window.Controller().MessageBox();
    EXPECT_TRUE(box.Popup().IsSettledOpen());
    // The reason in the player's language first, then the address and the system's words.
    const std::string text = box.Message().Text();
    EXPECT_EQ(text.rfind(texts.Get("hostUnreachable"), 0), 0u) << text;
    EXPECT_TRUE(std::regex_search(
        text, std::regex("Network Error: cannot connect to 127\\.0\\.0\\.1:" + std::to_string(closedPort))))
        << text;
    window.Shot("lan-network-error");
}

// An announcement naming a port nobody listens on comes first: the table does not go back to
// the menu but listens on, and joins the real host that announces later.
TEST_F(LanWindowTest, AForgedAnnouncementDoesNotSendTheDeviceAway) {
    const unsigned short discovery = DiscoveryPort(5);
    LanOptions lan;
    lan.discoveryPort = discovery;
    test::MenuWindow& window = OpenWith("SchieberScene", lan);
    ASSERT_NE(window.scenes->Table(), nullptr);
    boost::asio::io_context context;
    boost::asio::ip::udp::socket forger(context,
                                        boost::asio::ip::udp::endpoint(boost::asio::ip::udp::v4(), 0));
    const std::string forged = DiscoveryAnnouncement{1, "SchieberScene"}.Compose();
    forger.send_to(boost::asio::buffer(forged),
                   boost::asio::ip::udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), discovery));
    ASSERT_TRUE(FramesUntil([&] { return !window.scenes->Table() || !Table().Lan()->GetServer().HostsTried().empty(); }));
    ASSERT_NE(window.scenes->Table(), nullptr) << window.Controller().MessageBox().Message().Text();
    EXPECT_EQ(Table().Lan()->GetServer().HostsTried().at(0).rfind("127.0.0.1:1 (cannot connect", 0), 0u);
    window.Frames(10);
    ASSERT_NE(window.scenes->Table(), nullptr) << window.Controller().MessageBox().Message().Text();
    EXPECT_EQ(StateLine(), "Connecting...");
    EXPECT_FALSE(Table().Dialogs()->MessageBox().Popup().IsShown()) << "a refused try is no error to show";

    const auto folder = test::TestFolder("window-forged");
    ToolProcess host({"host", "--port", "0", "--bind", "127.0.0.1", "--players", "2", "--discovery-port",
                      std::to_string(discovery), "--timeout", "60"},
                     folder, "host");
    ChoiceDialog* seats = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        if (!window.scenes->Table()) return true;
        seats = Table().Lan()->RoleSelector();
        return Settled(seats);
    })) << StateLine();
    ASSERT_NE(window.scenes->Table(), nullptr) << window.Controller().MessageBox().Message().Text();
    EXPECT_EQ(StateLine(), texts.Get("waitingForPlayers"));
}

// Ten connections fill a host (its own client and nine silent ones): a device that comes then
// is told the host is full, not that the host has gone.
TEST_F(LanWindowTest, AFullHostIsNamedAsFull) {
    const auto folder = test::TestFolder("window-full-host");
    ToolProcess host({"host", "--port", "0", "--bind", "127.0.0.1", "--no-broadcast", "--players", "2",
                      "--timeout", "60"},
                     folder, "host");
    const auto port = host.AwaitStderr(std::regex("listening on port (\\d+)"), 10s);
    ASSERT_TRUE(port) << host.Stderr();
    std::vector<std::unique_ptr<test::RawPeer>> silent;
    for (int k = 0; k < 9; ++k) {
        silent.push_back(std::make_unique<test::RawPeer>(std::stoi(*port)));
        ASSERT_TRUE(silent.back()->Await(63, 5s));
    }
    LanOptions lan;
    lan.address = "127.0.0.1";
    lan.port = std::stoi(*port);
    test::MenuWindow& window = OpenWith("SchieberScene", lan);
    ASSERT_TRUE(FramesUntil([&] { return window.scenes->SceneName() == "MenuScene" && !window.scenes->Switching(); }));
    window.Settle();
    MessageBoxController& box = window.Controller().MessageBox();
    EXPECT_TRUE(box.Popup().IsSettledOpen());
    EXPECT_EQ(box.Message().Text(), texts.Get("hostFull"));
    window.Shot("lan-host-full");
}

TEST_F(LanWindowTest, ADeviceThatHearsNoHostGivesUpOnTheTablesClockAndTheMenuSaysWhy) {
    // A discovery port nobody announces on.
    LanOptions lan;
    lan.discoveryPort = DiscoveryPort(3);
    test::MenuWindow& window = OpenWith("SchieberScene", lan);
    ASSERT_NE(window.scenes->Table(), nullptr);
    const double opened = window.loop.Now();
    const auto framesTo = [&](double seconds) {
        return static_cast<int>((opened + seconds - window.loop.Now()) / GameWindow::VIRTUAL_FRAME_SECONDS);
    };
    // The table opened during the settling frames; only the table's clock counts, not real time.
    window.Frames(framesTo(LanTable::HOST_WAIT_SECONDS - 1.0));
    ASSERT_NE(window.scenes->Table(), nullptr) << "gave up before its time";
    EXPECT_EQ(StateLine(), "Connecting...");
    EXPECT_EQ(window.scenes->SceneName(), "SchieberScene");
    window.Frames(framesTo(LanTable::HOST_WAIT_SECONDS + 0.5));
    window.Settle();
    ASSERT_EQ(window.scenes->SceneName(), "MenuScene");
    MessageBoxController& box = window.Controller().MessageBox();
    EXPECT_TRUE(box.Popup().IsSettledOpen());
    std::string shown = box.Message().Text();
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_EQ(shown, std::regex_replace(texts.Get("hostNotFound"), std::regex("\\{0\\}"), "15"));
    window.Shot("lan-join-no-host");
    window.Click(box.OkButton());
    window.Settle();
    EXPECT_FALSE(box.IsShowing());
    EXPECT_EQ(window.scenes->SceneName(), "MenuScene");
}

}  // namespace
}  // namespace varnok
