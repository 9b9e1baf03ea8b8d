// What a person sees: the game program's window under a private X server, pixel by pixel.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../render/XvfbDisplay.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/MessageBoxController.h"
#include "dialogs/TrumpfDialogController.h"
#include "ui/UiLook.h"
#include "GameTestSupport.h"
#include "app/game/TablePictures.h"
#include "scene/TextElement.h"
#include "render/CardPictures.h"
#include "render/ImageFiles.h"
#include "render/SceneRenderer.h"
#include "table/TableScene.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

constexpr long FRAMES = 400;
constexpr std::uint64_t SEED = 7;

const fs::path BINARY = fs::path(VARNOK_BINARY_DIR) / "src" / "app" / "varnok";

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the game program with a data folder of its own; `env` goes before the command.
ProgramRun RunVarnok(const fs::path& dir, const std::string& args, const std::string& env = "") {
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::string command = env + " " + Quote(BINARY.string()) + " --data-dir " + Quote((dir / "data").string()) +
                                " " + args + " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
}

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("varnok-game-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // English texts whatever the machine's language, as the headless table uses.
    Preferences preferences = Preferences::Open(dir / "data" / Preferences::FILE_NAME);
    preferences.Set(Keys::LANGUAGE, 2);
    preferences.Save();
    return dir;
}

bool Near(RgbaPixel p, int r, int g, int b, int tolerance) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
int Byte(float channel) { return static_cast<int>(std::lround(channel * 255)); }
bool IsBackground(RgbaPixel p) {
    const Color c = TablePictures::BACKGROUND;
    return Near(p, Byte(c.r), Byte(c.g), Byte(c.b), 3);
}
// The mean colour of the pixels within `radius` of a point.
RgbaPixel MeanAround(const RgbaImage& image, Vec2 at, float radius) {
    long r = 0, g = 0, b = 0, n = 0;
    const int r0 = static_cast<int>(std::ceil(radius));
    for (int dy = -r0; dy <= r0; ++dy) {
        for (int dx = -r0; dx <= r0; ++dx) {
            const int x = static_cast<int>(std::floor(at.x)) + dx, y = static_cast<int>(std::floor(at.y)) + dy;
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const RgbaPixel p = image.At(x, y);
            r += p.r;
            g += p.g;
            b += p.b;
            ++n;
        }
    }
    if (n == 0) return {};
    return {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n), static_cast<std::uint8_t>(b / n), 255};
}
bool IsBright(RgbaPixel p) { return p.r > 200 && p.g > 200; }  // white or yellow text

TEST(GameProgramTest, WithoutADisplayItSaysSoInOneLineAndPointsToTheTool) {
    const fs::path dir = FreshDir("nodisplay");
    const ProgramRun run = RunVarnok(dir, "--frames 3", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("display"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("varnok-tool simulate"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
    fs::remove_all(dir);
}

TEST(GameProgramTest, BadArgumentsAreRefusedWithAClearMessage) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--frames", "--frames needs a number"},
        {"--frames 0", "not a whole number from 1"},
        {"--frames 12x", "\"12x\""},
        {"--bench-frames -5", "\"-5\""},
        {"--seed minus", "--seed"},
        {"--screenshot a.png", "--screenshot needs --frames N"},
        {"--frames 2 --bench-frames 2", "exclude each other"},
        {"--fly", "unknown argument \"--fly\""},
        // The last of a repeated flag is not taken silently.
        {"--seed 1 --seed 2", "--seed is given twice"},
        {"--data-dir a --data-dir b", "--data-dir is given twice"},
        {"--join --port 2 --port 3", "--port is given twice"},
    };
    const fs::path dir = FreshDir("args");
    for (const Case& c : cases) {
        const ProgramRun run = RunVarnok(dir, c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
    }
    const ProgramRun help = RunVarnok(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--bench-frames"), std::string::npos);
    fs::remove_all(dir);
}

// One run of `varnok --variant schieber --frames 400 --screenshot F --seed 7`, and the same table headless.
class GameWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb_ = new test::XvfbDisplay();
        if (!xvfb_->Running()) return;
        dir_ = new fs::path(FreshDir("window"));
        const fs::path shot = *dir_ / "table.png";
        run_ = new ProgramRun(RunVarnok(*dir_, "--variant schieber --frames " + std::to_string(FRAMES) + " --seed " + std::to_string(SEED) +
                                            " --screenshot " + Quote(shot.string())));
        std::string error;
        if (auto image = LoadImageFile(shot, &error)) shot_ = new RgbaImage(std::move(*image));
        GameSessionOptions options;
        options.seed = SEED;
        options.dialogs = true;  // as the window plays for a person
        game_ = new test::HeadlessGame(options, {});
        game_->Frames(FRAMES);
    }
    static void TearDownTestSuite() {
        delete game_;
        delete shot_;
        delete run_;
        if (dir_) fs::remove_all(*dir_);
        delete dir_;
        delete xvfb_;
        game_ = nullptr;
        shot_ = nullptr;
        run_ = nullptr;
        dir_ = nullptr;
        xvfb_ = nullptr;
    }
    void SetUp() override {
        if (!xvfb_->Running()) GTEST_SKIP() << "Xvfb is not available";
        ASSERT_EQ(run_->status, 0) << run_->err;
        ASSERT_NE(shot_, nullptr) << "no screenshot";
        ASSERT_EQ(shot_->width, test::PIXEL_WIDTH);
        ASSERT_EQ(shot_->height, test::PIXEL_HEIGHT);
    }

    static Scene& TableScene() { return game_->GetScene(); }
    // SDL pixels (top-left origin) of a world point.
    static Vec2 PixelOf(Vec2 world) {
        const Vec2 screen = TableScene().Camera().WorldToScreen(world);
        return {screen.x, static_cast<float>(test::PIXEL_HEIGHT) - screen.y};
    }
    static RgbaPixel At(Vec2 pixel) {
        return shot_->At(static_cast<int>(std::floor(pixel.x)), static_cast<int>(std::floor(pixel.y)));
    }

    static inline test::XvfbDisplay* xvfb_ = nullptr;
    static inline fs::path* dir_ = nullptr;
    static inline ProgramRun* run_ = nullptr;
    static inline RgbaImage* shot_ = nullptr;
    static inline test::HeadlessGame* game_ = nullptr;
};

TEST_F(GameWindowTest, TheCarpetsFeltFillsTheMiddleOfTheWindow) {
    // Nothing lies on the carpet at the window's centre.
    ASSERT_EQ(TableScene().HitTest({0.0f, 0.0f}), nullptr);
    const Color felt = TablePictures::FELT;
    const RgbaPixel p = At(PixelOf({0.0f, 0.0f}));
    EXPECT_TRUE(Near(p, Byte(felt.r), Byte(felt.g), Byte(felt.b), 15))
        << int(p.r) << "," << int(p.g) << "," << int(p.b);
    // Beyond the carpet's corner: the background.
    const TableGeometry& g = game_->session->Table().Cards().Geometry();
    const Vec3 c = g.carpetCenter;
    EXPECT_TRUE(IsBackground(At(PixelOf({c.x - g.carpetWidth / 2 - 0.3f, c.y - g.carpetHeight / 2 - 0.3f}))));
}

TEST_F(GameWindowTest, TheOwnHandIsFannedOutAlongTheBottom) {
    const auto& hand = game_->Own().cardStack;
    ASSERT_GE(hand.size(), 5u);
    float left = 1e9f, right = -1e9f, y = 0.0f;
    for (const Card* card : hand) {
        const Vec3 p = game_->Object(card->id).Position();
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        y += p.y / static_cast<float>(hand.size());
    }
    const Vec2 from = PixelOf({left, y}), to = PixelOf({right, y});
    ASSERT_GT(PixelOf({0, y}).y, test::PIXEL_HEIGHT * 0.6f) << "the hand lies in the lower part";
    int covered = 0, total = 0;
    for (int x = static_cast<int>(from.x); x <= static_cast<int>(to.x); ++x, ++total)
        if (!IsBackground(At({static_cast<float>(x), from.y}))) ++covered;
    // Only the narrow gaps between the turned cards show the table.
    EXPECT_GE(covered, total * 85 / 100) << covered << " of " << total;
    // The fan ends where its outer cards end.
    const float unit = TableScene().Camera().PixelsPerUnit();
    EXPECT_TRUE(IsBackground(At({from.x - 1.2f * unit, from.y})));
    EXPECT_TRUE(IsBackground(At({to.x + 1.2f * unit, from.y})));
    // Turned cards: the outer cards' middles stand higher than their bottom-centre anchors' line.
    const SceneObject& first = game_->Object(hand.front()->id);
    EXPECT_GT(first.LocalTurn(), 10.0f);
}

TEST_F(GameWindowTest, EachCardOfTheHandShowsItsFaceWhereTheSceneGraphPutsIt) {
    const auto& hand = game_->Own().cardStack;
    ASSERT_FALSE(hand.empty());
    // The pictures the window draws the cards from.
    const CardPictures pictures("carddesk_0");
    const float unit = TableScene().Camera().PixelsPerUnit();
    for (const Card* card : hand) {
        const SceneObject& object = game_->Object(card->id);
        ASSERT_FALSE(game_->session->Table().Cards().IsMoving(game_->session->Table().TableCard(card->id)))
            << card->name();
        const RgbaImage& face = pictures.Picture(card->id);
        const Vec2 size = object.PictureSize();
        const Color tint = object.Tint();
        // The lower middle of the card, which its neighbours in the fan do not cover: the
        // window's pixels there are the card's own picture at that place, times its tint.
        int matching = 0, samples = 0;
        for (float fx : {-0.15f, 0.0f, 0.15f}) {
            for (float fy : {-0.4f, -0.3f, -0.2f, -0.1f}) {
                const Vec2 pixel = PixelOf(object.TransformPoint({fx * size.x, fy * size.y, 0.0f}).XY());
                const float faceScale = static_cast<float>(face.height) / (size.y * unit);
                const RgbaPixel seen = MeanAround(*shot_, pixel, 1.5f);
                const RgbaPixel drawn =
                    MeanAround(face, {(fx + 0.5f) * face.width, (0.5f - fy) * face.height}, 1.5f * faceScale);
                ++samples;
                if (Near(seen, Byte(drawn.r / 255.0f * tint.r), Byte(drawn.g / 255.0f * tint.g),
                         Byte(drawn.b / 255.0f * tint.b), 40))
                    ++matching;
            }
        }
        EXPECT_GE(matching, samples - 1) << card->name() << ": " << matching << " of " << samples;
        // Just below the middle of its bottom edge, the table.
        const Vec2 below = PixelOf(object.TransformPoint({0.0f, -0.5f * size.y - 0.1f, 0.0f}).XY());
        EXPECT_TRUE(IsBackground(At(below))) << card->name();
    }
}

TEST_F(GameWindowTest, LabelsShowTheirTextInsideTheirMeasuredRectangles) {
    for (const char* name : {"PlayerName0", "PlayerName2", "TeamName1", "TotalPoints1"}) {
        SceneObject* found = TableScene().FindAnywhere(name);
        ASSERT_NE(found, nullptr) << name;
        const TextElement* text = found->AsText();
        ASSERT_NE(text, nullptr) << name;
        ASSERT_FALSE(text->Text().empty()) << name;
        const SceneRenderer::Quad quad = SceneRenderer::ScreenQuad(TableScene(), *text, text->LocalTextRect());
        // All four labels stand upright: the quad is an axis-aligned rectangle.
        const float x0 = quad.corner[0].x, y0 = quad.corner[0].y, x1 = quad.corner[2].x, y1 = quad.corner[2].y;
        int inside = 0, around = 0;
        constexpr int MARGIN = 3, RING = 10;
        for (int y = static_cast<int>(y0) - RING; y <= static_cast<int>(y1) + RING; ++y) {
            for (int x = static_cast<int>(x0) - RING; x <= static_cast<int>(x1) + RING; ++x) {
                if (x < 0 || y < 0 || x >= shot_->width || y >= shot_->height) continue;
                const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                const bool near = x >= x0 - MARGIN && x <= x1 + MARGIN && y >= y0 - MARGIN && y <= y1 + MARGIN;
                if (!IsBright(shot_->At(x, y))) continue;
                if (in) ++inside;
                else if (!near) ++around;
            }
        }
        EXPECT_GT(inside, 20) << name << " \"" << text->Text() << "\"";
        EXPECT_EQ(around, 0) << name << " \"" << text->Text() << "\"";
    }
}

TEST_F(GameWindowTest, TheBenchmarkPrintsOneLineOfFrameTimesAndMemory) {
    const ProgramRun run = RunVarnok(*dir_, "--bench-frames 30 --seed 3");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    const auto line = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(line.is_discarded()) << run.out;
    EXPECT_EQ(line.value("frames", 0), 30);
    for (const char* key : {"meanFrameMs", "p99FrameMs", "cpuMsPerFrame", "rssStartMiB", "rssEndMiB"}) {
        ASSERT_TRUE(line.contains(key) && line[key].is_number()) << key;
        EXPECT_GT(line[key].template get<double>(), 0.0) << key;
    }
    // With 30 frames the 99th percentile is the slowest frame.
    EXPECT_GE(line["p99FrameMs"].template get<double>(), line["meanFrameMs"].template get<double>());
}

// The window's own mouse events, as SDL delivers them, play a card of the bottom seat.
TEST_F(GameWindowTest, TheWindowsMouseDragsACardOfTheOwnHandOntoTheTable) {
    std::string error;
    auto window = SdlWindow::Open(test::TestWindowOptions(), &error);
    ASSERT_TRUE(window) << error;
    test::HeadlessGame game(SEED);
    game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
    ASSERT_TRUE(game.WaitFor(State::PlayingHumanCard));
    const CardId id = game.PressableCards().at(0);
    const Vec2 from = PixelOf(game.Object(id).Position().XY());

    WindowEvents events;
    events.onPointer = [&](const PointerEvent& event) { game.session->OnPointer(event); };
    auto push = [](Uint32 type, Vec2 at) {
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
    };
    push(SDL_MOUSEBUTTONDOWN, from);
    push(SDL_MOUSEMOTION, {from.x, from.y - 40});
    push(SDL_MOUSEBUTTONUP, {from.x, from.y - 80});
    window->PumpEvents(game.GetScene(), events);
    EXPECT_TRUE(game.LeftTheFan(id));
    EXPECT_EQ(game.Client().CurrentState(), State::HumanCardPlayed);
    // The card arrives on the table, the authority takes it and the game goes on.
    ASSERT_TRUE(game.loop.AdvanceUntil([&] { return game.Client().CurrentState() != State::HumanCardPlayed; }, 5.0));
    EXPECT_FALSE(game.Own().HasCard(id));
}

TEST(GameProgramScreenshotTest, WhenTheBottomSeatMustChooseTrumpTheDialogIsInTheShot) {
    test::XvfbDisplay xvfb;
    if (!xvfb.Running()) GTEST_SKIP() << "Xvfb is not available";
    constexpr std::uint64_t seed = 1;
    constexpr long frames = 150;
    const fs::path dir = FreshDir("trumpf");
    const fs::path shot = dir / "trumpf.png";
    const ProgramRun run = RunVarnok(dir, "--variant schieber --frames " + std::to_string(frames) + " --seed " + std::to_string(seed) +
                                              " --screenshot " + Quote(shot.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto image = LoadImageFile(shot);
    ASSERT_TRUE(image);
    // The same table headless: it waits for the bottom seat's trump with the dialog open.
    GameSessionOptions options;
    options.seed = seed;
    options.dialogs = true;
    test::HeadlessGame game(options, {});
    game.Frames(frames);
    ASSERT_EQ(game.Client().CurrentState(), State::WaitingForTrumpf);
    const TrumpfDialogController& dialog = game.session->Dialogs()->Trumpf();
    ASSERT_TRUE(dialog.Popup().IsSettledOpen());
    auto pixel = [&](Vec2 canvas) {
        const Vec2 screen = game.GetScene().Canvas().CanvasToScreen(canvas, test::PIXEL_WIDTH, test::PIXEL_HEIGHT);
        return image->At(static_cast<int>(screen.x), test::PIXEL_HEIGHT - 1 - static_cast<int>(screen.y));
    };
    const Vec2 centre = dialog.Popup().Object().Position().XY();
    const Vec2 size = dialog.Popup().Size();
    const Color edge = UiLook::PANEL_EDGE, fill = UiLook::PANEL;
    // The gold edge left and right of the panel, its dark fill between the signs.
    for (float side : {-1.0f, 1.0f}) {
        const RgbaPixel p = pixel({centre.x + side * (size.x / 2 + UiLook::EDGE_WIDTH / 2), centre.y});
        EXPECT_TRUE(Near(p, Byte(edge.r), Byte(edge.g), Byte(edge.b), 40)) << int(p.r) << "," << int(p.g) << "," << int(p.b);
    }
    const RgbaPixel inside = pixel({centre.x - size.x / 2 + 12.0f, centre.y});
    EXPECT_TRUE(Near(inside, Byte(fill.r), Byte(fill.g), Byte(fill.b), 12));
    // Each shown sign's face.
    int signs = 0;
    for (int i = 0; i < TrumpfDialogController::PASS_POSITION; ++i) {
        const UiButton& sign = dialog.Sign(i);
        if (!sign.IsShown()) continue;
        ++signs;
        const Vec2 face = sign.Object().TransformPoint({sign.Size().x * 0.4f, sign.Size().y * 0.3f, 0}).XY();
        const Color button = UiLook::BUTTON;
        EXPECT_TRUE(Near(pixel(face), Byte(button.r), Byte(button.g), Byte(button.b), 12)) << "sign " << i;
    }
    EXPECT_EQ(signs, 4);
    fs::remove_all(dir);
}

// A person started from a desktop sees no stderr: a corrupt preferences file is told in the
// window's message box, in the menu and at a table.
TEST(GameProgramScreenshotTest, ACorruptPreferencesFileIsToldInTheWindowsMessageBox) {
    test::XvfbDisplay xvfb;
    if (!xvfb.Running()) GTEST_SKIP() << "Xvfb is not available";
    // The message box's gold edge, left and right of its centre, at the design size.
    const auto edgeShown = [](const RgbaImage& image) {
        const Color edge = UiLook::PANEL_EDGE;
        int sides = 0;
        for (float side : {-1.0f, 1.0f}) {
            const float x = test::PIXEL_WIDTH / 2.0f + side * (MessageBoxController::WIDTH / 2 + UiLook::EDGE_WIDTH / 2);
            const float y = test::PIXEL_HEIGHT / 2.0f - 40.0f;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    found = Near(image.At(static_cast<int>(x) + dx, static_cast<int>(y) + dy), Byte(edge.r), Byte(edge.g),
                                 Byte(edge.b), 40);
            sides += found;
        }
        return sides == 2;
    };
    for (const char* start : {"", "--variant schieber "}) {
        for (const bool corrupt : {true, false}) {
            SCOPED_TRACE(std::string(start) + (corrupt ? "corrupt" : "sound"));
            const fs::path dir = FreshDir("corrupt");
            if (corrupt) std::ofstream(dir / "data" / Preferences::FILE_NAME) << "{\"version\":1,\"values\":{\"Lang";
            const fs::path shot = dir / "shot.png";
            const ProgramRun run = RunVarnok(dir, std::string(start) + "--frames 40 --seed 2 --screenshot " + Quote(shot.string()));
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err.find("could not be read") != std::string::npos, corrupt) << run.err;
            const auto image = LoadImageFile(shot);
            ASSERT_TRUE(image);
            EXPECT_EQ(edgeShown(*image), corrupt);
            fs::remove_all(dir);
        }
    }
}

}  // namespace
}  // namespace varnok
