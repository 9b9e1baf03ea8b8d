#include "menu/ServerStatisticDialog.h"

#include "dialogs/MessageBoxController.h"
#include "dialogs/QuestionDialogController.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "scene/TextElement.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiPopup.h"

namespace varnok {

namespace {

constexpr std::array<float, ServerStatisticDialog::COLUMNS> X = {-500.0f, -250.0f, -125.0f, 0.0f, 125.0f, 270.0f, 430.0f};
constexpr std::array<float, ServerStatisticDialog::COLUMNS> ROOM = {230.0f, 120.0f, 120.0f, 120.0f, 120.0f, 160.0f, 170.0f};
constexpr float HEADER_Y = 200.0f;
constexpr float ROW_STEP = 40.0f;
constexpr float BLOCK_GAP = 56.0f;

float RowY(int r) { return HEADER_Y - 50.0f - ROW_STEP * r - (r >= 3 ? BLOCK_GAP : 0.0f) - 20.0f; }

}  // namespace

ServerStatisticDialog::ServerStatisticDialog(UiLayer& uiLayer, Preferences& prefs, const Localisation& localisation,
                                             WebService& service)
    : DialogPanel(uiLayer, "ServerStatisticDialog", {WIDTH, HEIGHT}, {0.0f, 0.0f}, true),
      preferences(prefs),
      texts(localisation),
      loader(service) {
    for (int c = 0; c < COLUMNS; ++c) {
        headers.push_back(&AddLabel("StatisticHeader", {X[c], HEADER_Y}, ROOM[c], UiLook::SMALL_FONT,
                                    c == 0 ? TextAlignment::Left : TextAlignment::Center));
        headers.back()->SetColor(UiLook::TEXT_DIM);
    }
    for (int b = 0; b < 2; ++b) {
        blockHeaders[b] = &AddLabel("BlockHeader", {X[0], RowY(b * 3) + 38.0f}, 700.0f, UiLook::SMALL_FONT,
                                    TextAlignment::Left);
        blockHeaders[b]->SetColor(UiLook::HIGHLIGHT);
    }
    for (int r = 0; r < Statistics::ROWS; ++r)
        for (int c = 0; c < COLUMNS; ++c)
            rows[r][c] = &AddLabel("StatisticValue", {X[c], RowY(r)}, ROOM[c], UiLook::BODY_FONT,
                                   c == 0 ? TextAlignment::Left : TextAlignment::Center);
    loginText = &AddLabel("LoginText", {0.0f, 40.0f}, WIDTH - 2 * UiLook::PADDING, UiLook::BODY_FONT);
    const float y = -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2;
    leftButton = &AddButton("LeftSkip", {-WIDTH / 2 + 80.0f, y}, {90.0f, UiLook::BUTTON_HEIGHT}, "\xE2\x97\x80");
    rightButton = &AddButton("RightSkip", {-WIDTH / 2 + 190.0f, y}, {90.0f, UiLook::BUTTON_HEIGHT}, "\xE2\x96\xB6");
    localButton = &AddButton("LocalButton", {60.0f, y}, {300.0f, UiLook::BUTTON_HEIGHT});
    closeButton = &AddButton("CloseButton", {WIDTH / 2 - 170.0f, y}, {260.0f, UiLook::BUTTON_HEIGHT});
    loginButton = &AddButton("LoginButton", {0.0f, -60.0f}, {340.0f, UiLook::BUTTON_HEIGHT});
    leftButton->onClick = [this](UiButton&) { OnLeftSkip(); };
    rightButton->onClick = [this](UiButton&) { OnRightSkip(); };
    closeButton->onClick = [this](UiButton&) { Hide(); };
    localButton->onClick = [this](UiButton&) {
        Hide();
        if (onLocal) onLocal();
    };
    loginButton->onClick = [this](UiButton&) {
        Hide();
        if (onSignIn) onSignIn();
    };
    popup->onCancel = [this] { Hide(); };
    popup->onClosed = [this] {
        if (onHidden) onHidden();
    };
    loader.onVariantEnded = [this](int index) {
        if (index == currentPage - 1) ShowData();
    };
    popup->HideNow();
}

ServerStatisticDialog::~ServerStatisticDialog() = default;

void ServerStatisticDialog::Show() {
    header->SetText(QuestionDialogController::Upper(texts.Get("IconButtonStatistic")));
    const char* keys[] = {"StatisticPeriod", "StatisticGames", "StatisticWon", "StatisticLost",
                          "StatisticAborted", "StatisticRating", "StatisticTrustlevel"};
    for (int c = 0; c < COLUMNS; ++c) headers[c]->SetText(texts.Get(keys[c]));
    closeButton->SetText(texts.Get("closeButton"));
    localButton->SetText(texts.Get("statisticThisDevice"));
    loginButton->SetText(texts.Get("SignInButton"));
    std::tie(current, last) = Statistics::CurrentAndLastMonth();
    pid = preferences.Get(Keys::LOGIN_USER_ID);
    ShowRows(false);
    if (pid.empty()) {
        loginText->SetText(MessageBoxController::Wrap(texts.Get("LoginText"), UiLook::BODY_FONT, WIDTH - 2 * UiLook::PADDING));
        loginText->SetActive(true);
        loginButton->Show();
        leftButton->Hide();
        rightButton->Hide();
    } else {
        loginButton->Hide();
        leftButton->Show();
        rightButton->Show();
        loader.Load(pid, current, last);
        ShowData();
    }
    FitLabels();
    if (!popup->IsShown()) popup->Open();
}

void ServerStatisticDialog::Hide() {
    currentPage = 1;
    if (popup->IsShown()) popup->Close();
}

void ServerStatisticDialog::OnLeftSkip() {
    if (currentPage > 1) --currentPage;
    ShowData();
}

void ServerStatisticDialog::OnRightSkip() {
    if (currentPage < 3) ++currentPage;
    ShowData();
}

void ServerStatisticDialog::ShowRows(bool on) {
    for (auto& row : rows)
        for (TextElement* t : row) t->SetActive(on);
    for (TextElement* t : headers) t->SetActive(on);
    for (TextElement* t : blockHeaders) t->SetActive(on);
}

void ServerStatisticDialog::ShowData() {
    if (pid.empty()) return;
    const int index = currentPage - 1;
    leftButton->SetEnabled(currentPage > 1);
    rightButton->SetEnabled(currentPage < 3);
    const std::string variant = texts.Get(std::to_string(index) + "_gameType");
    header->SetText(QuestionDialogController::Upper(texts.Get("IconButtonStatistic")) + " \xC2\xB7 " + variant);
    switch (loader.VariantState(index)) {
        case StatisticLoader::State::Done: {
            const auto filled =
                Statistics::FillData(loader.Records(index), index, current, last, preferences, texts);
            blockHeaders[0]->SetText(variant + " Online");
            blockHeaders[1]->SetText(variant + " Offline");
            for (int r = 0; r < Statistics::ROWS; ++r) {
                const StatisticRow& row = filled[r];
                const std::string* cells[] = {&row.period, &row.games,  &row.won,       &row.lost,
                                              &row.aborted, &row.rating, &row.trustlevel};
                for (int c = 0; c < COLUMNS; ++c) rows[r][c]->SetText(*cells[c]);
                rows[r][0]->SetText(r % 3 == 0 ? texts.Get("statisticOverall") : row.period);
            }
            ShowRows(true);
            loginText->SetActive(false);
            break;
        }
        case StatisticLoader::State::Failed:
            ShowRows(false);
            loginText->SetText(MessageBoxController::Wrap(
                texts.Get("statisticFailed") + "\n" + loader.Error(index), UiLook::BODY_FONT, WIDTH - 2 * UiLook::PADDING));
            loginText->SetActive(true);
            break;
        default:
            ShowRows(false);
            loginText->SetText(texts.Get("statisticLoading"));
            loginText->SetActive(true);
            break;
    }
    FitLabels();
}

}  // namespace varnok
