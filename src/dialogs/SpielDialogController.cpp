// The round dialog of Schieber: per team the round's tricks, trick points, melds and their sum.
#include "dialogs/SpielDialogController.h"

#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
// Name, tricks, points, melds, total.
const std::vector<float> COLUMNS = {-235.0f, -15.0f, 105.0f, 225.0f, 335.0f};
const std::vector<float> ROOMS = {290.0f, 110.0f, 120.0f, 120.0f, 100.0f};
}  // namespace

SpielDialogController::SpielDialogController(const DialogContext& dialogContext)
    : SpielDialogController(dialogContext, {WIDTH, HEIGHT}, 3, COLUMNS, ROOMS) {
    const char* keys[] = {"team", "stiche", "points", "weis", "total"};
    for (std::size_t i = 0; i < rows[0].size(); ++i) rows[0][i]->SetText(DialogContext::Capital(context.Text(keys[i])));
}

SpielDialogController::SpielDialogController(const DialogContext& dialogContext, Vec2 size, int rowCount,
                                             const std::vector<float>& columns, const std::vector<float>& rooms)
    : DialogPanel(dialogContext.layer, "SpielDialog", size, {CENTRE_X, CENTRE_Y}, false), context(dialogContext) {
    const float top = size.y / 2 - UiLook::PADDING - UiLook::TITLE_FONT - UiLook::SPACING - UiLook::ROW_HEIGHT / 2;
    for (int r = 0; r < rowCount; ++r) {
        rows.push_back(AddRow("Cell", top - r * UiLook::ROW_HEIGHT - (r > 0 ? UiLook::SPACING : 0.0f), columns,
                              rooms, UiLook::BODY_FONT));
    }
    Paint(rows[0], UiLook::TEXT_DIM);
    hint = &AddLabel("Hint", {0.0f, -size.y / 2 + UiLook::PADDING + UiLook::SMALL_FONT / 2.0f},
                     size.x - 2 * UiLook::PADDING, UiLook::SMALL_FONT);
    hint->SetColor(UiLook::TEXT_DIM);
    hint->SetText(context.Text("touchScreen"));
    popup->HideNow();
}

void SpielDialogController::Show() {
    if (quitDialog) quitDialog->Hide();
    // The Coiffeur table shows its rows on the board and no round dialog.
    if (context.client.SceneName() != "SchieberScene") return;
    const ScoreBoardModel& board = context.board;
    const Spiel* spiel = board.CurrentSpiel();
    std::string trumpf = spiel ? spiel->GetTrumpfColorAsText(board.cardType, context.texts) : "";
    header->SetText(context.Text("round") + " " + std::to_string(board.spiele.size()) + " (" + trumpf + ", " +
                    std::to_string(spiel ? spiel->trumpfFactor : 1) + "x)");
    for (int team = 1; team <= 2; ++team) {
        const int a = team == 1 ? 0 : 1, b = a + 2;
        std::vector<TextElement*>& row = rows[team];
        const int points = board.spielStichPoints[a] + board.spielStichPoints[b];
        const int weis = board.spielWeisPoints[a] + board.spielWeisPoints[b];
        row[0]->SetText(board.playerNames[a] + " + " + board.playerNames[b]);
        row[1]->SetText(std::to_string(board.spielStiche[a] + board.spielStiche[b]));
        row[2]->SetText(std::to_string(points));
        row[3]->SetText(std::to_string(weis));
        row[4]->SetText(std::to_string(points + weis));
    }
    FitLabels();
    popup->Open();
}

void SpielDialogController::Hide() { popup->Close(); }

}  // namespace varnok
