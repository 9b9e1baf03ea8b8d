// Every dialog's texts in German, English and French fit their boxes, and every dialog lies in
// the window, at 1280 x 720, at the smallest window and at other shapes.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "DialogDriver.h"
#include "GameTestSupport.h"
#include "dialogs/EndDialogController.h"
#include "dialogs/GameMessageBoxController.h"
#include "dialogs/QuestionDialogController.h"
#include "dialogs/SpielDialogController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiSlider.h"

namespace varnok {
namespace {

// Plays a game in each scene and language and holds every dialog it meets against two rules: texts
// stay within their room, and the panel stays in the window. PlayThrough supplies the dialogs and
// ExpectFits checks them, taking the session through these sizes while the dialog is open and
// setting the usual test size again afterwards, so that play goes on unchanged. The quit question
// and the message box are opened directly once the game is over. A separate test with an overlong
// name allows smaller or shortened text but still no overflow.
struct WindowSize {
    int width, height;
};
// The design size, the smallest supported window, a 10:7 one and a portrait one.
constexpr WindowSize SIZES[] = {{1280, 720}, {UiLook::SMALLEST_WINDOW_WIDTH, UiLook::SMALLEST_WINDOW_HEIGHT}, {1000, 700}, {720, 1280}};

// The pop-up's drawn rectangle in canvas pixels, at full size.
Rect PanelRect(const DialogPanel& panel) {
    // The position is the centre of the pop-up, and both it and the size are in canvas pixels like
    // the visible rectangle.
    const Vec2 centre = panel.Popup().Object().Position().XY();
    const Vec2 size = panel.Popup().Size();
    const float edge = UiLook::EDGE_WIDTH;
    // The edge lies wholly outside the size. A pop-up 400 wide at x = 0 with an edge of 4 reaches
    // from -204 to 204.
    return {centre.x - size.x / 2 - edge, centre.y - size.y / 2 - edge, centre.x + size.x / 2 + edge,
            centre.y + size.y / 2 + edge};
}

// Every label within its room at the size it was laid out with (no shrinking was needed), and
// the panel inside the window at every size.
void ExpectFits(test::HeadlessGame& game, const DialogPanel& panel, const std::string& what, bool atDesignSize) {
    // Counts the labels really checked, so that a dialog without visible text fails instead of
    // passing unseen.
    int texts = 0;
    for (const DialogLabel& label : panel.Labels()) {
        // Hidden and empty labels take no room and carry no text to judge.
        if (!label.text->IsActive() || label.text->Text().empty()) continue;
        ++texts;
        // The width is measured on the text as it is laid out now, before the window sizes are
        // changed below.
        EXPECT_LE(label.text->GetWidth(), label.room) << what << ": \"" << label.text->Text() << "\"";
        // The text element can draw smaller to stay in its room, so the width alone would not
        // reveal a text that is too long. An unchanged font size does.
        if (atDesignSize)
            EXPECT_EQ(label.text->EffectiveFontSize(), label.fontSize)
                << what << ": \"" << label.text->Text() << "\" had to be drawn smaller";
        // These three bytes are the UTF-8 ellipsis, the mark of a text that was cut short.
        EXPECT_EQ(label.text->Text().find("\xE2\x80\xA6"), std::string::npos) << what << ": " << label.text->Text();
    }
    EXPECT_GT(texts, 0) << what;
    UiLayer& layer = *game.session->Ui();
    for (const WindowSize& size : SIZES) {
        // The same open dialog is carried through each size, so this also tests that a resize
        // moves or scales it properly.
        game.session->SetPixelSize(size.width, size.height);
        const Rect visible = layer.VisibleRect();
        // Read again after the resize, because the panel's place may depend on the window's shape.
        const Rect rect = PanelRect(panel);
        // Both rectangles are upright, so two opposite corners inside are enough.
        EXPECT_TRUE(visible.Contains({rect.xMin, rect.yMin}) && visible.Contains({rect.xMax, rect.yMax}))
            << what << " at " << size.width << "x" << size.height;
    }
    // The callback runs in the middle of a game, which must go on at the size the pointer helpers
    // work with.
    game.session->SetPixelSize(test::PIXEL_WIDTH, test::PIXEL_HEIGHT);
}

// One game to play: its scene, the settings stored before it starts, and the number of dialog
// kinds it must show.
struct Variant {
    const char* scene;
    std::vector<std::pair<const char*, int>> settings;
    int dialogs;  // how many kinds of dialog a person sees in one game
};

class DialogTextsTest : public testing::TestWithParam<int> {};

TEST_P(DialogTextsTest, EveryDialogsTextsFitAndEveryDialogLiesInTheWindow) {
    const int language = GetParam();
    const Variant variants[] = {{"SchieberScene", {{"TargetPoints", 300}}, 4},
                                {"CoiffeurScene", {}, 3},
                                {"DifferenzlerScene", {{"TargetGames", 2}}, 4}};
    // Each variant gets its own game and preferences, so no setting carries over to the next
    // scene.
    for (const Variant& variant : variants) {
        GameSessionOptions options;
        options.seed = 17;
        options.sceneName = variant.scene;
        options.dialogs = true;
        test::HeadlessGame game(options, variant.settings, language);
        const std::string where = std::string(variant.scene) + " in " + game.texts.Code();
        // A set, because a kind such as the round's result may come up several times in a game and
        // counts once.
        std::set<std::string> kinds;
        test::PlayThrough(game, [&](const DialogPanel& panel, const char* what) {
            kinds.insert(what);
            // Each appearance is checked, not only the first of its kind, as names and points in
            // the texts change from round to round.
            ExpectFits(game, panel, where + ", " + what, true);
        });
        // The number must match exactly: a dialog that no longer appears fails, and so does a new
        // one not yet entered in the table.
        EXPECT_EQ(static_cast<int>(kinds.size()), variant.dialogs) << where;
        TableDialogs& dialogs = *game.session->Dialogs();
        // The dialog left from the end of the game is hidden and given a second to close before
        // the next one opens.
        dialogs.NewGame().Hide();
        game.loop.Advance(1.0);
        dialogs.AskToQuit();
        // Only the quit question's own labels are measured here, with the same rules as for the
        // dialogs met in play.
        ExpectFits(game, dialogs.Quit(), where + ", quit question", true);
        dialogs.Quit().Hide();
        game.loop.Advance(1.0);
        // The file path is one long piece without spaces, the hardest kind of text to fit into the
        // box's width.
        game.session->ShowProblems(game.texts.Get("problemTitle"),
                                   game.texts.Get("preferencesUnreadable") + "\n" +
                                       "/home/someone/.local/share/varnok/preferences.json.unreadable-1798196876");
        ExpectFits(game, dialogs.MessageBox(), where + ", message box", true);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTextsTest, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "German" : info.param == 2 ? "English" : "French");
                         });

// Uses a name far wider than its place. Here a smaller font or an ellipsis is the right outcome,
// so ExpectFits, which forbids both, is not used.
TEST(DialogTextsLongNameTest, ALongNameIsDrawnSmallerOrCutButNeverOverflows) {
    GameSessionOptions options;
    options.seed = 17;
    options.dialogs = true;
    test::HeadlessGame game(options, {{"TargetPoints", 300}}, 1);
    game.preferences.SetString("MyName", "Maximiliane-Anneliese Müller-Lüdenscheidt");
    // The name reaches the board with the first game's names.
    game.session->Table().Board().playerNames[0] = "Maximiliane-Anneliese Müller-Lüdenscheidt";
    TableDialogs& dialogs = *game.session->Dialogs();
    bool checked = false;
    test::PlayThrough(game, [&](const DialogPanel& panel, const char* what) {
        // Compared by address, which picks out exactly these two dialog objects whatever they are
        // called in the callback.
        if (&panel != &dialogs.Spiel() && &panel != &dialogs.End()) return;
        checked = true;
        for (const DialogLabel& label : panel.Labels())
            EXPECT_LE(label.text->GetWidth(), label.room) << what << ": " << label.text->Text();
    });
    // Guards against a game in which neither dialog came up and no width was compared.
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace varnok
