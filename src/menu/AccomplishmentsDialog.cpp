#include "menu/AccomplishmentsDialog.h"

#include "dialogs/DialogContext.h"
#include "dialogs/MessageBoxController.h"
#include "dialogs/QuestionDialogController.h"
#include "platform/Localisation.h"
#include "platform/PlayerName.h"
#include "scene/TextElement.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiPopup.h"

namespace varnok {

namespace {

constexpr float TOP = 170.0f;
constexpr float STEP = 38.0f;
constexpr std::array<float, 3> BOARD_X = {-300.0f, -220.0f, 300.0f};
constexpr std::array<float, 3> BOARD_ROOM = {120.0f, 460.0f, 160.0f};
constexpr std::array<float, 4> CHAIN_X = {-430.0f, 40.0f, 200.0f, 360.0f};
constexpr std::array<float, 4> CHAIN_ROOM = {360.0f, 150.0f, 150.0f, 150.0f};

std::string Number(const nlohmann::json& o, const char* key) {
    if (!o.is_object() || !o.contains(key)) return {};
    const auto& v = o[key];
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) return std::to_string(static_cast<long long>(v.get<double>()));
    return {};
}

std::string Name(const nlohmann::json& o) {
    return o.is_object() && o.contains("name") && o["name"].is_string() ? CleanName(o["name"].get<std::string>())
                                                                         : std::string();
}

}  // namespace

AccomplishmentsDialog::AccomplishmentsDialog(UiLayer& uiLayer, const Localisation& localisation, WebService& web)
    : DialogPanel(uiLayer, "AccomplishmentsDialog", {WIDTH, HEIGHT}, {0.0f, 0.0f}, true),
      texts(localisation),
      service(web) {
    boardTitle = &AddLabel("BoardTitle", {0.0f, TOP + 50.0f}, 560.0f, UiLook::BODY_FONT);
    boardTitle->SetColor(UiLook::HIGHLIGHT);
    for (int r = 0; r <= TOP_ROWS; ++r) {
        const float y = TOP - STEP * r - (r == TOP_ROWS ? 16.0f : 0.0f);
        for (int c = 0; c < 3; ++c)
            boardRows[r][c] = &AddLabel("BoardValue", {BOARD_X[c], y}, BOARD_ROOM[c], UiLook::BODY_FONT,
                                        c == 1 ? TextAlignment::Left : TextAlignment::Right);
    }
    for (int chain = 0; chain < CHAINS; ++chain)
        for (int c = 0; c < 4; ++c)
            chainRows[chain][c] = &AddLabel("ChainValue", {CHAIN_X[c], TOP + 20.0f - 56.0f * chain}, CHAIN_ROOM[c],
                                            UiLook::BODY_FONT, c == 0 ? TextAlignment::Left : TextAlignment::Center);
    statusText = &AddLabel("Status", {0.0f, 0.0f}, WIDTH - 2 * UiLook::PADDING, UiLook::BODY_FONT);
    const float y = -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2;
    previousButton = &AddButton("PreviousBoard", {-WIDTH / 2 + 70.0f, TOP + 50.0f}, {80.0f, 44.0f}, "\xE2\x97\x80");
    nextButton = &AddButton("NextBoard", {WIDTH / 2 - 70.0f, TOP + 50.0f}, {80.0f, 44.0f}, "\xE2\x96\xB6");
    boardsButton = &AddButton("BoardsButton", {-320.0f, y}, {280.0f, UiLook::BUTTON_HEIGHT});
    achievementsButton = &AddButton("AchievementsButton", {0.0f, y}, {280.0f, UiLook::BUTTON_HEIGHT});
    closeButton = &AddButton("CloseButton", {320.0f, y}, {280.0f, UiLook::BUTTON_HEIGHT});
    previousButton->onClick = [this](UiButton&) { ShowBoard((board + BOARDS - 1) % BOARDS); };
    nextButton->onClick = [this](UiButton&) { ShowBoard((board + 1) % BOARDS); };
    boardsButton->onClick = [this](UiButton&) { Show(Page::Leaderboards); };
    achievementsButton->onClick = [this](UiButton&) { Show(Page::Achievements); };
    closeButton->onClick = [this](UiButton&) { Hide(); };
    popup->onCancel = [this] { Hide(); };
    popup->HideNow();
}

AccomplishmentsDialog::~AccomplishmentsDialog() = default;

void AccomplishmentsDialog::Hide() {
    if (popup->IsShown()) popup->Close();
}

void AccomplishmentsDialog::ShowRows() {
    const bool boards = page == Page::Leaderboards;
    for (auto& row : boardRows)
        for (TextElement* t : row) t->SetActive(boards);
    for (auto& row : chainRows)
        for (TextElement* t : row) t->SetActive(!boards);
    boardTitle->SetActive(boards);
    if (boards) {
        previousButton->Show();
        nextButton->Show();
    } else {
        previousButton->Hide();
        nextButton->Hide();
    }
    boardsButton->SetEnabled(!boards);
    achievementsButton->SetEnabled(boards);
}

void AccomplishmentsDialog::Failed(const std::string& error) {
    for (auto& row : boardRows)
        for (TextElement* t : row) t->SetText("");
    for (auto& row : chainRows)
        for (TextElement* t : row) t->SetText("");
    statusText->SetText(MessageBoxController::Wrap(texts.Get("statisticFailed") + "\n" + error, UiLook::BODY_FONT,
                                                   WIDTH - 2 * UiLook::PADDING));
    statusText->SetActive(true);
}

void AccomplishmentsDialog::Show(Page shown) {
    page = shown;
    boardsButton->SetText(texts.Get("IconButtonGPG"));
    achievementsButton->SetText(texts.Get("achievementsButton"));
    closeButton->SetText(texts.Get("closeButton"));
    header->SetText(QuestionDialogController::Upper(
        texts.Get(page == Page::Leaderboards ? "IconButtonGPG" : "achievementsButton")));
    ShowRows();
    if (!popup->IsShown()) popup->Open();
    if (page == Page::Leaderboards) {
        ShowBoard(board);
        return;
    }
    for (auto& row : chainRows)
        for (TextElement* t : row) t->SetText("");
    statusText->SetActive(true);
    if (!service.SignedIn()) {
        statusText->SetText(texts.Get("achievementsSignIn"));
        FitLabels();
        return;
    }
    statusText->SetText(texts.Get("statisticLoading"));
    ++loading;
    service.Get("/api/achievements", Guarded(life, [this](const WebResult& result) {
        --loading;
        if (page != Page::Achievements) return;
        if (!result.ok || !result.json.is_array()) {
            Failed(result.ok ? "the service's answer is not a list" : result.error);
            return;
        }
        statusText->SetActive(false);
        for (int chain = 0; chain < CHAINS; ++chain)
            chainRows[chain][0]->SetText(texts.Get("chain" + std::to_string(chain)));
        for (const auto& a : result.json) {
            if (!a.is_object()) continue;
            const int chain = a.value("chain", -1), index = a.value("index", -1);
            if (chain < 0 || chain >= CHAINS || index < 0 || index > 2) continue;
            const bool unlocked = a.value("unlocked", false);
            chainRows[chain][index + 1]->SetText(unlocked ? "\xE2\x9C\x93 " + Number(a, "target")
                                                          : Number(a, "steps") + " / " + Number(a, "target"));
            chainRows[chain][index + 1]->SetColor(unlocked ? UiLook::HIGHLIGHT : UiLook::TEXT);
        }
        FitLabels();
    }));
    FitLabels();
}

void AccomplishmentsDialog::ShowBoard(int shownBoard) {
    board = shownBoard;
    boardTitle->SetText(texts.Get("board" + std::to_string(board)));
    for (auto& row : boardRows)
        for (TextElement* t : row) t->SetText("");
    statusText->SetText(texts.Get("statisticLoading"));
    statusText->SetActive(true);
    ++loading;
    service.Get("/api/leaderboards?board=" + std::to_string(board),
                Guarded(life, [this, shownBoard](const WebResult& result) {
                    --loading;
                    if (page != Page::Leaderboards || board != shownBoard) return;
                    if (!result.ok || !result.json.is_object()) {
                        Failed(result.ok ? "the service's answer is not an object" : result.error);
                        return;
                    }
                    const nlohmann::json top = result.json.value("top", nlohmann::json::array());
                    int r = 0;
                    for (const auto& entry : top) {
                        if (r >= TOP_ROWS) break;
                        boardRows[r][0]->SetText(Number(entry, "rank") + ".");
                        boardRows[r][1]->SetText(Name(entry));
                        boardRows[r][2]->SetText(Number(entry, "score"));
                        ++r;
                    }
                    const bool empty = r == 0;
                    statusText->SetText(empty ? texts.Get("boardEmpty") : "");
                    statusText->SetActive(empty);
                    if (result.json.contains("own") && result.json["own"].is_object()) {
                        const auto& own = result.json["own"];
                        boardRows[TOP_ROWS][0]->SetText(Number(own, "rank") + ".");
                        boardRows[TOP_ROWS][1]->SetText(texts.Get("boardYou") + " " + Name(own));
                        boardRows[TOP_ROWS][2]->SetText(Number(own, "score"));
                        for (TextElement* t : boardRows[TOP_ROWS]) t->SetColor(UiLook::HIGHLIGHT);
                    }
                    FitLabels();
                }));
    FitLabels();
}

}  // namespace varnok
