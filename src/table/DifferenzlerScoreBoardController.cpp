// The Differenzler score board on the table: own figures, round counter, slider, trump sign.
#include "table/DifferenzlerScoreBoardController.h"

#include <algorithm>

#include "platform/Debug.h"
#include "scene/Scene.h"
#include "scene/TextElement.h"

namespace varnok {

namespace {

constexpr Vec2 BOARD_SIZE{4.4f, 4.4f};
constexpr Vec3 TRUMPF_SIGN_POSITION{-0.8f, 1.7f, 0.0f};
constexpr float CAPTION_COLUMN = -2.0f;
constexpr float VALUE_COLUMN = 1.0f;
constexpr int FONT_SIZE = 30;
constexpr int SLIDER_SORTING_ORDER = 51;

}  // namespace

DifferenzlerScoreBoardController::DifferenzlerScoreBoardController(
    Scene& sceneRef, DifferenzlerScoreBoardModel& modelRef, const Preferences& prefs,
    const Localisation& textsRef, ScoreBoardHost* host)
    : ScoreBoardController(sceneRef, modelRef, prefs, textsRef, host) {
    root->SetName("DifferenzlerScoreBoard");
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
    SetSliderValue(sliderValue);
    // The trump dialog shows its own slider and value, and the round counter at the top says
    // what the target label would: on the board they only read as stray figures.
    sliderPoints->SetActive(false);
    targetPointsLabel->SetActive(false);

    // Captions start with a capital, as the tables' keys do not always.
    auto caption = [this](const char* key) {
        std::string text = Text(key);
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text;
    };
    ansagePointsLabel->SetText(caption("ansage"));
    pointsLabel->SetText(caption("points"));
    diffPointsLabel->SetText(caption("differenz"));
    totalPointsLabel->SetText(caption("total"));

    SetTeamNames();
    ShowReset();
}

void DifferenzlerScoreBoardController::SetSliderValue(float value) {
    sliderValue = std::clamp(value, SLIDER_MIN, SLIDER_MAX);
    sliderPoints->SetText(std::to_string(static_cast<int>(sliderValue)));
}

void DifferenzlerScoreBoardController::SetTeamNames() {}
void DifferenzlerScoreBoardController::HideTrumpfColor() {}
void DifferenzlerScoreBoardController::ShowWeisPoints(int) {}
void DifferenzlerScoreBoardController::ShowStichPoints(int) { ShowCounter(); }

void DifferenzlerScoreBoardController::SetAnsagePoints(int value) {
    ansagePoints->SetText(std::to_string(value));
}

void DifferenzlerScoreBoardController::ShowCounter() {
    const int seat = OwnSeat();
    totalPoints->SetText(std::to_string(model.partieDifferenzPoints[seat]));
    points->SetText(std::to_string(model.totalSpielPoints[seat]));
    diffPoints->SetText(std::to_string(model.spielDifferenzPoints[seat]));
}

void DifferenzlerScoreBoardController::ShowTargetPoints() {
    targetPointsLabel->SetText(std::to_string(model.spiele.size()) + " / " +
                               std::to_string(model.target.value));
    gameCounter->SetText(targetPointsLabel->Text());
}

void DifferenzlerScoreBoardController::ShowReset() {
    for (TextElement* label : {ansagePoints, points, diffPoints, totalPoints})
        if (label) label->SetText("0");
}

void DifferenzlerScoreBoardController::ShowTrumpfColor() {
    const Spiel* spiel = model.CurrentSpiel();
    if (!spiel) {
        Debug::LogError("ShowTrumpfColor: no round has been dealt");
        return;
    }
    for (SceneObject* sign : trumpfSigns) {
        const bool shown = sign->Name() == spiel->trumpfColor.Text();
        sign->SetActive(shown);
        if (!shown) continue;
        if (TextElement* factor = SignFactorText(*sign)) factor->SetText("");
        sign->SetLocalPosition(TRUMPF_SIGN_POSITION);
    }
    gameCounter->SetText(std::to_string(model.spiele.size()) + " / " +
                         std::to_string(model.target.value));
    // A new round: its figures start afresh (the model's points made are cleared by the client).
    points->SetText("0");
    diffPoints->SetText("");
    ansagePoints->SetText("");
    totalPoints->SetText(std::to_string(model.partieDifferenzPoints[OwnSeat()]));
}

}  // namespace varnok
