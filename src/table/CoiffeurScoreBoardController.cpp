// The Coiffeur score board on the table: row labels, totals in tens, the current trump sign.
#include "table/CoiffeurScoreBoardController.h"

#include <algorithm>

#include "platform/Debug.h"
#include "scene/Scene.h"
#include "scene/TextElement.h"
#include "scoring/TextPrefix.h"

namespace varnok {

namespace {

constexpr Vec2 BOARD_SIZE{4.4f, 5.8f};
constexpr int BOARD_SORTING_ORDER = 50;
constexpr const char* EMPTY_ROW = "-/-";
constexpr float ROW_TOP = 1.55f;
constexpr float ROW_STEP = 0.45f;
constexpr float TEAM1_COLUMN = -0.5f;
constexpr float TEAM2_COLUMN = 0.9f;
constexpr Vec3 CURRENT_SIGN_POSITION{0.0f, 2.4f, 0.0f};
constexpr int ROW_FONT_SIZE = 28;

}  // namespace

CoiffeurScoreBoardController::CoiffeurScoreBoardController(Scene& sceneRef,
                                                           CoiffeurScoreBoardModel& modelRef,
                                                           const Preferences& prefs,
                                                           const Localisation& textsRef,
                                                           ScoreBoardHost* host)
    : ScoreBoardController(sceneRef, modelRef, prefs, textsRef, host), coiffeur(modelRef) {
    // The base display ran its own name and reset views; these are this board's.
    SetTeamNames();
    ShowReset();

    for (SceneObject* sign : trumpfSigns) scene.Destroy(*sign);
    trumpfSigns.clear();

    sprites = "trumpfcolors_" + std::to_string(model.cardType);
    // Both picture sets hold the signs in the Schieber board's order (a b c d u o us os 7 8 s),
    // so a row shows its own mode's sign; the free rows show the row digits 7 and 8, and the
    // Slalom pictures stay hidden.
    color = {0, 1, 2, 3, 5, 4, 8, 9, 6, 7, 10};

    root->SetName("CoiffeurScoreBoard");
    root->SetPictureSize(BOARD_SIZE);
    root->SetPictureIndex(1);
    SetPosition();
    // Team names above the two columns, totals below them; the Schieber extras stay empty.
    teamName1Label->SetLocalPosition({TEAM1_COLUMN, 1.95f, 0.0f});
    teamName2Label->SetLocalPosition({TEAM2_COLUMN, 1.95f, 0.0f});
    totalPoints1Label->SetLocalPosition({TEAM1_COLUMN, -2.15f, 0.0f});
    totalPoints2Label->SetLocalPosition({TEAM2_COLUMN, -2.15f, 0.0f});
    roomNameLabel->SetLocalPosition({-2.0f, 2.65f, 0.0f});
    for (TextElement* unused : {stichPoints1Label, stichPoints2Label, weisPoints1Label,
                                weisPoints2Label, targetPointsLabel})
        unused->SetActive(false);

    const auto& names = CoiffeurScoreBoardModel::CARD_COLORS_COIFFEUR;
    int shownSigns = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SceneObject& sign = CreateTrumpfSign(names[i], color[i]);
        sign.SetLocalScale({0.5f, 0.5f, 1.0f});
        // The pictures 6 and 7 are the row digits; they take no line.
        const bool shown = color[i] != 6 && color[i] != 7;
        const float y = ROW_TOP - ROW_STEP * static_cast<float>(shownSigns);
        sign.SetLocalPosition({-1.0f, y, 0.0f});
        sign.SetActive(shown);
        if (shown) ++shownSigns;
        trumpfSigns.push_back(&sign);
    }
    for (int row = 0; row < ROW_COUNT; ++row) {
        const float y = ROW_TOP - ROW_STEP * static_cast<float>(row);
        pointsTeam1Label[row] =
            &CreateLabel("PointsTeam1_" + std::to_string(row), {TEAM1_COLUMN, y, 0.0f}, ROW_FONT_SIZE);
        pointsTeam2Label[row] =
            &CreateLabel("PointsTeam2_" + std::to_string(row), {TEAM2_COLUMN, y, 0.0f}, ROW_FONT_SIZE);
    }

    currentTrumpfSign = &CreateTrumpfSign("CurrentTrumpfSign", 0);
    currentTrumpfSign->SetPicture(sprites, 0);
    currentTrumpfSign->SetLocalPosition(CURRENT_SIGN_POSITION);
    currentTrumpfSign->SetActive(false);
    fassIcon = &scene.Create<SceneObject>("FassIcon", root);
    fassIcon->SetPicture("fass", 0);
    fassIcon->SetPictureSize({0.4f, 0.4f});
    fassIcon->SetPointerTarget(false);
    fassIcon->SetSortingOrder(BOARD_SORTING_ORDER + 1);
    fassIcon->SetLocalPosition({0.8f, 2.4f, 0.0f});
    fassIcon->SetActive(false);

    ShowReset();
}

void CoiffeurScoreBoardController::SetTeamNames() {
    // Initials, with the number a name ends in ("Comp3" is "C3"); longer beginnings while the
    // two columns would still read the same.
    const auto& names = model.playerNames;
    std::string team1, team2;
    for (std::size_t length = 1; length <= MAX_NAME_BEGINNING; ++length) {
        team1 = ShortName(names[0], length) + "+" + ShortName(names[2], length);
        team2 = ShortName(names[1], length) + "+" + ShortName(names[3], length);
        if (team1 != team2) break;
    }
    teamName1Label->SetText(team1);
    teamName2Label->SetText(team2);
}

std::string CoiffeurScoreBoardController::ShortName(const std::string& name, std::size_t length) {
    const std::string head = TextPrefix::Take(name, length);
    std::size_t digits = name.size();
    while (digits > 0 && name.size() - digits < MAX_NAME_DIGITS && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    return head + name.substr(std::max(digits, head.size()));
}

void CoiffeurScoreBoardController::ShowStichPoints(int) {}
void CoiffeurScoreBoardController::ShowWeisPoints(int) {}
void CoiffeurScoreBoardController::ShowTargetPoints() {}

void CoiffeurScoreBoardController::RemoveFassIcon() { fassIcon->SetActive(false); }

void CoiffeurScoreBoardController::ShowReset() {
    // The base display shows a reset before the board's own objects exist.
    if (currentTrumpfSign) HideTrumpfColor();
    for (int row = 0; row < ROW_COUNT; ++row) {
        if (pointsTeam1Label[row]) pointsTeam1Label[row]->SetText(EMPTY_ROW);
        if (pointsTeam2Label[row]) pointsTeam2Label[row]->SetText(EMPTY_ROW);
    }
    totalPoints1Label->SetText(EMPTY_ROW);
    totalPoints2Label->SetText(EMPTY_ROW);
}

void CoiffeurScoreBoardController::ShowCounter() {
    // Each row shows what it adds to the total the winner is decided by, so the rows a person
    // adds up give the total shown; a played row without points shows 0, an open one "-/-".
    totalPoints1Label->SetText(std::to_string(coiffeur.GetCoffeurTeamPartieTotalPoints(1)));
    totalPoints2Label->SetText(std::to_string(coiffeur.GetCoffeurTeamPartieTotalPoints(2)));
    for (int row = 0; row < ROW_COUNT; ++row) {
        for (int team : {1, 2}) {
            TextElement* label = team == 1 ? pointsTeam1Label[row] : pointsTeam2Label[row];
            label->SetText(coiffeur.IsTeamRowPlayed(team, row)
                               ? std::to_string(coiffeur.GetTeamRowCountedPoints(team, row))
                               : EMPTY_ROW);
        }
    }
}

void CoiffeurScoreBoardController::ShowTrumpfColor() {
    const Spiel* spiel = model.CurrentSpiel();
    if (!spiel) {
        Debug::LogError("ShowTrumpfColor: no round has been dealt");
        return;
    }
    const auto& names = CoiffeurScoreBoardModel::CARD_COLORS_COIFFEUR;
    const auto& colorFactors = model.colorFactors;
    // Only the six modes have a sign of their own; the free rows play one of them.
    for (std::size_t i = 0; i < 6; ++i) {
        if (names[i] != spiel->trumpfColor.Text()) continue;
        currentTrumpfSign->SetPicture(sprites, color[i]);
        if (TextElement* factor = SignFactorText(*currentTrumpfSign))
            factor->SetText(i < colorFactors.size() ? std::to_string(colorFactors[i]) + "x" : "");
        currentTrumpfSign->SetLocalPosition(CURRENT_SIGN_POSITION);
        currentTrumpfSign->SetActive(true);
        break;
    }
    const int player = spiel->trumpfPlayer;
    if (player >= 0 && player < 4) fassIcon->SetActive(spiel->coiffeurHasGeschoben[player]);
}

void CoiffeurScoreBoardController::ShowTrumpfCounter(CardMask onItsWay) {
    if (!ShowTrumpfCounterSetting()) return;
    const Spiel* spiel = model.CurrentSpiel();
    if (!spiel || !spiel->trumpfColor.IsColor()) return;
    if (TextElement* counter = SignCounterText(*currentTrumpfSign))
        counter->SetText(std::to_string(9 - spiel->GetPlayedTrumpfCount(onItsWay)));
}

void CoiffeurScoreBoardController::HideTrumpfColor() {
    currentTrumpfSign->SetActive(false);
    // A count left from the last round would stand beside a mode without trump.
    if (TextElement* counter = SignCounterText(*currentTrumpfSign)) counter->SetText("");
    fassIcon->SetActive(false);
}

}  // namespace varnok
