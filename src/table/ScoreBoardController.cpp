// The Schieber score board on the table: team labels, added points, totals, target, trump signs.
#include "table/ScoreBoardController.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "scene/TextElement.h"
#include "rules/Spiel.h"
#include "scoring/TextPrefix.h"
#include "table/CoiffeurScoreBoardController.h"
#include "table/DifferenzlerScoreBoardController.h"
#include "table/ScoreBoardHost.h"

namespace varnok {

namespace {

// Board layout in the board's own units (its picture is centred on its origin).
constexpr Vec2 BOARD_SIZE{4.4f, 4.0f};
// One unit in front of a camera standing at z = -10: in front of everything on the table.
constexpr float BOARD_Z = -9.0f;
constexpr int BOARD_SORTING_ORDER = 50;
constexpr int NAME_FONT_SIZE = 32;
constexpr int POINTS_FONT_SIZE = 36;
constexpr int SMALL_FONT_SIZE = 26;
constexpr float TEXT_CHARACTER_SIZE = 0.1f;
constexpr Vec2 TRUMPF_SIGN_SIZE{0.6f, 0.6f};
constexpr Vec3 TRUMPF_SIGN_TEAM1{0.8f, 0.8f, 0.0f};
constexpr Vec3 TRUMPF_SIGN_TEAM2{0.8f, -1.2f, 0.0f};
constexpr float ADDED_POINTS_RIGHT = 2.05f;

}  // namespace

const std::array<std::string, 11> ScoreBoardController::TRUMPF_SIGN_NAMES = {
    "a", "b", "c", "d", "u", "o", "us", "os", "7", "8", "s"};

ScoreBoardController::ScoreBoardController(Scene& sceneRef, ScoreBoardModel& modelRef,
                                           const Preferences& preferencesRef,
                                           const Localisation& textsRef, ScoreBoardHost* host)
    : gameController(host),
      scene(sceneRef),
      model(modelRef),
      preferences(preferencesRef),
      texts(&textsRef) {
    root = &scene.Create<SceneObject>("ScoreBoard");
    root->SetPicture("scoreboard", 0);
    root->SetPictureSize(BOARD_SIZE);
    root->SetPointerTarget(false);
    root->SetSortingOrder(BOARD_SORTING_ORDER);
    teamName1Label = &CreateLabel("TeamName1", {-2.0f, 1.35f, 0.0f}, NAME_FONT_SIZE);
    totalPoints1Label = &CreateLabel("TotalPoints1", {-2.0f, 0.8f, 0.0f}, POINTS_FONT_SIZE);
    stichPoints1Label = &CreateLabel("StichPoints1", {ADDED_POINTS_RIGHT, 1.05f, 0.0f}, SMALL_FONT_SIZE);
    weisPoints1Label = &CreateLabel("WeisPoints1", {ADDED_POINTS_RIGHT, 0.6f, 0.0f}, SMALL_FONT_SIZE);
    teamName2Label = &CreateLabel("TeamName2", {-2.0f, -0.65f, 0.0f}, NAME_FONT_SIZE);
    totalPoints2Label = &CreateLabel("TotalPoints2", {-2.0f, -1.2f, 0.0f}, POINTS_FONT_SIZE);
    stichPoints2Label = &CreateLabel("StichPoints2", {ADDED_POINTS_RIGHT, -0.95f, 0.0f}, SMALL_FONT_SIZE);
    weisPoints2Label = &CreateLabel("WeisPoints2", {ADDED_POINTS_RIGHT, -1.4f, 0.0f}, SMALL_FONT_SIZE);
    // Ending at the board's edge they stay clear of the trump sign's factor beside them.
    for (TextElement* added : {stichPoints1Label, weisPoints1Label, stichPoints2Label, weisPoints2Label})
        added->SetAlignment(TextAlignment::Right);
    targetPointsLabel = &CreateLabel("TargetPoints", {-2.0f, -1.75f, 0.0f}, SMALL_FONT_SIZE);
    roomNameLabel = &CreateLabel("RoomName", {-2.0f, 1.8f, 0.0f}, SMALL_FONT_SIZE);
    SetPosition();

    for (std::size_t i = 0; i < TRUMPF_SIGN_NAMES.size(); ++i) {
        SceneObject& sign = CreateTrumpfSign(TRUMPF_SIGN_NAMES[i], static_cast<int>(i));
        sign.SetActive(false);
        trumpfSigns.push_back(&sign);
    }
    // Virtual calls from a constructor reach this class; the derived boards repeat them.
    SetTeamNames();
    ShowReset();
    model.AddObserver(this);
}

ScoreBoardController::~ScoreBoardController() { model.RemoveObserver(this); }

std::unique_ptr<ScoreBoardController> ScoreBoardController::ForModel(
    Scene& scene, ScoreBoardModel& model, const Preferences& preferences,
    const Localisation& texts, ScoreBoardHost* host) {
    if (auto* coiffeur = dynamic_cast<CoiffeurScoreBoardModel*>(&model))
        return std::make_unique<CoiffeurScoreBoardController>(scene, *coiffeur, preferences, texts,
                                                              host);
    if (auto* differenzler = dynamic_cast<DifferenzlerScoreBoardModel*>(&model))
        return std::make_unique<DifferenzlerScoreBoardController>(scene, *differenzler,
                                                                  preferences, texts, host);
    return std::make_unique<ScoreBoardController>(scene, model, preferences, texts, host);
}

// ---------------------------------------------------------------------------------------------
// Refresh

void ScoreBoardController::OnScoreBoardChanged(ScoreBoardChange change, int seat) {
    switch (change) {
        case ScoreBoardChange::Reset: ShowReset(); break;
        case ScoreBoardChange::StichPoints: ShowStichPoints(seat); break;
        case ScoreBoardChange::WeisPoints: ShowWeisPoints(seat); break;
        case ScoreBoardChange::Counter: ShowCounter(); break;
        case ScoreBoardChange::Target: ShowTargetPoints(); break;
        case ScoreBoardChange::Names: SetTeamNames(); break;
    }
}

// ---------------------------------------------------------------------------------------------
// Scene helpers

TextElement& ScoreBoardController::CreateLabel(std::string name, Vec3 position, int fontSize) {
    TextElement& label = scene.CreateText(std::move(name), root);
    label.SetLocalPosition(position);
    label.SetFontSize(fontSize);
    label.SetCharacterSize(TEXT_CHARACTER_SIZE);
    label.SetAlignment(TextAlignment::Left);
    label.SetColor(Colors::WHITE);
    label.SetPointerTarget(false);
    label.SetSortingOrder(BOARD_SORTING_ORDER + 2);
    return label;
}

SceneObject& ScoreBoardController::CreateTrumpfSign(std::string name, int pictureIndex) {
    SceneObject& sign = scene.Create<SceneObject>(std::move(name), root);
    sign.SetPicture("trumpfcolors_" + std::to_string(model.cardType), pictureIndex);
    sign.SetPictureSize(TRUMPF_SIGN_SIZE);
    sign.SetPointerTarget(false);
    sign.SetSortingOrder(BOARD_SORTING_ORDER + 1);
    TextElement& factor = scene.CreateText("Factor", &sign);
    factor.SetLocalPosition({0.4f, 0.0f, 0.0f});
    factor.SetFontSize(SMALL_FONT_SIZE);
    factor.SetCharacterSize(TEXT_CHARACTER_SIZE);
    factor.SetSortingOrder(BOARD_SORTING_ORDER + 2);
    TextElement& counter = scene.CreateText("Counter", &sign);
    counter.SetLocalPosition({0.0f, -0.45f, 0.0f});
    counter.SetFontSize(SMALL_FONT_SIZE);
    counter.SetCharacterSize(TEXT_CHARACTER_SIZE);
    counter.SetAlignment(TextAlignment::Center);
    counter.SetSortingOrder(BOARD_SORTING_ORDER + 2);
    return sign;
}

TextElement* ScoreBoardController::SignFactorText(const SceneObject& sign) {
    SceneObject* text = sign.Find("Factor");
    return text ? text->AsText() : nullptr;
}

TextElement* ScoreBoardController::SignCounterText(const SceneObject& sign) {
    SceneObject* text = sign.Find("Counter");
    return text ? text->AsText() : nullptr;
}

SceneObject* ScoreBoardController::GetTrumpfSign(std::string_view name) const {
    for (SceneObject* sign : trumpfSigns)
        if (sign->Name() == name) return sign;
    return nullptr;
}

std::string ScoreBoardController::Text(std::string_view key) const { return texts->Get(key); }

bool ScoreBoardController::ShowTrumpfCounterSetting() const {
    return ScoreBoardSettings::ShowTrumpfCounter(preferences);
}

int ScoreBoardController::OwnSeat() const {
    const int seat = gameController ? gameController->MyPlayerNumber() : 0;
    return seat >= 0 && seat < 4 ? seat : 0;
}

// ---------------------------------------------------------------------------------------------
// Set-up and names

void ScoreBoardController::SetPosition() {
    const SceneCamera& camera = scene.Camera();
    const Rect safe = camera.SafeArea();
    const float left = camera.ScreenToWorld({safe.xMin, safe.yMin}).x;
    const float top = camera.VisibleRect().yMax;
    SetTopLeft({left, top});
}

void ScoreBoardController::SetTopLeft(Vec2 topLeft) {
    const Vec3 scale = root->LocalScale();
    const Vec2 size{root->PictureSize().x * scale.x, root->PictureSize().y * scale.y};
    root->SetLocalPosition({topLeft.x + size.x * 0.5f, topLeft.y - size.y * 0.5f, BOARD_Z});
}

void ScoreBoardController::ShowPlayerNames() {
    if (!gameController) return;
    for (int seat = 0; seat < 4; ++seat) {
        std::string name = model.playerNames[seat];
        if (model.gameMode == GAME_MODE_ONLINE && seat == 0) name = "*" + name + "*";
        gameController->SetCarpetPlayerName(name, gameController->GetRelativePlayer(seat));
    }
}

void ScoreBoardController::SetRoomName(std::string_view roomName) {
    roomNameLabel->SetText(std::string(roomName));
}

float ScoreBoardController::GetWidth(const TextElement& element) { return element.GetWidth(); }

void ScoreBoardController::SetTeamNames() {
    auto fill = [](TextElement& label, const std::string& firstSeat, const std::string& secondSeat) {
        // In seat order, as the dialogs name the team: had the longer name led, renaming the
        // player would swap the names on the board.
        const std::size_t longest = std::max(TextPrefix::Length(firstSeat), TextPrefix::Length(secondSeat));
        for (std::size_t n = 1;; ++n) {
            label.SetText(TextPrefix::Take(firstSeat, n) + "+" + TextPrefix::Take(secondSeat, n));
            if (GetWidth(label) > MAX_TEAM_NAME_WIDTH || n >= longest) break;
        }
    };
    fill(*teamName1Label, model.playerNames[0], model.playerNames[2]);
    fill(*teamName2Label, model.playerNames[1], model.playerNames[3]);
}

// ---------------------------------------------------------------------------------------------
// Points

void ScoreBoardController::ShowStichPoints(int seat) {
    if (seat < 0 || seat > 3) return;
    const int team = TeamOf(seat);
    const auto& added = model.stichStichPoints;
    const int sum = team == 1 ? added[0] + added[2] : added[1] + added[3];
    (team == 1 ? stichPoints1Label : stichPoints2Label)->SetText("+" + std::to_string(sum));
}

void ScoreBoardController::ShowWeisPoints(int seat) {
    if (seat < 0 || seat > 3) return;
    const int team = TeamOf(seat);
    const auto& added = model.stichWeisPoints;
    const int sum = team == 1 ? added[0] + added[2] : added[1] + added[3];
    (team == 1 ? weisPoints1Label : weisPoints2Label)->SetText("+" + std::to_string(sum));
}

void ScoreBoardController::ShowTargetPoints() {
    targetPointsLabel->SetText(std::to_string(model.target.value) + " " +
                               Text(model.target.CountsRounds() ? "rounds" : "points"));
}

void ScoreBoardController::SetAnsagePoints(int) {}

void ScoreBoardController::ShowReset() {
    totalPoints1Label->SetText("0");
    totalPoints2Label->SetText("0");
    stichPoints1Label->SetText("");
    stichPoints2Label->SetText("");
    weisPoints1Label->SetText("");
    weisPoints2Label->SetText("");
    // A new game has no trump yet: the last round's sign beside the zeros read as if it had.
    HideTrumpfColor();
}

void ScoreBoardController::ShowCounter() {
    totalPoints1Label->SetText(std::to_string(model.GetTeamPartieTotalPoints(1)));
    totalPoints2Label->SetText(std::to_string(model.GetTeamPartieTotalPoints(2)));
    stichPoints1Label->SetText("");
    stichPoints2Label->SetText("");
    weisPoints1Label->SetText("");
    weisPoints2Label->SetText("");
}

// ---------------------------------------------------------------------------------------------
// Trump signs and the trick

void ScoreBoardController::ShowTrumpfColor() {
    const Spiel* spiel = model.CurrentSpiel();
    if (!spiel) {
        Debug::LogError("ShowTrumpfColor: no round has been dealt");
        return;
    }
    const auto& colorFactors = model.colorFactors;
    const std::string mode = spiel->trumpfColor.Text();
    for (std::size_t i = 0; i < trumpfSigns.size(); ++i) {
        SceneObject& sign = *trumpfSigns[i];
        const bool shown = sign.Name() == mode;
        sign.SetActive(shown);
        if (!shown) continue;
        if (TextElement* factor = SignFactorText(sign))
            factor->SetText(i < colorFactors.size() ? std::to_string(colorFactors[i]) + "x" : "");
        const int player = spiel->trumpfPlayer;
        if (player == 0 || player == 2) sign.SetLocalPosition(TRUMPF_SIGN_TEAM1);
        else if (player == 1 || player == 3) sign.SetLocalPosition(TRUMPF_SIGN_TEAM2);
    }
}

void ScoreBoardController::ShowTrumpfCounter(CardMask onItsWay) {
    if (!ShowTrumpfCounterSetting()) return;
    const Spiel* spiel = model.CurrentSpiel();
    if (!spiel || !spiel->trumpfColor.IsColor()) return;
    SceneObject* sign = GetTrumpfSign(spiel->trumpfColor.Text());
    if (!sign) return;
    if (TextElement* counter = SignCounterText(*sign))
        counter->SetText(std::to_string(9 - spiel->GetPlayedTrumpfCount(onItsWay)));
}

void ScoreBoardController::HideTrumpfColor() {
    for (SceneObject* sign : trumpfSigns) {
        sign->SetActive(false);
        if (TextElement* counter = SignCounterText(*sign)) counter->SetText("");
    }
}

void ScoreBoardController::RemoveStichCards(int winner) {
    if (!gameController) return;
    const Spiel* spiel = model.CurrentSpiel();
    const Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
    if (stich && winner >= 0 && winner < 4) {
        const Rect screen = scene.Camera().VisibleRect();
        const Vec3 carpet = gameController->GetCarpetCenter();
        const float h = gameController->GetCardHeight();
        Vec3 target{carpet.x, carpet.y, carpet.z};
        switch (winner) {
            case 0: target.y = screen.yMin - h; break;
            case 1: target.x = screen.xMax + h; break;
            case 2: target.y = screen.yMax + h; break;
            default: target.x = screen.xMin - h; break;
        }
        for (std::size_t i = 0; i < stich->cards.size(); ++i)
            gameController->MoveCardTo(*stich->cards[i], target, i + 1 == stich->cards.size());
    }
    gameController->HideLogButton();
    gameController->ClearStichPointsCounter();
}

}  // namespace varnok
