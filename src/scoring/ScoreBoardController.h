// The Schieber score board: the game's settings, its rounds and counters, and the score display.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SceneMath.h"
#include "rules/Spiel.h"

namespace varnok {

class CardDesk;
class Localisation;
class Preferences;
class Scene;
class SceneObject;
class ScoreBoardHost;
class TextElement;

// Seats 0 and 2 are team 1, seats 1 and 3 team 2. A team argument of 1 means team 1 and every
// other value team 2, unless an operation says otherwise. All point arrays hold points already
// multiplied by the round's factor.
class ScoreBoardController {
public:
    using SeatArray = std::array<int, 4>;

    // Trump signs of the board, by position: the picture index and the factor index.
    static const std::array<std::string, 11> TRUMPF_SIGN_NAMES;  // a b c d u o us os 7 8 s
    // A team label may grow until its measured text is wider than this (world units).
    static constexpr float MAX_TEAM_NAME_WIDTH = 2.6f;

    // Reads the settings and builds the display under one root object in `scene`. The
    // preferences and the texts must outlive the board.
    ScoreBoardController(Scene& scene, Preferences& preferences);
    ScoreBoardController(Scene& scene, Preferences& preferences, const Localisation& texts,
                         ScoreBoardHost* host = nullptr);
    virtual ~ScoreBoardController();
    ScoreBoardController(const ScoreBoardController&) = delete;
    ScoreBoardController& operator=(const ScoreBoardController&) = delete;

    // ---- Virtual operations (replaced by the Coiffeur and Differenzler boards)
    virtual void SetTeamNames();
    virtual void ShowTrumpfColor();
    virtual void ShowTrumpfCounter();
    virtual void HideTrumpfColor();
    virtual void ShowCounter();
    virtual void AddStichPoints(int playerNumber, int points, int stiche);
    virtual void SubPartieStichPoints(int playerNumber, int points, int stiche);
    virtual void SetTotalSpielPoints(int player, int points);
    virtual void AddWeisPoints(int playerNumber, int points);
    virtual void AddStiche(int player, int stiche);
    virtual void SetTargetPoints(int points);
    virtual void Reset();
    virtual void SetSpielAnsagePoints(int player, int points);
    virtual void SetAnsagePoints(int points);
    virtual void SetCoiffeurSpielStichPoints(int player, int pos, int points);
    virtual int GetRank(int player) const;
    virtual void SetSpielDifferenzPoints(int player, int points);
    virtual void SetPartieDifferenzPoints(int player, int points);
    virtual const std::array<std::string, 9>& GetCardColors() const;
    virtual int GetWinnerTeam();
    virtual int GetCoiffeurWinnerTeam();
    virtual void ResetSpielPoints();

    // ---- Set-up and names
    // Top-left corner of the screen's safe area.
    void SetPosition();
    void SetPlayerName(const std::string& playerName, int playerNumber);
    void ShowPlayerNames();
    void SetRoomName(std::string_view roomName);
    std::string GetTeamName(int teamNumber) const;
    // Measured width of the element's text in world units (the element's scale not applied).
    static float GetWidth(const TextElement& element);

    // ---- Rounds, seats and settings
    // Appends the new current round, built with this game's meld rules.
    Spiel& AddSpiel(Spiel::Players players, CardDesk* cardDesk);
    // The current round (the last one), or nullptr before the first deal.
    Spiel* CurrentSpiel() { return spiele.empty() ? nullptr : spiele.back().get(); }
    const Spiel* CurrentSpiel() const { return spiele.empty() ? nullptr : spiele.back().get(); }
    void SetNextPlayer();
    void SetNextPlayer(int playerNumber);
    void SetGeberPlayer();
    void SetGeberPlayer(int playerNumber);
    int GetCoiffeurAnsagePlayer() const;
    std::string GetColorFActorsAsString() const;
    std::string GetColorFActorsAsStringWithoutZero() const;
    void ResetCoiffeurColorFactors(int team, int factor);
    void SetPlayedCoiffeurColor(int team, int colorPos);

    // ---- Counting
    void SetTeamSpielStichPoints(int team, int points);
    void SetTeamSpielWeisPoints(int team, int points);
    void SetTeamSpielStiche(int team, int stiche);
    void SetPartieStichPoints(int player, int points);
    void SetPartieWeisPoints(int player, int points);
    void SetPartieStiche(int player, int stiche);

    // ---- Queries
    int GetTeamPartieTotalPoints(int team) const;
    int GetTeamPartieStichPoints(int team) const;
    int GetTeamPartieWeisPoints(int team) const;
    int GetTeamSpielStichPoints(int team) const;
    int GetTeamSpielWeisPoints(int team) const;
    int GetTeamSpielStiche(int team) const;
    int GetOpenPoints(int team) const;
    int GetMatchTeam() const;

    // ---- Display
    // Sends the last trick's cards towards screen position `winner` (0 bottom .. 3 left).
    void RemoveStichCards(int winner);

    // The root of the board's scene objects, and a trump sign by mode name (nullptr if none).
    SceneObject& Root() const { return *root; }
    SceneObject* GetTrumpfSign(std::string_view name) const;
    // The two texts of a trump sign: its factor and its trump counter.
    static TextElement* SignFactorText(const SceneObject& sign);
    static TextElement* SignCounterText(const SceneObject& sign);

    // ---- Fields (declaration order of the data model)
    std::vector<std::unique_ptr<Spiel>> spiele;
    int gameType = 0;
    int gameMode = 0;
    int weisSetting = 0;
    int targetPoints = 1000;
    int targetType = 0;
    int cardType = 0;
    bool bigWeis = true;
    bool four678Weis = true;
    bool only3Colors = true;
    bool continueGame = false;
    bool showTrustSmiley = true;
    std::vector<int> colorFactors;
    int nextPlayer = 0;
    int geberPlayer = 0;
    int winnerTeam = 0;
    TextElement* teamName1Label = nullptr;
    TextElement* teamName2Label = nullptr;
    TextElement* totalPoints1Label = nullptr;
    TextElement* totalPoints2Label = nullptr;
    TextElement* stichPoints1Label = nullptr;
    TextElement* stichPoints2Label = nullptr;
    TextElement* weisPoints1Label = nullptr;
    TextElement* weisPoints2Label = nullptr;
    TextElement* targetPointsLabel = nullptr;
    TextElement* roomNameLabel = nullptr;
    ScoreBoardHost* gameController = nullptr;
    std::array<std::string, 4> playerNames{"Comp1", "Comp2", "Comp3", "Comp4"};
    std::array<std::array<int, 10>, 2> coiffeurTeamFactors{};
    SeatArray partieStichPoints{};
    SeatArray partieWeisPoints{};
    SeatArray partieStiche{};
    SeatArray spielStichPoints{};
    SeatArray spielWeisPoints{};
    SeatArray spielStiche{};
    SeatArray stichStichPoints{};
    SeatArray stichWeisPoints{};
    SeatArray spielAnsagePoints{};
    SeatArray spielDifferenzPoints{};
    SeatArray partieDifferenzPoints{};
    SeatArray totalSpielPoints{};
    std::vector<SceneObject*> trumpfSigns;
    SceneObject* ansageSlider = nullptr;
    TextElement* sliderPoints = nullptr;

protected:
    // Team sums of a per-seat array.
    static int TeamSum(const SeatArray& values, int team);
    static bool IsSeat(int player);
    // A trump sign: a picture with the factor text and the counter text as children.
    SceneObject& CreateTrumpfSign(std::string name, int pictureIndex);
    TextElement& CreateLabel(std::string name, Vec3 position, int fontSize);
    std::string Text(std::string_view key) const;

    Scene& scene;
    Preferences& preferences;
    const Localisation* texts;
    SceneObject* root = nullptr;
};

}  // namespace varnok
