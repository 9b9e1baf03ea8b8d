// The carpet's name labels, pass arrow, trick points, trust symbols and avatars, and the state
// line.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "scene/Color.h"
#include "scene/SceneMath.h"
#include "table/TableSceneParts.h"

namespace varnok {

class HeadlessCarpet;
class HeadlessStateLine;
class Localisation;
class PictureFetcher;
class Preferences;
class Scene;
class SceneObject;
class ScoreBoardModel;
class TextElement;
class Tweens;

// Draws on the carpet what the table asks the carpet and the state line to show, and passes
// every call on to the headless parts so their records stay complete.
class CarpetLabels : public CarpetDisplay, public StateLine {
public:
    static constexpr int NAME_FONT_SIZE = 30;
    // The Coiffeur announcer's red, light enough to read on the felt (pure red was not).
    static constexpr Color ANNOUNCER_RED = Color::FromBytes(255, 150, 140);
    static constexpr int STATE_FONT_SIZE = 28;
    static constexpr float CHARACTER_SIZE = 0.1f;  // a font pixel is 0.01 world units
    static constexpr float EDGE_INSET = 0.3f;       // a name's middle from the carpet's edge
    static constexpr float SIDE_EDGE_INSET = 0.75f;  // clear of the score board on the left
    static constexpr float STATE_LINE_INSET = 0.85f; // between the trick and the bottom name
    static constexpr float ARROW_SIZE = 0.5f;
    static constexpr int LABEL_ORDER = 30;         // above the trick, below the score board

    // The carpet's centre and size in world units. Scene, board, preferences, texts and the
    // headless parts must outlive the labels.
    CarpetLabels(Scene& scene, Vec3 carpetCenter, Vec2 carpetSize, ScoreBoardModel& board,
                 const Preferences& preferences, const Localisation& texts,
                 HeadlessCarpet& headlessCarpet, HeadlessStateLine& headlessStateLine);

    // ---- CarpetDisplay
    void SetPlayerName(const std::string& playerName, int screenPosition) override;
    void ShowSchieberArrow(int screenPosition) override;
    void ShowTrumpfPlayer(int screenPosition) override;
    void ShowCoiffeurAnsagePlayer(int screenPosition) override;
    void ShowStichPointsCounter(int points) override;
    void HideStichPointsCounter() override;
    void ShowTrustSmiley(int seat, int screenPosition, int trustLevel) override;
    void RemoveSmiley(int seat) override;
    void ShowAvatarPic(int screenPosition, const std::string& uri) override;
    void RemoveAvatarPic(int screenPosition) override;

    // ---- StateLine
    void ShowMessage(int playerNumber) override;
    void ShowText(const std::string& message) override;
    void ShowTimerMessage(int timer) override;

    // The arrow keeps out of this world rectangle (the score board over the carpet's corner).
    void KeepArrowClearOf(Rect world) { keepClear = world; }
    // With the preference "Animation" on, the arrow is punched when it shows.
    void SetTweens(Tweens* arrowTweens) { tweens = arrowTweens; }
    // Where avatar pictures come from; without one an avatar is never shown.
    void SetPictureFetcher(PictureFetcher* fetcher) { pictureFetcher = fetcher; }

    static constexpr float SMILEY_SIZE = 0.36f;
    static constexpr float AVATAR_GAP = 0.15f;  // between a name and its avatar
    // The top and bottom avatars' centres at least this far from the carpet's middle line,
    // clear of the state line and of the trick's prompt.
    static constexpr float AVATAR_CLEAR_OF_MIDDLE = 2.7f;
    // The picture of a trust level: 0 good (80 and more), 1 middle, 2 bad (below 50).
    static int SmileyPicture(int trustLevel) { return trustLevel >= 80 ? 0 : trustLevel >= 50 ? 1 : 2; }

    TextElement& NameLabel(int screenPosition) const { return *names[screenPosition & 3]; }
    // The width of a name label's text in world units, as the score board measures.
    float GetWidth(int screenPosition) const;
    TextElement& StateText() const { return *stateText; }
    TextElement& StichPointsCounter() const { return *counter; }
    SceneObject& Arrow() const { return *arrow; }
    // By absolute seat.
    SceneObject& Smiley(int seat) const { return *smileys[seat & 3]; }
    // By screen position.
    SceneObject& Avatar(int screenPosition) const { return *avatars[screenPosition & 3]; }

    // A text of the current language; the English given here while the tables lack the key.
    std::string Text(const char* key, const char* english) const;

private:
    // Yellow for the trump player, red for the Coiffeur announcer; one label keeps one mark.
    void Mark(int screenPosition, const Color& colour);

    Scene& scene;
    ScoreBoardModel& board;
    const Preferences& preferences;
    const Localisation& texts;
    HeadlessCarpet& headlessCarpet;
    HeadlessStateLine& headlessStateLine;
    Vec3 center;
    Vec2 half;
    std::array<TextElement*, 4> names{};
    TextElement* stateText = nullptr;
    int stateSeat = -1;  // the seat the state line names as next, -1 while it shows a text
    TextElement* counter = nullptr;
    SceneObject* arrow = nullptr;
    std::array<SceneObject*, 4> smileys{};
    std::array<SceneObject*, 4> avatars{};
    std::array<int, 4> avatarRequests{};  // a newer request or a removal drops an older answer
    PictureFetcher* pictureFetcher = nullptr;
    std::optional<Rect> keepClear;
    Tweens* tweens = nullptr;
};

}  // namespace varnok
