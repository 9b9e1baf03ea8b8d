// The menu's local statistics: games won and lost per variant, best scores, rounds played.
#include "menu/StatisticDialogController.h"

#include "dialogs/DialogContext.h"
#include "dialogs/QuestionDialogController.h"
#include "menu/AccomplishmentsOutbox.h"
#include "menu/ConfirmDialog.h"
#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {

constexpr std::array<float, 7> COLUMNS = {-470.0f, -175.0f, -55.0f, 65.0f, 205.0f, 375.0f, 0.0f};
constexpr std::array<float, 6> ROOMS = {260.0f, 110.0f, 110.0f, 110.0f, 150.0f, 170.0f};
constexpr float HEADER_Y = 200.0f;
constexpr float ROW_STEP = 46.0f;
constexpr float BEST_Y = -10.0f;

struct VariantKeys {
    const char* name;
    const IntKey* won;
    const IntKey* lost;
    const IntKey* rounds;
    const IntKey* networkRounds;
};

const std::array<VariantKeys, 3>& Variants() {
    static const std::array<VariantKeys, 3> variants = {{
        {"0_gameType", &Keys::WON_SCHIEBER_GAMES, &Keys::LOST_SCHIEBER_GAMES, &Keys::SCHIEBER_ACHIEVEMENT,
         &Keys::SCHIEBER_MULTIPLAYER_ACHIEVEMENT},
        {"1_gameType", &Keys::WON_COIFFEUR_GAMES, &Keys::LOST_COIFFEUR_GAMES, &Keys::COIFFEUR_ACHIEVEMENT,
         &Keys::COIFFEUR_MULTIPLAYER_ACHIEVEMENT},
        {"2_gameType", &Keys::WON_DIFFERENZLER_GAMES, &Keys::LOST_DIFFERENZLER_GAMES,
         &Keys::DIFFERENZLER_ACHIEVEMENT, &Keys::DIFFERENZLER_MULTIPLAYER_ACHIEVEMENT},
    }};
    return variants;
}

// A sum of two counters that each stop at the largest int.
std::string Sum(int a, int b) { return std::to_string(static_cast<long long>(a) + b); }

}  // namespace

std::vector<std::string_view> StatisticDialogController::CounterKeys() {
    std::vector<std::string_view> keys;
    for (const VariantKeys& v : Variants())
        for (const IntKey* key : {v.won, v.lost, v.rounds, v.networkRounds}) keys.push_back(key->name);
    keys.push_back(Keys::COIFFEUR_HIGH_SCORE.name);
    for (const IntKey& key : Keys::DIFFERENZLER_HIGH_SCORES) keys.push_back(key.name);
    return keys;
}

std::string StatisticDialogController::ScoreText(int score) {
    return score < 0 ? "\xE2\x80\x93" : std::to_string(score);
}

StatisticDialogController::StatisticDialogController(UiLayer& uiLayer, Preferences& prefs,
                                                     const Localisation& localisation)
    : DialogPanel(uiLayer, "StatisticDialog", {WIDTH, HEIGHT}, {0.0f, 0.0f}, true),
      preferences(prefs),
      texts(localisation) {
    for (std::size_t c = 0; c < ROOMS.size(); ++c)
        headers.push_back(&AddLabel("StatisticHeader", {COLUMNS[c], HEADER_Y}, ROOMS[c], UiLook::SMALL_FONT,
                                    c == 0 ? TextAlignment::Left : TextAlignment::Center));
    for (TextElement* header : headers) header->SetColor(UiLook::TEXT_DIM);
    for (int v = 0; v < VARIANTS; ++v)
        for (std::size_t c = 0; c < ROOMS.size(); ++c)
            rows[v][c] = &AddLabel("StatisticValue", {COLUMNS[c], HEADER_Y - ROW_STEP * (v + 1)}, ROOMS[c],
                                   UiLook::BODY_FONT, c == 0 ? TextAlignment::Left : TextAlignment::Center);
    bestHeader = &AddLabel("BestHeader", {COLUMNS[0], BEST_Y}, 600.0f, UiLook::SMALL_FONT, TextAlignment::Left);
    bestHeader->SetColor(UiLook::TEXT_DIM);
    for (int i = 0; i < 4; ++i) {
        const float y = BEST_Y - 40.0f * (i + 1);
        best.push_back({&AddLabel("BestLabel", {COLUMNS[0], y}, 620.0f, UiLook::BODY_FONT, TextAlignment::Left),
                        &AddLabel("BestValue", {COLUMNS[5], y}, ROOMS[5], UiLook::BODY_FONT)});
    }
    const float y = -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2;
    resetButton = &AddButton("ResetButton", {-180.0f, y}, {300.0f, UiLook::BUTTON_HEIGHT});
    closeButton = &AddButton("CloseButton", {180.0f, y}, {300.0f, UiLook::BUTTON_HEIGHT});
    resetButton->onClick = [this](UiButton&) {
        question->Show(texts.Get("resetStatisticsTitle"), texts.Get("resetStatisticsMessage"), texts.Get("yesButton"),
                       texts.Get("noButton"));
    };
    closeButton->onClick = [this](UiButton&) { Hide(); };
    popup->onCancel = [this] { Hide(); };
    popup->onClosed = [this] {
        if (onHidden) onHidden();
    };
    popup->HideNow();
    question = std::make_unique<ConfirmDialog>(layer, "ResetStatisticsDialog");
    question->onYes = [this] { Reset(); };
}

StatisticDialogController::~StatisticDialogController() { question.reset(); }

void StatisticDialogController::Show() {
    ShowData();
    popup->Open();
}

void StatisticDialogController::Hide() {
    if (popup->IsShown()) popup->Close();
}

void StatisticDialogController::ShowData() {
    header->SetText(QuestionDialogController::Upper(texts.Get("IconButtonStatistic")));
    const char* headerKeys[] = {"StatisticVariant", "StatisticGames", "StatisticWon", "StatisticLost",
                                "StatisticRounds", "StatisticNetworkRounds"};
    for (std::size_t c = 0; c < headers.size(); ++c) headers[c]->SetText(texts.Get(headerKeys[c]));
    for (int v = 0; v < VARIANTS; ++v) {
        const VariantKeys& keys = Variants()[v];
        const int won = AccomplishmentsOutbox::Shown(preferences, *keys.won);
        const int lost = AccomplishmentsOutbox::Shown(preferences, *keys.lost);
        rows[v][0]->SetText(texts.Get(keys.name));
        rows[v][1]->SetText(Sum(won, lost));
        rows[v][2]->SetText(std::to_string(won));
        rows[v][3]->SetText(std::to_string(lost));
        rows[v][4]->SetText(std::to_string(AccomplishmentsOutbox::Shown(preferences, *keys.rounds)));
        rows[v][5]->SetText(std::to_string(AccomplishmentsOutbox::Shown(preferences, *keys.networkRounds)));
    }
    bestHeader->SetText(texts.Get("StatisticBestScores"));
    best[0].first->SetText(texts.Get("coiffeurHighScore"));
    best[0].second->SetText(ScoreText(AccomplishmentsOutbox::Shown(preferences, Keys::COIFFEUR_HIGH_SCORE)));
    for (std::size_t i = 0; i < Keys::DIFFERENZLER_HIGH_SCORES.size(); ++i) {
        best[i + 1].first->SetText(DialogContext::Fill(texts.Get("differenzlerHighScore"),
                                                       std::to_string(Keys::DIFFERENZLER_HIGH_SCORE_ROUNDS[i])));
        best[i + 1].second->SetText(ScoreText(AccomplishmentsOutbox::Shown(preferences, Keys::DIFFERENZLER_HIGH_SCORES[i])));
    }
    resetButton->SetText(texts.Get("resetStatistics"));
    closeButton->SetText(texts.Get("closeButton"));
}

void StatisticDialogController::Reset() {
    // The same values wait for the web service: the reset hides them here and delivers them still.
    AccomplishmentsOutbox::HideShown(preferences);
    std::string error;
    if (!preferences.Save(&error)) Debug::LogError("Statistics: the reset was not saved: " + error);
    ShowData();
}

}  // namespace varnok
