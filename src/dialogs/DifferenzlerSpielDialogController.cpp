// The round dialog of Differenzler: every seat's announcement, points, difference and total, best first.
#include "dialogs/DifferenzlerSpielDialogController.h"

#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
const std::vector<float> COLUMNS = {-245.0f, -35.0f, 85.0f, 205.0f, 325.0f};
const std::vector<float> ROOMS = {270.0f, 110.0f, 110.0f, 110.0f, 110.0f};
}  // namespace

DifferenzlerSpielDialogController::DifferenzlerSpielDialogController(const DialogContext& dialogContext)
    : SpielDialogController(dialogContext, {WIDTH, HEIGHT}, 5, COLUMNS, ROOMS) {
    const char* keys[] = {"players", "ansage", "points", "differenzShort", "total"};
    for (std::size_t i = 0; i < rows[0].size(); ++i) rows[0][i]->SetText(context.Text(keys[i]));
}

void DifferenzlerSpielDialogController::Show() {
    if (quitDialog) quitDialog->Hide();
    const ScoreBoardModel& board = context.board;
    header->SetText(context.Text("round") + " " + std::to_string(board.spiele.size()));
    for (int seat = 0; seat < 4; ++seat) {
        const int rank = board.GetRank(seat);
        if (rank < 0 || rank > 3) continue;
        std::vector<TextElement*>& row = rows[1 + rank];
        row[0]->SetText(board.playerNames[seat]);
        row[1]->SetText(std::to_string(board.spielAnsagePoints[seat]));
        row[2]->SetText(std::to_string(board.totalSpielPoints[seat]));
        row[3]->SetText(std::to_string(board.spielDifferenzPoints[seat]));
        row[4]->SetText(std::to_string(board.partieDifferenzPoints[seat]));
        Paint(row, seat == context.client.myPlayerNumber ? UiLook::HIGHLIGHT : UiLook::TEXT);
    }
    popup->Open();
}

}  // namespace varnok
