// The end-of-game dialog of Differenzler: every seat's total and average difference, best first.
#include "dialogs/DifferenzlerEndDialogController.h"

#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
const std::vector<float> COLUMNS = {-220.0f, 60.0f, 270.0f};
const std::vector<float> ROOMS = {300.0f, 220.0f, 180.0f};
}  // namespace

DifferenzlerEndDialogController::DifferenzlerEndDialogController(const DialogContext& dialogContext)
    : EndDialogController(dialogContext, {WIDTH, HEIGHT}, 5, COLUMNS, ROOMS, false) {
    const char* keys[] = {"players", "totalDiff", "averageDiff"};
    for (std::size_t i = 0; i < rows[0].size(); ++i) rows[0][i]->SetText(DialogContext::Capital(context.Text(keys[i])));
}

void DifferenzlerEndDialogController::Show(int winner) {
    const ScoreBoardModel& board = context.board;
    ShowHeader("differenzlerWinnerDialogTitle", board.playerNames[winner & 3]);
    const int rounds = static_cast<int>(board.spiele.size());
    for (int seat = 0; seat < 4; ++seat) {
        const int rank = board.GetRank(seat);
        if (rank < 0 || rank > 3) continue;
        std::vector<TextElement*>& row = rows[1 + rank];
        const int total = board.partieDifferenzPoints[seat];
        row[0]->SetText(board.playerNames[seat]);
        row[1]->SetText(std::to_string(total));
        row[2]->SetText(std::to_string(rounds > 0 ? total / rounds : 0));
        Paint(row, seat == context.client.myPlayerNumber ? UiLook::HIGHLIGHT : UiLook::TEXT);
    }
    FitLabels();
    popup->Open();
}

}  // namespace varnok
