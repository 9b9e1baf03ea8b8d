// Plays a game in a headless session through its dialogs' own buttons, for tests that look at
// each dialog as it opens.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "GameTestSupport.h"
#include "dialogs/EndDialogController.h"
#include "dialogs/QuestionDialogController.h"
#include "dialogs/SpielDialogController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "ui/UiSlider.h"

namespace varnok::test {

// Which sign a driven trump dialog takes: the first open row (the pass when none is left), or the
// pass whenever it is offered and otherwise the last row shown.
enum class SignChoice { FirstOpen, PassFirst };

// One step of the own seat: an open trump dialog is answered (an announcement by its OK), and
// on its turn the seat drags its first playable card. False when there was nothing to do.
inline bool StepOwnSeat(HeadlessGame& game, SignChoice signs) {
    TrumpfDialogController& trumpf = game.session->Dialogs()->Trumpf();
    if (trumpf.Popup().IsSettledOpen()) {
        if (trumpf.AnsageSlider()) {
            trumpf.OkButton()->Click();
        } else if (signs == SignChoice::PassFirst) {
            for (int i = TrumpfDialogController::PASS_POSITION; i >= 0; --i)
                if (trumpf.Sign(i).IsShown()) {
                    trumpf.Sign(i).Click();
                    break;
                }
        } else {
            // The first open row; a team with none left can only pass it on.
            int choice = TrumpfDialogController::PASS_POSITION;
            for (int i = TrumpfDialogController::PASS_POSITION - 1; i >= 0; --i)
                if (trumpf.Sign(i).IsShown()) choice = i;
            trumpf.Sign(choice).Click();
        }
        return true;
    }
    if (game.Client().CurrentState() == State::PlayingHumanCard) {
        const std::vector<CardId> cards = game.PressableCards();
        if (!cards.empty()) {
            game.DragCard(cards.front(), 80.0f);
            return true;
        }
    }
    return false;
}

// Plays one game through the dialogs' own buttons, calling `seen` once for each dialog as it
// opens; stops when the next game is offered.
inline void PlayThrough(HeadlessGame& game, const std::function<void(const DialogPanel&, const char*)>& seen) {
    TableDialogs& dialogs = *game.session->Dialogs();
    std::set<const void*> open;
    auto first = [&](const DialogPanel& panel, const char* what) {
        if (open.insert(&panel).second) seen(panel, what);
    };
    const double end = game.loop.Now() + 6000.0;
    while (game.loop.Now() < end) {
        const State state = game.Client().CurrentState();
        for (const DialogPanel* panel : {static_cast<const DialogPanel*>(&dialogs.Trumpf()),
                                         static_cast<const DialogPanel*>(&dialogs.Spiel()),
                                         static_cast<const DialogPanel*>(&dialogs.End()),
                                         static_cast<const DialogPanel*>(&dialogs.NewGame())})
            if (!panel->Popup().IsShown()) open.erase(panel);
        TrumpfDialogController& trumpf = dialogs.Trumpf();
        if (trumpf.Popup().IsSettledOpen()) {
            first(trumpf, "trump dialog");
            StepOwnSeat(game, SignChoice::FirstOpen);
        } else if (dialogs.NewGame().Popup().IsSettledOpen()) {
            first(dialogs.NewGame(), "new-game question");
            return;
        } else if (dialogs.End().Popup().IsSettledOpen()) {
            first(dialogs.End(), "end dialog");
            if (dialogs.End().HasLeftButton()) dialogs.End().LeftButton()->Click();
            else if (state == State::WaitingForTouch) game.Client().ScreenTouched();
        } else if (dialogs.Spiel().Popup().IsSettledOpen()) {
            first(dialogs.Spiel(), "round dialog");
            if (state == State::WaitingForTouch) game.Client().ScreenTouched();
        } else if (state == State::PlayingHumanCard) {
            StepOwnSeat(game, SignChoice::FirstOpen);
        } else if (state == State::WaitingForTouch && !dialogs.AnyOpen()) {
            game.Client().ScreenTouched();
        }
        game.loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
    }
    ADD_FAILURE() << "the game did not reach the new-game question: " << StateName(game.Client().CurrentState())
                  << " trumpf " << dialogs.Trumpf().IsShowing() << " end " << dialogs.End().IsShowing() << " spiel "
                  << dialogs.Spiel().IsShowing() << " new " << dialogs.NewGame().IsShowing() << " rounds "
                  << game.session->Table().Board().spiele.size();
}

}  // namespace varnok::test
