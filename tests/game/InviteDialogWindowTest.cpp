// The creator of an online room in the window, signed in: his table logs in with his account's
// game token at a real varnok-server linked to a real varnok-web, shows the others' avatars from
// an https picture server (and none from an address that is not https), invites through the
// dialog, and another account's device receives the invitation; a seat that leaves takes its
// avatar and smiley with it. Without a web service the dialog says that invitations need one.
// In each language at the largest and the smallest window.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "../web/WebProcess.h"
#include "MenuTestSupport.h"
#include "OnlineTestSupport.h"
#include "app/game/CarpetLabels.h"
#include "app/game/TablePictures.h"
#include "dialogs/ChatBoxController.h"
#include "dialogs/MessageBoxController.h"
#include "dialogs/QuestionDialogController.h"
#include "dialogs/SendInvitationDialogController.h"
#include "dialogs/TableButtonController.h"
#include "dialogs/TableDialogs.h"
#include "http/HttpWorker.h"
#include "menu/FirebaseAuthController.h"
#include "menu/WebService.h"
#include "onlinegame/SFSController.h"
#include "platform/PreferenceKeys.h"
#include "render/ImageFiles.h"
#include "scene/TextElement.h"
#include "table/GameController.h"
#include "ui/UiLook.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* SERVICE_KEY = "a-service-key-for-the-invite-dialog-test-012345";
constexpr const char* TOKEN_KEY = "a-token-key-for-the-invite-dialog-test-0123456789";
constexpr const char* ROOM = "Jassfreunde Zürich";

struct Size {
    int width, height;
};

// The rooms the web service has been told of (what an invitation needs).
bool ServiceKnowsRoom(const fs::path& database, const std::string& room) {
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM rooms WHERE room = ?1", -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, room.c_str(), -1, SQLITE_TRANSIENT);
            found = sqlite3_step(statement) == SQLITE_ROW;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return found;
}

template <typename Base>
class OnlineAccountWindow : public test::XvfbSuite<Base> {
protected:
    // The language and the window's size.
    virtual std::tuple<int, Size> Setting() const = 0;
    void SetUp() override {
        if (!this->XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        std::string pattern = (fs::temp_directory_path() / "varnok-invite-dialog-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder = pattern;
        const auto [language, size] = Setting();
        std::string error;
        window = SdlWindow::Open(test::TestWindowOptions(size.width, size.height), &error);
        ASSERT_TRUE(window) << error;
        texts.Load(language);
        preferences.Set(Keys::LANGUAGE, language);
        preferences.Set(Keys::SHOW_AVATAR, true);
        fs::create_directories(folder / "server");
        tag = texts.Code() + "-" + std::to_string(size.width) + "x" + std::to_string(size.height);
    }
    void TearDown() override {
        menu.reset();
        window.reset();
        service.reset();
        server.reset();
        pictures.reset();
        web.reset();
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    // The web service with its keys and the game server that reports to it.
    void StartServices() {
        std::ofstream(folder / "service.key") << SERVICE_KEY << '\n';
        std::ofstream(folder / "token.key") << TOKEN_KEY << '\n';
        web = std::make_unique<test::WebProcess>(
            folder, "web",
            std::vector<std::string>{"--service-key-file", (folder / "service.key").string(), "--token-key-file",
                                     (folder / "token.key").string()});
        ASSERT_GT(web->port, 0) << web->Err();
        server = std::make_unique<test::ServerProcess>(
            folder / "server",
            std::vector<std::string>{"--web", Url(), "--service-key-file", (folder / "service.key").string(),
                                     "--token-key-file", (folder / "token.key").string()});
        ASSERT_GT(server->Port(), 0) << server->Stderr();
    }
    // An https picture server of its own (a second varnok-web with a self-signed certificate)
    // holding one picture; returns its address.
    std::string StartPictureServer() {
        const fs::path certs = folder / "certs";
        fs::create_directories(certs);
        cert = (certs / "cert.pem").string();
        const std::string key = (certs / "key.pem").string();
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext "
                                    "subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " + key + " -out " + cert +
                                    " 2>/dev/null";
        if (std::system(command.c_str()) != 0) return {};
        const fs::path place = folder / "pictures";
        fs::create_directories(place / "data" / "photos");
        // A picture wider than high: on the carpet it is one unit square all the same.
        RgbaImage picture(120, 80);
        for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
            const std::size_t x = (i / 4) % 120, y = (i / 4) / 120;
            picture.pixels[i] = static_cast<unsigned char>(60 + x);
            picture.pixels[i + 1] = static_cast<unsigned char>(90 + y);
            picture.pixels[i + 2] = 200;
            picture.pixels[i + 3] = 255;
        }
        if (!SavePng(picture, place / "data" / "photos" / "7.png")) return {};
        pictures = std::make_unique<test::WebProcess>(place, "pictures",
                                                      std::vector<std::string>{"--cert", cert, "--key", key});
        if (pictures->port <= 0) return {};
        return "https://127.0.0.1:" + std::to_string(pictures->port) + "/photos/7.png";
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(web->port); }
    void OpenMenu(OnlineOptions menuOnline, bool withService) {
        menu = std::make_unique<test::MenuWindow>(*window, preferences, texts, "MenuScene", std::nullopt, LanOptions{},
                                                  std::nullopt, std::nullopt, std::move(menuOnline),
                                                  [this](GameSessionOptions& o) { o.httpsTrustFile = cert; });
        if (withService) {
            service = std::make_unique<WebService>(worker, Url());
            menu->scenes->SetWebService(service.get(), folder / "client");
        }
        menu->Settle();
    }
    // The menu's online choice made, the variant's table opens on the game server.
    void GoOnline() {
        preferences.Set(Keys::GAME_MODE, GAME_MODE_ONLINE);
        menu->scenes->ChangeScene("SchieberScene", 0.2f);
    }
    template <typename F>
    bool FramesUntil(F done, std::chrono::seconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            menu->Frames(1);
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
    GameSession& Table() { return *menu->scenes->Table(); }
    SFSController& Online() { return *Table().Online(); }
    bool InRoom() {
        GameSession* table = menu->scenes->Table();
        return table && !menu->scenes->Switching() && table->Online() &&
               table->Online()->CurrentPhase() == SFSController::Phase::InRoom;
    }
    void ExpectLabelsFit(const SendInvitationDialogController& dialog) {
        for (const DialogLabel& label : dialog.Labels())
            if (label.text->IsActive() && !label.text->Text().empty())
                EXPECT_LE(label.text->GetWidth(), label.room + 0.5f) << label.text->Text();
    }

    fs::path folder;
    std::string tag;
    std::string cert;
    std::unique_ptr<SdlWindow> window;
    Preferences preferences;
    Localisation texts;
    HttpWorker worker;
    std::unique_ptr<WebService> service;
    std::unique_ptr<test::WebProcess> web;
    std::unique_ptr<test::WebProcess> pictures;
    std::unique_ptr<test::ServerProcess> server;
    std::unique_ptr<test::MenuWindow> menu;
};

class InviteDialogWindowTest : public OnlineAccountWindow<testing::TestWithParam<std::tuple<int, Size>>> {
protected:
    std::tuple<int, Size> Setting() const override { return GetParam(); }
};

class KeptSessionWindowTest : public OnlineAccountWindow<testing::Test> {
protected:
    std::tuple<int, Size> Setting() const override { return {2, Size{1280, 720}}; }
};

TEST_P(InviteDialogWindowTest, TheSignedInCreatorSeesAvatarsInvitesAndAnotherDeviceReceivesIt) {
    StartServices();
    if (HasFatalFailure()) return;
    const std::string picture = StartPictureServer();
    ASSERT_FALSE(picture.empty()) << (pictures ? pictures->Err() : "no certificate");
    OnlineOptions menuOnline;
    menuOnline.port = server->Port();
    menuOnline.roomName = ROOM;
    menuOnline.create = true;
    menuOnline.loginName = "Guest";
    OpenMenu(menuOnline, true);

    // Anna signs in at the window; Beat, another account, has a device that takes invitations.
    bool signedIn = false;
    menu->Controller().Auth()->Register("Anna", "anna@example.org", "anna's secret",
                                        [&](bool ok, const std::string&) { signedIn = ok; });
    ASSERT_TRUE(FramesUntil([&] { return signedIn && worker.Pending() == 0; }));
    WebService beatService(worker, Url());
    Preferences beatPrefs;
    FirebaseAuthController beat(beatPrefs, texts, beatService, folder / "beat");
    beat.Start();
    bool registered = false;
    beat.Register("Beat", "beat@example.org", "beat's secret", [&](bool ok, const std::string&) { registered = ok; });
    ASSERT_TRUE(FramesUntil([&] { return registered && worker.Pending() == 0; }));

    // The table logs in as Anna's account, not as the name the options give.
    GoOnline();
    ASSERT_TRUE(FramesUntil([&] { return InRoom(); })) << server->Stderr();
    EXPECT_EQ(Online().LoginName(), "Anna");
    EXPECT_GT(Online().LoginPid(), 0);
    EXPECT_TRUE(Online().IsCreator());
    TableButtonController& inviteButton = Table().Dialogs()->InviteButton();
    EXPECT_TRUE(inviteButton.IsShown());

    // Bob's picture is on https; Cla's "url" points at a file of this machine and is not fetched.
    wire::Value bobVars = wire::Value::MakeObject();
    bobVars.Set("nick", "Bob");
    bobVars.Set("url", picture);
    wire::Value claVars = wire::Value::MakeObject();
    claVars.Set("nick", "Cla");
    claVars.Set("url", "file://" + (folder / "pictures" / "data" / "photos" / "7.png").string());
    test::OnlinePeer bob(server->Port(), "Bob", bobVars), cla(server->Port(), "Cla", claVars);
    ASSERT_TRUE(FramesUntil([&] {
        bob.Poll();
        cla.Poll();
        return bob.loggedIn && cla.loggedIn;
    }));
    bob.connection.JoinRoom(ROOM, "");
    ASSERT_TRUE(FramesUntil([&] {
        bob.Poll();
        return bob.roomId > 0;
    })) << bob.refusal;
    cla.connection.JoinRoom(ROOM, "");
    GameController& client = Table().Client();
    CarpetLabels& carpet = Table().Labels();
    const int bobSeat = 1, claSeat = 2;
    ASSERT_TRUE(FramesUntil([&] {
        bob.Poll();
        cla.Poll();
        return carpet.Avatar(client.GetRelativePlayer(bobSeat)).IsActive() && carpet.Smiley(bobSeat).IsActive() &&
               carpet.Smiley(claSeat).IsActive() && Table().Table().Board().playerNames[claSeat] == "Cla";
    })) << "Bob's avatar " << carpet.Avatar(client.GetRelativePlayer(bobSeat)).IsActive() << ", names "
        << Table().Table().Board().playerNames[1] << " " << Table().Table().Board().playerNames[2];
    FramesUntil([] { return false; }, 1s);
    EXPECT_TRUE(client.AvatarUri(claSeat).empty()) << client.AvatarUri(claSeat);
    EXPECT_FALSE(carpet.Avatar(client.GetRelativePlayer(claSeat)).IsActive());
    // A 120 × 80 picture is one unit square.
    const SceneObject& avatar = carpet.Avatar(client.GetRelativePlayer(bobSeat));
    EXPECT_NEAR(avatar.PictureSize().x * avatar.LocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(avatar.PictureSize().y * avatar.LocalScale().y, 1.0f, 1e-4f);
    // Bob's chat line carries his picture; the server's join lines none.
    bob.connection.SendPublicMessage("26,Bob\nHoi zäme", bob.roomId);
    ChatBoxController& chat = Table().Dialogs()->Chat();
    auto bobsLine = [&]() -> TextElement* {
        for (int i = 0; i < chat.Lines().LineCount(); ++i)
            if (chat.Lines().Line(i).Text() == "Bob: Hoi zäme") return &chat.Lines().Line(i);
        return nullptr;
    };
    ASSERT_TRUE(FramesUntil([&] {
        bob.Poll();
        cla.Poll();
        return bobsLine() != nullptr;
    }));
    ASSERT_EQ(bobsLine()->ChildCount(), 1u);
    EXPECT_EQ(bobsLine()->Child(0).GetPicture().index, client.GetRelativePlayer(bobSeat));
    for (int i = 0; i < chat.Lines().LineCount(); ++i)
        if (chat.Lines().Line(i).Text().rfind("Admin: ", 0) == 0) EXPECT_EQ(chat.Lines().Line(i).ChildCount(), 0u);
    menu->Click(chat.OpenButton());
    menu->Settle();
    menu->Shot("online-avatars-" + tag);
    menu->Click(chat.CloseButton());
    menu->Settle();

    // The invitation: it goes once the web service knows the room Anna created.
    ASSERT_TRUE(FramesUntil([&] { return ServiceKnowsRoom(folder / "data" / "varnok-web.sqlite", ROOM); }))
        << server->Stderr();
    SendInvitationDialogController& dialog = Table().Dialogs()->Invitation();
    menu->Click(inviteButton.Button());
    menu->Settle();
    ASSERT_TRUE(dialog.Popup().IsSettledOpen());
    EXPECT_TRUE(client.isDialogActive);
    EXPECT_EQ(dialog.Header().Text(), QuestionDialogController::Upper(texts.Get("inviteDialogHeader")));
    EXPECT_TRUE(dialog.SendButton().IsShown());
    const std::string expected = DialogContext::Fill(texts.Get("InvitationText"), "Anna", ROOM);
    EXPECT_EQ(dialog.InvitationText(), expected);
    ExpectLabelsFit(dialog);
    menu->Shot("invite-dialog-" + tag);
    menu->Click(dialog.SendButton());
    menu->Settle();
    EXPECT_FALSE(dialog.IsShowing());
    EXPECT_FALSE(inviteButton.IsShown()) << "one invitation per room";
    EXPECT_FALSE(client.isDialogActive);

    std::vector<Invitation> received;
    beat.onInvitation = [&](const Invitation& i) { received.push_back(i); };
    auto now = std::chrono::steady_clock::now();
    ASSERT_TRUE(FramesUntil([&] {
        now += FirebaseAuthController::INVITATION_POLL;
        beat.Tick(now);
        return !received.empty();
    })) << web->Err();
    EXPECT_EQ(received[0].room, ROOM);
    EXPECT_NE(received[0].text.find("Anna"), std::string::npos) << received[0].text;

    // Bob leaves: the computer at his seat has neither his picture nor his smiley.
    bob.connection.LeaveRoom();
    ASSERT_TRUE(FramesUntil([&] {
        bob.Poll();
        cla.Poll();
        return Table().Table().Board().playerNames[bobSeat] == "Comp2";
    }));
    EXPECT_FALSE(carpet.Avatar(client.GetRelativePlayer(bobSeat)).IsActive());
    EXPECT_FALSE(carpet.Smiley(bobSeat).IsActive());
    EXPECT_TRUE(client.AvatarUri(bobSeat).empty());
    EXPECT_TRUE(carpet.Smiley(claSeat).IsActive()) << "the one who stays keeps his";
    // Dora takes Bob's place without a picture: her chat line does not show his.
    test::OnlinePeer dora(server->Port(), "Dora");
    ASSERT_TRUE(FramesUntil([&] {
        dora.Poll();
        return dora.loggedIn;
    }));
    dora.connection.JoinRoom(ROOM, "");
    ASSERT_TRUE(FramesUntil([&] {
        dora.Poll();
        return dora.roomId > 0 && Table().Table().Board().playerNames[bobSeat] == "Dora";
    })) << dora.refusal;
    EXPECT_TRUE(TablePictures::Avatars()->Image(client.GetRelativePlayer(bobSeat)).Empty());
    EXPECT_FALSE(carpet.Avatar(client.GetRelativePlayer(bobSeat)).IsActive());
    menu->Settle();
    menu->Shot("online-leaver-" + tag);
}

TEST_P(InviteDialogWindowTest, WithoutAServiceOrAnAccountTheDialogSaysWhatInvitationsNeed) {
    StartServices();
    if (HasFatalFailure()) return;
    const struct {
        const char* name;
        bool withService;
        const char* textKey;
        const char* room;
        const char* player;
    } cases[] = {{"no-service", false, "inviteNeedsService", "Aarau", "Anna"},
                 {"not-signed-in", true, "inviteNeedsSignIn", "Baden", "Beat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineOptions menuOnline;
        menuOnline.port = server->Port();
        menuOnline.roomName = c.room;
        menuOnline.create = true;
        menuOnline.loginName = c.player;
        OpenMenu(menuOnline, c.withService);
        GoOnline();
        ASSERT_TRUE(FramesUntil([&] { return InRoom(); })) << server->Stderr();
        menu->Settle();
        TableButtonController& inviteButton = Table().Dialogs()->InviteButton();
        ASSERT_TRUE(inviteButton.IsShown());
        SendInvitationDialogController& dialog = Table().Dialogs()->Invitation();
        menu->Click(inviteButton.Button());
        menu->Settle();
        ASSERT_TRUE(dialog.Popup().IsSettledOpen());
        const float room = SendInvitationDialogController::WIDTH - 2 * UiLook::PADDING;
        EXPECT_EQ(dialog.Message().Text(), MessageBoxController::Wrap(texts.Get(c.textKey), UiLook::BODY_FONT, room));
        EXPECT_FALSE(dialog.SendButton().IsShown());
        ExpectLabelsFit(dialog);
        menu->Shot(std::string("invite-") + c.name + "-" + tag);
        menu->Click(dialog.CloseButton());
        menu->Settle();
        EXPECT_FALSE(dialog.IsShowing());
        EXPECT_FALSE(Table().Client().isDialogActive);
        EXPECT_TRUE(inviteButton.IsShown()) << "nothing was sent: the button stays";
        menu.reset();
    }
}

// `varnok --online` straight to a table, with the session an earlier run kept: the table logs in
// as the account too, not as a guest.
TEST_F(KeptSessionWindowTest, AKeptSessionLogsTheCommandLinesTableInAsTheAccount) {
    StartServices();
    if (HasFatalFailure()) return;
    service = std::make_unique<WebService>(worker, Url());
    {
        Preferences earlier;
        FirebaseAuthController account(earlier, texts, *service, folder / "client");
        bool registered = false;
        account.Register("Cla", "cla@example.org", "cla's secret", [&](bool ok, const std::string&) { registered = ok; });
        for (auto end = std::chrono::steady_clock::now() + 20s; !registered && std::chrono::steady_clock::now() < end;) {
            worker.Poll();
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_TRUE(registered);
        preferences.Set(Keys::LOGIN_USER_ID, earlier.Get(Keys::LOGIN_USER_ID));
    }
    // A new run: the service knows nothing yet but what was kept on disk.
    WebService fresh(worker, Url());
    fresh.SetToken(FirebaseAuthController::KeptSession(folder / "client", preferences));
    ASSERT_TRUE(fresh.SignedIn());
    OnlineOptions online;
    online.port = server->Port();
    online.roomName = "Sion";
    online.create = true;
    online.loginName = "Guest";
    menu = std::make_unique<test::MenuWindow>(*window, preferences, texts, "SchieberScene", std::nullopt, LanOptions{},
                                              std::nullopt, online, OnlineOptions{}, nullptr, &fresh, folder / "client");
    ASSERT_TRUE(FramesUntil([&] { return InRoom(); })) << server->Stderr();
    EXPECT_EQ(Online().LoginName(), "Cla");
    EXPECT_GT(Online().LoginPid(), 0);
    menu.reset();
}

std::string CaseName(const testing::TestParamInfo<std::tuple<int, Size>>& info) {
    static const char* const names[] = {"", "de", "en", "fr"};
    return std::string(names[std::get<0>(info.param)]) + "_" + std::to_string(std::get<1>(info.param).width);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, InviteDialogWindowTest,
                         testing::Combine(testing::Values(1, 2, 3), testing::Values(Size{1280, 720}, Size{800, 450})),
                         CaseName);

}  // namespace
}  // namespace varnok
