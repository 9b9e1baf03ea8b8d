// The Differenzler score board: announcements, points made, differences, ranks and the winner.
#include "scoring/DifferenzlerScoreBoardController.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/TextElement.h"
#include "scoring/ScoreBoardHost.h"

namespace varnok {

namespace {

// It is 0.4 units taller than the base board, so Start has to place the root again after setting
// this size.
constexpr Vec2 BOARD_SIZE{4.4f, 4.4f};
constexpr Vec3 TRUMPF_SIGN_POSITION{-0.8f, 1.7f, 0.0f};
constexpr float CAPTION_COLUMN = -2.0f;
constexpr float VALUE_COLUMN = 1.0f;
constexpr int FONT_SIZE = 30;
// This sits between the base board's layers: its picture is at 50 and its labels are at 52, so the
// slider covers the board but not the texts.
constexpr int SLIDER_SORTING_ORDER = 51;

}  // namespace

DifferenzlerScoreBoardController::DifferenzlerScoreBoardController(Scene& sceneRef,
                                                                   Preferences& prefs)
    : DifferenzlerScoreBoardController(sceneRef, prefs, Localisation::Current(), nullptr) {}

DifferenzlerScoreBoardController::DifferenzlerScoreBoardController(Scene& sceneRef,
                                                                   Preferences& prefs,
                                                                   const Localisation& textsRef,
                                                                   ScoreBoardHost* host)
    : ScoreBoardController(sceneRef, prefs, textsRef, host) {
    // The base constructor has already built the root, labels and signs, but its virtual calls
    // reached only the base versions. Start therefore converts that finished board and repeats the
    // calls for this variant.
    Start();
}

void DifferenzlerScoreBoardController::Start() {
    weisSetting = 1;
    // This overrides the stored game type that the base constructor read, so the board keeps its
    // variant whatever the preference says.
    gameType = GAME_TYPE_DIFFERENZLER;
    gameMode = preferences.Get(Keys::GAME_MODE);
    // The smiley switch depends on the variant, which is only known now.
    showTrustSmiley = preferences.Get(Keys::SHOW_DIFFERENZLER_SMILEY);

    root->SetName("DifferenzlerScoreBoard");
    // The size must be set before SetPosition, which derives the root's centre from the picture
    // size.
    root->SetPictureSize(BOARD_SIZE);
    root->SetPictureIndex(2);
    SetPosition();
    // Nobody plays in teams: the team lines stay hidden.
    for (TextElement* unused : {teamName1Label, teamName2Label, totalPoints1Label, totalPoints2Label,
                                stichPoints1Label, stichPoints2Label, weisPoints1Label,
                                weisPoints2Label}) {
        unused->SetText("");
        unused->SetActive(false);
    }
    targetPointsLabel->SetLocalPosition({CAPTION_COLUMN, -1.2f, 0.0f});
    roomNameLabel->SetLocalPosition({CAPTION_COLUMN, 2.0f, 0.0f});

    gameCounter = &CreateLabel("GameCounter", {0.0f, 1.7f, 0.0f}, FONT_SIZE);
    // Each caption shares its height with its value, and the rows lie 0.55 units apart.
    const float rows[4] = {1.0f, 0.45f, -0.1f, -0.65f};
    ansagePointsLabel = &CreateLabel("AnsageCaption", {CAPTION_COLUMN, rows[0], 0.0f}, FONT_SIZE);
    ansagePoints = &CreateLabel("AnsagePoints", {VALUE_COLUMN, rows[0], 0.0f}, FONT_SIZE);
    pointsLabel = &CreateLabel("PointsCaption", {CAPTION_COLUMN, rows[1], 0.0f}, FONT_SIZE);
    points = &CreateLabel("Points", {VALUE_COLUMN, rows[1], 0.0f}, FONT_SIZE);
    diffPointsLabel = &CreateLabel("DiffCaption", {CAPTION_COLUMN, rows[2], 0.0f}, FONT_SIZE);
    diffPoints = &CreateLabel("DiffPoints", {VALUE_COLUMN, rows[2], 0.0f}, FONT_SIZE);
    totalPointsLabel = &CreateLabel("TotalCaption", {CAPTION_COLUMN, rows[3], 0.0f}, FONT_SIZE);
    totalPoints = &CreateLabel("TotalPoints", {VALUE_COLUMN, rows[3], 0.0f}, FONT_SIZE);

    ansageSlider = &scene.Create<SceneObject>("AnsageSlider", root);
    ansageSlider->SetPicture("slider", 0);
    ansageSlider->SetPictureSize({3.6f, 0.3f});
    ansageSlider->SetLocalPosition({0.0f, -1.75f, 0.0f});
    ansageSlider->SetSortingOrder(SLIDER_SORTING_ORDER);
    sliderPoints = &CreateLabel("SliderPoints", {VALUE_COLUMN, -1.2f, 0.0f}, FONT_SIZE);
    // This comes after sliderPoints is created, because SetSliderValue writes the number straight
    // into that label.
    SetSliderValue(sliderValue);

    // This replaces the points or rounds target that the base constructor loaded. ShowTrumpfColor
    // uses it as the second number of the game counter.
    targetPoints = preferences.Get(Keys::TARGET_GAMES);
    ansagePointsLabel->SetText(Text("ansage"));
    pointsLabel->SetText(Text("points"));
    diffPointsLabel->SetText(Text("differenz"));

    SetTeamNames();
    Reset();
}

// The result is a valid array index in every case: without a host, or with a seat outside 0 to 3,
// it falls back to seat 0.
int DifferenzlerScoreBoardController::OwnSeat() const {
    const int seat = gameController ? gameController->MyPlayerNumber() : 0;
    return seat >= 0 && seat < 4 ? seat : 0;
}

// The stored value keeps its fraction while the label drops it: 42.9 stays 42.9 but shows as 42,
// and 200 is clamped to 157.
void DifferenzlerScoreBoardController::SetSliderValue(float value) {
    sliderValue = std::clamp(value, SLIDER_MIN, SLIDER_MAX);
    sliderPoints->SetText(std::to_string(static_cast<int>(sliderValue)));
}

// These empty overrides switch off base behaviour. SetPlayerName, for instance, still calls
// SetTeamNames, which must not write to the hidden team labels.
void DifferenzlerScoreBoardController::SetTeamNames() {}
void DifferenzlerScoreBoardController::HideTrumpfColor() {}
void DifferenzlerScoreBoardController::AddWeisPoints(int, int) {}
void DifferenzlerScoreBoardController::AddStiche(int, int) {}

// Only the stored figure changes here. AddStichPoints compares it with the points made, while
// SetAnsagePoints handles the visible label.
void DifferenzlerScoreBoardController::SetSpielAnsagePoints(int player, int value) {
    if (IsSeat(player)) spielAnsagePoints[player] = value;
}
void DifferenzlerScoreBoardController::SetSpielDifferenzPoints(int player, int value) {
    if (IsSeat(player)) spielDifferenzPoints[player] = value;
}
void DifferenzlerScoreBoardController::SetPartieDifferenzPoints(int player, int value) {
    if (IsSeat(player)) partieDifferenzPoints[player] = value;
}
void DifferenzlerScoreBoardController::SetTotalSpielPoints(int player, int value) {
    if (IsSeat(player)) totalSpielPoints[player] = value;
}

void DifferenzlerScoreBoardController::SetAnsagePoints(int value) {
    ansagePoints->SetText(std::to_string(value));
}

// Every seat's difference is recomputed from its announcement and its points so far. A seat that
// announced 50 and has made 62 stands at 12; one that has made nothing stands at its full
// announcement.
void DifferenzlerScoreBoardController::AddStichPoints(int playerNumber, int value, int /*stiche*/) {
    const Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("AddStichPoints: no round has been dealt; points ignored");
        return;
    }
    if (!IsSeat(playerNumber)) return;
    // Card points as made: no factor in this variant.
    totalSpielPoints[playerNumber] += value;
    for (int seat = 0; seat < 4; ++seat)
        spielDifferenzPoints[seat] = std::abs(spielAnsagePoints[seat] - totalSpielPoints[seat]);
    // The display is refreshed before the ninth trick's differences are added, so the game total
    // on screen stays at its old value until the next ShowCounter or ShowTrumpfColor.
    ShowCounter();
    // The finished trick must already be in the round when this is called. The sum is taken on
    // each call that finds nine tricks, so the last trick's points have to arrive in one call.
    if (spiel->stiche.size() == 9)
        for (int seat = 0; seat < 4; ++seat) partieDifferenzPoints[seat] += spielDifferenzPoints[seat];
}

// Only the figures of the seat given by OwnSeat are shown; the other three seats are counted but
// not displayed.
void DifferenzlerScoreBoardController::ShowCounter() {
    const int seat = OwnSeat();
    totalPoints->SetText(std::to_string(partieDifferenzPoints[seat]));
    points->SetText(std::to_string(totalSpielPoints[seat]));
    diffPoints->SetText(std::to_string(spielDifferenzPoints[seat]));
}

// The first number is the count of rounds dealt so far, so the third round of 16 reads "3 / 16".
void DifferenzlerScoreBoardController::SetTargetPoints(int value) {
    targetPoints = value;
    targetPointsLabel->SetText(std::to_string(spiele.size()) + " / " + std::to_string(value));
}

// The rank is the number of seats ahead, so 0 is best. With game differences 30, 12, 12, 40 the
// seats rank 2, 0, 1, 3: the tie goes to the lower seat, which keeps all ranks distinct. An
// invalid seat also gives 0.
int DifferenzlerScoreBoardController::GetRank(int player) const {
    if (!IsSeat(player)) return 0;
    int rank = 0;
    for (int other = 0; other < 4; ++other) {
        if (other == player) continue;
        const int a = partieDifferenzPoints[other], b = partieDifferenzPoints[player];
        if (a < b || (a == b && other < player)) ++rank;
    }
    return rank;
}

int DifferenzlerScoreBoardController::GetWinnerTeam() {
    int best = 0;
    // The strict comparison keeps the earlier seat on a tie: 30, 12, 12, 40 gives seat 1. Nothing
    // is stored, so the answer follows the current differences.
    for (int seat = 1; seat < 4; ++seat)
        if (partieDifferenzPoints[seat] < partieDifferenzPoints[best]) best = seat;
    return best;
}

void DifferenzlerScoreBoardController::Reset() {
    spiele.clear();
    winnerTeam = 0;
    spielAnsagePoints = {};
    spielDifferenzPoints = {};
    partieDifferenzPoints = {};
    totalSpielPoints = {};
    for (TextElement* label : {ansagePoints, points, diffPoints, totalPoints})
        if (label) label->SetText("0");
}

void DifferenzlerScoreBoardController::ShowTrumpfColor() {
    const Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("ShowTrumpfColor: no round has been dealt");
        return;
    }
    for (SceneObject* sign : trumpfSigns) {
        // A sign's name is its trump text, so this one comparison shows the matching sign and
        // hides the one left from the previous round.
        const bool shown = sign->Name() == spiel->trumpfColor.Text();
        sign->SetActive(shown);
        if (!shown) continue;
        if (TextElement* factor = SignFactorText(*sign)) factor->SetText("");
        // The sign has one fixed place here, whoever chose trump, since there are no team halves
        // to put it in.
        sign->SetLocalPosition(TRUMPF_SIGN_POSITION);
    }
    gameCounter->SetText(std::to_string(spiele.size()) + " / " + std::to_string(targetPoints));
    // A new round: its figures start afresh.
    points->SetText("0");
    diffPoints->SetText("");
    ansagePoints->SetText("");
    // The differences added after the previous round's ninth trick become visible here at the
    // latest.
    totalPoints->SetText(std::to_string(partieDifferenzPoints[OwnSeat()]));
    // All four seats restart at zero, so this must run before the round's first AddStichPoints;
    // points counted earlier would be lost.
    totalSpielPoints = {};
}

}  // namespace varnok
