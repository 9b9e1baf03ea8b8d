// The end-of-game dialog of Schieber: every seat's game figures, the team totals, and the buttons
// to close it or to play the round to its end.
#include "dialogs/EndDialogController.h"

#include "rules/Spiel.h"
#include "rules/Types.h"
#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
// Name, tricks, points, melds, total.
const std::vector<float> COLUMNS = {-235.0f, -15.0f, 105.0f, 225.0f, 335.0f};
const std::vector<float> ROOMS = {290.0f, 110.0f, 120.0f, 120.0f, 100.0f};
constexpr float BUTTON_WIDTH = 300.0f;
}  // namespace

EndDialogController::EndDialogController(const DialogContext& dialogContext)
    : EndDialogController(dialogContext, {WIDTH, HEIGHT}, 7, COLUMNS, ROOMS, true) {
    const char* keys[] = {"team", "stiche", "points", "weis", "total"};
    for (std::size_t i = 0; i < rows[0].size(); ++i) rows[0][i]->SetText(DialogContext::Capital(context.Text(keys[i])));
}

EndDialogController::EndDialogController(const DialogContext& dialogContext, Vec2 size, int rowCount,
                                         const std::vector<float>& columns, const std::vector<float>& rooms,
                                         bool withButtons)
    : DialogPanel(dialogContext.layer, "EndDialog", size, {CENTRE_X, CENTRE_Y}, true), context(dialogContext) {
    const float top = size.y / 2 - UiLook::PADDING - UiLook::TITLE_FONT - UiLook::SPACING - UiLook::ROW_HEIGHT / 2;
    for (int r = 0; r < rowCount; ++r) {
        // The team totals stand apart from the seats.
        const float gap = (r > 0 ? UiLook::SPACING : 0.0f) + (r > 4 ? UiLook::SPACING : 0.0f);
        rows.push_back(AddRow("Cell", top - r * UiLook::ROW_HEIGHT - gap, columns, rooms, UiLook::BODY_FONT));
    }
    if (!rows.empty()) Paint(rows[0], UiLook::TEXT_DIM);
    if (withButtons) {
        const float y = -size.y / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2;
        const float x = size.x / 4;
        leftButton = &AddButton("LeftButton", {-x, y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
        rightButton = &AddButton("RightButton", {x, y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
        leftButton->SetText(context.Text("OKButton"));
        rightButton->SetText(context.Text("ContinueGameButton"));
        leftButton->onClick = [this](UiButton&) { OnLeftButtonClicked(); };
        rightButton->onClick = [this](UiButton&) { OnRightButtonClicked(); };
        leftButton->Hide();
        rightButton->Hide();
    } else {
        // Without buttons a touch goes on, as the round dialog says.
        TextElement& hint = AddLabel("Hint", {0.0f, -size.y / 2 + UiLook::PADDING + UiLook::SMALL_FONT / 2.0f},
                                     size.x - 2 * UiLook::PADDING, UiLook::SMALL_FONT);
        hint.SetColor(UiLook::TEXT_DIM);
        hint.SetText(context.Text("touchScreen"));
    }
    popup->HideNow();
}

void EndDialogController::ShowHeader(const std::string& key, const std::string& name) {
    if (quitDialog) quitDialog->Hide();
    header->SetText(DialogContext::Fill(context.Text(key), name));
}

void EndDialogController::Show(int winner) {
    const ScoreBoardModel& board = context.board;
    ShowHeader("winnerDialogTitle", board.GetTeamName(winner));
    int best = 0;
    for (int seat = 1; seat < 4; ++seat)
        if (board.partieStichPoints[seat] > board.partieStichPoints[best]) best = seat;
    for (int seat = 0; seat < 4; ++seat) {
        std::vector<TextElement*>& row = rows[1 + seat];
        row[0]->SetText(board.playerNames[seat]);
        row[1]->SetText(std::to_string(board.partieStiche[seat]));
        row[2]->SetText(std::to_string(board.partieStichPoints[seat]));
        row[3]->SetText(std::to_string(board.partieWeisPoints[seat]));
        row[4]->SetText("");
        Paint(row, UiLook::TEXT);
        if (seat == best) {
            row[0]->SetColor(UiLook::HIGHLIGHT);
            row[2]->SetColor(UiLook::HIGHLIGHT);
        }
    }
    for (int team = 1; team <= 2; ++team) {
        std::vector<TextElement*>& row = rows[4 + team];
        row[0]->SetText(board.GetTeamName(team));
        for (int i = 1; i < 4; ++i) row[i]->SetText("");
        row[4]->SetText(std::to_string(board.GetTeamPartieTotalPoints(team)));
        Paint(row, UiLook::TEXT);
        row[4]->SetBold(true);
    }
    const int mode = board.gameMode;
    if (mode == GAME_MODE_OFFLINE || mode == GAME_MODE_HOST) {
        leftButton->Show();
        const Spiel* spiel = board.CurrentSpiel();
        if (spiel && spiel->stiche.size() < 9) rightButton->Show();
        else rightButton->Hide();
    } else {
        leftButton->Hide();
        rightButton->Hide();
    }
    FitLabels();
    popup->Open();
}

void EndDialogController::Hide() { popup->Close(); }

void EndDialogController::OnLeftButtonClicked() {
    if (!popup->IsSettledOpen()) return;
    Hide();
}

void EndDialogController::OnRightButtonClicked() {
    if (!popup->IsSettledOpen() || !rightButton || !rightButton->IsShown()) return;
    context.client.ContinueAfterTarget();
    Hide();
}

}  // namespace varnok
