// The round dialog of Differenzler: every seat's announcement, points, difference and total, best first.
#include "dialogs/DifferenzlerSpielDialogController.h"

#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
const std::vector<float> COLUMNS = {-260.0f, -60.0f, 75.0f, 200.0f, 325.0f};
const std::vector<float> ROOMS = {240.0f, 130.0f, 125.0f, 120.0f, 110.0f};
}  // namespace

DifferenzlerSpielDialogController::DifferenzlerSpielDialogController(const DialogContext& dialogContext)
    : SpielDialogController(dialogContext, {WIDTH, HEIGHT}, 5, COLUMNS, ROOMS) {
    const char* keys[] = {"players", "ansage", "points", "differenzShort", "total"};
    for (std::size_t i = 0; i < rows[0].size(); ++i) rows[0][i]->SetText(DialogContext::Capital(context.Text(keys[i])));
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
    FitLabels();
    popup->Open();
}

}  // namespace varnok
