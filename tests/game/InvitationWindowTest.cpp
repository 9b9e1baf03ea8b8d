// An invitation received in the menu joins its room: another account creates a protected
// Coiffeur room on a real varnok-server linked to a real varnok-web and invites; the window's
// player presses "join", lands at a Coiffeur table in that room's lobby, gives the password there
// and sits down in the room.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../web/WebProcess.h"
#include "MenuTestSupport.h"
#include "OnlineTestSupport.h"
#include "http/HttpWorker.h"
#include "menu/ConfirmDialog.h"
#include "menu/FirebaseAuthController.h"
#include "menu/MenuGameController.h"
#include "menu/WebService.h"
#include "onlinegame/RoomDialogController.h"
#include "onlinegame/SFSController.h"
#include "platform/PreferenceKeys.h"
#include "scene/TextElement.h"
#include "ui/UiButton.h"
#include "ui/UiTextField.h"
#include "ui/UiToggle.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* SERVICE_KEY = "a-service-key-for-the-invitation-test-0123456789";
constexpr const char* TOKEN_KEY = "a-token-key-for-the-invitation-test-0123456789ab";

class InvitationWindowTest : public test::MenuWindowSuite {
protected:
    void SetUp() override {
        test::MenuWindowSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string pattern = (fs::temp_directory_path() / "varnok-invitation-window-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder = pattern;
        std::ofstream(folder / "service.key") << SERVICE_KEY << '\n';
        std::ofstream(folder / "token.key") << TOKEN_KEY << '\n';
        web = std::make_unique<test::WebProcess>(
            folder, "web",
            std::vector<std::string>{"--service-key-file", (folder / "service.key").string(), "--token-key-file",
                                     (folder / "token.key").string()});
        ASSERT_GT(web->port, 0) << web->Err();
        fs::create_directories(folder / "server");
        server = std::make_unique<test::ServerProcess>(
            folder / "server",
            std::vector<std::string>{"--web", Url(), "--service-key-file", (folder / "service.key").string(),
                                     "--token-key-file", (folder / "token.key").string()});
        ASSERT_GT(server->Port(), 0);
        OnlineOptions menuOnline;
        menuOnline.port = server->Port();
        menuOnline.loginName = "Anna";
        service = std::make_unique<WebService>(worker, Url());
        menu = std::make_unique<test::MenuWindow>(*window, preferences, texts, "MenuScene", std::nullopt, LanOptions{},
                                                  std::nullopt, std::nullopt, menuOnline);
        menu->scenes->SetWebService(service.get(), folder / "client");
        menu->Settle();
    }
    void TearDown() override {
        menu.reset();
        service.reset();
        creator.reset();
        server.reset();
        web.reset();
        test::MenuWindowSuite::TearDown();
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(web->port); }
    template <typename F>
    bool FramesUntil(F done, std::chrono::seconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            menu->Frames(1);
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
    MenuGameController& Controller() { return menu->scenes->Menu()->Controller(); }

    fs::path folder;
    std::unique_ptr<test::WebProcess> web;
    std::unique_ptr<test::ServerProcess> server;
    std::unique_ptr<test::ToolProcess> creator;
    HttpWorker worker;
    std::unique_ptr<WebService> service;
};

TEST_F(InvitationWindowTest, AnInvitationOpensTheRoomsVariantAndJoinsItAfterItsPasswordIsGiven) {
    // The window's player signs in; his device is then registered for invitations.
    bool signedIn = false;
    Controller().Auth()->Register("Anna", "anna@example.org", "anna's secret",
                                  [&](bool ok, const std::string&) { signedIn = ok; });
    ASSERT_TRUE(FramesUntil([&] { return signedIn && worker.Pending() == 0; }));

    // Beat, another account, creates a protected Coiffeur room with his game token.
    WebService beatService(worker, Url());
    Preferences beatPrefs;
    FirebaseAuthController beat(beatPrefs, texts, beatService, folder / "beat");
    beat.Start();
    bool registered = false;
    beat.Register("Beat", "beat@example.org", "beat's secret", [&](bool ok, const std::string&) { registered = ok; });
    ASSERT_TRUE(FramesUntil([&] { return registered; }));
    std::string gameToken;
    beatService.PostForm("/api/game-token", {}, [&](const WebResult& r) {
        if (r.ok && r.json.contains("token")) gameToken = r.json["token"].get<std::string>();
    });
    ASSERT_TRUE(FramesUntil([&] { return !gameToken.empty(); }));
    std::ofstream(folder / "beat.token") << gameToken << '\n';
    creator = std::make_unique<test::ToolProcess>(
        std::vector<std::string>{"online-join", "--port", std::to_string(server->Port()), "--group", "Coiffeur",
                                 "--room", "Bern Nord", "--create", "--password", "geheim", "--name", "Beat",
                                 "--token-file", (folder / "beat.token").string(), "--timeout", "120"},
        folder, "creator");

    // The game server tells the service of the room in the background: invite until it knows it.
    bool invited = false;
    std::string refusal;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!invited && std::chrono::steady_clock::now() < until) {
        bool answered = false;
        beatService.PostForm("/android/gcmServerPlus.php",
                             {{"action", "invite"}, {"message", ""}, {"regid", beatPrefs.Get(Keys::FCM_TOKEN)}},
                             [&](const WebResult& r) {
                                 invited = r.ok;
                                 refusal = r.error;
                                 answered = true;
                             });
        ASSERT_TRUE(FramesUntil([&] { return answered; }));
        if (!invited) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(invited) << refusal << "\n" << test::ReadWhole(folder / "creator.err")
                         << test::ReadWhole(folder / "server" / "server.err");

    ConfirmDialog& question = Controller().InvitationQuestion();
    ASSERT_TRUE(FramesUntil([&] { return question.IsShowing(); }));
    EXPECT_NE(question.Message().Text().find("Beat"), std::string::npos);
    EXPECT_NE(question.Message().Text().find("Bern Nord"), std::string::npos);
    menu->Settle();
    menu->Shot("invitation-join");
    menu->Click(question.YesButton());

    // The join without a password is refused; the lobby keeps the room chosen for its password.
    ASSERT_TRUE(FramesUntil([&] {
        GameSession* table = menu->scenes->Table();
        return table && !menu->scenes->Switching() && table->Lobby() && table->Lobby()->IsShowing() &&
               table->Online()->CurrentPhase() == SFSController::Phase::Lobby &&
               !table->Lobby()->Status().Text().empty();
    }));
    EXPECT_EQ(menu->scenes->SceneName(), "CoiffeurScene");
    GameSession& table = *menu->scenes->Table();
    RoomDialogController& lobby = *table.Lobby();
    EXPECT_EQ(lobby.NameField().Text(), "Bern Nord");
    EXPECT_TRUE(lobby.PasswordSwitch().IsOn());
    lobby.PasswordField().SetText("geheim");
    menu->Settle();
    menu->Shot("invitation-lobby-password");
    menu->Click(lobby.JoinButton());
    ASSERT_TRUE(FramesUntil([&] { return table.Online()->CurrentPhase() == SFSController::Phase::InRoom; }));
    EXPECT_EQ(table.Online()->RoomName(), "Bern Nord");
    EXPECT_EQ(menu->scenes->SceneName(), "CoiffeurScene");
    menu->Settle();
    menu->Shot("invitation-joined");
}

}  // namespace
}  // namespace varnok
