// A table online as a signed-in player: the account's game token from a real varnok-web is the
// login at a real varnok-server that checks it with the same key; a token that is not genuine,
// or none to be had, sends the table back with the reason instead of playing on as a guest.
// And the join and leave sounds, which follow the "Sound" switch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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

std::string Base64Url(const std::string& bytes) {
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out += DIGITS[(v >> k) & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += DIGITS[(v >> 18) & 63];
        out += DIGITS[(v >> 12) & 63];
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        for (int k = 18; k >= 6; k -= 6) out += DIGITS[(v >> k) & 63];
    }
    return out;
}

// A token as the web service signs it, for claims it would not give (an expired one), signed
// by openssl with the shared key.
std::string SignedToken(const fs::path& folder, const std::string& payload) {
    const fs::path file = folder / "payload.json";
    std::ofstream(file, std::ios::binary) << payload;
    const std::string command = std::string("openssl dgst -sha256 -hmac '") + TOKEN_KEY + "' -binary '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string mac;
    char buffer[64];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) mac.append(buffer, n);
    ::pclose(pipe);
    if (mac.size() != 32) return {};
    return Base64Url(payload) + "." + Base64Url(mac);
}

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
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string expired =
        SignedToken(folder, R"({"pid":12,"name":"Anna","exp":)" + std::to_string(now - 60) + "}");
    const std::string current =
        SignedToken(folder, R"({"pid":12,"name":"Anna","exp":)" + std::to_string(now + 600) + "}");
    ASSERT_FALSE(expired.empty()) << "openssl could not sign";
    // A token signed here the same way is taken while it is valid: the expired one below is
    // refused for its date alone.
    {
        OnlineOptions o = Room("Sitten");
        o.token = current;
        OnlineTable table(o);
        ASSERT_TRUE(table.FramesUntil([&] { return table.Online().CurrentPhase() == SFSController::Phase::InRoom; }))
            << table.Online().LeaveNotice();
        EXPECT_EQ(table.Online().LoginPid(), 12);
    }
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
        {"forged", forged, "", refused + "\n" + english.Get("refusalBadToken")},
        {"expired", expired, "", refused + "\n" + english.Get("refusalBadToken")},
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

// Back to the menu and on to the next table at once: the server has ended the first session,
// so the name is free again, for an account (else refused as logged in) and for a guest's
// own name (else a guest number).
TEST_F(OnlineAccountLoginTest, LeavingATableFreesTheNameForTheNextAtOnce) {
    const std::string token = GameToken("Dora");
    ASSERT_FALSE(token.empty());
    const struct {
        const char* what;
        std::string token, name;
    } cases[] = {{"signed in", token, "Dora"}, {"by name", "", "Someone"}};
    for (const auto& c : cases)
        for (int table = 0; table < 2; ++table) {
            OnlineOptions o = Room(std::string(c.what) + " " + std::to_string(table));
            o.token = c.token;
            OnlineTable t(o);
            ASSERT_TRUE(t.FramesUntil([&] { return t.Online().CurrentPhase() == SFSController::Phase::InRoom; }))
                << c.what << " table " << table << ": " << t.Online().LeaveNotice();
            EXPECT_EQ(t.Online().LoginName(), c.name) << c.what << " table " << table;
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
