// The log button and the send-log dialog in the window's table, and the game log file behind
// them: offered after a trick offline while "Log" is on, the comment written as the log's last
// line, nothing pretending to be sent, and a log that cannot be written said once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../render/XvfbDisplay.h"
#include "../web/WebProcess.h"
#include "GameTestSupport.h"
#include "app/game/TablePictures.h"
#include "app/game/WindowScenes.h"
#include "dialogs/GameMessageBoxController.h"
#include "dialogs/LogButtonController.h"
#include "dialogs/SendLogDialogController.h"
#include "dialogs/SpielDialogController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "menu/AdController.h"
#include "menu/WebService.h"
#include "render/ImageFiles.h"
#include "render/SceneRenderer.h"
#include "render/UiPictures.h"
#include "table/TableSceneLog.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiTextField.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FileLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Plays the own seat (first sign, first playable card) until `done` holds; false on a stall.
bool PlayUntil(FrameLoop& loop, GameSession& session, const std::function<bool()>& done, double seconds = 900.0) {
    TableDialogs& dialogs = *session.Dialogs();
    GameController& client = session.Client();
    return loop.AdvanceUntil(
        [&] {
            if (done()) return true;
            TrumpfDialogController& trumpf = dialogs.Trumpf();
            if (trumpf.Popup().IsSettledOpen()) {
                for (int i = TrumpfDialogController::PASS_POSITION; i >= 0; --i)
                    if (trumpf.Sign(i).IsShown()) {
                        trumpf.Sign(i).Click();
                        break;
                    }
            } else if (client.CurrentState() == State::PlayingHumanCard) {
                PlayerController& own = client.Seat(client.myPlayerNumber);
                for (const Card* card : own.cardStack)
                    if (session.Input().PlayableCardAt(session.Table().TableCard(card->id).Object().Position().XY()) ==
                        card->id) {
                        const Vec2 centre = session.GetScene().Camera().WorldToScreen(
                            session.Table().TableCard(card->id).Object().Position().XY());
                        PointerEvent event;
                        event.screen = {std::round(centre.x), std::round(centre.y)};
                        for (PointerPhase phase : {PointerPhase::Press, PointerPhase::Drag, PointerPhase::Release}) {
                            event.phase = phase;
                            if (phase != PointerPhase::Press) event.screen.y += 40.0f;
                            event.world = session.GetScene().Camera().ScreenToWorld(event.screen);
                            session.OnPointer(event);
                        }
                        break;
                    }
            } else if (client.CurrentState() == State::WaitingForTouch &&
                       (!dialogs.AnyOpen() || dialogs.Spiel().IsShowing())) {
                client.ScreenTouched();
            }
            return false;
        },
        seconds);
}

class SendLogDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("varnok-sendlog-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / GameLogFile::FILE_NAME;
        log = std::make_unique<GameLogFile>(file);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<test::HeadlessGame> Open(const char* logSetting) {
        GameSessionOptions options;
        options.seed = 5;
        options.dialogs = true;
        options.gameLog = log.get();
        options.gameLogFile = file;
        auto game = std::make_unique<test::HeadlessGame>(options, std::vector<std::pair<const char*, int>>{});
        game->preferences.SetString(Keys::LOG.name, logSetting);
        return game;
    }

    fs::path dir;
    fs::path file;
    std::unique_ptr<GameLogFile> log;
};

TEST_F(SendLogDialogTest, TheCommentBecomesTheLogsLastLineAndNothingPretendsToBeSent) {
    auto game = Open("1");
    TableDialogs& dialogs = *game->session->Dialogs();
    ASSERT_FALSE(dialogs.LogButton().IsShown());
    ASSERT_TRUE(PlayUntil(game->loop, *game->session, [&] { return dialogs.LogButton().IsShown(); }));
    EXPECT_EQ(game->Client().CurrentState(), State::WaitingForTouch);
    EXPECT_EQ(FileLines(file).front(), "SchieberScene,190,72, Gametype:0");

    dialogs.LogButton().Button().Click();
    SendLogDialogController& dialog = dialogs.SendLog();
    game->Frames(20);
    ASSERT_TRUE(dialog.Popup().IsSettledOpen());
    EXPECT_TRUE(game->Client().isDialogActive);
    EXPECT_TRUE(dialog.Placeholder().IsActive());
    EXPECT_EQ(dialog.Placeholder().Text(), game->texts.Get("sendLogDialogDefault"));
    EXPECT_TRUE(dialog.StatusLine().Text().empty());
    // The field has the focus: typing goes into it.
    game->session->OnText("  the ace of hearts went to the wrong team  ");
    EXPECT_FALSE(dialog.Placeholder().IsActive());
    // A touch of the table meanwhile is ignored.
    game->Client().ScreenTouched();
    EXPECT_EQ(game->Client().CurrentState(), State::WaitingForTouch);

    const std::size_t before = FileLines(file).size();
    dialog.SendButton().Click();
    std::vector<std::string> lines = FileLines(file);
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), "the ace of hearts went to the wrong team");
    // Honest about the missing service, and where the log lies; the dialog stays as after a
    // failed upload.
    const std::string status = dialog.StatusLine().Text();
    EXPECT_NE(status.find("Nothing was sent"), std::string::npos) << status;
    std::string unwrapped = status;
    std::erase(unwrapped, '\n');
    EXPECT_NE(unwrapped.find(file.string()), std::string::npos) << status;
    EXPECT_EQ(status.find("Progress"), std::string::npos);
    EXPECT_TRUE(dialog.IsShowing());
    dialog.SendButton().Click();
    EXPECT_EQ(FileLines(file).size(), before + 1) << "a second send adds the same comment only once";

    dialog.CloseButton().Click();
    game->Frames(20);
    EXPECT_FALSE(dialog.IsShowing());
    EXPECT_FALSE(game->Client().isDialogActive);
    // The game goes on: the touch clears the trick and the button goes with it.
    game->Client().ScreenTouched();
    // The auto-continue timer shows and takes away a meld first (two waits of a few seconds).
    ASSERT_TRUE(game->loop.AdvanceUntil([&] { return !dialogs.LogButton().IsShown(); }, 20.0));
    ASSERT_TRUE(PlayUntil(game->loop, *game->session, [&] { return dialogs.LogButton().IsShown(); }));
    EXPECT_GT(FileLines(file).size(), before + 4) << "later cards follow the comment";
}

TEST_F(SendLogDialogTest, TheLogIsUploadedWithItsProgressAndAFailureKeepsTheDialogOpenWithItsReason) {
    test::WebProcess web(dir, "web");
    ASSERT_GT(web.port, 0) << web.Err();
    HttpWorker worker;
    WebService down(worker, "http://127.0.0.1:1");
    WebService service(worker, "http://127.0.0.1:" + std::to_string(web.port));
    WebService* target = &down;
    std::vector<std::string> statuses;
    std::string storedPath;
    auto game = Open("1");
    TableDialogs& dialogs = *game->session->Dialogs();
    SendLogDialogController& dialog = dialogs.SendLog();
    dialog.SetUploader([&](std::string text, SendLogDialogController::Progress progress,
                           SendLogDialogController::Finished finished) {
        target->PostBody("/api/log", std::move(text), "text/plain",
                         [&, finished](const WebResult& r) {
                             storedPath = r.json.is_object() ? r.json.value("path", "") : "";
                             finished(r.ok, r.error);
                         },
                         [&, progress](std::uint64_t sent, std::uint64_t total) {
                             progress(sent, total);
                             statuses.push_back(dialog.StatusLine().Text());
                         });
    });
    const auto settle = [&] {
        for (int i = 0; i < 2000 && worker.Pending() > 0; ++i) {
            worker.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        game->Frames(20);
    };
    ASSERT_TRUE(PlayUntil(game->loop, *game->session, [&] { return dialogs.LogButton().IsShown(); }));
    dialogs.LogButton().Button().Click();
    game->Frames(20);
    game->session->OnText("wrong team");

    // No service: the reason, the dialog open, the comment in the log once.
    dialog.SendButton().Click();
    EXPECT_TRUE(dialog.Uploading());
    EXPECT_FALSE(dialog.SendButton().IsEnabled());
    settle();
    EXPECT_TRUE(dialog.IsShowing());
    EXPECT_TRUE(dialog.SendButton().IsEnabled());
    EXPECT_FALSE(dialog.StatusLine().Text().empty());
    EXPECT_EQ(dialog.StatusLine().Text().find("Progress"), std::string::npos) << dialog.StatusLine().Text();
    EXPECT_EQ(FileLines(file).back(), "wrong team");

    // Sent again to the service: the bytes counted up to the whole log, then the dialog closes.
    target = &service;
    const std::string local = test::Slurp(file);
    dialog.SendButton().Click();
    settle();
    EXPECT_FALSE(dialog.IsShowing());
    EXPECT_FALSE(game->Client().isDialogActive);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), SendLogDialogController::ProgressText(local.size(), local.size()));
    ASSERT_FALSE(storedPath.empty());
    EXPECT_EQ(test::Slurp(dir / "data" / storedPath), local);
    const std::vector<std::string> lines = FileLines(file);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "wrong team"), 1) << "the comment went into the log once";
}

TEST_F(SendLogDialogTest, EscapeClosesTheDialogAndAnEmptyCommentWritesNothing) {
    auto game = Open("1");
    TableDialogs& dialogs = *game->session->Dialogs();
    ASSERT_TRUE(PlayUntil(game->loop, *game->session, [&] { return dialogs.LogButton().IsShown(); }));
    dialogs.LogButton().Button().Click();
    game->Frames(20);
    const std::size_t before = FileLines(file).size();
    game->session->OnText("   ");
    dialogs.SendLog().SendButton().Click();
    EXPECT_EQ(FileLines(file).size(), before);
    EXPECT_FALSE(dialogs.SendLog().StatusLine().Text().empty());
    EXPECT_TRUE(game->session->OnKey(UiKey::Escape));
    game->Frames(20);
    EXPECT_FALSE(dialogs.SendLog().IsShowing());
    EXPECT_FALSE(game->Client().isDialogActive);
}

TEST_F(SendLogDialogTest, WithLogOffTheButtonNeverShowsButTheFileIsWritten) {
    auto game = Open("0");
    TableDialogs& dialogs = *game->session->Dialogs();
    int tricks = 0;
    game->session->Table().afterMessage = [&](int number, const std::string&) {
        if (number == 8) {
            ++tricks;
            EXPECT_FALSE(dialogs.LogButton().IsShown()) << "trick " << tricks;
        }
    };
    ASSERT_TRUE(PlayUntil(game->loop, *game->session, [&] { return tricks >= 9; }));
    // The header, four deals, the trump and 36 cards.
    EXPECT_GE(FileLines(file).size(), 1u + 4u + 1u + 36u);
}

TEST(GameLogProblemTest, ALogThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Localisation texts;
    texts.Load(2);
    Preferences preferences;
    FrameLoop loop;
    AdController ads;
    GameSessionOptions options;
    options.seed = 5;
    options.dialogs = true;
    options.gameLogFile = "/dev/full";
    WindowScenes scenes(loop, preferences, texts, ads, options, "SchieberScene");
    scenes.SetPixelSize(test::PIXEL_WIDTH, test::PIXEL_HEIGHT);
    GameSession& session = *scenes.Table();
    GameMessageBoxController& box = session.Dialogs()->MessageBox();
    for (int i = 0; i < 40; ++i) loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
    ASSERT_TRUE(box.IsShowing());
    const std::string said = box.Message().Text();
    EXPECT_NE(said.find("/dev/full"), std::string::npos) << said;
    EXPECT_NE(said.find("goes on"), std::string::npos) << said;
    box.Hide();
    for (int i = 0; i < 20; ++i) loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
    ASSERT_FALSE(box.IsShowing());
    int shown = 0;
    int tricks = 0;
    session.Table().afterMessage = [&](int number, const std::string&) { tricks += number == 8; };
    ASSERT_TRUE(PlayUntil(loop, session, [&] {
        shown += box.IsShowing();
        return tricks >= 9;
    }));
    EXPECT_EQ(shown, 0) << "said once only";
}

// The button and the dialog as a person sees them. With VARNOK_SHOT_DIR set, the frames are saved.
class SendLogScreenshotTest : public test::XvfbSuite<SendLogDialogTest> {
protected:
    RgbaImage Draw(SdlWindow& window, SceneRenderer& renderer, test::HeadlessGame& game, const std::string& name) {
        renderer.Draw(game.GetScene());
        RgbaImage image = window.ReadPixels();
        if (const char* shots = std::getenv("VARNOK_SHOT_DIR"); shots && *shots)
            SavePng(image, fs::path(shots) / (name + ".png"), nullptr);
        return image;
    }
    // Light pixels inside the rectangle a text was laid out to take.
    static int LightPixels(const RgbaImage& image, test::HeadlessGame& game, const TextElement& text, int w, int h) {
        const Rect local = text.LocalTextRect();
        const Vec3 a = text.TransformPoint({local.xMin, local.yMin, 0});
        const Vec3 b = text.TransformPoint({local.xMax, local.yMax, 0});
        const Vec2 p = game.GetScene().Canvas().CanvasToScreen(a.XY(), w, h);
        const Vec2 q = game.GetScene().Canvas().CanvasToScreen(b.XY(), w, h);
        int light = 0;
        for (int y = static_cast<int>(h - std::max(p.y, q.y)); y < static_cast<int>(h - std::min(p.y, q.y)); ++y)
            for (int x = static_cast<int>(p.x); x < static_cast<int>(q.x); ++x) {
                const RgbaPixel px = image.At(x, y);
                if (px.r + px.g + px.b > 3 * 150) ++light;
            }
        return light;
    }
};

TEST_F(SendLogScreenshotTest, TheButtonAndTheDialogAreDrawnWithTheirTexts) {
    if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
    std::string error;
    std::unique_ptr<SdlWindow> window = SdlWindow::Open(test::TestWindowOptions(), &error);
    ASSERT_TRUE(window) << error;
    SceneRenderer renderer(window->Renderer());
    TablePictures::Install(renderer);
    UiPictures::Install(renderer);
    renderer.SetImmediateCardScaling(true);
    for (int language : {2, 1, 3}) {
        GameSessionOptions options;
        options.seed = 5;
        options.dialogs = true;
        options.gameLog = log.get();
        options.gameLogFile = file;
        test::HeadlessGame game(options, {}, language);
        game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
        TableDialogs& dialogs = *game.session->Dialogs();
        ASSERT_TRUE(PlayUntil(game.loop, *game.session, [&] { return dialogs.LogButton().IsShown(); }));
        game.Frames(10);
        const std::string code = game.texts.Code();
        const RgbaImage table = Draw(*window, renderer, game, "logbutton-" + code);
        EXPECT_GT(LightPixels(table, game, dialogs.LogButton().Button().Label(), window->PixelWidth(),
                              window->PixelHeight()),
                  0)
            << "the envelope is drawn";
        dialogs.LogButton().Button().Click();
        game.Frames(20);
        // The placeholder is grey on the light field: the darker pixels of its text show it.
        const RgbaImage open = Draw(*window, renderer, game, "sendlog-open-" + code);
        EXPECT_TRUE(dialogs.SendLog().Placeholder().IsActive());
        game.session->OnText("Stöck counted twice?");
        dialogs.SendLog().SendButton().Click();
        const RgbaImage shown = Draw(*window, renderer, game, "sendlog-" + code);
        SendLogDialogController& dialog = dialogs.SendLog();
        for (const TextElement* text : {&dialog.Header(), &dialog.Message(), &dialog.StatusLine(),
                                        &dialog.SendButton().Label(), &dialog.CloseButton().Label()})
            EXPECT_GT(LightPixels(shown, game, *text, window->PixelWidth(), window->PixelHeight()), 0)
                << code << ": \"" << text->Text() << "\" is not drawn";
        for (const DialogLabel& label : dialog.Labels())
            if (label.text->IsActive() && !label.text->Text().empty())
                EXPECT_LE(label.text->GetWidth(), label.room) << code << ": \"" << label.text->Text() << "\"";
        dialog.Hide();
        game.Frames(20);
    }
}

}  // namespace
}  // namespace varnok
