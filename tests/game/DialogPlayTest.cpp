// A person plays whole games of every variant in a real window: every decision by SDL mouse
// events on the dialogs, every result seen, checked against the game's own messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../render/XvfbDisplay.h"
#include "GameTestSupport.h"
#include "dialogs/EndDialogController.h"
#include "dialogs/QuestionDialogController.h"
#include "dialogs/SpielDialogController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "authority/MessageTable.h"
#include "scoring/ScoreBoardModel.h"
#include "ui/UiLayer.h"

namespace varnok {
namespace {

// What the person chose and saw, from the messages and requests passing the table.
struct GameRecord {
    std::vector<std::string> trumpfRequests;  // payloads of request 53
    std::vector<std::string> ansageRequests;  // payloads of request 57
    int rounds = 0;                            // message 15
    int spielDialogsSeen = 0;
    int endDialogsSeen = 0;
    int newGames = 0;   // message 25
    int dealsAfterNewGame = 0;
    std::vector<std::string> trumpfHeaders;
    // Every message and request number in the order they passed the table.
    std::vector<int> messages;
    std::vector<int> requests;
};

class WindowPlayer {
public:
    WindowPlayer(SdlWindow& window, test::HeadlessGame& game) : window(window), game(game) {
        events.onPointer = [this](const PointerEvent& event) { this->game.session->OnPointer(event); };
        TableScene& table = game.session->Table();
        table.onRequest = [this](int number, const std::string& payload) {
            if (number == 53) record.trumpfRequests.push_back(payload);
            if (number == 57) record.ansageRequests.push_back(payload);
            record.requests.push_back(number);
            record.messages.push_back(-number);
        };
        table.onMessage = [this](int number, const std::string&) {
            record.messages.push_back(number);
            if (number == 15) ++record.rounds;
            if (number == 25) ++record.newGames;
            if (number == 0 && record.newGames > 0) ++record.dealsAfterNewGame;
        };
    }

    // SDL's pixel of a canvas point.
    Vec2 PixelOfCanvas(Vec2 canvas) const {
        const Scene& scene = game.GetScene();
        const int w = window.PixelWidth(), h = window.PixelHeight();
        const Vec2 screen = scene.Canvas().CanvasToScreen(canvas, w, h);
        return {screen.x, static_cast<float>(h) - screen.y};
    }
    Vec2 PixelOf(const UiWidget& widget) const { return PixelOfCanvas(widget.Object().Position().XY()); }
    Vec2 PixelOfWorld(Vec2 world) const {
        const Vec2 screen = game.GetScene().Camera().WorldToScreen(world);
        return {screen.x, static_cast<float>(window.PixelHeight()) - screen.y};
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
    void Click(Vec2 pixel) {
        Push(SDL_MOUSEBUTTONDOWN, pixel);
        Push(SDL_MOUSEBUTTONUP, pixel);
        window.PumpEvents(game.GetScene(), events);
    }
    void Drag(Vec2 from, Vec2 to) {
        Push(SDL_MOUSEBUTTONDOWN, from);
        Push(SDL_MOUSEMOTION, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        Push(SDL_MOUSEMOTION, to);
        Push(SDL_MOUSEBUTTONUP, to);
        window.PumpEvents(game.GetScene(), events);
    }

    // Plays until the new-game question has been answered with yes and the next game is dealt.
    // `chooseTrumpf` picks the sign to click among the shown ones.
    bool PlayOneGame(const std::function<int(TrumpfDialogController&)>& chooseTrumpf, int ansage, double maxSeconds) {
        TableDialogs& dialogs = *game.session->Dialogs();
        const double end = game.loop.Now() + maxSeconds;
        bool spielSeen = false, endSeen = false;
        while (game.loop.Now() < end) {
            if (record.dealsAfterNewGame > 0) return true;
            TrumpfDialogController& trumpf = dialogs.Trumpf();
            const State state = game.Client().CurrentState();
            if (!dialogs.Spiel().IsShowing()) spielSeen = false;
            if (!dialogs.End().IsShowing()) endSeen = false;
            if (trumpf.Popup().IsSettledOpen()) {
                record.trumpfHeaders.push_back(trumpf.Header().Text());
                if (UiSlider* slider = trumpf.AnsageSlider()) {
                    // Drag the knob from its place to the announcement's place on the track.
                    const float length = slider->Size().x - slider->Size().y;
                    const auto at = [&](float value) {
                        const Vec2 centre = slider->Object().Position().XY();
                        return PixelOfCanvas({centre.x - length / 2 + length * value / slider->Max(), centre.y});
                    };
                    Drag(at(slider->Value()), at(static_cast<float>(ansage)));
                    Click(PixelOf(*trumpf.OkButton()));
                } else {
                    Click(PixelOf(trumpf.Sign(chooseTrumpf(trumpf))));
                }
            } else if (dialogs.NewGame().Popup().IsSettledOpen()) {
                Click(PixelOf(dialogs.NewGame().LeftButton()));
            } else if (dialogs.End().Popup().IsSettledOpen()) {
                if (!endSeen) ++record.endDialogsSeen;
                endSeen = true;
                UiButton* right = dialogs.End().RightButton();
                if (playOnAfterTarget && right && right->IsShown()) {
                    Click(PixelOf(*right));
                    ++playedOn;
                } else if (dialogs.End().HasLeftButton()) Click(PixelOf(*dialogs.End().LeftButton()));
                else if (state == State::WaitingForTouch) Click(PixelOf(dialogs.End().Popup()));
            } else if (dialogs.Spiel().Popup().IsSettledOpen()) {
                if (!spielSeen) ++record.spielDialogsSeen;
                spielSeen = true;
                if (state == State::WaitingForTouch) Click(PixelOf(dialogs.Spiel().Popup()));
            } else if (state == State::PlayingHumanCard) {
                const std::vector<CardId> cards = game.PressableCards();
                if (!cards.empty()) {
                    const Vec2 from = PixelOfWorld(game.Object(cards.front()).Position().XY());
                    Drag(from, {from.x, from.y - 90});
                }
            } else if (state == State::WaitingForTouch && !dialogs.AnyOpen()) {
                Click(PixelOfWorld(game.session->Table().Cards().Geometry().carpetCenter.XY()));
            }
            game.loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
        }
        return false;
    }

    SdlWindow& window;
    test::HeadlessGame& game;
    WindowEvents events;
    GameRecord record;
    // The end dialog's right button is clicked where it is offered.
    bool playOnAfterTarget = false;
    int playedOn = 0;
};

class DialogPlayTest : public test::XvfbSuite<> {
protected:
    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        std::string error;
        window = SdlWindow::Open(test::TestWindowOptions(), &error);
        ASSERT_TRUE(window) << error;
    }
    std::unique_ptr<test::HeadlessGame> Game(const char* scene, std::uint64_t seed,
                                             std::vector<std::pair<const char*, int>> settings) {
        GameSessionOptions options;
        options.seed = seed;
        options.sceneName = scene;
        options.dialogs = true;
        auto game = std::make_unique<test::HeadlessGame>(options, std::move(settings));
        game->session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
        return game;
    }

    std::unique_ptr<SdlWindow> window;
};

// The first field of a trump request: the sign's position.
int PositionOf(const std::string& payload) { return std::stoi(payload.substr(0, payload.find(','))); }

TEST_F(DialogPlayTest, SchieberWithAPassTheRoundDialogsAndANewGameFromTheEndDialog) {
    auto game = Game("SchieberScene", 21, {{"TargetPoints", 400}});
    WindowPlayer player(*window, *game);
    int offeredPass = 0;
    std::vector<int> clicked;
    const bool played = player.PlayOneGame(
        [&](TrumpfDialogController& dialog) {
            // Pass the first time it is offered, else the first sign shown.
            int choice = -1;
            if (dialog.SchiebeArrow().IsShown() && offeredPass++ == 0) choice = TrumpfDialogController::PASS_POSITION;
            for (int i = 0; choice < 0 && i < TrumpfDialogController::PASS_POSITION; ++i)
                if (dialog.Sign(i).IsShown()) choice = i;
            clicked.push_back(choice);
            return choice;
        },
        0, 3000.0);
    ASSERT_TRUE(played) << StateName(game->Client().CurrentState());
    const GameRecord& record = player.record;
    // Every click on a sign reached the authority as that sign's position, the pass included.
    ASSERT_FALSE(clicked.empty());
    ASSERT_EQ(record.trumpfRequests.size(), clicked.size());
    for (std::size_t i = 0; i < clicked.size(); ++i) EXPECT_EQ(PositionOf(record.trumpfRequests[i]), clicked[i]);
    EXPECT_GE(offeredPass, 1);
    EXPECT_EQ(clicked.front(), TrumpfDialogController::PASS_POSITION);
    // Every round's result was shown, then the game's; the end dialog's OK and a touch led to
    // the new-game question, whose yes dealt the next game.
    EXPECT_GE(record.rounds, 2);
    EXPECT_EQ(record.spielDialogsSeen, record.rounds);
    EXPECT_EQ(record.endDialogsSeen, 1);
    EXPECT_EQ(record.newGames, 1);
    EXPECT_GT(record.dealsAfterNewGame, 0);
}

TEST_F(DialogPlayTest, TheEndDialogsRightButtonPlaysTheRoundToItsEndThenANewGameFollows) {
    // 100 points are reached in the middle of the first round.
    auto game = Game("SchieberScene", 4, {{"TargetPoints", 100}});
    WindowPlayer player(*window, *game);
    player.playOnAfterTarget = true;
    const bool played = player.PlayOneGame(
        [](TrumpfDialogController& dialog) {
            for (int i = 0; i < TrumpfDialogController::PASS_POSITION; ++i)
                if (dialog.Sign(i).IsShown()) return i;
            return TrumpfDialogController::PASS_POSITION;
        },
        0, 3000.0);
    ASSERT_TRUE(played) << StateName(game->Client().CurrentState());
    ASSERT_EQ(player.playedOn, 1);
    const std::vector<int>& m = player.record.messages;
    const auto at = [&](int number, std::size_t from) { return std::find(m.begin() + from, m.end(), number) - m.begin(); };
    // The game's result, the person's play-on request, the authority's 17, then the rest of the
    // round: its tricks up to nine, its result and, on the touch, a new game, not a new round.
    const std::size_t end = at(18, 0), playOn = at(-static_cast<int>(MessageType::PlayOn), end);
    ASSERT_LT(end, m.size());
    ASSERT_LT(playOn, m.size());
    const std::size_t seventeen = at(17, playOn), result = at(15, playOn), next = at(25, playOn);
    ASSERT_LT(seventeen, m.size());
    ASSERT_LT(result, m.size());
    ASSERT_LT(next, m.size());
    EXPECT_LT(result, next);
    EXPECT_EQ(at(16, playOn), m.size()) << "no next round";
    int tricksBefore = 0, tricksAfter = 0;
    for (std::size_t i = 0; i < result; ++i) (i < end ? tricksBefore : tricksAfter) += m[i] == 8;
    EXPECT_GT(tricksBefore, 0);
    EXPECT_LT(tricksBefore, 9);
    EXPECT_EQ(tricksBefore + tricksAfter, 9);
    EXPECT_EQ(std::count(m.begin(), m.end(), 18), 1) << "the game's result was shown once";
    EXPECT_EQ(player.record.rounds, 1);
    EXPECT_EQ(player.record.spielDialogsSeen, 1);
    EXPECT_GT(player.record.dealsAfterNewGame, 0);
}

TEST_F(DialogPlayTest, CoiffeurChoosesAFreeRowThenItsModeAndPlaysAllSixteenRounds) {
    auto game = Game("CoiffeurScene", 5, {});
    WindowPlayer player(*window, *game);
    bool rowTaken = false;
    int rowChoices = 0;
    const bool played = player.PlayOneGame(
        [&](TrumpfDialogController& dialog) {
            // Take row 8 (position 7) the first time it is open, then the mode it asks for.
            if (!rowTaken && dialog.Sign(7).IsShown() && dialog.Sign(7).Text() == "8x") {
                rowTaken = true;
                ++rowChoices;
                return 7;
            }
            for (int i = 0; i < TrumpfDialogController::PASS_POSITION; ++i)
                if (dialog.Sign(i).IsShown()) return i;
            return TrumpfDialogController::PASS_POSITION;
        },
        0, 6000.0);
    ASSERT_TRUE(played) << StateName(game->Client().CurrentState());
    const GameRecord& record = player.record;
    EXPECT_EQ(record.rounds, 16);
    EXPECT_EQ(record.spielDialogsSeen, 0);  // the Coiffeur table shows its rows on the board
    EXPECT_EQ(record.endDialogsSeen, 1);
    EXPECT_EQ(rowChoices, 1);
    // The row choice asked again and went out with the row digit: "k,8".
    int withRow = 0;
    for (const std::string& payload : record.trumpfRequests)
        if (payload.size() > 2 && payload.substr(payload.size() - 2) == ",8") ++withRow;
    EXPECT_EQ(withRow, 1);
    EXPECT_GT(record.dealsAfterNewGame, 0);
}

TEST_F(DialogPlayTest, DifferenzlerAnnouncesByTheSliderAndSeesEveryRound) {
    auto game = Game("DifferenzlerScene", 9, {{"TargetGames", 3}});
    WindowPlayer player(*window, *game);
    const bool played = player.PlayOneGame([](TrumpfDialogController&) { return 0; }, 63, 3000.0);
    ASSERT_TRUE(played) << StateName(game->Client().CurrentState());
    const GameRecord& record = player.record;
    ASSERT_EQ(record.ansageRequests.size(), 3u);
    // The slider was dragged from 40 to 63; each announcement went out as seat 0's 63.
    for (const std::string& payload : record.ansageRequests) EXPECT_EQ(payload, "0,63");
    EXPECT_EQ(record.rounds, 3);
    EXPECT_EQ(record.spielDialogsSeen, 3);
    EXPECT_EQ(record.endDialogsSeen, 1);
    for (const std::string& header : record.trumpfHeaders) EXPECT_EQ(header, "How many points will you make?");
}

}  // namespace
}  // namespace varnok
