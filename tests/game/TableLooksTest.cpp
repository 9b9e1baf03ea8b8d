// Small things a person reads at the table and in the menu: the round's title, one pass sign
// in every variant, names readable on the felt, and no button that cannot be pressed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <string>

#include "DialogDriver.h"
#include "GameTestSupport.h"
#include "app/game/CarpetLabels.h"
#include "app/game/TablePictures.h"
#include "dialogs/SpielDialogController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "menu/AdController.h"
#include "menu/MenuGameController.h"
#include "menu/MenuScene.h"
#include "menu/SettingsDialog.h"
#include "platform/DataDir.h"
#include "scene/TextElement.h"
#include "ui/UiButton.h"
#include "ui/UiPopup.h"

namespace varnok {
namespace {

std::unique_ptr<test::HeadlessGame> Game(const char* scene, std::uint64_t seed) {
    GameSessionOptions options;
    options.seed = seed;
    options.sceneName = scene;
    options.dialogs = true;
    return std::make_unique<test::HeadlessGame>(options, std::vector<std::pair<const char*, int>>{{"AutoResume", 0}});
}

TEST(TableLooksTest, TheRoundsTitleNamesTrumpAndFactorWithoutAStraySpace) {
    auto game = Game("SchieberScene", 5);
    SpielDialogController& spiel = game->session->Dialogs()->Spiel();
    int rounds = 0;
    test::PlayThrough(*game, [&](const DialogPanel& panel, const char*) {
        if (&panel != &spiel) return;
        ++rounds;
        const ScoreBoardModel& board = game->session->Table().Board();
        const Spiel& round = *board.CurrentSpiel();
        const std::string trump = round.GetTrumpfColorAsText(board.cardType, game->texts);
        EXPECT_EQ(spiel.Header().Text(), game->texts.Get("round") + " " + std::to_string(board.spiele.size()) + " (" +
                                             trump + ", " + std::to_string(round.trumpfFactor) + "x)");
    });
    EXPECT_GT(rounds, 0);
}

// The pass sign of the trump dialog is the same picture, the same way round, at both tables.
TEST(TableLooksTest, ThePassSignLooksTheSameInSchieberAndCoiffeur) {
    std::vector<std::pair<int, float>> looks;
    for (const char* scene : {"SchieberScene", "CoiffeurScene"}) {
        SCOPED_TRACE(scene);
        auto game = Game(scene, 5);
        TrumpfDialogController& trumpf = game->session->Dialogs()->Trumpf();
        ASSERT_TRUE(game->loop.AdvanceUntil(
            [&] {
                if (trumpf.Popup().IsSettledOpen() && trumpf.SchiebeArrow().IsShown()) return true;
                if (trumpf.Popup().IsSettledOpen()) {
                    test::StepOwnSeat(*game, test::SignChoice::FirstOpen);
                } else if (game->Client().CurrentState() == State::PlayingHumanCard) {
                    test::StepOwnSeat(*game, test::SignChoice::FirstOpen);
                } else if (game->Client().CurrentState() == State::WaitingForTouch &&
                           game->session->Table().HintButton().CardsAtRest()) {
                    game->Client().ScreenTouched();
                }
                return false;
            },
            3000.0));
        const SceneObject& picture = trumpf.SchiebeArrow().PictureObject();
        looks.emplace_back(picture.GetPicture().index, picture.Turn());
    }
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_EQ(looks[0].first, looks[1].first);
    EXPECT_NEAR(looks[0].second, looks[1].second, 1e-3);
}

double Luminance(const Color& c) {
    auto channel = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The names' marks (trump chooser yellow, Coiffeur announcer red) against the felt: at least the
// contrast large text needs (3 : 1).
TEST(TableLooksTest, EveryNameColourReadsOnTheFelt) {
    const double felt = Luminance(TablePictures::FELT);
    for (const Color& colour : {Colors::WHITE, Colors::YELLOW, CarpetLabels::ANNOUNCER_RED}) {
        const double contrast = (Luminance(colour) + 0.05) / (felt + 0.05);
        EXPECT_GE(contrast, 3.0) << colour.r << "," << colour.g << "," << colour.b;
    }
    // Still a red: a person tells it from the yellow and the white.
    EXPECT_GT(CarpetLabels::ANNOUNCER_RED.r, CarpetLabels::ANNOUNCER_RED.g + 0.3f);
}

// Sign-in does not exist yet: the settings offer no button for it, only the sentence that says so.
TEST(TableLooksTest, TheSettingsOfferNoSignInButtonThatCannotBePressed) {
    FrameLoop loop;
    Preferences preferences;
    Localisation texts;
    texts.Load(2);
    AdController ads;
    MenuScene menu(loop, preferences, texts, ads);
    menu.Controller().Settings().Show();
    loop.Advance(1.0);
    bool toldWhy = false;
    menu.GetScene().ForEach([&](SceneObject& object) {
        EXPECT_NE(object.Name(), "LoginButton");
        if (auto* text = dynamic_cast<TextElement*>(&object)) {
            EXPECT_EQ(text->Text().find("Facebook"), std::string::npos) << text->Text();
            toldWhy |= text->Text() == texts.Get("SignInNotBuilt") && text->IsActive();
        }
    });
    EXPECT_TRUE(toldWhy);
}

// The French texts speak to the player in one form: "tu", as the dialogs do, in the help too.
TEST(TableLooksTest, TheFrenchTextsSayTuEverywhere) {
    std::ifstream file(ResourceDir() / "lang" / "fr.txt");
    ASSERT_TRUE(file);
    const std::regex formal(R"((^|[^\w])([Vv]ous|[Vv]otre|[Vv]os|\w+ez)([^\w]|$))");
    std::string line;
    int lines = 0;
    while (std::getline(file, line)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || line[0] == '#') continue;
        ++lines;
        const std::string value = line.substr(eq + 1);
        std::smatch found;
        for (auto at = value.cbegin(); std::regex_search(at, value.cend(), found, formal); at = found[2].second) {
            const std::string word = found[2].str();
            // French words ending in -ez that are no verbs.
            if (word == "chez" || word == "assez" || word == "nez") continue;
            ADD_FAILURE() << line.substr(0, eq) << ": \"" << word << "\"";
        }
    }
    EXPECT_GT(lines, 100);
}

}  // namespace
}  // namespace varnok
