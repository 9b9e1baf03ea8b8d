// The local-network choosers' texts in German, English and French fit their buttons at the size
// they are laid out with, and the menu's hint under the local-network button stays on the canvas.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "GameTestSupport.h"
#include "dialogs/ChoiceDialog.h"
#include "menu/AdController.h"
#include "menu/MPSelector.h"
#include "menu/MenuGameController.h"
#include "menu/MenuScene.h"
#include "ui/UiLook.h"

namespace varnok {
namespace {

void ExpectFits(ChoiceDialog& dialog, const std::string& what) {
    dialog.FitLabels();
    int texts = 0;
    for (const DialogLabel& label : dialog.Labels()) {
        if (label.text->Text().empty()) continue;
        ++texts;
        EXPECT_LE(label.text->GetWidth(), label.room) << what << ": \"" << label.text->Text() << "\"";
        EXPECT_EQ(label.text->EffectiveFontSize(), label.fontSize)
            << what << ": \"" << label.text->Text() << "\" had to be drawn smaller";
    }
    EXPECT_EQ(texts, dialog.Choices() + 2) << what << ": the header, every choice and the close button";
}

class LanChooserTextsTest : public testing::TestWithParam<int> {};

TEST_P(LanChooserTextsTest, EveryChooserTextFitsItsButton) {
    GameSessionOptions options;
    options.dialogs = true;
    LanOptions lan;
    lan.host = true;
    lan.port = 0;
    lan.bindAddress = "127.0.0.1";
    lan.discoveryPort = static_cast<unsigned short>(23000 + getpid() % 20000);
    options.lan = lan;
    test::HeadlessGame game(options, {}, GetParam());
    ChoiceDialog* count = game.session->Lan()->PlayerCountSelector();
    ASSERT_NE(count, nullptr);
    // The host's own client connects over the loopback, and the count chooser opens.
    for (int i = 0; i < 2000 && !count->IsShowing(); ++i) {
        game.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(count->IsShowing());
    ExpectFits(*count, "player count");
    ExpectFits(*game.session->Lan()->RoleSelector(), "seat");

    Preferences preferences;
    Localisation texts;
    texts.Load(GetParam());
    FrameLoop loop;
    AdController ads;
    MenuScene menu(loop, preferences, texts, ads);
    MenuGameController& controller = menu.Controller();
    controller.LocalNetworkSelector().Show();
    ExpectFits(controller.LocalNetworkSelector().Dialog(), "host or join");
    // Each hint the line under the button shows lies inside the canvas.
    for (int mode : {1, 2, 0}) {
        // As a choice in the chooser does, and a second press of the button for offline.
        if (mode != 0) controller.LocalNetworkSelector().Dialog().onChoice(mode - 1);
        else controller.Start();
        const TextElement& hint = controller.DisabledReason(MenuGameController::LOCAL_NETWORK_FEATURE);
        const float right = hint.LocalPosition().x + hint.GetWidth() / 2;
        EXPECT_LE(right, UiLook::REFERENCE_WIDTH / 2 - UiLook::TEXT_MARGIN) << hint.Text();
        if (mode != 0) EXPECT_EQ(hint.Text(), texts.Get(std::to_string(mode) + "_gameModeHint"));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanChooserTextsTest, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "German" : info.param == 2 ? "English" : "French");
                         });

}  // namespace
}  // namespace varnok
