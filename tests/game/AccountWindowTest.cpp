// The account in the window against a real varnok-web: a person registers through the sign-in
// dialog, sees the statistics pages the service keeps, receives an invitation and signs out,
// in each language and at the largest and smallest window.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../web/WebProcess.h"
#include "MenuTestSupport.h"
#include "http/HttpWorker.h"
#include "menu/AccomplishmentsDialog.h"
#include "menu/AccomplishmentsOutbox.h"
#include "menu/ConfirmDialog.h"
#include "menu/IconButton.h"
#include "menu/SettingsDialog.h"
#include "menu/FirebaseAuthController.h"
#include "menu/ServerStatisticDialog.h"
#include "menu/SignInDialog.h"
#include "menu/WebService.h"
#include "platform/PreferenceKeys.h"
#include "scene/TextElement.h"
#include "ui/UiButton.h"
#include "ui/UiTextField.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* SERVICE_KEY = "a-service-key-for-the-window-test-0123456789";

struct Size {
    int width, height;
};

class AccountWindowTest : public test::XvfbSuite<testing::TestWithParam<std::tuple<int, Size>>> {
protected:
    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        std::string pattern = (fs::temp_directory_path() / "varnok-account-window-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder = pattern;
        std::ofstream(folder / "service.key") << SERVICE_KEY;
        web = std::make_unique<test::WebProcess>(
            folder, "web", std::vector<std::string>{"--service-key-file", (folder / "service.key").string()});
        ASSERT_GT(web->port, 0) << web->Err();
        const auto [language, size] = GetParam();
        std::string error;
        window = SdlWindow::Open(test::TestWindowOptions(size.width, size.height), &error);
        ASSERT_TRUE(window) << error;
        texts.Load(language);
        preferences.Set(Keys::LANGUAGE, language);
        service = std::make_unique<WebService>(worker, Url());
        menu = std::make_unique<test::MenuWindow>(*window, preferences, texts);
        menu->scenes->SetWebService(service.get(), folder / "client");
        menu->Settle();
    }
    void TearDown() override {
        menu.reset();
        window.reset();
        service.reset();
        web.reset();
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(web->port); }
    // Frames until `done` holds (the frame loop polls the worker), or a deadline.
    template <typename F>
    bool FramesUntil(F done) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            menu->Frames(1);
            std::this_thread::sleep_for(2ms);
        }
        menu->Settle();
        return done();
    }
    std::string Name(const std::string& what) const {
        const auto [language, size] = GetParam();
        return what + "-" + texts.Code() + "-" + std::to_string(size.width) + "x" + std::to_string(size.height);
    }
    // Every text shown in the dialog fits its room (a cut text ends with an ellipsis).
    static void ExpectWhole(const DialogPanel& dialog, const std::string& where) {
        for (const DialogLabel& label : dialog.Labels()) {
            if (!label.text->IsActive()) continue;
            const std::string& text = label.text->Text();
            EXPECT_FALSE(text.size() >= 3 && text.compare(text.size() - 3, 3, "\u2026") == 0 && text != "\u2026")
                << where << ": \"" << text << "\" was cut";
        }
    }

    fs::path folder;
    std::unique_ptr<test::WebProcess> web;
    std::unique_ptr<SdlWindow> window;
    Preferences preferences;
    Localisation texts;
    HttpWorker worker;
    std::unique_ptr<WebService> service;
    std::unique_ptr<test::MenuWindow> menu;
};

TEST_P(AccountWindowTest, APersonRegistersSeesHisStatisticsGetsAnInvitationAndSignsOut) {
    MenuGameController& controller = menu->Controller();
    ASSERT_NE(controller.Auth(), nullptr);
    UiButton& signInButton = controller.DisabledFeature(MenuGameController::SIGN_IN_FEATURE);
    EXPECT_TRUE(signInButton.IsEnabled());
    menu->Shot(Name("account-menu"));

    // Statistics before sign-in: the prompt and its button.
    menu->Click(controller.StatisticButton());
    menu->Settle();
    ServerStatisticDialog& statistics = *controller.ServerStatistics();
    ASSERT_TRUE(statistics.IsShowing());
    EXPECT_TRUE(statistics.LoginButton().IsShown());
    EXPECT_TRUE(statistics.LoginText().IsActive());
    menu->Shot(Name("statistics-signed-out"));
    ExpectWhole(statistics, "statistics signed out");
    menu->Click(statistics.LoginButton());
    menu->Settle();

    SignInDialog& dialog = *controller.SignIn();
    ASSERT_TRUE(dialog.IsShowing());
    menu->Retype(dialog.LoginField(), "Anna Meier");
    menu->Retype(dialog.MailField(), "anna@example.org");
    menu->Retype(dialog.Password(), "short");
    // The password is shown as dots only.
    EXPECT_EQ(dialog.Password().Secret(), "short");
    EXPECT_EQ(dialog.Password().TextObject().Text().find("short"), std::string::npos);
    menu->Shot(Name("signin-form"));
    ExpectWhole(dialog, "sign-in form");

    // Too short a password: the service's reason, and nothing stored.
    menu->Click(dialog.RegisterButton());
    ASSERT_TRUE(FramesUntil([&] { return !dialog.Busy(); }));
    EXPECT_TRUE(dialog.IsShowing());
    EXPECT_FALSE(dialog.StatusLine().Text().empty());
    EXPECT_EQ(preferences.Get(Keys::LOGIN_USER_ID), "");
    menu->Shot(Name("signin-refused"));

    menu->Retype(dialog.Password(), "correct horse");
    menu->Click(dialog.RegisterButton());
    ASSERT_TRUE(FramesUntil([&] { return !dialog.Busy() && !dialog.IsShowing(); })) << dialog.StatusLine().Text();
    EXPECT_TRUE(controller.Auth()->SignedIn());
    EXPECT_EQ(preferences.Get(Keys::MY_NAME, texts.Get("defaultPlayerName")), "Anna");
    EXPECT_NE(controller.DisabledReason(MenuGameController::SIGN_IN_FEATURE).Text().find("Anna Meier"),
              std::string::npos);
    menu->Shot(Name("account-menu-signed-in"));

    // A game server's results and the statistics pages.
    WebService resultSink(worker, Url());
    resultSink.SetToken(SERVICE_KEY);
    int recorded = 0;
    for (int g = 0; g < 20; ++g) {
        nlohmann::json seats = nlohmann::json::array();
        for (int seat = 0; seat < 4; ++seat)
            seats.push_back({{"seat", seat},
                             {"pid", seat == 0 ? std::stoi(preferences.Get(Keys::LOGIN_USER_ID)) : 0},
                             {"name", seat == 0 ? "Anna" : "Computer"},
                             {"points", seat % 2 == 0 ? 1000 : 500},
                             {"winner", seat % 2 == 0}});
        resultSink.PostBody("/api/server/results",
                        nlohmann::json{{"gameId", "w-" + std::to_string(g)}, {"variant", 0}, {"gameType", 0},
                                       {"rounds", 12}, {"seats", seats},
                                       {"left", g < 3 ? nlohmann::json::array({0}) : nlohmann::json::array()}}
                            .dump(),
                        "application/json", [&](const WebResult& r) { recorded += r.ok; });
    }
    ASSERT_TRUE(FramesUntil([&] { return recorded == 20; }));
    menu->Click(controller.StatisticButton());
    ASSERT_TRUE(FramesUntil([&] { return statistics.Loader().VariantState(0) == StatisticLoader::State::Done; }));
    EXPECT_FALSE(statistics.LoginButton().IsShown());
    EXPECT_EQ(statistics.Row(0)[1]->Text(), "20");
    EXPECT_EQ(statistics.Row(0)[6]->Text(), "85");
    EXPECT_EQ(statistics.Row(3)[4]->Text(), "-");
    EXPECT_EQ(preferences.Get(Keys::TRUST_LEVELS[0]), 85);
    menu->Shot(Name("statistics-schieber"));
    ExpectWhole(statistics, "statistics page 1");
    menu->Click(statistics.LeftButton());  // stays on the first page
    EXPECT_EQ(statistics.CurrentPage(), 1);
    menu->Click(statistics.RightButton());
    menu->Click(statistics.RightButton());
    menu->Click(statistics.RightButton());
    EXPECT_EQ(statistics.CurrentPage(), 3);
    menu->Settle();
    EXPECT_EQ(statistics.Row(0)[1]->Text(), "0");
    menu->Shot(Name("statistics-differenzler"));
    menu->Click(statistics.CloseButton());
    menu->Settle();

    // What the tables left goes out at the next start of the menu; the screens show it.
    preferences.Set(Keys::COIFFEUR_HIGH_SCORE, 157);
    preferences.Set(Keys::SCHIEBER_ACHIEVEMENT, 12);
    AccomplishmentsOutbox outbox(preferences, *service);
    bool settled = false;
    outbox.onSettled = [&] { settled = true; };
    outbox.Init();
    ASSERT_TRUE(FramesUntil([&] { return settled; }));
    EXPECT_EQ(preferences.Get(Keys::COIFFEUR_HIGH_SCORE), -1);
    UiButton& boardsButton = controller.DisabledFeature(MenuGameController::LEADERBOARDS_FEATURE);
    ASSERT_TRUE(boardsButton.IsEnabled());
    menu->Click(boardsButton);
    AccomplishmentsDialog& screens = *controller.Accomplishments();
    ASSERT_TRUE(FramesUntil([&] { return screens.IsShowing() && !screens.Loading(); }));
    EXPECT_EQ(screens.BoardRow(0)[0]->Text(), "1.");
    EXPECT_EQ(screens.BoardRow(0)[1]->Text(), "Anna Meier");
    EXPECT_EQ(screens.BoardRow(0)[2]->Text(), "157");
    EXPECT_EQ(screens.BoardRow(AccomplishmentsDialog::TOP_ROWS)[2]->Text(), "157");  // his own place
    menu->Shot(Name("leaderboard"));
    ExpectWhole(screens, "leaderboard");
    menu->Click(screens.NextBoardButton());
    ASSERT_TRUE(FramesUntil([&] { return !screens.Loading(); }));
    EXPECT_EQ(screens.CurrentBoard(), 1);
    EXPECT_EQ(screens.BoardRow(0)[1]->Text(), "");
    EXPECT_FALSE(screens.StatusText().Text().empty());  // nobody there yet
    menu->Click(screens.AchievementsButton());
    ASSERT_TRUE(FramesUntil([&] { return !screens.Loading(); }));
    EXPECT_EQ(screens.ChainRow(0)[1]->Text(), "\xE2\x9C\x93 10");  // 12 of 10: reached
    EXPECT_EQ(screens.ChainRow(0)[2]->Text(), "12 / 100");
    EXPECT_EQ(screens.ChainRow(1)[1]->Text(), "0 / 10");
    menu->Shot(Name("achievements"));
    ExpectWhole(screens, "achievements");
    menu->Click(screens.CloseButton());
    menu->Settle();

    // Another player invites to his room: the menu shows it once.
    WebService beatService(worker, Url());
    Preferences beatPrefs;
    FirebaseAuthController beat(beatPrefs, texts, beatService, folder / "beat");
    beat.Start();
    bool registered = false;
    beat.Register("Beat", "beat@example.org", "correct horse", [&](bool ok, const std::string&) { registered = ok; });
    ASSERT_TRUE(FramesUntil([&] { return registered; }));
    WebService server(worker, Url());
    server.SetToken(SERVICE_KEY);
    bool invited = false;
    server.PostForm("/api/server/rooms", {{"pid", beatPrefs.Get(Keys::LOGIN_USER_ID)}, {"room", "Bern"}},
                    [&](const WebResult&) {
                        beatService.PostForm("/android/gcmServerPlus.php",
                                             {{"action", "invite"}, {"message", ""}, {"regid", beatPrefs.Get(Keys::FCM_TOKEN)}},
                                             [&](const WebResult& r) { invited = r.ok; });
                    });
    std::vector<std::string> joined;
    controller.joinRoom = [&](const std::string& room, int) { joined.push_back(room); };
    ASSERT_TRUE(FramesUntil([&] { return invited; }));
    ConfirmDialog& question = controller.InvitationQuestion();
    ASSERT_TRUE(FramesUntil([&] { return question.IsShowing(); }));
    EXPECT_NE(question.Message().Text().find("Beat"), std::string::npos);
    EXPECT_NE(question.Message().Text().find("Bern"), std::string::npos);
    menu->Shot(Name("invitation"));
    ExpectWhole(question, "invitation");
    menu->Click(question.YesButton());
    menu->Settle();
    EXPECT_EQ(joined, std::vector<std::string>{"Bern"});
    // Asked again later, the service has nothing new for this device.
    controller.Tick(std::chrono::steady_clock::now() + 2 * FirebaseAuthController::INVITATION_POLL);
    ASSERT_TRUE(FramesUntil([&] { return worker.Pending() == 0; }));
    EXPECT_FALSE(question.IsShowing());
    EXPECT_EQ(joined.size(), 1u);

    // Sign out from the dialog, opened from the settings this time.
    menu->Click(controller.SettingsButton());
    menu->Settle();
    ASSERT_NE(controller.Settings().SignInButton(), nullptr);
    ASSERT_TRUE(controller.Settings().SignInButton()->IsShown());
    menu->Shot(Name("settings-account"));
    menu->Click(*controller.Settings().SignInButton());
    menu->Settle();
    EXPECT_FALSE(controller.Settings().IsShowing());
    ASSERT_TRUE(dialog.IsShowing());
    EXPECT_TRUE(dialog.SignOutButton().IsShown());
    EXPECT_FALSE(dialog.LoginField().IsShown());
    // A picture chosen by its path is sent and kept as the account's.
    const fs::path picture = folder / "me.png";
    const std::string onePixel(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
        "\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60\xf8\x5f"
        "\x0f\x00\x02\x87\x01\x80\xeb\x47\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        70);
    std::ofstream(picture, std::ios::binary) << onePixel;
    ASSERT_TRUE(dialog.PhotoField().IsShown());
    dialog.PhotoField().SetText((folder / "nothing-here.png").string());
    menu->Click(dialog.UploadPhotoButton());
    ASSERT_TRUE(FramesUntil([&] { return !dialog.Busy(); }));
    EXPECT_EQ(dialog.StatusLine().Text().find(texts.Get("photoUnreadable").substr(0, 8)), 0u);
    menu->Shot(Name("signin-photo-refused"));
    dialog.PhotoField().SetText(picture.string());
    menu->Click(dialog.UploadPhotoButton());
    ASSERT_TRUE(FramesUntil([&] { return !dialog.Busy() && !preferences.Get(Keys::LOGIN_PHOTO_URL).empty(); }));
    EXPECT_EQ(dialog.StatusLine().Text(), texts.Get("photoUploaded"));
    EXPECT_TRUE(fs::exists(folder / "client" / "SaveImages" / "userphoto.png"));
    menu->Shot(Name("signin-signed-in"));
    ExpectWhole(dialog, "signed in");
    menu->Click(dialog.SignOutButton());
    menu->Settle();
    EXPECT_FALSE(controller.Auth()->SignedIn());
    EXPECT_EQ(preferences.Get(Keys::LOGIN_USER_ID), "");
    EXPECT_TRUE(dialog.LoginField().IsShown());
}

std::string CaseName(const testing::TestParamInfo<std::tuple<int, Size>>& info) {
    static const char* const names[] = {"", "de", "en", "fr"};
    return std::string(names[std::get<0>(info.param)]) + "_" + std::to_string(std::get<1>(info.param).width);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, AccountWindowTest,
                         testing::Combine(testing::Values(1, 2, 3), testing::Values(Size{1280, 720}, Size{800, 450})),
                         CaseName);

}  // namespace
}  // namespace varnok
