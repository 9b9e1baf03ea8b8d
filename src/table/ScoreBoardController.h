// The Schieber score board on the table: labels, trump signs and the trick cards' way off the
// table, drawn from a score board model and refreshed when it changes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/SceneMath.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok {

class Localisation;
class Preferences;
class Scene;
class SceneObject;
class ScoreBoardHost;
class TextElement;

class ScoreBoardController : public ScoreBoardObserver {
public:
    // Trump signs of the board, by position: the picture index and the factor index.
    static const std::array<std::string, 11> TRUMPF_SIGN_NAMES;  // a b c d u o us os 7 8 s
    // A team label may grow until its measured text is wider than this (world units).
    static constexpr float MAX_TEAM_NAME_WIDTH = 2.6f;

    // Builds the display under one root object in `scene` and shows the model. The model, the
    // preferences and the texts must outlive the board.
    ScoreBoardController(Scene& scene, ScoreBoardModel& model, const Preferences& preferences,
                         const Localisation& texts, ScoreBoardHost* host = nullptr);
    ~ScoreBoardController() override;
    ScoreBoardController(const ScoreBoardController&) = delete;
    ScoreBoardController& operator=(const ScoreBoardController&) = delete;

    // The display of the model's variant.
    static std::unique_ptr<ScoreBoardController> ForModel(Scene& scene, ScoreBoardModel& model,
                                                          const Preferences& preferences,
                                                          const Localisation& texts,
                                                          ScoreBoardHost* host = nullptr);

    ScoreBoardModel& Model() const { return model; }
    // The table the board moves cards on and writes names to.
    void SetHost(ScoreBoardHost* host) { gameController = host; }

    // ---- Virtual display operations (replaced by the Coiffeur and Differenzler boards)
    virtual void SetTeamNames();
    virtual void ShowTrumpfColor();
    void ShowTrumpfCounter() { ShowTrumpfCounter(0); }
    // Counting the cards `onItsWay` to the trick as played (the own card before its relay).
    virtual void ShowTrumpfCounter(CardMask onItsWay);
    virtual void HideTrumpfColor();
    // Shows the totals the model has folded.
    virtual void ShowCounter();
    virtual void ShowTargetPoints();
    // Shows the own announcement (Differenzler).
    virtual void SetAnsagePoints(int points);

    // ---- Set-up and names
    // Top-left corner of the screen's safe area.
    void SetPosition();
    // The board's top-left corner at a world point (an upright window's board above the carpet).
    void SetTopLeft(Vec2 topLeft);
    void ShowPlayerNames();
    void SetRoomName(std::string_view roomName);
    // Measured width of the element's text in world units (the element's scale not applied).
    static float GetWidth(const TextElement& element);

    // Sends the last trick's cards towards screen position `winner` (0 bottom .. 3 left).
    void RemoveStichCards(int winner);

    // The root of the board's scene objects, and a trump sign by mode name (nullptr if none).
    SceneObject& Root() const { return *root; }
    SceneObject* GetTrumpfSign(std::string_view name) const;
    // The two texts of a trump sign: its factor and its trump counter.
    static TextElement* SignFactorText(const SceneObject& sign);
    static TextElement* SignCounterText(const SceneObject& sign);

    void OnScoreBoardChanged(ScoreBoardChange change, int seat) override;

    // ---- Fields: the scene parts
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
    std::vector<SceneObject*> trumpfSigns;

protected:
    // The labels of a new game.
    virtual void ShowReset();
    virtual void ShowStichPoints(int seat);
    virtual void ShowWeisPoints(int seat);

    SceneObject& CreateTrumpfSign(std::string name, int pictureIndex);
    TextElement& CreateLabel(std::string name, Vec3 position, int fontSize);
    std::string Text(std::string_view key) const;
    bool ShowTrumpfCounterSetting() const;
    // The seat this device plays (0 without a table).
    int OwnSeat() const;

    Scene& scene;
    ScoreBoardModel& model;
    const Preferences& preferences;
    const Localisation* texts;
    SceneObject* root = nullptr;
};

}  // namespace varnok
