// A person in the menu: variant buttons, the way back from a table, the settings and the
// statistics, all by SDL mouse and key events on a real window.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <set>

#include "MenuTestSupport.h"
#include "dialogs/MessageBoxController.h"
#include "dialogs/QuestionDialogController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "menu/ConfirmDialog.h"
#include "menu/HelpDialogController.h"
#include "menu/IconButton.h"
#include "menu/MenuButton.h"
#include "menu/SavedGame.h"
#include "menu/SettingsDialog.h"
#include "menu/StatisticDialogController.h"
#include "table/GameController.h"
#include "ui/UiChoiceList.h"
#include "ui/UiLook.h"
#include "ui/UiScrollList.h"
#include "ui/UiSlider.h"
#include "ui/UiTextField.h"
#include "ui/UiToggle.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;
using MenuTest = test::MenuWindowSuite;

// Answers the trump or announcement dialog when the table opened with it: the first sign shown,
// or the announcement as the slider stands.
void AnswerTrumpf(test::MenuWindow& menu) {
    // The table scene must be open before this is called: Table() and its dialogs are used here
    // without a check, and Table() is null in the menu.
    TrumpfDialogController& trumpf = menu.scenes->Table()->Dialogs()->Trumpf();
    // The dialog opens once the cards are dealt.
    for (int i = 0; i < 200 && !trumpf.Popup().IsSettledOpen(); ++i) menu.Frames(1);
    // No dialog within 200 frames counts as a table that opened without one, so the helper returns
    // without a failure. That lets a test call it after opening a table without knowing whether
    // the dialog comes.
    if (!trumpf.Popup().IsSettledOpen()) return;
    // The announcement waits until the own hand is laid out.
    menu.Frames(100);
    // The dialog has two faces. With an OK button on show the announcement is confirmed with the
    // slider untouched; otherwise one of the signs has to be picked. OkButton() may be null, so
    // the pointer is tested before IsShown().
    if (UiButton* ok = trumpf.OkButton(); ok && ok->IsShown()) {
        menu.Click(*ok);
    } else {
        // Signs 0 to 10 are tried in order and hidden ones are passed over. The loop stops after
        // one click, since that click already answers the dialog.
        for (int i = 0; i < 11; ++i)
            if (trumpf.Sign(i).IsShown()) {
                menu.Click(trumpf.Sign(i));
                break;
            }
    }
    menu.Settle();
    // A failed ASSERT ends only this helper, not the test that called it. The caller runs on, with
    // the failure recorded.
    ASSERT_FALSE(trumpf.IsShowing());
}

// Needs no window: Texts() is asked directly with a button's name, a set of preferences and the
// loaded texts, and hands back both lines of the button.
TEST(MenuButtonTest, TheVariantButtonsShowTheStoredSettings) {
    struct Case {
        // Pairs of a preference's stored name and its value as text. A key left out keeps its
        // default, so an empty list stands for a first start.
        std::vector<std::pair<const char*, const char*>> settings;
        const char* button;
        const char* first;
        const char* second;
    };
    // Each row changes only the keys that its text depends on. Targettype 1 turns the target from
    // points to rounds, so TargetRounds 6 shows as "target 6 rounds". Weisen 1 means without
    // melds. The card type picks the suit names: with game type 1, card type 2 gives "Leaves and
    // acorns".
    const Case cases[] = {
        {{}, "MenuButtonSchieber", "Schieber, offline", "Four suits, each 1×, with melds, target 1000 points"},
        {{{"Targettype", "1"}, {"TargetRounds", "6"}}, "MenuButtonSchieber", "Schieber, offline",
         "Four suits, each 1×, with melds, target 6 rounds"},
        {{{"Weisen", "1"}, {"GameType", "3"}, {"CardType", "1"}, {"TargetPoints", "2500"}}, "MenuButtonSchieber",
         "Schieber, offline", "Roses, acorns 2×, top down, bottom up 3×, without melds, target 2500 points"},
        {{{"GameType", "1"}, {"CardType", "2"}}, "MenuButtonSchieber", "Schieber, offline",
         "Leaves and acorns 2×, with melds, target 1000 points"},
        {{}, "MenuButtonCoiffeur", "Coiffeur, offline", "8 rows at factors 1 to 8, without melds"},
        {{{"TargetGames", "12"}}, "MenuButtonDifferenzler", "Differenzler, offline", "Rounds: 12"},
        // A stored mode from a network game shows until the menu's start puts it back to offline.
        {{{"GameMode", "3"}}, "MenuButtonCoiffeur", "Coiffeur, online", "8 rows at factors 1 to 8, without melds"},
    };
    // Language 2 is English, the language of the expected texts below.
    Localisation texts;
    texts.Load(2);
    for (const Case& c : cases) {
        // Fresh preferences for every row, so that a setting of one case cannot leak into the
        // next.
        Preferences preferences;
        // The value goes in through its text form, and a result that tests true stops the test
        // here, before a wrong setting can show up as a puzzling button text. The key is looked up
        // by name and used at once, so each name above must be a known one.
        for (const auto& [key, value] : c.settings) ASSERT_FALSE(preferences.SetFromText(*FindPreferenceKey(key), value));
        const auto [first, second] = MenuButton::Texts(c.button, preferences, texts);
        EXPECT_EQ(first, c.first) << c.button;
        EXPECT_EQ(second, c.second) << c.button;
    }
}

TEST_F(MenuTest, AVariantButtonOpensItsTableAndLeavingTheTableComesBackToTheMenu) {
    // Has to be stored before Open(): the menu puts the mode back to 0 as it starts, and that is
    // what the first check looks for.
    preferences.Set(Keys::GAME_MODE, 3);
    test::MenuWindow& menu = Open();
    EXPECT_EQ(preferences.Get(Keys::GAME_MODE), 0) << "the menu plays offline";
    menu.Shot("menu-" + texts.Code());
    struct Case {
        int button;
        const char* scene;
    };
    // One window goes through all three tables in turn, so the second and third rounds also show
    // that the menu still works after a table was left.
    for (const Case c : {Case{0, "SchieberScene"}, Case{1, "CoiffeurScene"}, Case{2, "DifferenzlerScene"}}) {
        SCOPED_TRACE(c.scene);
        // The controller is asked for again in each round. The menu scene is left and entered anew
        // in between, so a button reference kept from an earlier round must not be used.
        menu.Click(menu.Controller().VariantButton(c.button));
        EXPECT_TRUE(menu.scenes->Switching()) << "the press and release start the fade";
        // Switching() has to be checked before this call, because Settle() runs the window until
        // the fade is over.
        menu.Settle();
        ASSERT_EQ(menu.scenes->SceneName(), c.scene);
        ASSERT_NE(menu.scenes->Table(), nullptr);
        EXPECT_EQ(menu.scenes->Table()->Client().SceneName(), c.scene);
        EXPECT_EQ(menu.scenes->GetScene().Find("SceneFade"), nullptr) << "the fade is gone once it is over";
        // Escape asks whether to leave (not while the trump is chosen); yes goes back to the menu.
        AnswerTrumpf(menu);
        menu.Key(SDLK_ESCAPE);
        menu.Settle();
        QuestionDialogController& quit = menu.scenes->Table()->Dialogs()->Quit();
        ASSERT_TRUE(quit.Popup().IsSettledOpen());
        // The left button is yes, as in the new game question, where the right one is no. Once the
        // scene has changed, the reference to this dialog is dead together with its table.
        menu.Click(quit.LeftButton());
        menu.Settle();
        ASSERT_EQ(menu.scenes->SceneName(), "MenuScene");
        EXPECT_EQ(menu.scenes->Table(), nullptr) << "everything of the table is dropped";
    }
    // Three times Escape was pressed at a table, and none of them reached the menu's own Escape,
    // which ends the program.
    EXPECT_FALSE(menu.quit);
}

TEST_F(MenuTest, TheNewGameQuestionsNoGoesBackToTheMenu) {
    // The scene's name given to Open() starts right at the table, without a click in the menu.
    test::MenuWindow& menu = Open("SchieberScene");
    AnswerTrumpf(menu);
    TableDialogs& dialogs = *menu.scenes->Table()->Dialogs();
    // The question is shown by hand, which saves playing a whole game to its end.
    dialogs.NewGame().Show();
    menu.Settle();
    ASSERT_TRUE(dialogs.NewGame().Popup().IsSettledOpen());
    // The click below goes to whatever lies on top, so this popup must be the uppermost one, not
    // merely open.
    ASSERT_EQ(menu.scenes->Ui()->TopPopup(), &dialogs.NewGame().Popup()) << menu.scenes->Ui()->TopPopup()->Name();
    menu.Click(dialogs.NewGame().RightButton());
    menu.Settle();
    EXPECT_EQ(menu.scenes->SceneName(), "MenuScene");
}

TEST_F(MenuTest, WhatIsNotBuiltIsDisabledWithAReasonAndTheKeysPassItBy) {
    test::MenuWindow& menu = Open();
    MenuGameController& controller = menu.Controller();
    for (int i = 0; i < MenuGameController::DISABLED_FEATURES; ++i) {
        if (i == MenuGameController::LOCAL_NETWORK_FEATURE) continue;  // built: LanWindowTest
        if (i == MenuGameController::ONLINE_FEATURE) continue;         // built: OnlineWindowTest
        EXPECT_FALSE(controller.DisabledFeature(i).IsEnabled());
        EXPECT_FALSE(controller.DisabledReason(i).Text().empty());
        // A real click at the button's place, so the test covers the way from the mouse event to
        // the button and not just the flag. Neither a scene change nor a popup may follow.
        menu.Click(controller.DisabledFeature(i));
        EXPECT_FALSE(menu.scenes->Switching());
        EXPECT_EQ(menu.Menu().Ui().TopPopup(), nullptr) << "a disabled button opens nothing";
    }
    // Tab goes round every button that works: the three variants, online, the local network and
    // the three icons, nothing else.
    std::set<std::string> reached;
    // Eight buttons can be reached, and twelve presses go past the last one and round to the start
    // again. The set swallows the repeats, while a ninth button in the round would still turn up
    // within the twelve.
    for (int i = 0; i < 12; ++i) {
        menu.Key(SDLK_TAB);
        // Must hold before the name is read in the next line, which goes through the pointer.
        ASSERT_NE(menu.Menu().Ui().Focused(), nullptr);
        reached.insert(menu.Menu().Ui().Focused()->Name());
    }
    // Comparing whole sets fails both ways: for a working button that Tab misses and for a
    // disabled one that it stops at.
    EXPECT_EQ(reached, (std::set<std::string>{"MenuButtonSchieber", "MenuButtonCoiffeur", "MenuButtonDifferenzler",
                                              "OnlineButton", "LocalNetworkButton", "IconButtonSettings", "IconButtonStatistic",
                                              "IconButtonHelp"}));
}

TEST_F(MenuTest, HelpOpensByKeyAndEscapeClosesItThenEscapeQuits) {
    test::MenuWindow& menu = Open();
    while (menu.Menu().Ui().Focused() != &menu.Controller().HelpButton()) menu.Key(SDLK_TAB);
    // Return acts on the focused widget, which the loop above has made the help button. That loop
    // has no limit of its own and ends only because the button is part of the Tab round.
    menu.Key(SDLK_RETURN);
    menu.Settle();
    HelpDialogController& help = menu.Controller().Help();
    ASSERT_TRUE(help.Popup().IsSettledOpen());
    EXPECT_EQ(help.Header().Text(), "HELP");
    EXPECT_GT(help.Content().LineCount(), help.Content().VisibleLines()) << "the rules need scrolling";
    menu.Shot("help-" + texts.Code());

    // The wheel over the text scrolls it, three lines a notch and no further than its ends; the
    // bar at its edge moves down with it. Beside the text the wheel does nothing.
    const UiScrollList& rules = help.Content();
    // The bar is shown as the text is longer than its window; the positions compared below mean
    // something only then.
    ASSERT_TRUE(rules.ThumbShown());
    // Kept as the mark for the way back. The y axis points up, so a bar that moves down gets a
    // smaller y.
    const float thumbAtTop = rules.Thumb().Object().Position().y;
    // The pixel of the list itself, since wheel events carry a place and only the list under that
    // place scrolls.
    const Vec2 onText = menu.PixelOf(rules);
    menu.Wheel(onText, -1);
    EXPECT_EQ(rules.FirstVisible(), 3);
    EXPECT_LT(rules.Thumb().Object().Position().y, thumbAtTop);
    // Same x as the text but at the height of the close button, so only the y takes the pointer
    // off the list.
    menu.Wheel({onText.x, menu.PixelOf(help.CloseButton()).y}, -1);
    EXPECT_EQ(rules.FirstVisible(), 3) << "the wheel beside the text";
    // A thousand notches would be 3000 lines. The list stops where its last line is the last
    // visible one: LineCount() less VisibleLines().
    menu.Wheel(onText, -1000);
    EXPECT_EQ(rules.FirstVisible(), rules.LineCount() - rules.VisibleLines());
    // One notch back moves three lines at once, which shows that the overshoot from before was cut
    // off and not saved up.
    menu.Wheel(onText, 1);
    EXPECT_EQ(rules.FirstVisible(), rules.LineCount() - rules.VisibleLines() - 3);
    menu.Wheel(onText, 1000);
    EXPECT_EQ(rules.FirstVisible(), 0);
    // Back at the first line the bar stands exactly where it began, so its place follows from the
    // first visible line and does not drift.
    EXPECT_FLOAT_EQ(rules.Thumb().Object().Position().y, thumbAtTop);

    menu.Key(SDLK_ESCAPE);
    menu.Settle();
    EXPECT_FALSE(help.IsShowing());
    EXPECT_FALSE(menu.quit) << "the first Escape only closed the help";
    // With no popup left open, the same key now goes to the menu and asks to quit.
    menu.Key(SDLK_ESCAPE);
    EXPECT_TRUE(menu.quit);
}

// ---- Settings

class SettingsTest : public test::MenuWindowSuite {
protected:
    // Opens a new menu and its settings by mouse. It uses EXPECT because ASSERT works only in
    // functions that return void. The reference belongs to this menu: after a save that closes the
    // dialog the menu is built anew, and the dialog must be fetched again through
    // menu->Controller().
    SettingsDialog& OpenSettings() {
        test::MenuWindow& menu = Open();
        menu.Click(menu.Controller().SettingsButton());
        menu.Settle();
        SettingsDialog& settings = menu.Controller().Settings();
        EXPECT_TRUE(settings.Popup().IsSettledOpen());
        return settings;
    }
    // Clicks the middle of a tab's segment. With a bar 600 pixels wide around x = 500 and three
    // tabs, the left end is 500 - 300 = 200 and a segment is 200 wide, so tab 2 is clicked at 200
    // + 200 * 2.5 = 700.
    void ChooseTab(SettingsDialog& settings, int tab) {
        const UiChoiceList& tabs = settings.Tabs();
        const Vec2 centre = menu->PixelOf(tabs);
        // Widget sizes are in units of a picture REFERENCE_WIDTH wide, while mouse events are in
        // window pixels. Without this factor the click would miss its segment in a window of
        // another width.
        const float scale = window->PixelWidth() / UiLook::REFERENCE_WIDTH;
        const float width = tabs.Size().x * scale / tabs.OptionCount();
        menu->ClickAt({centre.x - tabs.Size().x * scale / 2 + width * (tab + 0.5f), centre.y});
        ASSERT_EQ(settings.ForegroundTab(), tab);
    }
    // Picks an option by the same reckoning as ChooseTab(). The list's tab must be in front, or
    // the click lands on something else. The check at the end catches a miss at once, under the
    // list's name.
    void Choose(const UiChoiceList& list, int option) {
        const Vec2 centre = menu->PixelOf(list);
        const float scale = window->PixelWidth() / UiLook::REFERENCE_WIDTH;
        const float width = list.Size().x * scale / list.OptionCount();
        menu->ClickAt({centre.x - list.Size().x * scale / 2 + width * (option + 0.5f), centre.y});
        ASSERT_EQ(list.Chosen(), option) << list.Name();
    }
};

TEST_F(SettingsTest, AFirstStartShowsTheDefaultsOnTheFirstTab) {
    // Nothing was stored before, so every value below is a default. The tests that click a switch
    // once rely on these starting positions.
    SettingsDialog& settings = OpenSettings();
    EXPECT_EQ(settings.ForegroundTab(), 0);
    EXPECT_EQ(settings.MyName().Text(), "Player");
    EXPECT_EQ(settings.CardTypeDropdown().Chosen(), 0);
    EXPECT_EQ(settings.GameTypeDropdown().Chosen(), 0);
    EXPECT_EQ(settings.TargetPoints().Text(), "1000");
    EXPECT_EQ(settings.TargetGames().Text(), "16");
    EXPECT_FLOAT_EQ(settings.CardSpeed().Value(), 10.0f);
    // The switch is on for playing with melds, although the stored value runs the other way: 1 is
    // without.
    EXPECT_TRUE(settings.Toggle("Weisen")->IsOn());
    EXPECT_TRUE(settings.Toggle("DragAndDrop")->IsOn());
    EXPECT_FALSE(settings.Toggle("Animation")->IsOn());
    EXPECT_FALSE(settings.TrumpfFactorsPanel().IsActive()) << "factors only for game type 4";
    EXPECT_FALSE(settings.Toggle("ShowAvatar")->IsEnabled()) << "no profile picture without a sign-in";
    menu->Shot("settings-player-" + texts.Code());
    ChooseTab(settings, 1);
    menu->Shot("settings-game-" + texts.Code());
    ChooseTab(settings, 2);
    menu->Shot("settings-table-" + texts.Code());
}

TEST_F(SettingsTest, EveryChoiceIsStoredBySaveAndTheMenuReloadsWithIt) {
    SettingsDialog& settings = OpenSettings();
    menu->Retype(settings.MyName(), "Vreni");
    menu->Click(*settings.Toggle("Sound"));
    Choose(settings.CardTypeDropdown(), 1);
    ChooseTab(settings, 1);
    Choose(settings.GameTypeDropdown(), 4);
    EXPECT_TRUE(settings.TrumpfFactorsPanel().IsActive());
    // Option 3 is also the factor 3, as the options begin at factor 0. The index 4 names the trump
    // mode and matches the index in Keys::TRUMPF_FACTORS.
    Choose(settings.TrumpfFactorDropdown(4), 3);
    // One text field serves both kinds of target. Moving to type 1 swaps its content from the
    // points to the rounds, so what is typed next goes to TARGET_ROUNDS and the points keep their
    // 1000.
    Choose(settings.TargetTypeDropdown(), 1);
    EXPECT_EQ(settings.TargetPoints().Text(), "4") << "the field shows the stored rounds";
    menu->Retype(settings.TargetPoints(), "7");
    menu->Retype(settings.TargetGames(), "8");
    menu->Click(*settings.Toggle("Only3Colors"));
    ChooseTab(settings, 2);
    for (const char* key : {"ShowValidCards", "ShowBockCardDesk", "ShowBockCardTick", "ShowWinnerCard", "ShowTickPoints",
                            "ShowTrumpfCounter", "ShowHint", "Animation", "DragAndDrop", "AutoResume", "UndoLastTick",
                            "Log"})
        menu->Click(*settings.Toggle(key));
    // The slider's end key.
    menu->Click(settings.CardSpeed());
    // The click before gives the slider the focus; End then takes it to its maximum wherever the
    // click had put it, so the stored speed does not depend on the place clicked.
    menu->Key(SDLK_END);
    menu->Click(settings.SaveButton());
    menu->Settle();

    // Each switch was clicked once, so the stored values are the opposite of the defaults:
    // DragAndDrop started on and is now false, Animation started off and is now true.
    EXPECT_EQ(preferences.Get(Keys::MY_NAME), "Vreni");
    EXPECT_FALSE(preferences.Get(Keys::SOUND));
    EXPECT_EQ(preferences.Get(Keys::CARD_TYPE), 1);
    EXPECT_EQ(preferences.Get(Keys::GAME_TYPE), 4);
    EXPECT_EQ(preferences.Get(Keys::TRUMPF_FACTORS[4]), 3);
    EXPECT_EQ(preferences.Get(Keys::TARGET_TYPE), 1);
    EXPECT_EQ(preferences.Get(Keys::TARGET_ROUNDS), 7);
    EXPECT_EQ(preferences.Get(Keys::TARGET_POINTS), 1000);
    EXPECT_EQ(preferences.Get(Keys::TARGET_GAMES), 8);
    EXPECT_FALSE(preferences.Get(Keys::ONLY3_COLORS));
    EXPECT_FALSE(preferences.Get(Keys::SHOW_VALID_CARDS));
    EXPECT_TRUE(preferences.Get(Keys::SHOW_BOCK_CARD_DESK));
    EXPECT_TRUE(preferences.Get(Keys::SHOW_HINT));
    EXPECT_TRUE(preferences.Get(Keys::ANIMATION));
    EXPECT_FALSE(preferences.Get(Keys::DRAG_AND_DROP));
    EXPECT_FALSE(preferences.Get(Keys::AUTO_RESUME));
    EXPECT_TRUE(preferences.Get(Keys::UNDO_LAST_TICK));
    EXPECT_FALSE(preferences.Get(Keys::LOG));
    EXPECT_FLOAT_EQ(preferences.Get(Keys::CARD_SPEED), Keys::CARD_SPEED.max);
    // The menu was built anew and its buttons read the new settings.
    ASSERT_EQ(menu->scenes->SceneName(), "MenuScene");
    // Asked through the controller again, since the settings reference from above belonged to the
    // menu that was replaced.
    EXPECT_FALSE(menu->Controller().Settings().IsShowing());
    EXPECT_EQ(menu->Controller().SchieberMenuButton().SecondText().Text(),
              "Own factors per trump mode, with melds, target 7 rounds");
    EXPECT_EQ(menu->Controller().DifferenzlerMenuButton().SecondText().Text(), "Rounds: 8");
}

TEST_F(SettingsTest, ARefusedValueIsNotStoredAndItsReasonStandsNextToTheField) {
    struct Case {
        const char* field;  // "name", "points", "rounds", "games"
        const char* typed;
    };
    // The names fail by being empty, blank or containing a comma. The numbers fail by being too
    // small, too large, empty, negative or not wholly digits, such as "12a".
    const Case cases[] = {
        {"name", ""}, {"name", "   "}, {"name", "Anna,Beat"}, {"points", "99"}, {"points", ""}, {"points", "12a"},
        {"points", "100001"}, {"rounds", "3"}, {"games", "1"}, {"games", "-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
        // Clears what the case before has stored. ShowHint is saved each time, and without this
        // the next click would switch it off again and the check for it would fail.
        preferences.DeleteAll();
        SettingsDialog& settings = OpenSettings();
        // A pointer, because the field under test is chosen below; the name's field is on the
        // first tab and needs no change of tab.
        UiTextField* field = &settings.MyName();
        if (std::string(c.field) != "name") {
            ChooseTab(settings, 1);
            // Rounds are typed into the points field, which takes them only after the target type
            // has changed.
            if (std::string(c.field) == "rounds") Choose(settings.TargetTypeDropdown(), 1);
            field = std::string(c.field) == "games" ? &settings.TargetGames() : &settings.TargetPoints();
        }
        // Read after the tab and target type are set, so for the rounds it is "4" and not the
        // points.
        const std::string before = field->Text();
        menu->Retype(*field, c.typed);
        // Another choice in the same save is stored all the same.
        ChooseTab(settings, 2);
        // This switch is on another tab than the refused field. The field is therefore hidden when
        // Save is clicked, and finding it shown afterwards proves that the dialog turned back to
        // its tab.
        menu->Click(*settings.Toggle("ShowHint"));
        menu->Click(settings.SaveButton());
        menu->Settle();
        ASSERT_TRUE(settings.IsShowing()) << "the dialog stays open to show why";
        EXPECT_EQ(field->Text(), before) << "the field shows the stored value again";
        EXPECT_FALSE(settings.ErrorOf(*field).Text().empty());
        EXPECT_TRUE(field->IsShown()) << "its tab came to the front";
        EXPECT_TRUE(preferences.Get(Keys::SHOW_HINT));
        // No name was stored, so the second argument comes back. A refused name written by mistake
        // would show here.
        EXPECT_EQ(preferences.Get(Keys::MY_NAME, "Player"), "Player");
        EXPECT_EQ(preferences.Get(Keys::TARGET_POINTS), 1000);
        EXPECT_EQ(preferences.Get(Keys::TARGET_ROUNDS), 4);
        EXPECT_EQ(preferences.Get(Keys::TARGET_GAMES), 16);
        if (std::string(c.field) == "points" && std::string(c.typed) == "99") menu->Shot("settings-refused-" + texts.Code());
    }
}

TEST_F(SettingsTest, TheStrongSwitchSetsTheThreeComputerSeatsAndLeavesLevelsSetOneByOneAlone) {
    struct Case {
        // Index 0 is seat 1, so a seat is looked up at seat - 1. Seat 0 is the player's own and
        // has no place here.
        std::array<const char*, 3> stored;  // seats 1..3
        bool shownOn;
        bool moveSwitch;
        std::array<const char*, 3> saved;
    };
    // The switch shows on only if all three seats are strong. In the last row the seats differ:
    // the switch shows off, is not touched, and Save must then leave the mixed levels alone
    // instead of evening them out to normal.
    const Case cases[] = {
        {{"normal", "normal", "normal"}, false, true, {"strong", "strong", "strong"}},
        {{"strong", "strong", "strong"}, true, true, {"normal", "normal", "normal"}},
        {{"normal", "strong", "normal"}, false, false, {"normal", "strong", "normal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored[0]) + " " + c.stored[1] + " " + c.stored[2]);
        preferences.DeleteAll();
        for (int seat = 1; seat < 4; ++seat) preferences.Set(Keys::COMPUTER_LEVELS[seat], c.stored[seat - 1]);
        SettingsDialog& settings = OpenSettings();
        ChooseTab(settings, 2);
        UiToggle& strong = *settings.Toggle("StrongComputer");
        EXPECT_EQ(strong.IsOn(), c.shownOn);
        if (c.moveSwitch) menu->Click(strong);
        menu->Click(settings.SaveButton());
        menu->Settle();
        EXPECT_EQ(preferences.Get(Keys::COMPUTER_LEVELS[0]), "normal") << "the own seat keeps its level";
        for (int seat = 1; seat < 4; ++seat) EXPECT_EQ(preferences.Get(Keys::COMPUTER_LEVELS[seat]), c.saved[seat - 1]);
    }
}

TEST_F(SettingsTest, AllFactorsOffTurnTheFourSuitsBackOn) {
    // Stored before the dialog opens, so the factors' panel is there from the start; it is active
    // for game type 4 only.
    preferences.Set(Keys::GAME_TYPE, 4);
    SettingsDialog& settings = OpenSettings();
    ChooseTab(settings, 1);
    menu->Shot("settings-factors-" + texts.Code());
    for (int i = 0; i < SettingsDialog::TRUMPF_FACTORS; ++i) {
        // Modes 0 to 5 are set to 0 here and mode 6 by a click of its own below. The modes after 6
        // are not clicked: they already stand at 0, which makes 6 the last one left.
        if (i == 6) break;
        Choose(settings.TrumpfFactorDropdown(i), 0);
    }
    // The last one to 0 would leave no mode: the suits count once again.
    const UiChoiceList& last = settings.TrumpfFactorDropdown(6);
    const Vec2 centre = menu->PixelOf(last);
    const float scale = window->PixelWidth() / UiLook::REFERENCE_WIDTH;
    // Half a segment in from the left end is the middle of option 0, which is the factor 0.
    menu->ClickAt({centre.x - last.Size().x * scale / 2 + last.Size().x * scale / last.OptionCount() / 2, centre.y});
    for (int i = 0; i < SettingsDialog::TRUMPF_FACTORS; ++i)
        EXPECT_EQ(settings.TrumpfFactorDropdown(i).Chosen(), i < 4 ? 1 : 0) << i;
    menu->Click(settings.SaveButton());
    menu->Settle();
    // What is stored must match what the dialog showed after it put the suits back: 1 for the
    // modes 0 to 3, and 0 for the others.
    for (int i = 0; i < SettingsDialog::TRUMPF_FACTORS; ++i)
        EXPECT_EQ(preferences.Get(Keys::TRUMPF_FACTORS[i]), i < 4 ? 1 : 0) << i;
}

TEST_F(SettingsTest, MeldsOffStoreWeisenOneAndLockTheMeldOptions) {
    SettingsDialog& settings = OpenSettings();
    ChooseTab(settings, 1);
    menu->Click(*settings.Toggle("Weisen"));
    EXPECT_FALSE(settings.Toggle("BigWeis")->IsEnabled());
    EXPECT_FALSE(settings.Toggle("Four678Weis")->IsEnabled());
    // BigWeis is locked while the melds are off, so this click must change nothing.
    menu->Click(*settings.Toggle("BigWeis"));
    EXPECT_TRUE(settings.Toggle("BigWeis")->IsOn()) << "a locked switch does not move";
    menu->Click(settings.SaveButton());
    menu->Settle();
    // Stored the other way round from the switch: off on the screen is "1" in the preferences.
    EXPECT_EQ(preferences.Get(Keys::WEISEN), "1");
    // Locking an option does not clear it. The choice is kept for when melds are turned on again.
    EXPECT_TRUE(preferences.Get(Keys::BIG_WEIS));
}

// Each card type shows its own deck at once, the game type's text names its suits, and only
// Save stores the choice.
TEST_F(SettingsTest, TheCardChoiceShowsItsDeckBeforeItIsSaved) {
    SettingsDialog& settings = OpenSettings();
    // Type 0 comes last because the dialog opens with it. In this order every choice is a real
    // change of deck.
    const struct {
        int type;
        const char* doubled;  // game type 1's text
    } cases[] = {{1, "Roses and acorns 2×"}, {2, "Leaves and acorns 2×"}, {0, "Spades and clubs 2×"}};
    for (const auto& c : cases) {
        Choose(settings.CardTypeDropdown(), c.type);
        for (int i = 0; i < SettingsDialog::PREVIEW_CARDS; ++i) {
            const Picture& picture = settings.CardPreview(i).GetPicture();
            EXPECT_EQ(picture.set, "carddesk_" + std::to_string(c.type)) << i;
            EXPECT_TRUE(settings.CardPreview(i).IsActive()) << i;
        }
        // The Under of colour a, the Ober of b, the König of c, the Ass of d, the back.
        EXPECT_EQ(settings.CardPreview(0).GetPicture().index, 5);
        // Pictures count from 0 with nine cards to a colour, so the last card of the fourth colour
        // is 3 * 9 + 8 = 35, and the back follows at 36.
        EXPECT_EQ(settings.CardPreview(3).GetPicture().index, 35);
        EXPECT_EQ(settings.CardPreview(4).GetPicture().index, 36);
        if (c.type == 1) menu->Shot("settings-swiss-" + texts.Code());
        ChooseTab(settings, 1);
        // The info text follows the card type chosen in the dialog, although nothing has been
        // saved yet.
        Choose(settings.GameTypeDropdown(), 1);
        EXPECT_EQ(settings.GameTypeInfo().Text(), c.doubled);
        // The card types are on the first tab, and the next round clicks there again.
        ChooseTab(settings, 0);
    }
    Choose(settings.CardTypeDropdown(), 1);
    // HasKey() and not Get(), since Get() hands back a default for a missing key and could not
    // tell "not stored" from "stored as 0".
    EXPECT_FALSE(preferences.HasKey(Keys::CARD_TYPE.name)) << "nothing is stored before Save";
    menu->Click(settings.SaveButton());
    menu->Settle();
    EXPECT_EQ(preferences.Get(Keys::CARD_TYPE), 1);
}

TEST_F(SettingsTest, CancelStoresNothing) {
    SettingsDialog& settings = OpenSettings();
    menu->Retype(settings.MyName(), "Ueli");
    menu->Click(*settings.Toggle("Sound"));
    // Both a text and a switch have been changed by now, so Cancel has something to throw away.
    menu->Click(settings.CancelButton());
    menu->Settle();
    EXPECT_FALSE(settings.IsShowing());
    EXPECT_FALSE(preferences.HasKey(Keys::MY_NAME.name));
    EXPECT_FALSE(preferences.HasKey(Keys::SOUND.name));
}

TEST_F(SettingsTest, ALanguageChosenAndSavedRelabelsTheMenuAtOnce) {
    struct Case {
        int option;
        const char* code;
        const char* settingsLabel;
    };
    // Each round starts in the language the round before has saved, so every step is a real
    // change, and the last one ends in English.
    for (const Case c : {Case{1, "de", "Einstellungen"}, Case{3, "fr", "Réglages"}, Case{2, "en", "Settings"}}) {
        SettingsDialog& settings = OpenSettings();
        Choose(settings.LanguageDropdown(), c.option);
        menu->Click(settings.SaveButton());
        menu->Settle();
        // The texts are shared with the menu, so the new language must be loaded in them and not
        // merely stored.
        EXPECT_EQ(texts.Code(), c.code);
        EXPECT_EQ(preferences.Get(Keys::LANGUAGE), c.option);
        ASSERT_EQ(menu->scenes->SceneName(), "MenuScene");
        EXPECT_EQ(menu->Controller().SettingsButton().Text(), c.settingsLabel);
        for (int i = 0; i < MenuGameController::DISABLED_FEATURES; ++i) {
            const TextElement& reason = menu->Controller().DisabledReason(i);
            // The half unit leaves room for rounding in the measured width.
            EXPECT_LE(reason.GetWidth(), MenuGameController::REASON_ROOM + 0.5f) << c.code << ": " << reason.Text();
            // These three bytes are the ellipsis in UTF-8, the sign of a text that was shortened
            // to fit. A width check alone would pass such a text.
            EXPECT_EQ(reason.Text().find("\xE2\x80\xA6"), std::string::npos) << c.code << ": cut to " << reason.Text();
        }
        // Both lines of every variant button stay inside it, and none is left without its second.
        for (int b = 0; b < 3; ++b) {
            const MenuButton& button = menu->Controller().VariantButton(b);
            EXPECT_FALSE(button.SecondText().Text().empty()) << c.code << ": " << button.Name();
            for (const TextElement* line : {&button.Label(), &button.SecondText()})
                EXPECT_LE(line->GetWidth(), button.Size().x - 2 * UiLook::PADDING)
                    << c.code << ": \"" << line->Text() << "\"";
        }
        menu->Shot(std::string("menu-after-language-") + c.code);
        // Opened again from the new menu, so that the labels measured below are in the new
        // language.
        menu->Click(menu->Controller().SettingsButton());
        menu->Settle();
        // Every label keeps to its room whole: none runs under the switch beside it, none is cut.
        for (const DialogLabel& label : menu->Controller().Settings().Labels()) {
            EXPECT_LE(label.text->GetWidth(), label.room + 0.5f) << c.code << ": " << label.text->Text();
            const std::string& shown = label.text->Text();
            // The length is tested first: size() is unsigned, and taking 3 from a shorter text
            // would wrap round to a huge position. Only an ellipsis at the very end counts as cut.
            EXPECT_FALSE(shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "\xE2\x80\xA6") == 0)
                << c.code << ": cut to \"" << shown << "\"";
        }
        // Every option keeps to its own segment, and a label ends short of the control on its row.
        const SettingsDialog& shown = menu->Controller().Settings();
        // The controls that can share a row with a label to their left. Each is compared with
        // every label below, and the pairs that do not belong together are passed over.
        const std::vector<const UiWidget*> controls = {&shown.CardTypeDropdown(),   &shown.LanguageDropdown(),
                                                       &shown.GameTypeDropdown(),   &shown.TargetTypeDropdown(),
                                                       &shown.MyName(),             &shown.TargetPoints(),
                                                       &shown.TargetGames()};
        for (const UiChoiceList* list : {&shown.CardTypeDropdown(), &shown.LanguageDropdown(),
                                         &shown.GameTypeDropdown(), &shown.TargetTypeDropdown()})
            for (int i = 0; i < list->OptionCount(); ++i)
                EXPECT_LE(list->OptionLabel(i).GetWidth(), list->OptionRoom() + 0.5f)
                    << c.code << ": " << list->OptionLabel(i).Text();
        for (const DialogLabel& label : shown.Labels())
            for (const UiWidget* control : controls) {
                // Positions are relative to the parent, so the two can be compared only when both
                // hang on the same one.
                const Vec3 at = label.text->Position(), controlAt = control->Object().Position();
                // A control's position is its centre, while a label's is its left end. A control
                // 200 wide at x = 300 begins at 200.
                const float controlLeft = controlAt.x - control->Size().x / 2;
                // Passes over pairs in different panels, labels more than half the control's
                // height above or below it, and labels that start to the right of the control's
                // left edge. What remains is a label in front of a control on one row.
                if (label.text->Parent() != control->Object().Parent() ||
                    std::abs(at.y - controlAt.y) > control->Size().y / 2 || at.x > controlLeft)
                    continue;
                // The label's right end must stop half a SPACING before the control, so that the
                // two do not touch.
                EXPECT_LE(at.x + label.text->GetWidth(), controlLeft - UiLook::SPACING / 2)
                    << c.code << ": \"" << label.text->Text() << "\" runs up to its control";
            }
        menu->Shot(std::string("settings-player-") + c.code);
        ChooseTab(menu->Controller().Settings(), 1);
        menu->Shot(std::string("settings-game-") + c.code);
        ChooseTab(menu->Controller().Settings(), 2);
        menu->Shot(std::string("settings-table-") + c.code);
    }
}

TEST_F(SettingsTest, SavedSettingsAreFoundAgainAtTheNextStart) {
    // The process number keeps test runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("varnok-menu-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Must come before the menu opens, so that the dialog saves to this file.
    preferences = Preferences::Open(dir / Preferences::FILE_NAME);
    SettingsDialog& settings = OpenSettings();
    menu->Retype(settings.MyName(), "Heidi");
    ChooseTab(settings, 1);
    menu->Retype(settings.TargetPoints(), "2500");
    menu->Click(settings.SaveButton());
    menu->Settle();
    // A second object read from the file, as a new start would do. Asking the first one would only
    // show that the values are in memory.
    const Preferences again = Preferences::Open(dir / Preferences::FILE_NAME);
    EXPECT_EQ(again.Get(Keys::MY_NAME), "Heidi");
    EXPECT_EQ(again.Get(Keys::TARGET_POINTS), 2500);
    fs::remove_all(dir);
}

TEST(SettingsLabelTest, TheYearFillsInAndTheSmileyFollowsTheTrustLevel) {
    Localisation texts;
    // The one text needed is put in directly, so the test does not depend on the language files.
    texts.SetTables("en", {{"VersionLabel", "Varnok %1 (c) 9999"}}, {});
    // Only the year at the end is replaced; the %1 for the version is left for another step to
    // fill.
    EXPECT_EQ(SettingsDialog::LabelText(texts, "VersionLabel", 2031), "Varnok %1 (c) 2031");
    struct Case {
        int level;
        int picture;
    };
    // Both sides of each border are tried: 80 and more gives picture 0, 50 to 79 gives picture 1,
    // anything below gives picture 2.
    for (const Case c : {Case{100, 0}, Case{80, 0}, Case{79, 1}, Case{50, 1}, Case{49, 2}, Case{0, 2}})
        EXPECT_EQ(SettingsDialog::SmileyPicture(c.level), c.picture) << c.level;
}

// ---- Statistics

TEST_F(MenuTest, TheStatisticsShowTheCountersAndTheResetAsksFirst) {
    // Stored before the menu opens, for the dialog to read. The values differ from each other, so
    // a number in the wrong cell is noticed.
    preferences.Set(Keys::WON_SCHIEBER_GAMES, 5);
    preferences.Set(Keys::LOST_SCHIEBER_GAMES, 3);
    preferences.Set(Keys::WON_DIFFERENZLER_GAMES, 2);
    preferences.Set(Keys::COIFFEUR_ACHIEVEMENT, 32);
    preferences.Set(Keys::COIFFEUR_HIGH_SCORE, 2450);
    // Index 1 is the game of 12 rounds and index 0 the one of 8, which stays unset to show the
    // dash.
    preferences.Set(Keys::DIFFERENZLER_HIGH_SCORES[1], 41);
    test::MenuWindow& menu = Open();
    menu.Click(menu.Controller().StatisticButton());
    menu.Settle();
    StatisticDialogController& statistics = menu.Controller().Statistics();
    ASSERT_TRUE(statistics.Popup().IsSettledOpen());
    menu.Shot("statistics-" + texts.Code());
    EXPECT_EQ(statistics.Row(0)[0]->Text(), "Schieber");
    // Games played are not stored but added up: 5 won and 3 lost make 8.
    EXPECT_EQ(statistics.Row(0)[1]->Text(), "8");
    EXPECT_EQ(statistics.Row(0)[2]->Text(), "5");
    EXPECT_EQ(statistics.Row(0)[3]->Text(), "3");
    EXPECT_EQ(statistics.Row(1)[4]->Text(), "32");
    EXPECT_EQ(statistics.Row(2)[2]->Text(), "2");
    EXPECT_EQ(statistics.BestScores()[0].second->Text(), "2450");
    EXPECT_EQ(statistics.BestScores()[1].second->Text(), "\xE2\x80\x93") << "no Differenzler of 8 rounds won yet";
    EXPECT_EQ(statistics.BestScores()[2].first->Text(), "Differenzler of 12 rounds, least difference");
    EXPECT_EQ(statistics.BestScores()[2].second->Text(), "41");

    menu.Click(statistics.ResetButton());
    menu.Settle();
    // The same question serves both tries below: no first, then yes.
    ConfirmDialog& question = statistics.ResetQuestion();
    ASSERT_TRUE(question.Popup().IsSettledOpen());
    menu.Shot("statistics-reset-" + texts.Code());
    menu.Click(question.NoButton());
    menu.Settle();
    EXPECT_EQ(preferences.Get(Keys::WON_SCHIEBER_GAMES), 5) << "no keeps everything";
    menu.Click(statistics.ResetButton());
    menu.Settle();
    menu.Click(question.YesButton());
    menu.Settle();
    // The counters are still to be delivered to the web service: only the dialog forgets them.
    EXPECT_EQ(preferences.Get(Keys::WON_SCHIEBER_GAMES), 5);
    EXPECT_EQ(preferences.Get(Keys::COIFFEUR_HIGH_SCORE), 2450);
    // Column 0 holds the variant's name, so only the columns 1 to 5 go to zero.
    for (int row = 0; row < 3; ++row)
        for (int column = 1; column < 6; ++column) EXPECT_EQ(statistics.Row(row)[column]->Text(), "0") << row << column;
    // The dialog shows a dash although the best score of 2450 is still in the preferences, as
    // checked above.
    EXPECT_EQ(statistics.BestScores()[0].second->Text(), "\xE2\x80\x93");
    EXPECT_TRUE(statistics.IsShowing());
}

// A Schieber game kept after three rounds, 340 : 250.
SavedGame KeptSchieberGame() {
    // Filled so that the parts agree with each other, since the tests check the sums the table
    // works out from them.
    SavedGame game;
    game.sceneName = "SchieberScene";
    game.rounds = 3;
    game.settings.target = {GameTarget::Kind::Points, 1000};
    game.settings.colorFactors = {1, 1, 1, 1, 0, 0, 0, 0, 0};
    // Player 2 dealt last, so the next round must be dealt by player 3.
    game.geberPlayer = 2;
    game.nextPlayer = 3;
    // By player, with partners sitting opposite. Players 0 and 2 have 150 + 170 and 20 from melds,
    // which is 340; players 1 and 3 have 120 + 80 and 50 from melds, which is 250.
    game.partieStichPoints = {150, 120, 170, 80};
    game.partieWeisPoints = {20, 0, 0, 50};
    // 27 tricks in all, nine for each of the three rounds.
    game.partieStiche = {5, 6, 8, 8};
    game.coiffeurTeamFactors = {{{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}}};
    return game;
}

class KeptGameTest : public test::MenuWindowSuite {
protected:
    // The base class sets up first, then the preferences are replaced by ones with a file. The
    // path of the kept game is derived from them, so that order matters, and the game must be
    // written before a test opens the menu.
    void SetUp() override {
        test::MenuWindowSuite::SetUp();
        dir = fs::temp_directory_path() / ("varnok-kept-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        preferences = Preferences::Open(dir / Preferences::FILE_NAME);
        file = *SavedGame::FileFor(preferences);
        ASSERT_TRUE(SavedGame::Write(file, KeptSchieberGame(), nullptr));
    }
    // The reverse of SetUp(): the base class finishes first, and only then does the directory go.
    void TearDown() override {
        test::MenuWindowSuite::TearDown();
        fs::remove_all(dir);
    }
    // The start as the window makes it: the menu, and the question about the kept game.
    ConfirmDialog& StartWithQuestion() {
        test::MenuWindow& menu = Open("MenuScene", file);
        // Read back from the file, so each test that starts here also covers writing and reading
        // the game.
        const std::optional<SavedGame> kept = SavedGame::Read(file, nullptr);
        EXPECT_TRUE(kept);
        // The EXPECT above does not stop the function, so an empty result has to be kept from
        // being dereferenced. The dialog is returned in either case, and the tests check whether
        // it has opened.
        if (kept) menu.scenes->OfferResume(*kept);
        menu.Settle();
        return menu.Controller().ResumeQuestion();
    }
    fs::path dir;
    fs::path file;
};

TEST_F(KeptGameTest, TheScoreIsNeverPartedByTheLineBreakInAnyLanguage) {
    // The language is loaded before the menu opens, so the question is put together in it.
    for (const int language : {1, 2, 3}) {
        texts.Load(language);
        const ConfirmDialog& question = StartWithQuestion();
        const std::string& text = question.Message().Text();
        // The spaces round the colon are non-breaking ones. With plain spaces the line could break
        // inside the score, and this search would fail.
        EXPECT_NE(text.find("340\u00A0:\u00A0250"), std::string::npos) << texts.Code() << ": " << text;
    }
}

TEST_F(KeptGameTest, ResumeOpensTheTableOnItsScoreAndATouchDealsTheNextRound) {
    ConfirmDialog& question = StartWithQuestion();
    test::MenuWindow& menu = *this->menu;
    ASSERT_TRUE(question.Popup().IsSettledOpen());
    // A copy, because the line breaks depend on the layout and are turned back into spaces before
    // the wording is compared.
    std::string text = question.Message().Text();
    std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_EQ(text, "Your Schieber game waits after 3 rounds (340\u00A0:\u00A0250). Take it up again?");
    menu.Shot("resume-question-" + texts.Code());
    // Escape only closes the question: the game stays for the next start.
    menu.Key(SDLK_ESCAPE);
    menu.Settle();
    EXPECT_FALSE(question.IsShowing());
    EXPECT_TRUE(fs::exists(file));
    // Offered a second time in the same menu, from the file that Escape has left in place.
    menu.scenes->OfferResume(*SavedGame::Read(file, nullptr));
    menu.Settle();
    menu.Click(question.YesButton());
    menu.Settle();
    ASSERT_EQ(menu.scenes->SceneName(), "SchieberScene");
    ScoreBoardModel& board = menu.scenes->Table()->Table().Board();
    // Teams count from 1 here: team 1 is players 0 and 2, team 2 is players 1 and 3.
    EXPECT_EQ(board.GetTeamPartieTotalPoints(1), 340);
    EXPECT_EQ(board.GetTeamPartieTotalPoints(2), 250);
    EXPECT_EQ(board.spiele.size(), 3u);
    // The table rests on the kept score and deals nothing by itself; the key below stands for the
    // touch.
    EXPECT_EQ(menu.scenes->Table()->Client().CurrentState(), State::WaitingForTouch);
    menu.Shot("resumed-table-" + texts.Code());
    menu.Key(SDLK_RETURN);
    // Waits frame by frame for the fourth round to be entered, with 100 frames as the limit, so a
    // round that never starts fails the check below instead of hanging.
    for (int i = 0; i < 100 && board.spiele.size() < 4; ++i) menu.Frames(1);
    EXPECT_EQ(board.spiele.size(), 4u);
    EXPECT_EQ(board.geberPlayer, 3);
    EXPECT_EQ(board.GetTeamPartieTotalPoints(1), 340) << "the score stays until the new round counts";
}

TEST_F(KeptGameTest, NewGameForgetsTheKeptGame) {
    ConfirmDialog& question = StartWithQuestion();
    ASSERT_TRUE(question.Popup().IsSettledOpen());
    menu->Click(question.NoButton());
    menu->Settle();
    EXPECT_FALSE(question.IsShowing());
    // Unlike Escape, which leaves the file in place, no gives the kept game up.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(menu->scenes->SceneName(), "MenuScene");
}

// Asked for at a start that named a table (--variant), "new game" forgets the kept game and opens
// that table.
TEST_F(KeptGameTest, NewGameAtAStartForATableOpensThatTable) {
    // Named window here, which hides the fixture's member of the same name within this test.
    test::MenuWindow& window = Open("MenuScene", file);
    // The second argument is the scene to open if the kept game is turned down. Without it the
    // same answer stays in the menu.
    window.scenes->OfferResume(*SavedGame::Read(file, nullptr), std::string("CoiffeurScene"));
    window.Settle();
    ConfirmDialog& question = window.Controller().ResumeQuestion();
    ASSERT_TRUE(question.Popup().IsSettledOpen());
    window.Click(question.NoButton());
    // Stops as soon as the table's scene is there, and after 200 frames at the latest.
    for (int i = 0; i < 200 && window.scenes->SceneName() != "CoiffeurScene"; ++i) window.Frames(1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(window.scenes->SceneName(), "CoiffeurScene");
}

}  // namespace
}  // namespace varnok
