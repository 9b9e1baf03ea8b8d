// The widget kit headless: pointer and keys, focus, pop-up motion, values and typed text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/FrameLoop.h"
#include "scene/Scene.h"
#include "ui/UiButton.h"
#include "ui/UiChoiceList.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiPopup.h"
#include "ui/UiScrollList.h"
#include "ui/UiSlider.h"
#include "ui/UiTextField.h"
#include "ui/UiToggle.h"

namespace varnok {
namespace {

class UiKitTest : public testing::Test {
protected:
    UiKitTest() {
        scene.Canvas().SetReferenceSize(UiLook::REFERENCE_WIDTH, UiLook::REFERENCE_HEIGHT);
        scene.Camera().SetPixelSize(1280, 720);
    }
    // A press and a release at a canvas point.
    bool Click(Vec2 at) {
        const bool taken = layer.OnPointer(UiPointerPhase::Press, -1, at);
        layer.OnPointer(UiPointerPhase::Release, -1, at);
        return taken;
    }
    void Settle() { loop.Advance(UiLook::POPUP_SECONDS + 0.05); }
    static Vec2 CentreOf(const UiWidget& widget) { return widget.Object().Position().XY(); }

    FrameLoop loop;
    Scene scene;
    UiLayer layer{scene, loop};
};

TEST_F(UiKitTest, AButtonClicksOnAPressAndReleaseOnItOnly) {
    UiButton button(layer, nullptr, "B", {200, 60}, "OK");
    button.SetPosition({100, 50});
    int clicks = 0;
    button.onClick = [&](UiButton&) { ++clicks; };
    EXPECT_TRUE(Click({100, 50}));
    EXPECT_EQ(clicks, 1);
    // Released off the button: no click, and the pressed look goes away.
    layer.OnPointer(UiPointerPhase::Press, -1, {100, 50});
    EXPECT_TRUE(button.IsPressed());
    layer.OnPointer(UiPointerPhase::Release, -1, {400, 50});
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(clicks, 1);
    // Beside it: not taken.
    EXPECT_FALSE(Click({210, 50}));
    button.SetEnabled(false);
    EXPECT_FALSE(Click({100, 50}));
    button.Click();
    EXPECT_EQ(clicks, 1);
    button.SetEnabled(true);
    button.Hide();
    EXPECT_FALSE(Click({100, 50}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiKitTest, TabAndArrowsMoveTheFocusEnterPressesAndDisabledOnesAreSkipped) {
    std::string last;
    UiButton a(layer, nullptr, "A", {100, 50}, "A");
    UiButton b(layer, nullptr, "B", {100, 50}, "B");
    UiButton c(layer, nullptr, "C", {100, 50}, "C");
    for (UiButton* button : {&a, &b, &c}) button->onClick = [&](UiButton& it) { last = it.Name(); };
    b.SetEnabled(false);
    EXPECT_TRUE(layer.OnKey(UiKey::Tab));
    EXPECT_EQ(layer.Focused(), &a);
    EXPECT_TRUE(layer.FocusVisible());
    layer.OnKey(UiKey::Right);
    EXPECT_EQ(layer.Focused(), &c);
    layer.OnKey(UiKey::Tab);  // round again
    EXPECT_EQ(layer.Focused(), &a);
    layer.OnKey(UiKey::BackTab);
    EXPECT_EQ(layer.Focused(), &c);
    layer.OnKey(UiKey::Enter);
    EXPECT_EQ(last, "C");
    // Disabling the focused one takes the focus away.
    c.SetEnabled(false);
    EXPECT_EQ(layer.Focused(), nullptr);
}

TEST_F(UiKitTest, APopupTakesNoInputWhileItMovesAndIsGoneOnceClosed) {
    UiPopup popup(layer, "P", {400, 300}, true);
    UiButton inside(layer, &popup.Content(), "In", {120, 50}, "In");
    UiButton outside(layer, nullptr, "Out", {120, 50}, "Out");
    outside.SetPosition({500, 300});
    int in = 0, out = 0;
    inside.onClick = [&](UiButton&) { ++in; };
    outside.onClick = [&](UiButton&) { ++out; };
    popup.Open();
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_FALSE(popup.IsSettledOpen());
    EXPECT_LT(popup.Object().LocalScale().x, 1.0f);
    Click({0, 0});
    EXPECT_EQ(in, 0);  // still growing
    Settle();
    EXPECT_FLOAT_EQ(popup.Object().LocalScale().x, 1.0f);
    Click({0, 0});
    EXPECT_EQ(in, 1);
    // Modal: the button outside takes nothing, and a press beside the pop-up is swallowed.
    EXPECT_TRUE(Click({500, 300}));
    EXPECT_EQ(out, 0);
    int closed = 0;
    popup.Close([&] { ++closed; });
    EXPECT_TRUE(popup.IsClosing());
    Click({0, 0});
    popup.Close([&] { closed += 10; });  // a second close while closing is ignored
    Settle();
    EXPECT_EQ(in, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_FLOAT_EQ(popup.Object().LocalScale().x, 1.0f);
    Click({500, 300});
    EXPECT_EQ(out, 1);
}

TEST_F(UiKitTest, EscapeCancelsTheTopPopupOnlyWhereItHasACancelAndTheFocusStaysInside) {
    UiButton behind(layer, nullptr, "Behind", {100, 50}, "x");
    behind.SetPosition({500, -300});
    UiPopup popup(layer, "P", {400, 300}, true);
    UiButton first(layer, &popup.Content(), "First", {100, 50}, "1");
    UiButton second(layer, &popup.Content(), "Second", {100, 50}, "2");
    EXPECT_FALSE(layer.OnKey(UiKey::Escape));  // nothing open
    popup.Open();
    Settle();
    for (int i = 0; i < 5; ++i) {
        layer.OnKey(UiKey::Tab);
        EXPECT_NE(layer.Focused(), &behind);
    }
    EXPECT_TRUE(layer.OnKey(UiKey::Escape));  // modal without a cancel: taken, stays open
    EXPECT_TRUE(popup.IsOpen());
    int cancels = 0;
    popup.onCancel = [&] { ++cancels; popup.Close(); };
    EXPECT_TRUE(layer.OnKey(UiKey::Escape));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(layer.Focused(), nullptr);
}

TEST_F(UiKitTest, ASliderSnapsToItsStepsAndStaysInItsRange) {
    UiSlider slider(layer, nullptr, "S", {420, 40}, 0, 157, 1, 40);
    float told = -1;
    slider.onChange = [&](float v) { told = v; };
    EXPECT_FLOAT_EQ(slider.Value(), 40);
    // The track runs over the width less one knob; its ends are the range's ends.
    layer.OnPointer(UiPointerPhase::Press, -1, {-190, 0});
    EXPECT_FLOAT_EQ(slider.Value(), 0);
    layer.OnPointer(UiPointerPhase::Drag, -1, {900, 0});
    EXPECT_FLOAT_EQ(slider.Value(), 157);
    layer.OnPointer(UiPointerPhase::Drag, -1, {0, 0});
    EXPECT_NEAR(slider.Value(), 79, 1);
    layer.OnPointer(UiPointerPhase::Release, -1, {0, 0});
    EXPECT_FLOAT_EQ(told, slider.Value());
    struct Case {
        float set;
        float expected;
    } cases[] = {{500, 157}, {-3, 0}, {12.4f, 12}, {12.6f, 13}, {std::nanf(""), 0}};
    for (const Case& c : cases) {
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.Value(), c.expected) << c.set;
    }
    layer.Focus(&slider);
    layer.OnKey(UiKey::Left);
    EXPECT_FLOAT_EQ(slider.Value(), 0);  // at the end already
    layer.OnKey(UiKey::Right);
    layer.OnKey(UiKey::Right);
    EXPECT_FLOAT_EQ(slider.Value(), 2);
    layer.OnKey(UiKey::End);
    EXPECT_FLOAT_EQ(slider.Value(), 157);
    // The page keys move ten steps and stop at the ends.
    layer.OnKey(UiKey::PageDown);
    EXPECT_FLOAT_EQ(slider.Value(), 147);
    layer.OnKey(UiKey::Home);
    layer.OnKey(UiKey::PageUp);
    layer.OnKey(UiKey::PageUp);
    EXPECT_FLOAT_EQ(slider.Value(), 20);
    layer.OnKey(UiKey::PageDown);
    layer.OnKey(UiKey::PageDown);
    layer.OnKey(UiKey::PageDown);
    EXPECT_FLOAT_EQ(slider.Value(), 0);
    EXPECT_FLOAT_EQ(told, 0);
}

TEST_F(UiKitTest, ATextFieldTakesUtf8UpToItsLimitAndLeavesOutBrokenBytes) {
    UiTextField field(layer, nullptr, "F", {500, 50}, 8);
    bool textInput = false;
    layer.onTextInput = [&](bool on) { textInput = on; };
    EXPECT_FALSE(layer.OnText("x"));  // not focused
    Click({0, 0});
    EXPECT_TRUE(textInput);
    layer.OnText("Müller");
    EXPECT_EQ(field.Text(), "Müller");
    EXPECT_EQ(field.Length(), 6u);
    layer.OnText("\xC3");  // half a character
    layer.OnText("\x07\x7F");  // controls
    EXPECT_EQ(field.Text(), "Müller");
    layer.OnText("abc");  // would make 9: refused whole
    EXPECT_EQ(field.Text(), "Müller");
    layer.OnText("é!");
    EXPECT_EQ(field.Text(), std::string("Müller") + "é!");
    EXPECT_EQ(field.Length(), 8u);
    layer.OnKey(UiKey::Backspace);  // one character, two bytes
    layer.OnKey(UiKey::Backspace);
    EXPECT_EQ(field.Text(), "Müller");
    std::string submitted;
    field.onSubmit = [&](const std::string& text) { submitted = text; };
    layer.OnKey(UiKey::Enter);
    EXPECT_EQ(submitted, "Müller");
    field.SetText("Zwölf Zeichen lang");
    EXPECT_EQ(field.Text(), "Zwölf Ze");
    layer.OnKey(UiKey::Tab);
    layer.Focus(nullptr);
    EXPECT_FALSE(textInput);
}

TEST_F(UiKitTest, ATextFieldsHintShowsOnlyWhileItIsEmpty) {
    UiTextField field(layer, nullptr, "F", {500, 50}, 8);
    EXPECT_FALSE(field.HintObject().IsActive());  // no hint given
    field.SetHint("Room name");
    EXPECT_TRUE(field.HintObject().IsActive());
    Click({0, 0});
    layer.OnText("Bern");
    EXPECT_FALSE(field.HintObject().IsActive());
    for (int i = 0; i < 4; ++i) layer.OnKey(UiKey::Backspace);
    EXPECT_TRUE(field.HintObject().IsActive());
    field.SetText("Stube");
    EXPECT_FALSE(field.HintObject().IsActive());
    EXPECT_EQ(field.Text(), "Stube");  // the hint is never the text
}

TEST_F(UiKitTest, AToggleAndAChoiceListChangeByPointerAndKeys) {
    UiToggle toggle(layer, nullptr, "T", {80, 40});
    toggle.SetPosition({-300, 0});
    int changes = 0;
    toggle.onChange = [&](bool) { ++changes; };
    Click({-300, 0});
    EXPECT_TRUE(toggle.IsOn());
    layer.Focus(&toggle);
    layer.OnKey(UiKey::Right);  // already on
    EXPECT_EQ(changes, 1);
    layer.OnKey(UiKey::Left);
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(changes, 2);

    UiChoiceList list(layer, nullptr, "L", {300, 50}, {"de", "en", "fr"}, 1);
    list.SetPosition({200, 0});
    int chosen = -1;
    list.onChange = [&](int i) { chosen = i; };
    Click({300, 0});  // the right third
    EXPECT_EQ(list.Chosen(), 2);
    EXPECT_EQ(chosen, 2);
    layer.Focus(&list);
    layer.OnKey(UiKey::Right);  // no fourth
    EXPECT_EQ(list.Chosen(), 2);
    layer.OnKey(UiKey::Left);
    layer.OnKey(UiKey::Left);
    EXPECT_EQ(list.Chosen(), 0);
    list.SetChosen(7);
    EXPECT_EQ(list.Chosen(), 0);
}

TEST_F(UiKitTest, AScrollListShowsOnlyTheLinesInsideItsBox) {
    UiScrollList list(layer, nullptr, "S", {300, 100}, 25, UiLook::SMALL_FONT);
    for (int i = 0; i < 10; ++i) list.AddLine("line " + std::to_string(i), UiLook::TEXT);
    ASSERT_EQ(list.VisibleLines(), 4);
    auto shown = [&] {
        std::string s;
        for (int i = 0; i < list.LineCount(); ++i)
            if (list.Line(i).IsActive()) s += std::to_string(i);
        return s;
    };
    EXPECT_EQ(shown(), "0123");
    list.ScrollToEnd();
    EXPECT_EQ(shown(), "6789");
    // Every shown line lies inside the box.
    for (int i = 6; i < 10; ++i) {
        const float y = list.Line(i).LocalPosition().y;
        EXPECT_LE(y + 12.5f, 50.0f);
        EXPECT_GE(y - 12.5f, -50.0f);
    }
    // Dragging down shows earlier lines; the keys move a line at a time.
    layer.OnPointer(UiPointerPhase::Press, -1, {0, 0});
    layer.OnPointer(UiPointerPhase::Drag, -1, {0, -50});
    layer.OnPointer(UiPointerPhase::Release, -1, {0, -50});
    EXPECT_EQ(list.FirstVisible(), 4);
    layer.Focus(&list);
    layer.OnKey(UiKey::Up);
    EXPECT_EQ(list.FirstVisible(), 3);
    layer.OnKey(UiKey::Home);
    EXPECT_EQ(list.FirstVisible(), 0);
    // At the top an Up moves the focus on instead.
    EXPECT_FALSE(list.OnKey(UiKey::Up));
    // A page is the box less one line, so the last line shown stays in sight.
    layer.OnKey(UiKey::PageDown);
    EXPECT_EQ(list.FirstVisible(), 3);
    layer.OnKey(UiKey::PageDown);
    layer.OnKey(UiKey::PageDown);
    EXPECT_EQ(list.FirstVisible(), 6);
    layer.OnKey(UiKey::PageUp);
    EXPECT_EQ(list.FirstVisible(), 3);
}

TEST_F(UiKitTest, TheSafeAreaAndTheVisibleCanvasFollowTheWindow) {
    const Rect all = layer.VisibleRect();
    EXPECT_NEAR(all.Width(), 1280, 0.5);
    EXPECT_NEAR(all.Height(), 720, 0.5);
    // A notch of 80 pixels on the left of a 1280 x 720 window.
    scene.Camera().SetSafeArea({80, 0, 1280, 720});
    const Rect safe = layer.SafeRect();
    EXPECT_NEAR(safe.xMin, -560, 0.5);
    EXPECT_NEAR(safe.xMax, 640, 0.5);
}

}  // namespace
}  // namespace varnok
