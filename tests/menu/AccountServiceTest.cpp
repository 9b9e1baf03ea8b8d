// The account, the device registration and the outbox against a real varnok-web on SQLite.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "../web/WebProcess.h"
#include "menu/AccomplishmentsOutbox.h"
#include "menu/FirebaseAuthController.h"
#include "menu/ServerStatistics.h"
#include "menu/WebService.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

fs::path UniqueFolder(const std::string& stem) {
    std::string pattern = (fs::temp_directory_path() / ("varnok-" + stem + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    return pattern;
}

// Runs the worker's answers until nothing is under way (or the deadline).
void Drain(HttpWorker& worker) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while ((worker.Pending() > 0) && std::chrono::steady_clock::now() < end) {
        worker.Poll();
        std::this_thread::sleep_for(2ms);
    }
    worker.Poll();
    ASSERT_EQ(worker.Pending(), 0) << "requests left unanswered";
}

class AccountServiceTest : public ::testing::Test {
protected:
    static constexpr const char* SERVICE_KEY = "a-service-key-for-this-test-only-0123456789";

    void SetUp() override {
        folder = UniqueFolder("account");
        std::ofstream(folder / "service.key") << SERVICE_KEY;
        web = std::make_unique<test::WebProcess>(
            folder, "web", std::vector<std::string>{"--service-key-file", (folder / "service.key").string()});
        ASSERT_GT(web->port, 0) << web->Err();
        texts.Load(2);
        preferences = Preferences::Open(folder / "prefs.json");
        service = std::make_unique<WebService>(worker, BaseUrl());
        auth = std::make_unique<FirebaseAuthController>(preferences, texts, *service, folder / "client");
        auth->Start();
        Drain(worker);
    }
    void TearDown() override {
        auth.reset();
        service.reset();
        web.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(web->port); }

    // Registers (or signs in) and waits for the whole sign-in to settle.
    std::pair<bool, std::string> Register(const std::string& name, const std::string& mail = "") {
        std::pair<bool, std::string> outcome{false, "no answer"};
        auth->Register(name, mail.empty() ? name + "@example.org" : mail, "correct horse",
                       [&](bool ok, const std::string& error) { outcome = {ok, error}; });
        Drain(worker);
        return outcome;
    }
    std::pair<bool, std::string> SignIn(const std::string& login, const std::string& password) {
        std::pair<bool, std::string> outcome{false, "no answer"};
        auth->SignIn(login, password, [&](bool ok, const std::string& error) { outcome = {ok, error}; });
        Drain(worker);
        return outcome;
    }
    WebResult Call(const std::string& path, FormFields form) {
        WebResult out;
        service->PostForm(path, std::move(form), [&](const WebResult& r) { out = r; });
        Drain(worker);
        return out;
    }
    WebResult CallGet(const std::string& path) {
        WebResult out;
        service->Get(path, [&](const WebResult& r) { out = r; });
        Drain(worker);
        return out;
    }

    fs::path folder;
    std::unique_ptr<test::WebProcess> web;
    Localisation texts;
    Preferences preferences;
    HttpWorker worker;
    std::unique_ptr<WebService> service;
    std::unique_ptr<FirebaseAuthController> auth;
};

TEST_F(AccountServiceTest, RegisterStoresTheAccountAndKeepsTheSessionForTheUserOnly) {
    const auto [ok, error] = Register("Anna Maria", "anna@example.org");
    ASSERT_TRUE(ok) << error;
    EXPECT_TRUE(auth->SignedIn());
    const std::string pid = preferences.Get(Keys::LOGIN_USER_ID);
    EXPECT_FALSE(pid.empty());
    EXPECT_EQ(preferences.Get(Keys::FIREBASE_USER_ID), pid);
    EXPECT_EQ(preferences.Get(Keys::LOGIN_NAME), "Anna Maria");
    EXPECT_EQ(preferences.Get(Keys::LOGIN_MAIL), "anna@example.org");
    EXPECT_EQ(preferences.Get(Keys::LOGIN_PROVIDER), FirebaseAuthController::PROVIDER);

    struct stat info {};
    ASSERT_EQ(::stat(auth->TokenFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string token = test::Slurp(auth->TokenFile());
    ASSERT_GT(token.size(), 20u);
    // The session is in its own file only, never among the stored settings.
    EXPECT_EQ(test::Slurp(folder / "prefs.json").find(token.substr(0, token.size() - 1)), std::string::npos);

    // The record the service keeps names this device's token.
    const WebResult record = CallGet("/api/user");
    ASSERT_TRUE(record.ok) << record.error;
    EXPECT_EQ(record.json.value("fcmToken", ""), preferences.Get(Keys::FCM_TOKEN));
    EXPECT_EQ(record.json.value("providerId", ""), FirebaseAuthController::PROVIDER);

    // A later run takes the session up from the file.
    WebService again(worker, BaseUrl());
    FirebaseAuthController restarted(preferences, texts, again, folder / "client");
    restarted.Start();
    Drain(worker);
    EXPECT_TRUE(restarted.SignedIn());
}

TEST_F(AccountServiceTest, TheFirstSignInRenamesOnlyAPlayerStillCalledByTheDefaultName) {
    struct Case {
        std::optional<std::string> myName;  // none: never set
        std::string displayName;
        std::string expected;
    };
    const std::string defaultName = texts.Get("defaultPlayerName");
    const Case cases[] = {
        {std::nullopt, "Anna Maria", "Anna"},
        {defaultName, "Beat", "Beat"},
        {"Cla", "Dario Rossi", "Cla"},
        // A display name's first word is cleaned as a typed name would be.
        {std::nullopt, "Ed,ith Piaf", "Edith"},
    };
    int n = 0;
    for (const Case& c : cases) {
        auth->Logout();
        Drain(worker);
        preferences.DeleteKey(Keys::MY_NAME.name);
        if (c.myName) preferences.Set(Keys::MY_NAME, *c.myName);
        const std::string display = c.displayName;
        const auto [ok, error] = Register(display, "player" + std::to_string(n++) + "@example.org");
        ASSERT_TRUE(ok) << display << ": " << error;
        EXPECT_EQ(preferences.Get(Keys::MY_NAME, defaultName), c.expected) << display;
    }
}

TEST_F(AccountServiceTest, AFailedSignInChangesNothingAndSaysWhy) {
    ASSERT_TRUE(Register("Anna").first);
    auth->Logout();
    Drain(worker);
    preferences.Set(Keys::MY_NAME, "Someone");
    const std::string before = preferences.ToJson();

    const auto [ok, error] = SignIn("Anna", "wrong password");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(auth->SignedIn());
    EXPECT_EQ(preferences.ToJson(), before);
    EXPECT_FALSE(fs::exists(auth->TokenFile()));

    // A name taken is refused the same way, the service's reason passed on.
    const auto taken = Register("anna", "other@example.org");
    EXPECT_FALSE(taken.first);
    EXPECT_FALSE(taken.second.empty());
    EXPECT_EQ(preferences.Get(Keys::LOGIN_USER_ID), "");

    EXPECT_TRUE(SignIn("anna@example.org", "correct horse").first);
    EXPECT_EQ(preferences.Get(Keys::LOGIN_NAME), "Anna");
}

TEST_F(AccountServiceTest, LogoutForgetsTheAccountTheAvatarAndThePicture) {
    ASSERT_TRUE(Register("Anna").first);
    preferences.Set(Keys::SHOW_AVATAR, true);
    fs::create_directories(auth->PhotoFile().parent_path());
    std::ofstream(auth->PhotoFile()) << "\x89PNG picture";
    const std::string token = service->Token();

    auth->Logout();
    Drain(worker);
    for (const TextKey* key : {&Keys::LOGIN_USER_ID, &Keys::FIREBASE_USER_ID, &Keys::LOGIN_NAME, &Keys::LOGIN_MAIL,
                               &Keys::LOGIN_PHOTO_URL, &Keys::LOGIN_PROVIDER})
        EXPECT_EQ(preferences.Get(*key), "") << key->name;
    EXPECT_FALSE(preferences.Get(Keys::SHOW_AVATAR));
    EXPECT_FALSE(fs::exists(auth->PhotoFile()));
    EXPECT_FALSE(fs::exists(auth->TokenFile()));
    EXPECT_FALSE(auth->SignedIn());
    // The session ended at the service too.
    service->SetToken(token);
    EXPECT_EQ(CallGet("/api/user").status, 401);
}

// The start of a PNG file of that size: signature, header chunk, end chunk.
std::string PngBytes(std::uint32_t width, std::uint32_t height, std::size_t padTo = 0) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
    };
    be32(13);
    png += "IHDR";
    be32(width);
    be32(height);
    png += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0x12345678);
    // A text chunk fills the file up to padTo: 12 bytes of its own frame, 12 of the end chunk.
    if (png.size() + 24 < padTo) {
        const std::size_t text = padTo - png.size() - 24;
        be32(static_cast<std::uint32_t>(text));
        png += "tEXt" + std::string(text, 'x');
        be32(0);
    }
    be32(0);
    png += "IEND";
    be32(0xAE426082);
    return png;
}

TEST_F(AccountServiceTest, APictureUploadedFromAFileBecomesTheAccountsPictureAndAWrongOneSaysWhy) {
    const auto upload = [&](const fs::path& file) {
        std::pair<bool, std::string> outcome{false, "no answer"};
        auth->UploadPhoto(file, [&](bool ok, const std::string& error) { outcome = {ok, error}; });
        Drain(worker);
        return outcome;
    };
    const fs::path good = folder / "me.png";
    std::ofstream(good, std::ios::binary) << PngBytes(64, 48);
    EXPECT_FALSE(upload(good).first) << "not signed in";
    ASSERT_TRUE(Register("Anna").first);

    struct Case {
        const char* name;
        std::string bytes;  // none: the file is not there
        const char* reasonKey;
    };
    const Case wrong[] = {
        {"missing.png", "", "photoUnreadable"},
        {"text.png", "just some text that is long enough to be read as a header", "photoNotPng"},
        {"wide.png", PngBytes(1025, 10), "photoTooWide"},
        {"high.png", PngBytes(10, 4000), "photoTooWide"},
        {"empty-side.png", PngBytes(0, 10), "photoNotPng"},
        {"heavy.png", PngBytes(100, 100, FirebaseAuthController::MAX_PHOTO + 1), "photoTooLarge"},
    };
    for (const Case& c : wrong) {
        if (!c.bytes.empty()) std::ofstream(folder / c.name, std::ios::binary) << c.bytes;
        const auto [ok, reason] = upload(folder / c.name);
        EXPECT_FALSE(ok) << c.name;
        const std::string expected = texts.Get(c.reasonKey);
        EXPECT_EQ(reason.substr(0, expected.find('{')), expected.substr(0, expected.find('{'))) << c.name;
        EXPECT_EQ(preferences.Get(Keys::LOGIN_PHOTO_URL), "") << c.name;
        EXPECT_FALSE(fs::exists(auth->PhotoFile())) << c.name;
    }

    // Exactly at the limits is taken.
    const std::string picture = PngBytes(1024, 1024, FirebaseAuthController::MAX_PHOTO);
    ASSERT_EQ(picture.size(), FirebaseAuthController::MAX_PHOTO);
    std::ofstream(good, std::ios::binary | std::ios::trunc) << picture;
    const auto [ok, reason] = upload(good);
    ASSERT_TRUE(ok) << reason;
    const std::string url = preferences.Get(Keys::LOGIN_PHOTO_URL);
    EXPECT_EQ(url, BaseUrl() + "/photos/" + preferences.Get(Keys::LOGIN_USER_ID) + ".png");
    EXPECT_EQ(auth->PhotoFile().filename(), "userphoto.png");
    EXPECT_EQ(auth->PhotoFile().parent_path().filename(), "SaveImages");
    std::ifstream saved(auth->PhotoFile(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), picture);
    const WebResult served = CallGet("/photos/" + preferences.Get(Keys::LOGIN_USER_ID) + ".png");
    EXPECT_EQ(served.body, picture);
    EXPECT_NE(CallGet("/api/user").body.find("/photos/"), std::string::npos);
}

TEST_F(AccountServiceTest, AnInvitationReachesTheOtherDeviceOnceAndOnlyWhileItWantsThem) {
    ASSERT_TRUE(Register("Beat").first);
    const std::string token = preferences.Get(Keys::FCM_TOKEN);
    ASSERT_FALSE(token.empty());
    std::vector<Invitation> received;
    auth->onInvitation = [&](const Invitation& invitation) { received.push_back(invitation); };

    // Anna and Cla, on other devices, have rooms at the game server and invite.
    struct Sender {
        WebService service;
        Preferences prefs;
        FirebaseAuthController auth;
        Sender(HttpWorker& worker, const std::string& url, const Localisation& texts, const fs::path& dir)
            : service(worker, url), auth(prefs, texts, service, dir) {}
    };
    std::vector<std::unique_ptr<Sender>> senders;
    for (const std::string name : {"Anna", "Cla"}) {
        senders.push_back(std::make_unique<Sender>(worker, BaseUrl(), texts, folder / name));
        senders.back()->auth.Start();
        senders.back()->auth.Register(name, name + "@example.org", "correct horse", {});
        Drain(worker);
        ASSERT_TRUE(senders.back()->auth.SignedIn());
    }
    const auto invite = [&](Sender& sender, const std::string& roomName) {
        WebService server(worker, BaseUrl());
        server.SetToken(SERVICE_KEY);
        WebResult room;
        server.PostForm("/api/server/rooms", {{"pid", sender.prefs.Get(Keys::LOGIN_USER_ID)}, {"room", roomName}},
                        [&](const WebResult& r) { room = r; });
        Drain(worker);
        ASSERT_TRUE(room.ok) << room.error;
        WebResult sent;
        sender.service.PostForm("/android/gcmServerPlus.php",
                                {{"action", "invite"}, {"message", "ignored"}, {"regid", sender.prefs.Get(Keys::FCM_TOKEN)}},
                                [&](const WebResult& r) { sent = r; });
        Drain(worker);
        ASSERT_TRUE(sent.ok) << sent.error;
    };
    const auto poll = [&](std::chrono::steady_clock::time_point at) {
        auth->Tick(at);
        Drain(worker);
    };
    auto now = std::chrono::steady_clock::now();
    invite(*senders[0], "Bern");
    poll(now);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].room, "Bern");
    EXPECT_NE(received[0].text.find("Anna"), std::string::npos) << received[0].text;
    // Asked again at once, nothing is sent; later, the same invitation does not come twice.
    poll(now + 1s);
    poll(now += FirebaseAuthController::INVITATION_POLL);
    EXPECT_EQ(received.size(), 1u);

    // The switch off: the stored token is posted again as an update, saying so.
    preferences.Set(Keys::RECEIVE_INVITATION, false);
    auth->UpdateFCM();
    Drain(worker);
    EXPECT_EQ(preferences.Get(Keys::FCM_TOKEN), token);
    preferences.Set(Keys::RECEIVE_INVITATION, true);  // so that Tick asks; the service decides
    invite(*senders[1], "Thun");
    poll(now += FirebaseAuthController::INVITATION_POLL);
    EXPECT_EQ(received.size(), 1u);

    // A new token of this device is a new registration, wanting invitations again.
    const std::string fresh = FirebaseAuthController::NewDeviceToken();
    EXPECT_NE(fresh, token);
    auth->OnTokenReceived(fresh);
    Drain(worker);
    EXPECT_EQ(preferences.Get(Keys::FCM_TOKEN), fresh);
    EXPECT_EQ(CallGet("/api/user").json.value("fcmToken", ""), fresh);
}

// The outbox's counters as the tables leave them.
void SetResults(Preferences& p, int wonSchieber, int lostSchieber, int wonCoiffeur, int lostCoiffeur) {
    p.Set(Keys::WON_SCHIEBER_GAMES, wonSchieber);
    p.Set(Keys::LOST_SCHIEBER_GAMES, lostSchieber);
    p.Set(Keys::WON_COIFFEUR_GAMES, wonCoiffeur);
    p.Set(Keys::LOST_COIFFEUR_GAMES, lostCoiffeur);
}

TEST_F(AccountServiceTest, TheOutboxPostsOneVariantPerStartAndClearsOnlyWhatWasTaken) {
    ASSERT_TRUE(Register("Anna").first);
    const std::string pid = preferences.Get(Keys::LOGIN_USER_ID);
    SetResults(preferences, 3, 1, 2, 0);
    const auto offline = [&](int gameType) {
        return Call("/android/getuserinfo.php", {{"pid", pid}, {"year", "0"}, {"month", "0"},
                                                 {"gameType", std::to_string(gameType)}, {"mpType", "0"}});
    };

    AccomplishmentsOutbox first(preferences, *service);
    first.Init();
    Drain(worker);
    EXPECT_EQ(preferences.Get(Keys::WON_SCHIEBER_GAMES), 0);
    EXPECT_EQ(preferences.Get(Keys::LOST_SCHIEBER_GAMES), 0);
    EXPECT_EQ(preferences.Get(Keys::WON_COIFFEUR_GAMES), 2);  // the next start's
    EXPECT_EQ(preferences.Get(Keys::OUTBOX_PENDING), "");
    const WebResult schieber = offline(0);
    ASSERT_TRUE(schieber.ok && schieber.json.is_array() && schieber.json.size() == 1) << schieber.body;
    EXPECT_EQ(schieber.json[0]["won"], 3);
    EXPECT_EQ(schieber.json[0]["lost"], 1);
    EXPECT_EQ(offline(5).body, "[]");

    AccomplishmentsOutbox second(preferences, *service);
    second.Init();
    Drain(worker);
    EXPECT_EQ(preferences.Get(Keys::WON_COIFFEUR_GAMES), 0);
    EXPECT_EQ(offline(5).json[0]["won"], 2);
    EXPECT_EQ(offline(0).json[0]["won"], 3);  // not counted twice
}

// The local statistics show the outbox's own values: their reset hides what they show, and
// what was not delivered yet still reaches the service; what comes after shows again.
TEST_F(AccountServiceTest, AResetOfTheLocalStatisticsKeepsWhatIsStillToBeDelivered) {
    ASSERT_TRUE(Register("Anna").first);
    const std::string pid = preferences.Get(Keys::LOGIN_USER_ID);
    SetResults(preferences, 3, 1, 0, 0);
    preferences.Set(Keys::SCHIEBER_ACHIEVEMENT, 12);
    preferences.Set(Keys::COIFFEUR_HIGH_SCORE, 2450);
    const auto shown = [&](const IntKey& key) { return AccomplishmentsOutbox::Shown(preferences, key); };
    EXPECT_EQ(shown(Keys::WON_SCHIEBER_GAMES), 3);

    AccomplishmentsOutbox::HideShown(preferences);
    for (const IntKey* key : {&Keys::WON_SCHIEBER_GAMES, &Keys::LOST_SCHIEBER_GAMES, &Keys::SCHIEBER_ACHIEVEMENT})
        EXPECT_EQ(shown(*key), 0) << key->name;
    EXPECT_EQ(shown(Keys::COIFFEUR_HIGH_SCORE), -1);
    EXPECT_EQ(preferences.Get(Keys::WON_SCHIEBER_GAMES), 3);  // still to be delivered
    EXPECT_EQ(preferences.Get(Keys::COIFFEUR_HIGH_SCORE), 2450);
    // Games after the reset show, before and after the delivery.
    preferences.Set(Keys::WON_SCHIEBER_GAMES, 5);
    EXPECT_EQ(shown(Keys::WON_SCHIEBER_GAMES), 2);

    AccomplishmentsOutbox outbox(preferences, *service);
    outbox.Init();
    Drain(worker);
    const WebResult row = Call("/android/getuserinfo.php",
                               {{"pid", pid}, {"year", "0"}, {"month", "0"}, {"gameType", "0"}, {"mpType", "0"}});
    ASSERT_TRUE(row.ok && row.json.is_array() && row.json.size() == 1) << row.body;
    EXPECT_EQ(row.json[0]["won"], 5);
    EXPECT_EQ(row.json[0]["lost"], 1);
    const WebResult chains = CallGet("/api/achievements");
    ASSERT_TRUE(chains.ok && chains.json.is_array()) << chains.body;
    int schieberSteps = -1;
    for (const auto& a : chains.json)
        if (a["chain"] == 0 && a["index"] == 1) schieberSteps = a["steps"].get<int>();
    EXPECT_EQ(schieberSteps, 12);
    EXPECT_EQ(preferences.Get(Keys::WON_SCHIEBER_GAMES), 0);
    EXPECT_EQ(preferences.Get(Keys::COIFFEUR_HIGH_SCORE), -1);
    EXPECT_EQ(preferences.Get(Keys::STATISTICS_HIDDEN), "");  // all of it delivered

    preferences.Set(Keys::WON_SCHIEBER_GAMES, 1);
    preferences.Set(Keys::SCHIEBER_ACHIEVEMENT, 4);
    preferences.Set(Keys::COIFFEUR_HIGH_SCORE, 1800);
    EXPECT_EQ(shown(Keys::WON_SCHIEBER_GAMES), 1);
    EXPECT_EQ(shown(Keys::SCHIEBER_ACHIEVEMENT), 4);
    EXPECT_EQ(shown(Keys::COIFFEUR_HIGH_SCORE), 1800);
}

TEST_F(AccountServiceTest, WhileTheServiceIsDownTheOutboxKeepsEveryValueAndItsKey) {
    ASSERT_TRUE(Register("Anna").first);
    const std::string pid = preferences.Get(Keys::LOGIN_USER_ID);
    SetResults(preferences, 4, 2, 0, 0);
    preferences.Set(Keys::SCHIEBER_ACHIEVEMENT, 7);
    preferences.Set(Keys::COIFFEUR_HIGH_SCORE, 0);

    WebService down(worker, "http://127.0.0.1:1");
    down.SetToken(service->Token());
    AccomplishmentsOutbox failing(preferences, down);
    failing.Init();
    Drain(worker);
    EXPECT_TRUE(failing.IsWriteData());
    EXPECT_EQ(preferences.Get(Keys::WON_SCHIEBER_GAMES), 4);
    EXPECT_EQ(preferences.Get(Keys::LOST_SCHIEBER_GAMES), 2);
    EXPECT_EQ(preferences.Get(Keys::SCHIEBER_ACHIEVEMENT), 7);
    EXPECT_EQ(preferences.Get(Keys::COIFFEUR_HIGH_SCORE), 0);  // a score of 0 is one to report

    // The answer to that post was lost after the service had counted it: the same key again.
    nlohmann::json pending = nlohmann::json::parse(preferences.Get(Keys::OUTBOX_PENDING));
    const nlohmann::json rating = pending["rating"];
    ASSERT_TRUE(Call("/android/rating.php", {{"pid", pid}, {"won", "4"}, {"lost", "2"}, {"gametype", "0"},
                                             {"year", std::to_string(rating["year"].get<int>())},
                                             {"month", std::to_string(rating["month"].get<int>())},
                                             {"build", "800083"}, {"key", rating["key"].get<std::string>()}})
                    .ok);
    // Games played meanwhile wait for their own post.
    preferences.Set(Keys::WON_SCHIEBER_GAMES, 5);

    AccomplishmentsOutbox next(preferences, *service);
    next.Init();
    Drain(worker);
    EXPECT_FALSE(next.IsWriteData());
    EXPECT_EQ(preferences.Get(Keys::WON_SCHIEBER_GAMES), 1);
    EXPECT_EQ(preferences.Get(Keys::LOST_SCHIEBER_GAMES), 0);
    EXPECT_EQ(preferences.Get(Keys::SCHIEBER_ACHIEVEMENT), 0);
    EXPECT_EQ(preferences.Get(Keys::COIFFEUR_HIGH_SCORE), -1);
    EXPECT_EQ(preferences.Get(Keys::OUTBOX_PENDING), "");
    const WebResult row = Call("/android/getuserinfo.php", {{"pid", pid}, {"year", "0"}, {"month", "0"},
                                                            {"gameType", "0"}, {"mpType", "0"}});
    ASSERT_EQ(row.json.size(), 1u) << row.body;
    EXPECT_EQ(row.json[0]["won"], 4);
    EXPECT_EQ(row.json[0]["lost"], 2);

    // Each of the chain's three got the seven steps once.
    const WebResult chains = CallGet("/api/achievements");
    ASSERT_TRUE(chains.json.is_array()) << chains.body;
    for (const auto& a : chains.json) {
        const int expected = a["chain"] == 0 ? 7 : 0;
        EXPECT_EQ(a["steps"], expected) << a.dump();
    }
    const WebResult board = CallGet("/api/leaderboards?board=0");
    ASSERT_TRUE(board.json.contains("top")) << board.body;
    ASSERT_EQ(board.json["top"].size(), 1u);
    EXPECT_EQ(board.json["top"][0]["score"], 0);
}

TEST_F(AccountServiceTest, NothingIsDeliveredWithoutSignIn) {
    SetResults(preferences, 2, 2, 0, 0);
    preferences.Set(Keys::DIFFERENZLER_ACHIEVEMENT, 3);
    AccomplishmentsOutbox outbox(preferences, *service);
    outbox.Init();
    Drain(worker);
    EXPECT_EQ(preferences.Get(Keys::WON_SCHIEBER_GAMES), 2);
    EXPECT_EQ(preferences.Get(Keys::DIFFERENZLER_ACHIEVEMENT), 3);
    EXPECT_EQ(preferences.Get(Keys::OUTBOX_PENDING), "");
}

TEST_F(AccountServiceTest, AnUploadReportsItsProgressAndARefusalItsReason) {
    const std::string log(300 * 1024, 'x');
    std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
    WebResult done;
    service->PostBody("/api/log", log, "text/plain", [&](const WebResult& r) { done = r; },
                      [&](std::uint64_t sent, std::uint64_t total) { steps.emplace_back(sent, total); });
    Drain(worker);
    ASSERT_TRUE(done.ok) << done.error;
    EXPECT_EQ(done.status, 201);
    EXPECT_NE(done.json.value("path", "").find("logs/"), std::string::npos) << done.body;
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().first, log.size());
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i - 1].first, steps[i].first);
    const auto stored = fs::path(folder / "data" / done.json.value("path", ""));
    EXPECT_EQ(test::Slurp(stored), log);

    WebResult tooLarge;
    service->PostBody("/api/log", std::string(2 << 20, 'y'), "text/plain", [&](const WebResult& r) { tooLarge = r; });
    Drain(worker);
    EXPECT_FALSE(tooLarge.ok);
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_FALSE(tooLarge.error.empty());
}

TEST_F(AccountServiceTest, TheStatisticsPagesComeFromTheServiceSequenceAndKeepTheTrustLevel) {
    ASSERT_TRUE(Register("Anna").first);
    const int pid = std::stoi(preferences.Get(Keys::LOGIN_USER_ID));
    // Twenty Schieber games at a game server, three of them left before the end.
    for (int g = 0; g < 20; ++g) {
        nlohmann::json seats = nlohmann::json::array();
        for (int seat = 0; seat < 4; ++seat)
            seats.push_back({{"seat", seat}, {"pid", seat == 0 ? pid : 0}, {"name", seat == 0 ? "Anna" : "Computer"},
                             {"points", seat % 2 == 0 ? 1000 : 500}, {"winner", seat % 2 == 0}});
        const nlohmann::json result = {{"gameId", "test-" + std::to_string(g)}, {"variant", 0}, {"gameType", 0},
                                       {"rounds", 12}, {"seats", seats},
                                       {"left", g < 3 ? nlohmann::json::array({0}) : nlohmann::json::array()}};
        WebService server(worker, BaseUrl());
        server.SetToken(SERVICE_KEY);
        WebResult answer;
        server.PostBody("/api/server/results", result.dump(), "application/json", [&](const WebResult& r) { answer = r; });
        Drain(worker);
        ASSERT_TRUE(answer.ok) << answer.error;
    }
    // Offline Coiffeur results through the outbox.
    SetResults(preferences, 0, 0, 3, 1);
    AccomplishmentsOutbox outbox(preferences, *service);
    outbox.Init();
    Drain(worker);

    StatisticLoader loader(*service);
    std::vector<int> ended;
    loader.onVariantEnded = [&](int index) { ended.push_back(index); };
    const auto [current, last] = Statistics::CurrentAndLastMonth();
    loader.Load(preferences.Get(Keys::LOGIN_USER_ID), current, last);
    Drain(worker);
    ASSERT_EQ(ended.size(), 3u);
    for (int v = 0; v < 3; ++v) {
        ASSERT_EQ(loader.VariantState(v), StatisticLoader::State::Done) << v << ": " << loader.Error(v);
        ASSERT_EQ(loader.Records(v).size(), 6u);
    }
    // In the order asked: online whole time, this month, last month, then offline.
    const auto& schieber = loader.Records(0);
    EXPECT_EQ(schieber[0].mpType, 3);
    EXPECT_EQ(schieber[0].games, 20);
    EXPECT_EQ(schieber[0].aborted, 3);
    EXPECT_EQ(schieber[1].year, current.year);
    EXPECT_EQ(schieber[1].month, current.month);
    EXPECT_EQ(schieber[1].games, 20);
    EXPECT_EQ(schieber[2].games, 0);
    EXPECT_EQ(schieber[3].games, 0);

    preferences.Set(Keys::TRUST_LEVELS[0], 0);
    const auto rows = Statistics::FillData(schieber, 0, current, last, preferences, texts);
    EXPECT_EQ(rows[0].trustlevel, "85");
    EXPECT_EQ(rows[0].games, "20");
    EXPECT_EQ(rows[0].aborted, "3");
    EXPECT_EQ(rows[2].trustlevel, "100");  // last month: no games
    EXPECT_EQ(rows[3].aborted, "-");
    EXPECT_EQ(rows[3].rating, "10.00");  // offline without games
    EXPECT_EQ(rows[3].trustlevel, "");
    EXPECT_EQ(preferences.Get(Keys::TRUST_LEVELS[0]), 85);

    const auto coiffeur = Statistics::FillData(loader.Records(1), 1, current, last, preferences, texts);
    EXPECT_EQ(coiffeur[3].games, "4");
    EXPECT_EQ(coiffeur[3].won, "3");
    EXPECT_EQ(coiffeur[3].rating, "7.50");
    EXPECT_EQ(coiffeur[4].games, "4");  // this month
    EXPECT_EQ(coiffeur[0].games, "0");

    // Without the service the sequence ends at its first post, with the reason.
    WebService down(worker, "http://127.0.0.1:1");
    StatisticLoader failing(down);
    failing.Load("1", current, last);
    Drain(worker);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(failing.VariantState(v), StatisticLoader::State::Failed);
        EXPECT_FALSE(failing.Error(v).empty());
        EXPECT_TRUE(failing.Records(v).empty());
    }
}

}  // namespace
}  // namespace varnok
