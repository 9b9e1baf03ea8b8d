// A person plays a whole game in a real window by SDL mouse events, giving the answers that
// `simulate --human` gave for the same seed: the table gets the same messages and sends the
// same requests, and at every Coiffeur trump question the dialog and the state line name the
// seats that passed. With VARNOK_SHOT_DIR set, each trump question is saved as a picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../render/XvfbDisplay.h"
#include "GameTestSupport.h"
#include "app/game/TablePictures.h"
#include "app/game/TablePointerInput.h"
#include "dialogs/EndDialogController.h"
#include "dialogs/SpielDialogController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "render/ImageFiles.h"
#include "render/SceneRenderer.h"
#include "render/UiPictures.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/TableSceneSimulation.h"
#include "ui/UiSlider.h"

namespace varnok {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Line(char direction, int number, const std::string& payload) {
    return std::string(1, direction) + " " + std::to_string(number) + (payload.empty() ? "" : " " + payload);
}

// What a person reads when the choice comes to him after others passed, written out in English.
std::string PassedList(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return list + " passed";
}

struct SeededRun {
    const char* scene;
    const char* sceneName;
    std::uint64_t seed;
};

class WindowAgainstSimulateTest : public test::XvfbSuite<testing::TestWithParam<SeededRun>> {
protected:
    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        std::string error;
        window = SdlWindow::Open(test::TestWindowOptions(), &error);
        ASSERT_TRUE(window) << error;
        if (const char* dir = std::getenv("VARNOK_SHOT_DIR"); dir && *dir) {
            shotDir = dir;
            renderer = std::make_unique<SceneRenderer>(window->Renderer());
            TablePictures::Install(*renderer);
            UiPictures::Install(*renderer);
            renderer->SetImmediateCardScaling(true);
        }
    }

    // SDL's pixel (top-left origin) of a canvas or world point.
    Vec2 PixelOfCanvas(Vec2 canvas) const {
        const Vec2 screen = game->GetScene().Canvas().CanvasToScreen(canvas, window->PixelWidth(), window->PixelHeight());
        return {screen.x, static_cast<float>(window->PixelHeight()) - screen.y};
    }
    Vec2 PixelOfWorld(Vec2 world) const {
        const Vec2 screen = game->GetScene().Camera().WorldToScreen(world);
        return {screen.x, static_cast<float>(window->PixelHeight()) - screen.y};
    }
    void Push(Uint32 type, Vec2 at) {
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
    }
    void Pump() { window->PumpEvents(game->GetScene(), events); }
    void Click(Vec2 pixel) {
        Push(SDL_MOUSEBUTTONDOWN, pixel);
        Push(SDL_MOUSEBUTTONUP, pixel);
        Pump();
    }
    void Drag(Vec2 from, Vec2 to) {
        Push(SDL_MOUSEBUTTONDOWN, from);
        Push(SDL_MOUSEMOTION, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        Push(SDL_MOUSEMOTION, to);
        Push(SDL_MOUSEBUTTONUP, to);
        Pump();
    }
    void ClickSign(int position) {
        Click(PixelOfCanvas(game->session->Dialogs()->Trumpf().Sign(position).Object().Position().XY()));
    }
    // A point of the card that a press takes (the fan covers most of each card but the last).
    std::optional<Vec2> PressPointOf(CardId id) {
        const Vec2 centre = game->Object(id).Position().XY();
        for (float dy : {0.0f, 0.5f, -0.5f})
            for (float dx = 0.0f; dx > -0.8f; dx -= 0.05f)
                if (game->session->Input().PlayableCardAt({centre.x + dx, centre.y + dy}) == id)
                    return Vec2{centre.x + dx, centre.y + dy};
        return std::nullopt;
    }
    void Shot(const std::string& name) {
        if (!renderer) return;
        renderer->Draw(game->GetScene());
        SavePng(window->ReadPixels(), std::filesystem::path(shotDir) / (name + ".png"), nullptr);
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SceneRenderer> renderer;
    std::string shotDir;
    std::unique_ptr<test::HeadlessGame> game;
    WindowEvents events;
};

TEST_P(WindowAgainstSimulateTest, TheSameAnswersGiveTheSameMessagesAndThePassesAreNamed) {
    const SeededRun& run = GetParam();
    SimulationOptions options;
    options.scene = run.scene;
    options.seed = run.seed;
    options.human = true;
    options.log = true;
    std::ostringstream told;
    const SimulationResult simulated = RunSimulation(options, told);
    ASSERT_TRUE(simulated.ok) << simulated.error;
    // The simulated game's traffic up to its result, and the own seat's answers in order.
    std::vector<std::string> expected;
    std::deque<std::string> answers;
    for (const std::string& line : Lines(told.str())) {
        if (line.empty() || line[0] == '#') continue;
        expected.push_back(line);
        for (const char* answer : {"< 52 ", "< 53 ", "< 57 "})
            if (line.rfind(answer, 0) == 0) answers.push_back(line);
        if (line.rfind("> 18 ", 0) == 0) break;
    }
    ASSERT_FALSE(answers.empty());

    GameSessionOptions session;
    session.seed = run.seed;
    session.sceneName = run.sceneName;
    session.dialogs = true;
    game = std::make_unique<test::HeadlessGame>(session, std::vector<std::pair<const char*, int>>{});
    game->session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
    events.onPointer = [this](const PointerEvent& event) { game->session->OnPointer(event); };
    std::vector<std::string> seen;
    bool ended = false;
    TableScene& table = game->session->Table();
    table.onMessage = [&](int number, const std::string& payload) {
        if (ended) return;
        seen.push_back(Line('>', number, payload));
        ended = number == 18;
    };
    table.onRequest = [&](int number, const std::string& payload) {
        if (!ended) seen.push_back(Line('<', number, payload));
    };

    TableDialogs& dialogs = *game->session->Dialogs();
    TrumpfDialogController& trumpf = dialogs.Trumpf();
    const bool coiffeur = std::string(run.sceneName) == "CoiffeurScene";
    int questions = 0, namedPasses = 0;
    bool rowClicked = false;
    const double end = game->loop.Now() + 20000.0;
    while (!ended && game->loop.Now() < end) {
        const State state = game->Client().CurrentState();
        if (trumpf.Popup().IsSettledOpen() && !answers.empty()) {
            const std::string answer = answers.front();
            if (UiSlider* slider = trumpf.AnsageSlider()) {
                ASSERT_EQ(answer.substr(0, 5), "< 57 ") << "the window asks for an announcement";
                const int points = std::stoi(answer.substr(answer.find(',') + 1));
                const float length = slider->Size().x - slider->Size().y;
                const auto at = [&](float value) {
                    const Vec2 centre = slider->Object().Position().XY();
                    return PixelOfCanvas({centre.x - length / 2 + length * value / slider->Max(), centre.y});
                };
                Drag(at(slider->Value()), at(static_cast<float>(points)));
                ASSERT_EQ(static_cast<int>(slider->Value()), points);
                Click(PixelOfCanvas(trumpf.OkButton()->Object().Position().XY()));
                // Until the last card of the deal has landed the dialog lets the press pass.
                if (!trumpf.Popup().IsSettledOpen()) {
                    answers.pop_front();
                    ++questions;
                }
            } else {
                ASSERT_EQ(answer.substr(0, 5), "< 53 ") << "the window asks for the trump";
                const std::string payload = answer.substr(5);
                const int position = std::stoi(payload);
                const std::string row = payload.substr(payload.find(',') + 1);
                if (!rowClicked) {
                    ++questions;
                    const Spiel& spiel = *table.Board().CurrentSpiel();
                    if (coiffeur) {
                        // Who passed, from the round's own record of the passes (the computer
                        // seats write theirs there), in the order round from the first seat.
                        std::vector<std::string> names;
                        const int first = NextSeat(table.Board().geberPlayer);
                        for (int k = 0; k < 4; ++k) {
                            const int seat = (first + k) % 4;
                            if (seat != 0 && spiel.coiffeurHasGeschoben[seat])
                                names.push_back(table.Board().playerNames[seat]);
                        }
                        const bool forced = spiel.coiffeurHasGeschoben[0];
                        const std::string header = trumpf.Header().Text();
                        const TextElement& passes = *trumpf.PassesText();
                        const std::string stateLine = game->session->Labels().StateText().Text();
                        bool rowsLeft = false;
                        for (int i = 0; i < TrumpfDialogController::PASS_POSITION; ++i)
                            rowsLeft = rowsLeft || trumpf.Sign(i).IsShown();
                        EXPECT_EQ(header, forced && rowsLeft ? "Forced - Choose the trump" : "Choose the trump")
                            << "question " << questions;
                        if (names.empty()) {
                            EXPECT_FALSE(passes.IsActive()) << "question " << questions << ": " << passes.Text();
                        } else {
                            ++namedPasses;
                            // With no row left the team can only pass the choice on.
                            const std::string says = PassedList(names) + (!rowsLeft ? ""
                                                                          : forced ? " – choose the trump"
                                                                                   : " – choose the trump or pass");
                            EXPECT_TRUE(passes.IsActive()) << "question " << questions;
                            EXPECT_EQ(passes.Text(), says) << "question " << questions;
                            EXPECT_EQ(stateLine, says) << "question " << questions;
                        }
                        EXPECT_EQ(trumpf.SchiebeArrow().IsShown(), !forced || !rowsLeft);
                    }
                    Shot(std::string(run.scene) + "-question-" + std::to_string(questions));
                }
                const bool rowFirst = (row == "7" || row == "8") && !rowClicked;
                ClickSign(rowFirst ? (row == "7" ? 6 : 7) : position);
                if (!trumpf.Popup().IsSettledOpen()) {
                    rowClicked = rowFirst;
                    if (!rowFirst) answers.pop_front();
                }
            }
        } else if (state == State::PlayingHumanCard && !answers.empty()) {
            const std::string answer = answers.front();
            ASSERT_EQ(answer.substr(0, 5), "< 52 ") << "the window asks for a card";
            const CardId card = *ParseCardName(answer.substr(5, 3));
            const auto at = PressPointOf(card);
            if (at) {
                const Vec2 from = PixelOfWorld(*at);
                Drag(from, {from.x, from.y - 90});
                if (game->Client().CurrentState() != State::PlayingHumanCard) answers.pop_front();
            }
        } else if (state == State::WaitingForTouch && !dialogs.AnyOpen()) {
            Click(PixelOfWorld(table.Cards().Geometry().carpetCenter.XY()));
        } else if (state == State::WaitingForTouch && dialogs.Spiel().Popup().IsSettledOpen()) {
            Click(PixelOfCanvas(dialogs.Spiel().Popup().Object().Position().XY()));
        }
        game->loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
    }
    ASSERT_TRUE(ended) << "the game did not end; state " << StateName(game->Client().CurrentState()) << ", "
                       << answers.size() << " answers left";
    EXPECT_TRUE(answers.empty());
    EXPECT_GT(questions, 0);
    if (coiffeur) EXPECT_GT(namedPasses, 0);
    ASSERT_EQ(seen.size(), expected.size());
    EXPECT_GT(expected.size(), 500u) << "a whole game";
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(seen[i], expected[i]) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Variants, WindowAgainstSimulateTest,
                         testing::Values(SeededRun{"schieber", "SchieberScene", 5}, SeededRun{"coiffeur", "CoiffeurScene", 5},
                                         SeededRun{"differenzler", "DifferenzlerScene", 5}),
                         [](const testing::TestParamInfo<SeededRun>& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace varnok
