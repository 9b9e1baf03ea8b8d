// The end-of-game dialog of Coiffeur: only the winning team; a touch moves on.
#include "dialogs/CoiffeurEndDialogController.h"

#include "scoring/ScoreBoardModel.h"
#include "ui/UiLook.h"

namespace varnok {

CoiffeurEndDialogController::CoiffeurEndDialogController(const DialogContext& dialogContext)
    : EndDialogController(dialogContext, {WIDTH, HEIGHT}, 0, {}, {}, false) {
    header->SetLocalPosition({0.0f, 20.0f, 0.0f});
}

void CoiffeurEndDialogController::Show(int winnerTeam) {
    ShowHeader("winnerDialogTitle", context.board.GetTeamName(winnerTeam));
    FitLabels();
    popup->Open();
}

}  // namespace varnok
