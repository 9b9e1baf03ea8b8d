// The own card in a real window, played by drag and by keyboard: it leaves the hand at once and
// the trick's marks (losing tints, the winner on top, the trick points and the trump counter)
// show at once what the authority's relay of the card then records, so the relay changes nothing
// on screen. With VARNOK_SHOT_DIR set, the take-off, the flight and the landing are saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../render/XvfbDisplay.h"
#include "DialogDriver.h"
#include "GameTestSupport.h"
#include "app/game/TableKeys.h"
#include "app/game/TablePictures.h"
#include "render/ImageFiles.h"
#include "render/SceneRenderer.h"
#include "render/UiPictures.h"
#include "scene/TextElement.h"

namespace varnok {
namespace {

// What the table shows of a trick: each card's tint and layer, and every counter's text.
struct TrickLook {
    std::vector<std::pair<Color, int>> cards;
    std::map<std::string, std::string> counters;
    bool operator==(const TrickLook&) const = default;
};

void PrintTo(const TrickLook& look, std::ostream* out) {
    for (const auto& [tint, order] : look.cards)
        *out << "(" << tint.r << " " << tint.g << " " << tint.b << " " << tint.a << " @" << order << ") ";
    for (const auto& [name, text] : look.counters) *out << name << "=\"" << text << "\" ";
}

class OwnCardFlightWindowTest : public test::XvfbSuite<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        std::string error;
        window = SdlWindow::Open(test::TestWindowOptions(), &error);
        ASSERT_TRUE(window) << error;
        renderer = std::make_unique<SceneRenderer>(window->Renderer());
        TablePictures::Install(*renderer);
        UiPictures::Install(*renderer);
        renderer->SetImmediateCardScaling(true);
    }

    void Shot(test::HeadlessGame& game, const std::string& name) {
        renderer->Draw(game.GetScene());
        const RgbaImage image = window->ReadPixels();
        if (const char* dir = std::getenv("VARNOK_SHOT_DIR"); dir && *dir)
            SavePng(image, std::filesystem::path(dir) / (name + ".png"), nullptr);
    }

    static TrickLook Look(test::HeadlessGame& game, const std::vector<CardId>& cards) {
        TrickLook look;
        for (CardId id : cards) {
            const SceneObject& object = game.Object(id);
            look.cards.emplace_back(object.Tint(), object.SortingOrder());
        }
        game.GetScene().ForEach([&](SceneObject& object) {
            if (object.Name().find("Counter") == std::string::npos) return;
            if (const TextElement* text = object.AsText())
                look.counters[std::string(object.Parent() ? object.Parent()->Name() + "/" : "") + object.Name()] =
                    text->Text();
        });
        return look;
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SceneRenderer> renderer;
};

TEST_P(OwnCardFlightWindowTest, TheCardLeavesAtOnceAndItsRelayChangesNothingOnScreen) {
    const bool byKeyboard = GetParam();
    const std::string how = byKeyboard ? "keyboard" : "drag";
    GameSessionOptions options;
    options.seed = 11;
    options.dialogs = true;
    test::HeadlessGame game(options, {{"ShowWinnerCard", 1}, {"ShowTickPoints", 1}, {"ShowTrumpfCounter", 1}});
    game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
    // The own turn with two cards or more on the table, so the new card changes the marks.
    const auto stich = [&]() -> const Stich* {
        const Spiel* spiel = game.Client().ScoreBoard().CurrentSpiel();
        return spiel ? spiel->CurrentStich() : nullptr;
    };
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] {
            const State state = game.Client().CurrentState();
            if (state == State::PlayingHumanCard && stich() && stich()->cards.size() >= 2) return true;
            if (test::StepOwnSeat(game, test::SignChoice::FirstOpen)) return false;
            if (state == State::WaitingForTouch) game.Client().ScreenTouched();
            return false;
        },
        600.0));
    std::vector<CardId> trick;
    for (const Card* card : stich()->cards) trick.push_back(card->id);
    const std::vector<CardId> cards = game.PressableCards();
    ASSERT_FALSE(cards.empty());
    Shot(game, "own-card-" + how + "-0-before");

    CardId played = cards.front();
    if (byKeyboard) {
        ASSERT_TRUE(game.session->OnKey(UiKey::Right));
        ASSERT_TRUE(game.session->Keys()->Picked());
        played = *game.session->Keys()->Picked();
        ASSERT_TRUE(game.session->OnKey(UiKey::Enter));
    } else {
        game.DragCard(played, 80.0f);
    }
    trick.push_back(played);
    // The table as the relay has left it: seen by the next message the authority sends on the
    // receipt that answers the relay, before the table takes that one.
    std::optional<TrickLook> afterRelay;
    game.session->Table().onMessage = [&](int, const std::string&) {
        if (!afterRelay && game.InTrick(played)) afterRelay = Look(game, trick);
    };
    // At once: out of the fan and on its way, the trick drawn as it will be.
    ASSERT_TRUE(game.LeftTheFan(played));
    ASSERT_FALSE(game.InTrick(played));
    const TrickLook atTakeOff = Look(game, trick);
    Shot(game, "own-card-" + how + "-1-take-off");
    game.Frames(3);
    Shot(game, "own-card-" + how + "-2-flight");
    ASSERT_TRUE(game.loop.AdvanceUntil([&] { return game.InTrick(played); }, 5.0));
    // The relay came with the landing: the hand let the card go, the trick holds it, and the
    // marks are the ones shown since the take-off.
    ASSERT_TRUE(afterRelay);
    EXPECT_EQ(*afterRelay, atTakeOff);
    EXPECT_TRUE(game.LeftTheFan(played));
    Shot(game, "own-card-" + how + "-3-landed");
}

INSTANTIATE_TEST_SUITE_P(DragOrKeyboard, OwnCardFlightWindowTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Keyboard" : "Drag"; });

}  // namespace
}  // namespace varnok
