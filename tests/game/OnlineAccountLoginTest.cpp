// A table online as a signed-in player: the account's game token from a real varnok-web is the
// login at a real varnok-server that checks it with the same key; a token that is not genuine,
// or none to be had, sends the table back with the reason instead of playing on as a guest.
// And the join and leave sounds, which follow the "Sound" switch.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../web/WebProcess.h"
#include "OnlineTestSupport.h"
#include "app/game/GameSession.h"
#include "dialogs/DialogContext.h"
#include "http/HttpWorker.h"
#include "menu/WebService.h"
#include "onlinegame/TableSounds.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "scene/FrameLoop.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* TOKEN_KEY = "a-token-key-for-the-login-test-0123456789abcdef";

struct HeardSounds : TableSounds {
    void Play(Sound sound) override { heard.push_back(sound); }
    std::vector<Sound> heard;
};

// One table of its own on a virtual clock, its network in real time.
struct OnlineTable {
    OnlineTable(OnlineOptions online, TableSounds* sounds = nullptr) {
        texts.Load(2);
        GameSessionOptions options;
        options.seed = 5;
        options.online = std::move(online);
        options.sounds = sounds;
        session = std::make_unique<GameSession>(loop, preferences, texts, options);
    }
    template <typename F>
    bool FramesUntil(F done, std::chrono::seconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            loop.Advance(0.02);
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
    SFSController& Online() { return *session->Online(); }
    FrameLoop loop;
    Preferences preferences;
    Localisation texts;
    std::unique_ptr<GameSession> session;
};

class OnlineAccountLoginTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "varnok-online-login-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder = pattern;
        std::ofstream(folder / "token.key") << TOKEN_KEY << '\n';
        fs::create_directories(folder / "server");
        server = std::make_unique<test::ServerProcess>(
            folder / "server", std::vector<std::string>{"--token-key-file", (folder / "token.key").string()});
        ASSERT_GT(server->Port(), 0) << server->Stderr();
    }
    void TearDown() override {
        server.reset();
        web.reset();
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    // A registered account's game token, as the service signs it.
    std::string GameToken(const std::string& name) {
        web = std::make_unique<test::WebProcess>(
            folder, "web", std::vector<std::string>{"--token-key-file", (folder / "token.key").string()});
        if (web->port <= 0) return {};
        HttpWorker worker;
        WebService service(worker, "http://127.0.0.1:" + std::to_string(web->port));
        std::string token;
        bool answered = false;
        service.PostForm("/api/register", {{"name", name}, {"email", name + "@example.org"}, {"password", "a long secret"}},
                         [&](const WebResult& r) {
                             if (r.ok) service.SetToken(r.json.value("token", ""));
                             answered = true;
                         });
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!answered && std::chrono::steady_clock::now() < end) {
            worker.Poll();
            std::this_thread::sleep_for(2ms);
        }
        answered = false;
        service.PostForm("/api/game-token", {}, [&](const WebResult& r) {
            if (r.ok) token = r.json.value("token", "");
            answered = true;
        });
        while (!answered && std::chrono::steady_clock::now() < end) {
            worker.Poll();
            std::this_thread::sleep_for(2ms);
        }
        return token;
    }
    OnlineOptions Room(const std::string& room) const {
        OnlineOptions o;
        o.port = server->Port();
        o.roomName = room;
        o.create = true;
        o.loginName = "Someone";
        return o;
    }

    fs::path folder;
    std::unique_ptr<test::ServerProcess> server;
    std::unique_ptr<test::WebProcess> web;
};

TEST_F(OnlineAccountLoginTest, TheAccountsTokenIsTheLoginAndOneNotGenuineIsRefusedNeverAGuest) {
    const std::string token = GameToken("Anna");
    ASSERT_FALSE(token.empty()) << (web ? web->Err() : "");
    // Genuine: the server names the player as the token says, with the account's id, whatever
    // name the table would have given.
    {
        OnlineOptions o = Room("Zug");
        o.token = token;
        OnlineTable table(o);
        ASSERT_TRUE(table.FramesUntil([&] { return table.Online().CurrentPhase() == SFSController::Phase::InRoom; }))
            << table.Online().LeaveNotice() << server->Stderr();
        EXPECT_EQ(table.Online().LoginName(), "Anna");
        EXPECT_GT(table.Online().LoginPid(), 0);
    }
    // The same token with one signature character changed, and a token the service would not
    // give: each ends at the menu with its reason, without a login as a guest.
    std::string forged = token;
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string token;
        std::string fetchError;  // the service's refusal when the token is fetched
        std::string notice;
    };
    Localisation english;
    english.Load(2);
    const std::string refused = english.Get("SfsLoginRefused");
    const Case cases[] = {
        {"forged", forged, "", refused + "\nThe login token is not valid"},
        {"none to be had", "", "sign in first", DialogContext::Fill(english.Get("SfsNoGameToken"), "sign in first")},
    };
    for (const Case& c : cases) {
        OnlineOptions o = Room(std::string("Room ") + c.what);
        o.token = c.token;
        if (!c.fetchError.empty())
            o.fetchToken = [error = c.fetchError](OnlineOptions::TokenDone done) { done("", error); };
        OnlineTable table(o);
        ASSERT_TRUE(table.FramesUntil([&] { return table.Online().CurrentPhase() == SFSController::Phase::Left; }))
            << c.what;
        EXPECT_EQ(table.Online().LeaveNotice(), c.notice) << c.what;
        EXPECT_TRUE(table.Online().LoginName().empty()) << c.what << ": logged in as " << table.Online().LoginName();
        EXPECT_TRUE(table.session->LeaveRequested()) << c.what;
    }
}

TEST_F(OnlineAccountLoginTest, AFetchedTokenIsWaitedForBeforeTheConnection) {
    const std::string token = GameToken("Beat");
    ASSERT_FALSE(token.empty());
    OnlineOptions o = Room("Chur");
    OnlineOptions::TokenDone pending;
    o.fetchToken = [&](OnlineOptions::TokenDone done) { pending = std::move(done); };
    OnlineTable table(o);
    table.FramesUntil([] { return false; }, 1s);
    EXPECT_EQ(table.Online().CurrentPhase(), SFSController::Phase::Connecting) << "no login before the token is there";
    ASSERT_TRUE(pending);
    pending(token, "");
    ASSERT_TRUE(table.FramesUntil([&] { return table.Online().CurrentPhase() == SFSController::Phase::InRoom; }))
        << table.Online().LeaveNotice();
    EXPECT_EQ(table.Online().LoginName(), "Beat");
}

TEST_F(OnlineAccountLoginTest, JoinAndLeaveSoundsPlayOnlyWithTheSoundSwitchOn) {
    HeardSounds sounds;
    OnlineOptions o = Room("Thun");
    OnlineTable table(o, &sounds);
    table.preferences.Set(Keys::SOUND, true);
    ASSERT_TRUE(table.FramesUntil([&] { return table.Online().CurrentPhase() == SFSController::Phase::InRoom; }));
    EXPECT_TRUE(sounds.heard.empty()) << "entering the own room is silent";
    auto visit = [&](const std::string& name) {
        auto peer = std::make_unique<test::OnlinePeer>(server->Port(), name);
        ASSERT_TRUE(table.FramesUntil([&] {
            peer->Poll();
            return peer->loggedIn;
        }));
        peer->connection.JoinRoom("Thun", "");
        ASSERT_TRUE(table.FramesUntil([&] {
            peer->Poll();
            return table.preferences.Get(Keys::SOUND) ? sounds.heard.size() % 2 == 1
                                                                      : table.session->Table().Board().playerNames[1] == name;
        })) << name;
        peer->connection.LeaveRoom();
        ASSERT_TRUE(table.FramesUntil([&] {
            peer->Poll();
            return table.session->Table().Board().playerNames[1] == "Comp2";
        })) << name;
    };
    visit("Bob");
    EXPECT_EQ(sounds.heard, (std::vector<TableSounds::Sound>{TableSounds::JOIN, TableSounds::LEAVE}));
    table.preferences.Set(Keys::SOUND, false);
    visit("Cla");
    EXPECT_EQ(sounds.heard.size(), 2u) << "nothing more with the sound off";
}

}  // namespace
}  // namespace varnok
