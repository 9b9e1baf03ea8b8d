// The Schieber score board: settings, counting with factors, winner rules and the labels.
#include "scoring/ScoreBoardController.h"

#include <random>

#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/TextElement.h"
#include "rules/CardDesk.h"
#include "scoring/ScoreBoardHost.h"
#include "scoring/TextPrefix.h"

namespace varnok {

namespace {

// Board layout in the board's own units (its picture is centred on its origin).
constexpr Vec2 BOARD_SIZE{4.4f, 4.0f};
// One unit in front of a camera standing at z = -10: in front of everything on the table.
constexpr float BOARD_Z = -9.0f;
// The board's layers build on this number: the picture at 50, the trump signs at 51 and the texts
// at 52.
constexpr int BOARD_SORTING_ORDER = 50;
constexpr int NAME_FONT_SIZE = 32;
constexpr int POINTS_FONT_SIZE = 36;
constexpr int SMALL_FONT_SIZE = 26;
constexpr float TEXT_CHARACTER_SIZE = 0.1f;
constexpr Vec2 TRUMPF_SIGN_SIZE{0.6f, 0.6f};
// The two positions put the trump sign in the upper half for seats 0 and 2 and in the lower half
// for seats 1 and 3.
constexpr Vec3 TRUMPF_SIGN_TEAM1{0.8f, 0.8f, 0.0f};
constexpr Vec3 TRUMPF_SIGN_TEAM2{0.8f, -1.2f, 0.0f};

// With suitsWithoutZero, a zero among the first four factors is written as 1 while later zeros
// stay: 2,0,2,0,3,3,0,0 becomes "2,1,2,1,3,3,0,0". The list itself is not changed.
std::string JoinFactors(const std::vector<int>& factors, bool suitsWithoutZero) {
    std::string text;
    for (std::size_t i = 0; i < factors.size(); ++i) {
        if (i > 0) text += ',';
        const int value = suitsWithoutZero && i < 4 && factors[i] == 0 ? 1 : factors[i];
        text += std::to_string(value);
    }
    return text;
}

// Both bounds of the distribution are inclusive, so the result is 0, 1 or 2.
int DrawFirstGeber() {
    std::random_device device;
    return static_cast<int>(std::uniform_int_distribution<int>(0, 2)(device));
}

}  // namespace

// The order matters twice: the index selects the picture of each sign, and the same index looks up
// its entry in colorFactors. The names must also equal the trump texts, because signs are found by
// comparing them.
const std::array<std::string, 11> ScoreBoardController::TRUMPF_SIGN_NAMES = {
    "a", "b", "c", "d", "u", "o", "us", "os", "7", "8", "s"};

ScoreBoardController::ScoreBoardController(Scene& sceneRef, Preferences& preferencesRef)
    : ScoreBoardController(sceneRef, preferencesRef, Localisation::Current(), nullptr) {}

// Settings are read first because building the signs needs cardType. The labels must then exist
// before SetTeamNames and Reset, which write to them without a null check.
ScoreBoardController::ScoreBoardController(Scene& sceneRef, Preferences& preferencesRef,
                                           const Localisation& textsRef, ScoreBoardHost* host)
    : scene(sceneRef), preferences(preferencesRef), texts(&textsRef) {
    // The first round's dealer is the seat after this one: every deal advances the dealer.
    geberPlayer = DrawFirstGeber();
    // The host may be null, as it is with the shorter constructor, so each use of it is guarded by
    // a check.
    gameController = host;

    cardType = preferences.Get(Keys::CARD_TYPE);
    gameType = preferences.Get(Keys::GAME_TYPE);
    targetType = preferences.Get(Keys::TARGET_TYPE);
    gameMode = preferences.Get(Keys::GAME_MODE);
    // The preference is a text, and anything other than "1" counts as 0.
    weisSetting = preferences.Get(Keys::WEISEN) == "1" ? 1 : 0;
    // The one target field holds either a number of rounds or a number of points. GetWinnerTeam
    // and SetTargetPoints look at targetType to tell which.
    targetPoints = targetType != 0 ? preferences.Get(Keys::TARGET_ROUNDS) : preferences.Get(Keys::TARGET_POINTS);
    bigWeis = preferences.Get(Keys::BIG_WEIS);
    four678Weis = preferences.Get(Keys::FOUR678_WEIS);
    only3Colors = preferences.Get(Keys::ONLY3_COLORS);
    showTrustSmiley = preferences.Get(IsSchieber(gameType)   ? Keys::SHOW_SCHIEBER_SMILEY
                                      : IsCoiffeur(gameType) ? Keys::SHOW_COIFFEUR_SMILEY
                                                             : Keys::SHOW_DIFFERENZLER_SMILEY);
    const std::string myName = preferences.Get(Keys::MY_NAME, Text("defaultPlayerName"));

    // The display: one root with the board's picture, the ten labels and the trump signs.
    root = &scene.Create<SceneObject>("ScoreBoard");
    root->SetPicture("scoreboard", 0);
    root->SetPictureSize(BOARD_SIZE);
    root->SetPointerTarget(false);
    root->SetSortingOrder(BOARD_SORTING_ORDER);
    teamName1Label = &CreateLabel("TeamName1", {-2.0f, 1.35f, 0.0f}, NAME_FONT_SIZE);
    totalPoints1Label = &CreateLabel("TotalPoints1", {-2.0f, 0.8f, 0.0f}, POINTS_FONT_SIZE);
    stichPoints1Label = &CreateLabel("StichPoints1", {1.3f, 1.05f, 0.0f}, SMALL_FONT_SIZE);
    weisPoints1Label = &CreateLabel("WeisPoints1", {1.3f, 0.6f, 0.0f}, SMALL_FONT_SIZE);
    teamName2Label = &CreateLabel("TeamName2", {-2.0f, -0.65f, 0.0f}, NAME_FONT_SIZE);
    totalPoints2Label = &CreateLabel("TotalPoints2", {-2.0f, -1.2f, 0.0f}, POINTS_FONT_SIZE);
    stichPoints2Label = &CreateLabel("StichPoints2", {1.3f, -0.95f, 0.0f}, SMALL_FONT_SIZE);
    weisPoints2Label = &CreateLabel("WeisPoints2", {1.3f, -1.4f, 0.0f}, SMALL_FONT_SIZE);
    targetPointsLabel = &CreateLabel("TargetPoints", {-2.0f, -1.75f, 0.0f}, SMALL_FONT_SIZE);
    roomNameLabel = &CreateLabel("RoomName", {-2.0f, 1.8f, 0.0f}, SMALL_FONT_SIZE);
    // The root already has its picture size here, which SetPosition needs. The labels are its
    // children, so they move along with it.
    SetPosition();

    for (std::size_t i = 0; i < TRUMPF_SIGN_NAMES.size(); ++i) {
        // The signs are created in name order, so a position in trumpfSigns is also the factor
        // index that ShowTrumpfColor uses.
        SceneObject& sign = CreateTrumpfSign(TRUMPF_SIGN_NAMES[i], static_cast<int>(i));
        sign.SetActive(false);
        trumpfSigns.push_back(&sign);
    }

    // Entries follow the sign order a, b, c, d, u, o, us, os. In type 3, for example, a and c
    // count double, b and d single, and u and o triple.
    switch (gameType) {
        case 0: colorFactors = {1, 1, 1, 1, 0, 0, 0, 0}; break;
        case 1: colorFactors = {2, 1, 2, 1, 0, 0, 0, 0}; break;
        case 2: colorFactors = {1, 1, 1, 1, 1, 1, 0, 0}; break;
        case 3: colorFactors = {2, 1, 2, 1, 3, 3, 0, 0}; break;
        case 4:
            colorFactors.assign(8, 0);
            // Seven factors are stored but eight are needed: "us" takes the seventh and "os" gets
            // a copy of it.
            for (int k = 0; k < 7; ++k) colorFactors[k] = preferences.Get(Keys::TRUMPF_FACTORS[k]);
            colorFactors[7] = colorFactors[6];
            break;
        case GAME_TYPE_COIFFEUR:
            // All factors start at zero in this variant; ResetCoiffeurColorFactors fills them in
            // for a team.
            colorFactors.assign(8, 0);
            weisSetting = 1;
            break;
        default: colorFactors.assign(8, 0); break;
    }

    // The own name belongs to seat 0 and must be set before the team labels are composed from the
    // names.
    playerNames[0] = myName;
    // Virtual calls from a constructor reach this class; the derived boards repeat them.
    SetTeamNames();
    Reset();
}

ScoreBoardController::~ScoreBoardController() = default;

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

// Each sign carries two child texts, found later by the names "Factor" and "Counter". Renaming one
// here without changing its lookup makes that lookup return null.
SceneObject& ScoreBoardController::CreateTrumpfSign(std::string name, int pictureIndex) {
    SceneObject& sign = scene.Create<SceneObject>(std::move(name), root);
    sign.SetPicture("trumpfcolors_" + std::to_string(cardType), pictureIndex);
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

// The result is null when the sign has no such child or the child is not a text, so callers check
// it before use.
TextElement* ScoreBoardController::SignFactorText(const SceneObject& sign) {
    SceneObject* text = sign.Find("Factor");
    return text ? text->AsText() : nullptr;
}

TextElement* ScoreBoardController::SignCounterText(const SceneObject& sign) {
    SceneObject* text = sign.Find("Counter");
    return text ? text->AsText() : nullptr;
}

// Hidden signs are found too, and a text that matches no sign gives null.
SceneObject* ScoreBoardController::GetTrumpfSign(std::string_view name) const {
    for (SceneObject* sign : trumpfSigns)
        if (sign->Name() == name) return sign;
    return nullptr;
}

std::string ScoreBoardController::Text(std::string_view key) const { return texts->Get(key); }

// Team 1 is seats 0 and 2; any other team number is treated as team 2, seats 1 and 3.
int ScoreBoardController::TeamSum(const SeatArray& values, int team) {
    return team == 1 ? values[0] + values[2] : values[1] + values[3];
}

// This guards the per-seat arrays: a bad seat is logged and the caller then skips its work, so no
// index outside 0 to 3 is used.
bool ScoreBoardController::IsSeat(int player) {
    if (player >= 0 && player < 4) return true;
    Debug::LogFormat("ScoreBoard: seat {} is not a seat; ignored", player);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Set-up and names

void ScoreBoardController::SetPosition() {
    const SceneCamera& camera = scene.Camera();
    const Rect safe = camera.SafeArea();
    const float left = camera.ScreenToWorld({safe.xMin, safe.yMin}).x;
    const float top = camera.VisibleRect().yMax;
    const Vec3 scale = root->LocalScale();
    const Vec2 size{root->PictureSize().x * scale.x, root->PictureSize().y * scale.y};
    // The picture is centred on its origin, so half its scaled size is added from the left and
    // taken off the top. With left at -8, top at 5 and an unscaled board of 4.4 by 4.0, the centre
    // lands at -5.8, 3.
    root->SetLocalPosition({left + size.x * 0.5f, top - size.y * 0.5f, BOARD_Z});
}

void ScoreBoardController::SetPlayerName(const std::string& playerName, int playerNumber) {
    if (!IsSeat(playerNumber)) return;
    playerNames[playerNumber] = playerName;
    SetTeamNames();
}

// The names go to the host by relative seat. The asterisks around seat 0's name in an online game
// are put on a copy, so playerNames and the team names stay without them.
void ScoreBoardController::ShowPlayerNames() {
    if (!gameController) return;
    for (int seat = 0; seat < 4; ++seat) {
        std::string name = playerNames[seat];
        if (gameMode == GAME_MODE_ONLINE && seat == 0) name = "*" + name + "*";
        gameController->SetCarpetPlayerName(name, gameController->GetRelativePlayer(seat));
    }
}

void ScoreBoardController::SetRoomName(std::string_view roomName) {
    roomNameLabel->SetText(std::string(roomName));
}

// This gives the full names, unlike the labels, which SetTeamNames may shorten.
std::string ScoreBoardController::GetTeamName(int teamNumber) const {
    return teamNumber == 1 ? playerNames[0] + "+" + playerNames[2]
                           : playerNames[1] + "+" + playerNames[3];
}

float ScoreBoardController::GetWidth(const TextElement& element) { return element.GetWidth(); }

// Both names of a team grow by one character per step until the text passes the width limit or the
// longer name is complete. "Anna" and "Beat" have equal length, so the label goes "B+A", "Be+An"
// and so on up to "Beat+Anna".
void ScoreBoardController::SetTeamNames() {
    auto fill = [](TextElement& label, const std::string& firstSeat, const std::string& secondSeat) {
        // The longer name leads; on equal length the second seat's name.
        const bool firstLonger = TextPrefix::Length(firstSeat) > TextPrefix::Length(secondSeat);
        const std::string& lead = firstLonger ? firstSeat : secondSeat;
        const std::string& other = firstLonger ? secondSeat : firstSeat;
        const std::size_t leadLength = TextPrefix::Length(lead);
        // The body runs at least once, even for two empty names. Once the shorter name is used up,
        // n keeps growing past its end while the longer one catches up.
        for (std::size_t n = 1;; ++n) {
            label.SetText(TextPrefix::Take(lead, n) + "+" + TextPrefix::Take(other, n));
            // The width is measured after the text is set, so the step that first crosses the
            // limit stays on the label. The limit ends the growth and is not a strict maximum.
            if (GetWidth(label) > MAX_TEAM_NAME_WIDTH || n >= leadLength) break;
        }
    };
    fill(*teamName1Label, playerNames[0], playerNames[2]);
    fill(*teamName2Label, playerNames[1], playerNames[3]);
}

// ---------------------------------------------------------------------------------------------
// Rounds, seats and settings

Spiel& ScoreBoardController::AddSpiel(Spiel::Players players, CardDesk* cardDesk) {
    // Each round is held by its own pointer, so the returned reference stays valid while further
    // rounds are added. It ends when Reset clears the list.
    spiele.push_back(std::make_unique<Spiel>(players, cardDesk, four678Weis, bigWeis));
    spiele.back()->InitArrays();
    return *spiele.back();
}

void ScoreBoardController::SetNextPlayer() { nextPlayer = NextSeat(nextPlayer); }

void ScoreBoardController::SetNextPlayer(int playerNumber) {
    // Any number from 4 upwards becomes seat 0, which suits a caller that passes seat 3 plus one;
    // 5 also gives 0, not 1.
    nextPlayer = playerNumber < 4 ? playerNumber : 0;
}

void ScoreBoardController::SetGeberPlayer() { geberPlayer = NextSeat(geberPlayer); }

void ScoreBoardController::SetGeberPlayer(int playerNumber) { geberPlayer = playerNumber; }

// The announcing seat is derived from the dealer and not stored, so it changes as soon as the
// dealer advances.
int ScoreBoardController::GetCoiffeurAnsagePlayer() const { return NextSeat(geberPlayer); }

const std::array<std::string, 9>& ScoreBoardController::GetCardColors() const {
    return CardDesk::CARD_COLORS;
}

std::string ScoreBoardController::GetColorFActorsAsString() const {
    return JoinFactors(colorFactors, false);
}

std::string ScoreBoardController::GetColorFActorsAsStringWithoutZero() const {
    return JoinFactors(colorFactors, true);
}

// A positive factor gives the first six entries that value and the other four zero, so 3 yields
// 3,3,3,3,3,3,0,0,0,0. Zero or less copies the team's own row factors, in which played rows are
// already zero.
void ScoreBoardController::ResetCoiffeurColorFactors(int team, int factor) {
    if (!IsCoiffeur(gameType)) return;
    const auto& open = coiffeurTeamFactors[team == 1 ? 0 : 1];
    if (factor <= 0) {
        colorFactors.assign(open.begin(), open.end());
    } else {
        colorFactors.assign(10, 0);
        for (int i = 0; i < 6; ++i) colorFactors[i] = factor;
    }
}

// A zero marks the row as played. colorFactors holds a copy, so the change shows there only after
// ResetCoiffeurColorFactors runs for this team without a positive factor.
void ScoreBoardController::SetPlayedCoiffeurColor(int team, int colorPos) {
    auto& open = coiffeurTeamFactors[team == 1 ? 0 : 1];
    if (colorPos < 0 || colorPos >= static_cast<int>(open.size())) {
        Debug::LogFormat("SetPlayedCoiffeurColor: no row {}; ignored", colorPos);
        return;
    }
    open[colorPos] = 0;
}

// ---------------------------------------------------------------------------------------------
// Counting

void ScoreBoardController::AddStichPoints(int playerNumber, int points, int /*stiche*/) {
    const Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("AddStichPoints: no round has been dealt; points ignored");
        return;
    }
    if (!IsSeat(playerNumber)) return;
    const int value = points * spiel->trumpfFactor;
    stichStichPoints[playerNumber] += value;
    spielStichPoints[playerNumber] += value;
    partieStichPoints[playerNumber] += value;
    const int team = TeamOf(playerNumber);
    (team == 1 ? stichPoints1Label : stichPoints2Label)
        ->SetText("+" + std::to_string(TeamSum(stichStichPoints, team)));
}

void ScoreBoardController::AddWeisPoints(int playerNumber, int points) {
    const Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("AddWeisPoints: no round has been dealt; points ignored");
        return;
    }
    if (!IsSeat(playerNumber)) return;
    // Weis is multiplied by the trump factor just like card points, so 50 at factor 3 counts 150.
    const int value = points * spiel->trumpfFactor;
    stichWeisPoints[playerNumber] += value;
    spielWeisPoints[playerNumber] += value;
    partieWeisPoints[playerNumber] += value;
    const int team = TeamOf(playerNumber);
    (team == 1 ? weisPoints1Label : weisPoints2Label)
        ->SetText("+" + std::to_string(TeamSum(stichWeisPoints, team)));
}

// Tricks are counted without a factor and do not need a dealt round. GetMatchTeam reads the
// round's count.
void ScoreBoardController::AddStiche(int player, int stiche) {
    if (!IsSeat(player)) return;
    spielStiche[player] += stiche;
    partieStiche[player] += stiche;
}

// These do nothing unless a derived board overrides them, so callers can treat all variants alike.
// GetRank and GetCoiffeurWinnerTeam answer 0.
void ScoreBoardController::SubPartieStichPoints(int, int, int) {}
void ScoreBoardController::SetTotalSpielPoints(int, int) {}
void ScoreBoardController::SetSpielAnsagePoints(int, int) {}
void ScoreBoardController::SetAnsagePoints(int) {}
void ScoreBoardController::SetCoiffeurSpielStichPoints(int, int, int) {}
int ScoreBoardController::GetRank(int) const { return 0; }
void ScoreBoardController::SetSpielDifferenzPoints(int, int) {}
void ScoreBoardController::SetPartieDifferenzPoints(int, int) {}
int ScoreBoardController::GetCoiffeurWinnerTeam() { return 0; }

void ScoreBoardController::SetTeamSpielStichPoints(int team, int points) {
    if (team != 1 && team != 2) return;
    // The whole team sum goes to the team's first seat and its partner is zeroed, so TeamSum gives
    // exactly this value. Team 2 with 90 points sets seat 1 to 90 and seat 3 to 0.
    spielStichPoints[team - 1] = points;
    spielStichPoints[team + 1] = 0;
}

void ScoreBoardController::SetTeamSpielWeisPoints(int team, int points) {
    if (team != 1 && team != 2) return;
    spielWeisPoints[team - 1] = points;
    spielWeisPoints[team + 1] = 0;
}

void ScoreBoardController::SetTeamSpielStiche(int team, int stiche) {
    if (team != 1 && team != 2) return;
    spielStiche[team - 1] = stiche;
    spielStiche[team + 1] = 0;
}

// The setters replace one seat's game figure as it stands: no factor is applied and the labels
// stay unchanged until ShowCounter.
void ScoreBoardController::SetPartieStichPoints(int player, int points) {
    if (IsSeat(player)) partieStichPoints[player] = points;
}

void ScoreBoardController::SetPartieWeisPoints(int player, int points) {
    if (IsSeat(player)) partieWeisPoints[player] = points;
}

void ScoreBoardController::SetPartieStiche(int player, int stiche) {
    if (IsSeat(player)) partieStiche[player] = stiche;
}

// Only the round's tallies are cleared; the game's are kept, since every point was added to both
// when it was counted.
void ScoreBoardController::ResetSpielPoints() {
    spielStichPoints = {};
    spielWeisPoints = {};
    spielStiche = {};
}

// ---------------------------------------------------------------------------------------------
// Queries

int ScoreBoardController::GetTeamPartieTotalPoints(int team) const {
    return TeamSum(partieStichPoints, team) + TeamSum(partieWeisPoints, team);
}
int ScoreBoardController::GetTeamPartieStichPoints(int team) const {
    return TeamSum(partieStichPoints, team);
}
int ScoreBoardController::GetTeamPartieWeisPoints(int team) const {
    return TeamSum(partieWeisPoints, team);
}
int ScoreBoardController::GetTeamSpielStichPoints(int team) const {
    return TeamSum(spielStichPoints, team);
}
int ScoreBoardController::GetTeamSpielWeisPoints(int team) const {
    return TeamSum(spielWeisPoints, team);
}
int ScoreBoardController::GetTeamSpielStiche(int team) const { return TeamSum(spielStiche, team); }

int ScoreBoardController::GetOpenPoints(int team) const {
    // The result goes below zero once the target is passed: a target of 1000 with 900 points and
    // 150 Weis gives -50.
    return targetPoints - TeamSum(partieStichPoints, team) - TeamSum(partieWeisPoints, team);
}

// A team that took all nine tricks of the round is returned, otherwise 0. The counts must belong
// to one round, so ResetSpielPoints has to run between rounds.
int ScoreBoardController::GetMatchTeam() const {
    if (spielStiche[0] + spielStiche[2] == 9) return 1;
    if (spielStiche[1] + spielStiche[3] == 9) return 2;
    return 0;
}

int ScoreBoardController::GetWinnerTeam() {
    // A winner once found is kept, so points counted later do not change it. For Coiffeur the
    // stored value is returned as it is, without looking at the target.
    if (winnerTeam == 1 || winnerTeam == 2 || IsCoiffeur(gameType)) return winnerTeam;
    int winner = 0;
    if (targetType == 0) {
        // Team 1 is asked first, so it wins when both stand at the target.
        if (GetTeamPartieTotalPoints(1) >= targetPoints) winner = 1;
        else if (GetTeamPartieTotalPoints(2) >= targetPoints) winner = 2;
    } else {
        const Spiel* spiel = CurrentSpiel();
        // In a game over rounds the decision falls only in the last round and after its ninth
        // trick. Team 2 needs strictly more points, so a tie goes to team 1.
        if (spiel && static_cast<int>(spiele.size()) == targetPoints && spiel->stiche.size() == 9)
            winner = GetTeamPartieTotalPoints(2) > GetTeamPartieTotalPoints(1) ? 2 : 1;
    }
    // Only a real result is stored, so the question stays open while the answer is 0.
    if (winner != 0) winnerTeam = winner;
    return winner;
}

// ---------------------------------------------------------------------------------------------
// Display

void ScoreBoardController::SetTargetPoints(int points) {
    targetPoints = points;
    targetPointsLabel->SetText(std::to_string(points) + " " +
                               Text(targetType != 0 ? "rounds" : "points"));
}

void ScoreBoardController::Reset() {
    // This destroys the rounds, so references returned by AddSpiel must not be used afterwards.
    // Names, dealer and settings survive the reset.
    spiele.clear();
    partieStichPoints = {};
    partieWeisPoints = {};
    partieStiche = {};
    spielStichPoints = {};
    spielWeisPoints = {};
    spielStiche = {};
    stichWeisPoints = {};
    stichStichPoints = {};
    totalPoints1Label->SetText("0");
    totalPoints2Label->SetText("0");
    stichPoints1Label->SetText("");
    stichPoints2Label->SetText("");
    weisPoints1Label->SetText("");
    weisPoints2Label->SetText("");
    // Without clearing this, GetWinnerTeam would go on returning the previous game's winner.
    winnerTeam = 0;
    continueGame = false;
}

// The game totals already contain the trick's points, so nothing is added here; the "+" figures
// just vanish as the totals catch up.
void ScoreBoardController::ShowCounter() {
    totalPoints1Label->SetText(std::to_string(GetTeamPartieTotalPoints(1)));
    totalPoints2Label->SetText(std::to_string(GetTeamPartieTotalPoints(2)));
    stichPoints1Label->SetText("");
    stichPoints2Label->SetText("");
    weisPoints1Label->SetText("");
    weisPoints2Label->SetText("");
    // The tallies are emptied along with their labels, so the next "+" figure starts from zero.
    stichWeisPoints = {};
    stichStichPoints = {};
}

void ScoreBoardController::ShowTrumpfColor() {
    const Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("ShowTrumpfColor: no round has been dealt");
        return;
    }
    for (std::size_t i = 0; i < trumpfSigns.size(); ++i) {
        SceneObject& sign = *trumpfSigns[i];
        // The sign names are distinct, so at most one sign is shown and all others are hidden.
        const bool shown = sign.Name() == spiel->trumpfColor.Text();
        sign.SetActive(shown);
        if (!shown) continue;
        // There are more signs than factors. With eight factors the signs "7", "8" and "s" at
        // indexes 8 to 10 get an empty text.
        if (TextElement* factor = SignFactorText(sign))
            factor->SetText(i < colorFactors.size() ? std::to_string(colorFactors[i]) + "x" : "");
        // A seat outside 0 to 3 leaves the sign where it last stood.
        const int player = spiel->trumpfPlayer;
        if (player == 0 || player == 2) sign.SetLocalPosition(TRUMPF_SIGN_TEAM1);
        else if (player == 1 || player == 3) sign.SetLocalPosition(TRUMPF_SIGN_TEAM2);
    }
}

void ScoreBoardController::ShowTrumpfCounter() {
    if (!preferences.Get(Keys::SHOW_TRUMPF_COUNTER)) return;
    const Spiel* spiel = CurrentSpiel();
    // The null check must come first, because the trump is read from the round. Trumps for which
    // IsColor is false get no counter.
    if (!spiel || !spiel->trumpfColor.IsColor()) return;
    SceneObject* sign = GetTrumpfSign(spiel->trumpfColor.Text());
    if (!sign) return;
    // The number is what remains of nine trump cards: after three have been played it shows 6.
    if (TextElement* counter = SignCounterText(*sign))
        counter->SetText(std::to_string(9 - spiel->GetPlayedTrumpfCount()));
}

void ScoreBoardController::HideTrumpfColor() {
    for (SceneObject* sign : trumpfSigns) {
        sign->SetActive(false);
        // ShowTrumpfColor does not touch the counter, so a number left here would reappear when
        // the same trump is shown again.
        if (TextElement* counter = SignCounterText(*sign)) counter->SetText("");
    }
}

void ScoreBoardController::RemoveStichCards(int winner) {
    if (!gameController) return;
    const Spiel* spiel = CurrentSpiel();
    const Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
    // Without a current trick or a valid winner no card moves, but the host's buttons and counter
    // below are still dealt with.
    if (stich && winner >= 0 && winner < 4) {
        const Rect screen = scene.Camera().VisibleRect();
        const Vec3 carpet = gameController->GetCarpetCenter();
        const float h = gameController->GetCardHeight();
        Vec3 target{carpet.x, carpet.y, carpet.z};
        switch (winner) {
            // The cards leave towards the winner: seat 0 down, 1 right, 2 up, 3 left. The target
            // lies one card height beyond the screen edge, while the other coordinate stays at the
            // carpet's centre.
            case 0: target.y = screen.yMin - h; break;
            case 1: target.x = screen.xMax + h; break;
            case 2: target.y = screen.yMax + h; break;
            default: target.x = screen.xMin - h; break;
        }
        // The last argument is true for the final card only: with four cards, that is the one at
        // index 3.
        for (std::size_t i = 0; i < stich->cards.size(); ++i)
            gameController->MoveCardTo(*stich->cards[i], target, i + 1 == stich->cards.size());
    }
    gameController->HideUndoButton();
    gameController->HideLogButton();
    gameController->ClearStichPointsCounter();
}

}  // namespace varnok
