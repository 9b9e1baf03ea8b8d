// Bad input at the dialogs and the keyboard gets no answer from the game and changes nothing;
// good keyboard input plays as the pointer does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "app/game/TableKeys.h"
#include "authority/GameLink.h"
#include "dialogs/ChatBoxController.h"
#include "dialogs/QuestionDialogController.h"
#include "dialogs/SpielDialogController.h"
#include "dialogs/TableButtonController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiSlider.h"

namespace varnok {
namespace {

// Drives a headless game with scripted clicks, drags, keys and typed text, then checks which
// requests left the table and which state the client is in. The usual path builds a session with
// Game, hooks a Requests recorder onto its table, runs UntilTrumpfDialog up to a settled dialog,
// gives the input and advances the loop so that closing and sending are done before the checks.
// The recorder keeps just three request numbers, so an empty list does not mean a silent table.
// Recorder, dialogs and client all hang on the same session, and fixed seeds keep the deals the
// tests count on.
struct Requests {
    explicit Requests(test::HeadlessGame& game) {
        // The callback holds this recorder's address, so the recorder must stay where it was
        // built: a copy would have its own list while the table went on filling the first.
        // Assigning also replaces the handler set before, so one table serves one recorder at a
        // time.
        game.session->Table().onRequest = [this](int number, const std::string& payload) {
            // 52 is a played card, 53 a trump choice and 57 an announcement. Number and payload
            // are joined by a space, so choosing sign 1 is kept as "53 1,-".
            if (number == 53 || number == 57 || number == 52) sent.push_back(std::to_string(number) + " " + payload);
        };
    }
    std::vector<std::string> sent;
};

// Passes no settings pairs. Tests that need a setting, or a table without dialogs, build their
// HeadlessGame themselves.
std::unique_ptr<test::HeadlessGame> Game(const char* scene, std::uint64_t seed) {
    GameSessionOptions options;
    options.seed = seed;
    options.sceneName = scene;
    options.dialogs = true;
    return std::make_unique<test::HeadlessGame>(options, std::vector<std::pair<const char*, int>>{});
}

// Plays the own cards by drag until the trump dialog is open and settled, with the hand laid out.
bool UntilTrumpfDialog(test::HeadlessGame& game) {
    // Needs a session made with options.dialogs set, because the pointer is used without a check.
    TableDialogs& dialogs = *game.session->Dialogs();
    // The condition also does the playing: each check gives at most one touch or drag and then
    // looks at the dialog. A caller must test the result, since the limit of 900 can run out with
    // no dialog open.
    return game.loop.AdvanceUntil(
        [&] {
            if (dialogs.Spiel().IsShowing() && game.Client().CurrentState() == State::WaitingForTouch)
                game.Client().ScreenTouched();
            else if (game.Client().CurrentState() == State::PlayingHumanCard && !game.PressableCards().empty())
                game.DragCard(game.PressableCards().front(), 80.0f);
            else if (game.Client().CurrentState() == State::WaitingForTouch)
                game.Client().ScreenTouched();
            // A settled dialog is not enough, because cards may still be on their way to the hand.
            // One moving card keeps the wait going; an empty hand counts as laid out.
            bool laidOut = true;
            for (const Card* card : game.Own().cardStack)
                if (game.session->Table().TableCard(card->id).isMoving) laidOut = false;
            return dialogs.Trumpf().Popup().IsSettledOpen() && laidOut;
        },
        900.0);
}

TEST(DialogInputTest, HiddenSignsADoubleClickAndPlayedRowsSendNothing) {
    auto game = Game("SchieberScene", 3);
    Requests requests(*game);
    ASSERT_TRUE(UntilTrumpfDialog(*game));
    TrumpfDialogController& dialog = game->session->Dialogs()->Trumpf();
    // Game type 0: four suits open, Obenabe and the rest at factor 0 and hidden.
    const std::vector<int>& factors = game->session->Table().Board().colorFactors;
    ASSERT_EQ(factors[4], 0);
    EXPECT_FALSE(dialog.Sign(4).IsShown());
    // Calls the handler directly, past the button, so the dialog itself has to refuse a hidden
    // sign. The next line tries another sign through its button, so both ways in are covered.
    dialog.OnTrumpfSignClicked(dialog.Sign(4));
    dialog.Sign(5).Click();
    game->loop.Advance(1.0);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(game->Client().CurrentState(), State::WaitingForTrumpf);
    // Two clicks: the second lands while the dialog closes.
    dialog.Sign(1).Click();
    // This click comes before a frame has run, the later one after exactly one frame. Sign 1 was
    // first, so both clicks on sign 2 must be dropped and a single request remains.
    dialog.Sign(2).Click();
    game->loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
    dialog.Sign(2).Click();
    game->loop.Advance(1.0);
    ASSERT_EQ(requests.sent.size(), 1u);
    // The first field is the sign's position. The second is "-" because no row goes with this
    // choice.
    EXPECT_EQ(requests.sent[0], "53 1,-");
}

TEST(DialogInputTest, ACoiffeurRowPlayedBeforeCannotBeChosenAgain) {
    auto game = Game("CoiffeurScene", 5);
    Requests requests(*game);
    ASSERT_TRUE(UntilTrumpfDialog(*game));
    TrumpfDialogController& dialog = game->session->Dialogs()->Trumpf();
    ASSERT_TRUE(dialog.Sign(0).IsShown());
    dialog.Sign(0).Click();  // row a, factor 1
    // Lets the dialog close. Otherwise the next UntilTrumpfDialog would find the same one still
    // open and return without playing on.
    game->loop.Advance(1.0);
    ASSERT_EQ(requests.sent.back(), "53 0,-");
    // When this team chooses again, in a later round, row a is gone.
    const std::size_t round = game->session->Table().Board().spiele.size();
    ASSERT_TRUE(UntilTrumpfDialog(*game));
    EXPECT_GT(game->session->Table().Board().spiele.size(), round);
    const std::size_t before = requests.sent.size();
    // Partners sit opposite each other, so parity gives the team: seats 0 and 2 are team 0, seats
    // 1 and 3 team 1. A chosen row drops to factor 0 for that team, which is what hides its sign.
    const int team = game->Client().myPlayerNumber % 2;
    EXPECT_EQ(game->session->Table().Board().coiffeurTeamFactors[team][0], 0);
    EXPECT_FALSE(dialog.Sign(0).IsShown());
    dialog.OnTrumpfSignClicked(dialog.Sign(0));
    game->loop.Advance(1.0);
    // Compared with the earlier count, not with zero, because the first choice and the cards
    // played since then are in the list too.
    EXPECT_EQ(requests.sent.size(), before);
    EXPECT_TRUE(dialog.IsShowing());
}

TEST(DialogInputTest, ACoiffeurTeamWithNoRowLeftIsToldSoAndCanOnlyPass) {
    auto game = Game("CoiffeurScene", 23);
    Requests requests(*game);
    TrumpfDialogController& dialog = game->session->Dialogs()->Trumpf();
    ASSERT_NE(dialog.NoRowsText(), nullptr);
    bool sawSigns = false;
    // Choose the first open row each time, until a dialog comes with none.
    for (int asked = 0; asked < 40; ++asked) {
        ASSERT_TRUE(UntilTrumpfDialog(*game));
        // Leaves before clicking, so the dialog without rows is still open for the checks after
        // the loop. Each earlier pass uses up one row, and the bound of 40 stops the test if the
        // rows do not run out.
        if (dialog.ActiveTrumpfSigns() == 0) break;
        EXPECT_FALSE(dialog.NoRowsText()->IsActive());
        sawSigns = true;
        for (int i = 0; i < TrumpfDialogController::PASS_POSITION; ++i)
            if (dialog.Sign(i).IsShown()) {
                dialog.Sign(i).Click();
                break;
            }
        game->loop.Advance(1.0);
    }
    ASSERT_EQ(dialog.ActiveTrumpfSigns(), 0);
    // Guards against a dialog that had no rows from the start, which would meet the other checks
    // without a single choice.
    EXPECT_TRUE(sawSigns);
    EXPECT_TRUE(dialog.NoRowsText()->IsActive());
    EXPECT_EQ(dialog.NoRowsText()->Text(), game->texts.Get("coiffeurNoRowsLeft"));
    EXPECT_TRUE(dialog.SchiebeArrow().IsShown());
    for (int i = 0; i < TrumpfDialogController::PASS_POSITION; ++i) EXPECT_FALSE(dialog.Sign(i).IsShown()) << i;
    dialog.SchiebeArrow().Click();
    game->loop.Advance(1.0);
    // The arrow goes out as position 10, one past the row signs 0 to 9 that the loops walk
    // through.
    EXPECT_EQ(requests.sent.back(), "53 10,-");
}

TEST(DialogInputTest, TheHeaderSaysWhenTheChoiceWasPassedAndThenThePassSignIsGone) {
    for (const char* scene : {"SchieberScene", "CoiffeurScene"}) {
        SCOPED_TRACE(scene);
        const bool coiffeur = std::string(scene) == "CoiffeurScene";
        auto game = Game(scene, 3);
        Requests requests(*game);
        ASSERT_TRUE(UntilTrumpfDialog(*game));
        TrumpfDialogController& dialog = game->session->Dialogs()->Trumpf();
        const std::string plain = game->texts.Get("trumpfDialogHeader");
        Spiel& spiel = *game->session->Table().Board().CurrentSpiel();
        // The low two bits keep the seat within 0 to 3; a nextPlayer of 5 would give seat 1.
        const int chooser = game->session->Table().Board().nextPlayer & 3;
        // The deal may already have brought a pass before this dialog, so the plain header and the
        // arrow are expected only if there was none.
        if (spiel.schiebePlayer == -1 && !spiel.coiffeurHasGeschoben[chooser]) {
            EXPECT_EQ(dialog.Header().Text(), plain);
            EXPECT_TRUE(dialog.SchiebeArrow().IsShown());
        }
        // Passed to this seat (Schieber: by the partner; Coiffeur: this seat passed before).
        if (coiffeur) spiel.coiffeurHasGeschoben[chooser] = true;
        else spiel.schiebePlayer = 2;
        // The board was changed behind the dialog's back, so it is shown again before its header
        // and arrow are read.
        dialog.Show();
        game->loop.Advance(1.0);
        EXPECT_EQ(dialog.Header().Text(), game->texts.Get(coiffeur ? "Fass" : "Shoves") + " - " + plain);
        EXPECT_FALSE(dialog.SchiebeArrow().IsShown());
        // The arrow is hidden by now, so its handler is called directly to try a second pass.
        dialog.OnTrumpfSignClicked(dialog.SchiebeArrow());
        game->loop.Advance(1.0);
        EXPECT_TRUE(requests.sent.empty()) << "no second pass";
        EXPECT_TRUE(dialog.IsShowing());
    }
}

TEST(DialogInputTest, AnAnnouncementOutsideTheRangeIsKeptInsideIt) {
    auto game = Game("DifferenzlerScene", 9);
    Requests requests(*game);
    auto announcements = [&] {
        std::vector<std::string> found;
        // Cards played between the two rounds are recorded as well, so only entries that start
        // with "57 " count. rfind with start 0 can match at the front alone, which makes it a
        // prefix test.
        for (const std::string& r : requests.sent)
            if (r.rfind("57 ", 0) == 0) found.push_back(r);
        return found;
    };
    TrumpfDialogController& dialog = game->session->Dialogs()->Trumpf();
    // One value above the range and one below, each in a dialog of its own: 500 must go out as
    // ANSAGE_MAX and -20 as 0. With OK pressed twice each time, four announcements would show that
    // the second press got through.
    for (const float wanted : {500.0f, -20.0f}) {
        ASSERT_TRUE(UntilTrumpfDialog(*game));
        UiSlider& slider = *dialog.AnsageSlider();
        slider.SetValue(wanted);
        dialog.OnOKButtonClicked();
        dialog.OnOKButtonClicked();  // again while closing
        game->loop.Advance(1.0);
    }
    ASSERT_EQ(announcements().size(), 2u);
    EXPECT_EQ(announcements()[0], "57 0," + std::to_string(TrumpfDialogController::ANSAGE_MAX));
    EXPECT_EQ(announcements()[1], "57 0,0");
}

TEST(DialogInputTest, KeysWithoutAnOpenDialogOrOwnTurnDoNothing) {
    auto game = Game("SchieberScene", 11);
    Requests requests(*game);
    // Dealing: nothing is open and it is nobody's turn at the keyboard.
    game->Frames(1);
    const State state = game->Client().CurrentState();
    ASSERT_NE(state, State::PlayingHumanCard);
    // Fails only if a key is taken and a dialog is open afterwards. A key that is taken without
    // opening anything passes here; the state and the requests are checked below.
    for (UiKey key : {UiKey::Enter, UiKey::Left, UiKey::Right, UiKey::Up, UiKey::Backspace, UiKey::Home})
        EXPECT_FALSE(game->session->OnKey(key) && game->session->Dialogs()->AnyOpen());
    game->session->OnText("x");
    EXPECT_EQ(game->Client().CurrentState(), state);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_FALSE(game->session->Dialogs()->AnyOpen());
}

TEST(DialogInputTest, TheKeyboardChoosesTrumpAndPlaysTheOwnCards) {
    auto game = Game("SchieberScene", 3);
    Requests requests(*game);
    ASSERT_TRUE(UntilTrumpfDialog(*game));
    requests.sent.clear();
    // Tab to the first sign, Right to the second, Enter chooses it.
    EXPECT_TRUE(game->session->OnKey(UiKey::Tab));
    EXPECT_TRUE(game->session->OnKey(UiKey::Right));
    EXPECT_TRUE(game->session->OnKey(UiKey::Enter));
    game->loop.Advance(1.0);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0], "53 1,-");
    // The own turn: Right picks the first playable card, Enter plays it.
    ASSERT_TRUE(game->WaitFor(State::PlayingHumanCard, 60.0));
    TableKeys& keys = *game->session->Keys();
    EXPECT_TRUE(game->session->OnKey(UiKey::Right));
    ASSERT_TRUE(keys.Picked());
    EXPECT_TRUE(keys.Marker().IsActive());
    const CardId picked = *keys.Picked();
    EXPECT_TRUE(game->Own().IsCardPlayable(picked));
    EXPECT_TRUE(game->session->OnKey(UiKey::Enter));
    EXPECT_TRUE(game->LeftTheFan(picked));
    game->loop.Advance(1.0);
    ASSERT_FALSE(requests.sent.empty());
    EXPECT_EQ(requests.sent.back().substr(0, 6), "52 " + CardName(picked));
    EXPECT_FALSE(game->Own().HasCard(picked));  // relayed
    EXPECT_FALSE(keys.Marker().IsActive());
}

TEST(DialogInputTest, ACardLetGoOutsideTheWindowGoesBackToTheHand) {
    GameSessionOptions options;
    options.seed = 11;
    test::HeadlessGame game(options, {});
    ASSERT_TRUE(game.WaitFor(State::PlayingHumanCard));
    const CardId id = game.PressableCards().at(0);
    const Vec2 at = game.GetScene().Camera().WorldToScreen(game.Object(id).Position().XY());
    game.session->OnPointer(game.ScreenPointer(PointerPhase::Press, at));
    game.session->OnPointer(game.ScreenPointer(PointerPhase::Drag, {at.x, at.y + 200}));
    // Above the window's top edge, where SDL still reports the captured mouse.
    game.session->OnPointer(game.ScreenPointer(PointerPhase::Release, {at.x, test::PIXEL_HEIGHT + 40.0f}));
    EXPECT_TRUE(game.Own().HasCard(id));
    EXPECT_EQ(game.Client().CurrentState(), State::PlayingHumanCard);
    // Inside the window the same drag plays.
    game.loop.Advance(1.0);
    game.DragCard(id, 200.0f);
    EXPECT_TRUE(game.LeftTheFan(id));
}

// After a trick Tab reaches the buttons along the edge and Enter presses the one with the ring;
// with no ring Enter is the touch the table waits for.
TEST(DialogInputTest, EnterPressesTheEdgeButtonTabReachedAndOtherwiseTouchesTheTable) {
    GameSessionOptions options;
    options.seed = 7;
    options.dialogs = true;
    test::HeadlessGame game(options, {{"AutoResume", 0}, {"UndoLastTick", 1}});
    TableDialogs& dialogs = *game.session->Dialogs();
    UiLayer& ui = *game.session->Ui();
    // Counts the trick in progress too, and reads the current Spiel anew on each call.
    auto tricks = [&] { return game.session->Table().Board().CurrentSpiel()->stiche.size(); };
    // Plays by keyboard up to the end of the second trick.
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] {
            TrumpfDialogController& trumpf = dialogs.Trumpf();
            const State state = game.Client().CurrentState();
            if (trumpf.Popup().IsSettledOpen()) {
                game.session->OnKey(UiKey::Tab);
                game.session->OnKey(UiKey::Enter);
            } else if (state == State::PlayingHumanCard && !game.PressableCards().empty()) {
                game.session->OnKey(UiKey::Right);
                game.session->OnKey(UiKey::Enter);
            } else if (state == State::WaitingForTouch && game.session->Table().HintButton().CardsAtRest()) {
                // A size of 2 may mean that the second trick has only begun, so it must be
                // complete as well. Returning before the Enter below leaves the table waiting,
                // with that trick still there to take back.
                if (tricks() == 2 && game.session->Table().Board().CurrentSpiel()->stiche[1].IsComplete()) return true;
                EXPECT_TRUE(game.session->OnKey(UiKey::Enter));
            }
            return false;
        },
        300.0));
    ASSERT_TRUE(dialogs.UndoButton().IsShown());
    // Tab goes round the edge buttons; the ring stops on the undo button.
    for (int i = 0; i < 4 && ui.Focused() != &dialogs.UndoButton().Button(); ++i)
        EXPECT_TRUE(game.session->OnKey(UiKey::Tab));
    // At most four Tabs were tried, so this fails if the ring went round without stopping on the
    // undo button.
    ASSERT_EQ(ui.Focused(), &dialogs.UndoButton().Button());
    EXPECT_TRUE(ui.FocusVisible());
    EXPECT_TRUE(game.session->OnKey(UiKey::Enter));
    game.Frames(2);
    EXPECT_EQ(tricks(), 1u) << "the second trick was taken back";
    EXPECT_EQ(game.Client().CurrentState(), State::WaitingForTouch);
    // The ring went with the button.
    ASSERT_TRUE(game.loop.AdvanceUntil([&] { return game.session->Table().HintButton().CardsAtRest(); }, 10.0));
    EXPECT_EQ(ui.Focused(), nullptr);
    // A ring left on an edge button goes once the arrow keys pick one of the own cards.
    EXPECT_TRUE(game.session->OnKey(UiKey::Tab));
    ASSERT_NE(ui.Focused(), nullptr);
    // Touches the client directly, because Enter would press the button that now has the ring.
    game.Client().ScreenTouched();
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] {
            const State state = game.Client().CurrentState();
            if (state == State::PlayingHumanCard && !game.PressableCards().empty()) return true;
            if (state == State::WaitingForTouch && game.session->Table().HintButton().CardsAtRest())
                game.Client().ScreenTouched();
            return false;
        },
        120.0));
    ASSERT_NE(ui.Focused(), nullptr);
    EXPECT_TRUE(game.session->OnKey(UiKey::Right));
    // The ring has to go when a card is picked, or the next Enter could mean either the button or
    // the card.
    EXPECT_EQ(ui.Focused(), nullptr);
    EXPECT_TRUE(game.session->Keys()->Picked());
}

TEST(DialogInputTest, EscapeAsksToLeaveAndEscapeAgainStays) {
    auto game = Game("SchieberScene", 11);
    game->Frames(10);
    TableDialogs& dialogs = *game->session->Dialogs();
    // OnBack returns false both when it opens the question and when it closes it. Whether the
    // player really leaves is told by LeaveRequested.
    EXPECT_FALSE(game->session->OnBack());
    EXPECT_TRUE(dialogs.Quit().IsShowing());
    EXPECT_TRUE(game->Client().isDialogActive);
    // Waits a little longer than the popup's animation, so the next input meets a dialog that has
    // come to rest.
    game->loop.Advance(UiLook::POPUP_SECONDS + 0.05);
    EXPECT_FALSE(game->session->OnBack());
    game->loop.Advance(UiLook::POPUP_SECONDS + 0.05);
    EXPECT_FALSE(dialogs.Quit().IsShowing());
    EXPECT_FALSE(game->Client().isDialogActive);
    EXPECT_FALSE(game->session->LeaveRequested());
    // Yes leaves.
    game->session->OnBack();
    game->loop.Advance(UiLook::POPUP_SECONDS + 0.05);
    dialogs.Quit().LeftButton().Click();
    game->loop.Advance(UiLook::POPUP_SECONDS + 0.05);
    EXPECT_TRUE(game->session->LeaveRequested());
}

// The keys meant for the cards never leave a game: while a computer seat plays the arrows pick
// nothing, and the leave question opens on "no", so Enter keeps the game.
TEST(DialogInputTest, KeysForTheCardsPressedOutOfTurnNeverLeaveTheGame) {
    auto game = Game("SchieberScene", 3);
    ASSERT_TRUE(UntilTrumpfDialog(*game));
    ASSERT_TRUE(game->session->OnKey(UiKey::Tab));
    ASSERT_TRUE(game->session->OnKey(UiKey::Enter));
    TableDialogs& dialogs = *game->session->Dialogs();
    UiLayer& ui = *game->session->Ui();
    // A computer seat's card is awaited, no dialog in the way.
    ASSERT_TRUE(game->loop.AdvanceUntil(
        [&] {
            const State state = game->Client().CurrentState();
            const Spiel* spiel = game->session->Table().Board().CurrentSpiel();
            return !dialogs.AnyOpen() && spiel && !spiel->stiche.empty() && !spiel->stiche.back().IsComplete() &&
                   state != State::PlayingHumanCard && state != State::HumanCardPlayed;
        },
        30.0));
    for (UiKey key : {UiKey::Right, UiKey::Enter, UiKey::Down, UiKey::Enter, UiKey::Left, UiKey::Enter, UiKey::Up,
                      UiKey::Enter}) {
        game->session->OnKey(key);
        game->loop.Advance(UiLook::POPUP_SECONDS + 0.05);
        EXPECT_FALSE(dialogs.Quit().IsShowing()) << "after key " << static_cast<int>(key);
        EXPECT_FALSE(game->session->LeaveRequested());
    }
    EXPECT_EQ(ui.Focused(), nullptr);
    // Asked to leave, Enter alone answers "no".
    game->session->OnBack();
    game->loop.Advance(UiLook::POPUP_SECONDS + 0.05);
    ASSERT_TRUE(dialogs.Quit().Popup().IsSettledOpen());
    EXPECT_EQ(ui.Focused(), &dialogs.Quit().RightButton());
    EXPECT_TRUE(game->session->OnKey(UiKey::Enter));
    game->loop.Advance(UiLook::POPUP_SECONDS + 0.05);
    EXPECT_FALSE(dialogs.Quit().IsShowing());
    EXPECT_FALSE(game->session->LeaveRequested());
    // Choosing "yes" on purpose still leaves.
    game->session->OnBack();
    game->loop.Advance(UiLook::POPUP_SECONDS + 0.05);
    EXPECT_TRUE(game->session->OnKey(UiKey::Left));
    EXPECT_EQ(ui.Focused(), &dialogs.Quit().LeftButton());
    EXPECT_TRUE(game->session->OnKey(UiKey::Enter));
    game->loop.Advance(UiLook::POPUP_SECONDS + 0.05);
    EXPECT_TRUE(game->session->LeaveRequested());
}

// Takes the server's place and keeps every message, whatever its number, in the same "number text"
// form as Requests. The chat is handed its address, so it must live as long as the chat may send.
struct RecordingServer : RequestSink {
    void HandleGameRequest(int messageId, const std::string& message) override {
        sent.push_back(std::to_string(messageId) + " " + message);
    }
    std::vector<std::string> sent;
};

TEST(DialogInputTest, TheChatStaysClosedOfflineAndSendsTypedLinesToTheServerOnly) {
    auto game = Game("SchieberScene", 11);
    ChatBoxController& chat = game->session->Dialogs()->Chat();
    EXPECT_FALSE(chat.OpenButton().IsShown());
    EXPECT_FALSE(chat.Panel().IsShown());
    // Offline: a typed line is only logged, and the field is emptied.
    chat.Open();
    game->loop.Advance(UiLook::POPUP_SECONDS + 0.05);
    EXPECT_TRUE(chat.Input().HasFocus());
    game->session->OnText("Hoi zäme");
    EXPECT_EQ(chat.Input().Text(), "Hoi zäme");
    chat.Submit();
    EXPECT_EQ(chat.Input().Text(), "");
    RecordingServer server;
    chat.SetGameServer(&server);
    // The field was emptied by the Submit before. If an empty line were sent, the server would
    // hold two messages below.
    chat.Submit();  // empty: nothing
    game->session->OnText("Guete Jass");
    // Enter in the focused field does the same as Submit.
    game->session->OnKey(UiKey::Enter);
    ASSERT_EQ(server.sent.size(), 1u);
    // The message is the sender's name, a line break and the typed text. The line typed while
    // offline is not sent later.
    EXPECT_EQ(server.sent[0], "26 " + game->session->Table().Board().playerNames[0] + "\nGuete Jass");
    // Lines from the server are added at the end and scrolled to.
    for (int i = 0; i < 20; ++i) chat.AddMessageItem("Comp2", "line " + std::to_string(i), 2);
    EXPECT_EQ(chat.Lines().LineCount(), 20);
    EXPECT_TRUE(chat.Lines().Line(19).IsActive());
    EXPECT_FALSE(chat.Lines().Line(0).IsActive());
    chat.Close();
    // The button was hidden at the start; with a server set, closing the panel brings it back.
    EXPECT_TRUE(chat.OpenButton().IsShown());
}

TEST(DialogInputTest, AChatLineShowsItsSendersAvatarOnlyWithShowAvatarAndForAPlayer) {
    for (const bool show : {true, false}) {
        GameSessionOptions options;
        options.seed = 11;
        options.dialogs = true;
        test::HeadlessGame game(options, {{"ShowAvatar", show ? 1 : 0}});
        ChatBoxController& chat = game.session->Dialogs()->Chat();
        // Set before the lines are added, because the avatar's picture depends on where the sender
        // sits as seen from the own seat.
        game.Client().myPlayerNumber = 3;
        chat.AddMessageItem("Anna", "hoi", 2);       // room player 2 sits at seat 1
        chat.AddMessageItem("", "Anna joined", -1);  // a system line
        const TextElement& line = chat.Lines().Line(0);
        // Stops here on a wrong count, since the child is read below.
        ASSERT_EQ(line.ChildCount(), show ? 1u : 0u);
        EXPECT_EQ(chat.Lines().Line(1).ChildCount(), 0u) << "no avatar for a system line";
        if (!show) continue;
        const SceneObject& avatar = line.Child(0);
        EXPECT_EQ(avatar.GetPicture().set, ChatBoxController::AVATAR_PICTURES);
        // The index counts places on from the own seat: from 3 past 0 to 1 is two, or (1 - 3 + 4)
        // % 4 = 2.
        EXPECT_EQ(avatar.GetPicture().index, 2);  // seat 1 seen from seat 3 sits at the top
        // In front of the text, which is moved on by the avatar's room.
        EXPECT_LT(avatar.Position().x, line.Position().x);
        // The system line has no avatar, so its x is the unmoved text position to compare with.
        EXPECT_GT(line.Position().x, chat.Lines().Line(1).Position().x);
    }
}

}  // namespace
}  // namespace varnok
