// The Coiffeur score board: rows with factors, the trump team's points, the row-wise winner.
#include "scoring/CoiffeurScoreBoardController.h"

#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/TextElement.h"
#include "rules/CardDesk.h"
#include "scoring/TextPrefix.h"

namespace varnok {

namespace {

constexpr Vec2 BOARD_SIZE{4.4f, 5.8f};
constexpr int BOARD_SORTING_ORDER = 50;
// Stands for "no points yet": Reset writes it everywhere, and ShowCounter keeps it for a row whose
// sum is not above zero.
constexpr const char* EMPTY_ROW = "-/-";
// Row r lies at 1.55 - 0.45 * r, so the eight rows run from 1.55 down to -1.6, above the totals at
// -2.15. Signs and labels share this formula to stay on one line.
constexpr float ROW_TOP = 1.55f;
constexpr float ROW_STEP = 0.45f;
constexpr float TEAM1_COLUMN = -0.5f;
constexpr float TEAM2_COLUMN = 0.9f;
constexpr Vec3 CURRENT_SIGN_POSITION{0.0f, 2.4f, 0.0f};
constexpr int ROW_FONT_SIZE = 28;

// Whole tens of a sum, rounded down.
int Tens(int sum) { return sum >= 0 ? sum / 10 : -((-sum + 9) / 10); }

}  // namespace

// The order is part of the contract: index i also selects color[i] and colorFactors[i], and
// ShowTrumpfColor searches just the first six entries. The two row digits come last because they
// take no line.
const std::array<std::string, 10> CoiffeurScoreBoardController::CARD_COLORS_COIFFEUR = {
    "a", "b", "c", "d", "o", "u", "us", "os", "7", "8"};

CoiffeurScoreBoardController::CoiffeurScoreBoardController(Scene& sceneRef, Preferences& prefs)
    : CoiffeurScoreBoardController(sceneRef, prefs, Localisation::Current(), nullptr) {}

CoiffeurScoreBoardController::CoiffeurScoreBoardController(Scene& sceneRef, Preferences& prefs,
                                                           const Localisation& textsRef,
                                                           ScoreBoardHost* host)
    : ScoreBoardController(sceneRef, prefs, textsRef, host) {
    // Runs in the constructor body, when the base part is complete, so the virtual calls inside
    // Start reach this class's overrides.
    Start();
}

void CoiffeurScoreBoardController::Start() {
    // The base start ran with its own name and reset operations; these are this board's.
    SetTeamNames();
    // The row labels and the current sign are still null at this point, which is why Reset tests
    // them before use.
    Reset();

    // The signs already in the list are replaced by this board's own set below. The list is
    // emptied as well, or it would keep pointers to destroyed objects.
    for (SceneObject* sign : trumpfSigns) scene.Destroy(*sign);
    trumpfSigns.clear();
    gameType = GAME_TYPE_COIFFEUR;
    weisSetting = 1;
    gameMode = preferences.Get(Keys::GAME_MODE);
    // The smiley switch depends on the variant, which is only known now.
    showTrustSmiley = preferences.Get(Keys::SHOW_COIFFEUR_SMILEY);

    sprites = "trumpfcolors_" + std::to_string(cardType);
    // Maps an index of CARD_COLORS_COIFFEUR to a picture in the sprite set. The two orders differ
    // only in the first four entries, the colours, because card type 1 has its colour pictures
    // arranged differently.
    color = cardType == 1 ? std::array<int, 11>{3, 1, 0, 2, 5, 4, 8, 9, 6, 7, 10}
                          : std::array<int, 11>{0, 2, 3, 1, 5, 4, 8, 9, 6, 7, 10};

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

    // Counts only visible signs, so a hidden one leaves no gap. Indexes 0..7 are shown and land on
    // the heights of rows 0..7, which puts each sign beside the points of its own factor.
    int shownSigns = 0;
    for (std::size_t i = 0; i < CARD_COLORS_COIFFEUR.size(); ++i) {
        SceneObject& sign = CreateTrumpfSign(CARD_COLORS_COIFFEUR[i], color[i]);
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

    // Created after the loop and kept out of trumpfSigns, since it shows the mode of the running
    // round and not a row. It stays hidden until ShowTrumpfColor finds a mode.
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

    // The second reset gives the new row labels their empty text. It also calls HideTrumpfColor,
    // which needs both the current sign and the icon, so both must exist by now.
    Reset();
}

// Partners share a label: seats 0 and 2 on the left, seats 1 and 3 on the right, the same split as
// TeamOf.
void CoiffeurScoreBoardController::SetTeamNames() {
    teamName1Label->SetText(TextPrefix::Take(playerNames[0], 1) + "+" +
                            TextPrefix::Take(playerNames[2], 1));
    teamName2Label->SetText(TextPrefix::Take(playerNames[1], 1) + "+" +
                            TextPrefix::Take(playerNames[3], 1));
}

// This list has nine entries and is not the ten-entry CARD_COLORS_COIFFEUR, so an index into one
// must not be used on the other.
const std::array<std::string, 9>& CoiffeurScoreBoardController::GetCardColors() const {
    return CardDesk::COIFFEUR_CARD_COLORS;
}

// The row and the factor come from the current round, not from the caller, so points must be
// counted while their round is still the current one.
void CoiffeurScoreBoardController::CountRowPoints(int playerNumber, int points, int sign) {
    const Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("Coiffeur: no round has been dealt; points ignored");
        return;
    }
    if (!IsSeat(playerNumber)) return;
    const int factor = spiel->trumpfFactor;
    if (factor < 1 || factor > ROW_COUNT) {
        Debug::LogFormat("Coiffeur: factor {} has no row; points ignored", factor);
        return;
    }
    // Only the team that chose the trump scores.
    if (TeamOf(playerNumber) != spiel->trumpfTeam) return;
    // With factor 3, 20 points add 60 to row index 2 and 60 to the game total. Both get the same
    // value, which keeps a seat's total equal to the sum of its rows.
    const int value = sign * points * factor;
    coiffeurSpielStichPoints[playerNumber][factor - 1] += value;
    partieStichPoints[playerNumber] += value;
}

void CoiffeurScoreBoardController::AddStichPoints(int playerNumber, int points, int /*stiche*/) {
    CountRowPoints(playerNumber, points, 1);
}

// Undoes AddStichPoints exactly as long as the round still has the factor and trump team it had
// when the points were added.
void CoiffeurScoreBoardController::SubPartieStichPoints(int playerNumber, int points, int /*stiche*/) {
    CountRowPoints(playerNumber, points, -1);
}

// Takes the row value as stored, with the factor already multiplied in.
void CoiffeurScoreBoardController::SetCoiffeurSpielStichPoints(int player, int pos, int points) {
    if (!IsSeat(player)) return;
    if (pos < 0 || pos >= ROW_COUNT) {
        Debug::LogFormat("SetCoiffeurSpielStichPoints: no row {}; ignored", pos);
        return;
    }
    // The game total follows the row, so restoring a row twice does not count it twice.
    int& row = coiffeurSpielStichPoints[player][pos];
    // A row going from 120 to 150 moves the total by 30; setting 150 again moves it by 0.
    partieStichPoints[player] += points - row;
    row = points;
}

// Empty on purpose of the rules here: melds and a target leave this board's rows and totals
// unchanged.
void CoiffeurScoreBoardController::AddWeisPoints(int, int) {}
void CoiffeurScoreBoardController::SetTargetPoints(int) {}

// Any team other than 1 is read as team 2, seats 1 and 3.
int CoiffeurScoreBoardController::GetCoffeurTeamPartieTotalPoints(int team) const {
    const int first = team == 1 ? 0 : 1;
    int total = 0;
    for (int i = 0; i < ROW_COUNT; ++i) {
        const int s = coiffeurSpielStichPoints[first][i] + coiffeurSpielStichPoints[first + 2][i];
        // Divides the factor out, cuts to tens, then multiplies again. 157 points in the row of
        // factor 3 are stored as 471 and count 3 * 15 = 45, not 47.
        total += (i + 1) * ((s / (i + 1)) / 10);
    }
    return total;
}

// Computes the result afresh and also stores it in winnerTeam. The comparison is strict, so equal
// totals give 2.
int CoiffeurScoreBoardController::GetCoiffeurWinnerTeam() {
    winnerTeam = GetCoffeurTeamPartieTotalPoints(2) < GetCoffeurTeamPartieTotalPoints(1) ? 1 : 2;
    return winnerTeam;
}

void CoiffeurScoreBoardController::RemoveFassIcon() { fassIcon->SetActive(false); }

void CoiffeurScoreBoardController::Reset() {
    // The base constructor calls this before the board's own objects exist.
    if (currentTrumpfSign) HideTrumpfColor();
    spiele.clear();
    // The last two entries belong to the row digits and have no factor; CountRowPoints rejects a
    // factor of 0.
    colorFactors = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
    coiffeurTeamFactors = {{{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}}};
    winnerTeam = 0;
    for (int row = 0; row < ROW_COUNT; ++row) {
        if (pointsTeam1Label[row]) pointsTeam1Label[row]->SetText(EMPTY_ROW);
        if (pointsTeam2Label[row]) pointsTeam2Label[row]->SetText(EMPTY_ROW);
    }
    // Not tested for null like the row labels, so the totals must exist before the first reset.
    totalPoints1Label->SetText(EMPTY_ROW);
    totalPoints2Label->SetText(EMPTY_ROW);
    coiffeurSpielStichPoints = {};
    partieStichPoints = {};
    ResetSpielPoints();
}

void CoiffeurScoreBoardController::ShowCounter() {
    // The total is cut once over the whole sum, while GetCoffeurTeamPartieTotalPoints cuts row by
    // row, so the two figures can differ.
    totalPoints1Label->SetText(std::to_string(Tens(partieStichPoints[0] + partieStichPoints[2])));
    totalPoints2Label->SetText(std::to_string(Tens(partieStichPoints[1] + partieStichPoints[3])));
    for (int row = 0; row < ROW_COUNT; ++row) {
        const int sum1 = coiffeurSpielStichPoints[0][row] + coiffeurSpielStichPoints[2][row];
        const int sum2 = coiffeurSpielStichPoints[1][row] + coiffeurSpielStichPoints[3][row];
        pointsTeam1Label[row]->SetText(sum1 > 0 ? std::to_string(sum1 / 10) : EMPTY_ROW);
        pointsTeam2Label[row]->SetText(sum2 > 0 ? std::to_string(sum2 / 10) : EMPTY_ROW);
    }
}

void CoiffeurScoreBoardController::ShowTrumpfColor() {
    const Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("ShowTrumpfColor: no round has been dealt");
        return;
    }
    // Only the six modes have a sign of their own; the free rows play one of them.
    for (std::size_t i = 0; i < 6; ++i) {
        if (CARD_COLORS_COIFFEUR[i] != spiel->trumpfColor.Text()) continue;
        currentTrumpfSign->SetPicture(sprites, color[i]);
        // The sign may have no factor text. For "o", index 4, the reset factors give "5x".
        if (TextElement* factor = SignFactorText(*currentTrumpfSign))
            factor->SetText(i < colorFactors.size() ? std::to_string(colorFactors[i]) + "x" : "");
        currentTrumpfSign->SetLocalPosition(CURRENT_SIGN_POSITION);
        currentTrumpfSign->SetActive(true);
        break;
    }
    const int player = spiel->trumpfPlayer;
    // The range test protects the array when no seat has chosen; the icon then keeps its state.
    if (player >= 0 && player < 4) fassIcon->SetActive(spiel->coiffeurHasGeschoben[player]);
}

void CoiffeurScoreBoardController::ShowTrumpfCounter() {
    if (!preferences.Get(Keys::SHOW_TRUMPF_COUNTER)) return;
    const Spiel* spiel = CurrentSpiel();
    if (!spiel || !spiel->trumpfColor.IsColor()) return;
    // A colour has nine trumps, so three played ones leave 6 on the counter.
    if (TextElement* counter = SignCounterText(*currentTrumpfSign))
        counter->SetText(std::to_string(9 - spiel->GetPlayedTrumpfCount()));
}

void CoiffeurScoreBoardController::HideTrumpfColor() {
    currentTrumpfSign->SetActive(false);
    // A count left from the last round would stand beside a mode without trump.
    if (TextElement* counter = SignCounterText(*currentTrumpfSign)) counter->SetText("");
    fassIcon->SetActive(false);
}

}  // namespace varnok
