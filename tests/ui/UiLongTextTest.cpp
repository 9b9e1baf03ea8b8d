// Texts longer than their room: the lines a list breaks them into, and a field that scrolls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/FrameLoop.h"
#include "scene/Scene.h"
#include "scene/TextElement.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiScrollList.h"
#include "ui/UiTextField.h"

namespace varnok {
namespace {

class UiLongTextTest : public testing::Test {
protected:
    UiLongTextTest() {
        scene.Canvas().SetReferenceSize(UiLook::REFERENCE_WIDTH, UiLook::REFERENCE_HEIGHT);
        scene.Camera().SetPixelSize(1280, 720);
    }
    float Width(const std::string& text) {
        TextElement& probe = scene.CreateText("Probe", nullptr);
        probe.SetFontSize(UiLook::SMALL_FONT);
        probe.SetCharacterSize(UiLook::CHARACTER_SIZE);
        probe.SetText(text);
        const float width = probe.GetWidth();
        scene.Destroy(probe);
        return width;
    }
    FrameLoop loop;
    Scene scene;
    UiLayer layer{scene, loop};
};

std::string Joined(const std::vector<std::string>& pieces, const std::string& between) {
    std::string all;
    for (std::size_t i = 0; i < pieces.size(); ++i) all += (i ? between : "") + pieces[i];
    return all;
}

TEST_F(UiLongTextTest, ATextIsBrokenBetweenWordsAndALongWordBetweenWholeCharacters) {
    UiScrollList list(layer, nullptr, "L", {300, 200}, 26, UiLook::SMALL_FONT);
    const float room = 150.0f;
    struct Case {
        const char* what;
        std::string text;
        std::string between;  // what joins the pieces back into the text
        int atLeast;          // pieces
    };
    const std::vector<Case> cases = {
        {"short", "Hoi", " ", 1},
        {"empty", "", " ", 1},
        {"words", "wer gwünnt zahlt es Bier und wer verliert zahlt zwei", " ", 3},
        {"one long word", std::string(60, 'x'), "", 3},
        {"umlauts in a long word", "ä" + std::string(40, 'x') + "öüäöüäöüäöüäöüäöüäöüäöüäöü", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> pieces = list.Wrap(c.text, room);
        EXPECT_GE(static_cast<int>(pieces.size()), c.atLeast);
        EXPECT_EQ(Joined(pieces, c.between), c.text);
        for (const std::string& piece : pieces) {
            EXPECT_LE(Width(piece), room) << piece;
            EXPECT_EQ(UiTextField::Clean(piece), piece) << "a character was cut in two: " << piece;
            if (!c.text.empty()) {
                EXPECT_FALSE(piece.empty());
                EXPECT_NE(piece.front(), ' ') << "a line starts with the blank that parted it";
            }
        }
    }
    // Narrower than one character: one character a line, nothing lost.
    const auto single = list.Wrap("abc", 1.0f);
    EXPECT_EQ(single, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(UiLongTextTest, AScrollingFieldTakesTextBeyondItsWidthAndShowsItsEnd) {
    UiTextField field(layer, nullptr, "F", {200, 44}, 60);
    field.SetScrolls(true);
    layer.Focus(&field);
    const std::string typed = "Grüezi mitenand, wer spielt hüt no eis?";
    layer.OnText(typed);
    EXPECT_EQ(field.Text(), typed) << "nothing is refused for its width";
    const std::string shown = field.TextObject().Text();
    ASSERT_EQ(shown.rfind(UiTextField::ELLIPSIS, 0), 0u) << shown;
    const std::string tail = shown.substr(std::string(UiTextField::ELLIPSIS).size());
    EXPECT_EQ(typed.substr(typed.size() - tail.size()), tail);
    EXPECT_LE(field.TextObject().GetWidth(), 200.0f);
    // Rubbed out until it fits again: the whole text without the ellipsis.
    for (int i = 0; i < 30; ++i) layer.OnKey(UiKey::Backspace);
    EXPECT_EQ(field.Text(), "Grüezi mi");
    EXPECT_EQ(field.TextObject().Text(), field.Text());
    // The character limit still holds.
    field.SetText(std::string(80, 'x'));
    EXPECT_EQ(field.Length(), 60u);
    // A field that does not scroll still stops at its width.
    UiTextField fixed(layer, nullptr, "G", {200, 44}, 60);
    fixed.SetText(typed);
    EXPECT_LT(fixed.Text().size(), typed.size());
    EXPECT_EQ(fixed.TextObject().Text(), fixed.Text());
}

}  // namespace
}  // namespace varnok
