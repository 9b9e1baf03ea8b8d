// The carpet's name labels, pass arrow and trick points, and the state line, as scene texts.
#include "app/game/CarpetLabels.h"

#include <algorithm>

#include "app/game/PictureFetcher.h"
#include "app/game/TablePictures.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "scene/Tween.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/HeadlessParts.h"
#include "table/ScoreBoardController.h"

namespace varnok {

namespace {

TextElement& MakeText(Scene& scene, std::string name, Vec3 at, float turn, int fontSize) {
    TextElement& text = scene.CreateText(std::move(name));
    text.SetPosition(at);
    text.SetLocalTurn(turn);
    text.SetFontSize(fontSize);
    text.SetCharacterSize(CarpetLabels::CHARACTER_SIZE);
    text.SetAlignment(TextAlignment::Center);
    text.SetVerticalAnchor(TextVerticalAnchor::Middle);
    text.SetColor(Colors::WHITE);
    text.SetPointerTarget(false);
    text.SetSortingOrder(CarpetLabels::LABEL_ORDER);
    return text;
}

}  // namespace

CarpetLabels::CarpetLabels(Scene& scene, Vec3 carpetCenter, Vec2 carpetSize,
                           ScoreBoardModel& board, const Preferences& preferences,
                           const Localisation& texts, HeadlessCarpet& headlessCarpet,
                           HeadlessStateLine& headlessStateLine)
    : scene(scene),
      board(board),
      preferences(preferences),
      texts(texts),
      headlessCarpet(headlessCarpet),
      headlessStateLine(headlessStateLine),
      center(carpetCenter),
      half{carpetSize.x / 2, carpetSize.y / 2} {
    const Vec3 c = center;
    // Centred on the carpet's edges, each readable from its own side.
    names[0] = &MakeText(scene, "PlayerName0", {c.x, c.y - half.y + EDGE_INSET, c.z}, 0.0f, NAME_FONT_SIZE);
    names[1] = &MakeText(scene, "PlayerName1", {c.x + half.x - SIDE_EDGE_INSET, c.y, c.z}, -90.0f, NAME_FONT_SIZE);
    names[2] = &MakeText(scene, "PlayerName2", {c.x, c.y + half.y - EDGE_INSET, c.z}, 0.0f, NAME_FONT_SIZE);
    names[3] = &MakeText(scene, "PlayerName3", {c.x - half.x + SIDE_EDGE_INSET, c.y, c.z}, 90.0f, NAME_FONT_SIZE);
    stateText = &MakeText(scene, "StateLine", {c.x, c.y - half.y + STATE_LINE_INSET, c.z}, 0.0f, STATE_FONT_SIZE);
    counter = &MakeText(scene, "StichPointsCounter", {c.x + half.x - 1.2f, c.y + half.y - 0.5f, c.z}, 0.0f,
                        STATE_FONT_SIZE);
    arrow = &scene.Create("SchieberArrow");
    arrow->SetPicture("arrow", 0);
    arrow->SetPictureSize({ARROW_SIZE, ARROW_SIZE});
    arrow->SetPointerTarget(false);
    arrow->SetSortingOrder(LABEL_ORDER);
    arrow->SetActive(false);
    for (int i = 0; i < 4; ++i) {
        smileys[i] = &scene.Create("Smiley" + std::to_string(i));
        smileys[i]->SetPicture("smileys", 1);
        smileys[i]->SetPictureSize({SMILEY_SIZE, SMILEY_SIZE});
        smileys[i]->SetPointerTarget(false);
        smileys[i]->SetSortingOrder(LABEL_ORDER);
        smileys[i]->SetActive(false);
        avatars[i] = &scene.Create("Avatar" + std::to_string(i));
        avatars[i]->SetPointerTarget(false);
        avatars[i]->SetSortingOrder(LABEL_ORDER);
        avatars[i]->SetActive(false);
        // The pictures are the window's, shared by every table: an earlier table's players
        // must not lend theirs to this one's chat lines.
        TablePictures::Avatars()->Replace(i, RgbaImage{});
    }
}

void CarpetLabels::SetPlayerName(const std::string& playerName, int screenPosition) {
    headlessCarpet.SetPlayerName(playerName, screenPosition);
    if (screenPosition >= 0 && screenPosition < 4) names[screenPosition]->SetText(playerName);
    // In a network game the names may come after the first turn was told.
    if (stateSeat >= 0) stateText->SetText(Text("nextPlayer", "Next player") + ": " + board.playerNames[stateSeat]);
}

void CarpetLabels::ShowSchieberArrow(int screenPosition) {
    headlessCarpet.ShowSchieberArrow(screenPosition);
    arrow->SetActive(false);
    if (screenPosition < 0 || screenPosition > 3) return;
    const float h = ARROW_SIZE;
    const Vec3 c = center;
    static constexpr float SIGN_X[4] = {1, 1, -1, -1};
    static constexpr float SIGN_Y[4] = {-1, 1, 1, -1};
    const int r = screenPosition;
    Vec3 at{c.x + SIGN_X[r] * (half.x - h), c.y + SIGN_Y[r] * (half.y - h), c.z};
    // The corner under the score board: the arrow moves along the carpet's edge out from under it.
    if (keepClear && at.x + h / 2 > keepClear->xMin && at.x - h / 2 < keepClear->xMax && at.y + h / 2 > keepClear->yMin &&
        at.y - h / 2 < keepClear->yMax)
        at.x = SIGN_X[r] < 0 ? keepClear->xMax + h : keepClear->xMin - h;
    arrow->SetPosition(at);
    arrow->SetLocalTurn(90.0f * r);
    arrow->SetLocalScale(1.0f, 1.0f);
    arrow->SetActive(true);
    if (tweens && preferences.Get(Keys::ANIMATION)) tweens->PunchScale(*arrow, {0.5f, 0.5f, 0.0f}, 1.0f, 5, 1.0f);
}

void CarpetLabels::Mark(int screenPosition, const Color& colour) {
    for (int r = 0; r < 4; ++r) {
        if (r == screenPosition) names[r]->SetColor(colour);
        else if (names[r]->GetColor() == colour) names[r]->SetColor(Colors::WHITE);
    }
}

void CarpetLabels::ShowTrumpfPlayer(int screenPosition) {
    headlessCarpet.ShowTrumpfPlayer(screenPosition);
    Mark(screenPosition, Colors::YELLOW);
}

void CarpetLabels::ShowCoiffeurAnsagePlayer(int screenPosition) {
    headlessCarpet.ShowCoiffeurAnsagePlayer(screenPosition);
    Mark(screenPosition, ANNOUNCER_RED);
}

void CarpetLabels::ShowStichPointsCounter(int points) {
    headlessCarpet.ShowStichPointsCounter(points);
    if (!preferences.Get(Keys::SHOW_TICK_POINTS)) return;
    counter->SetText(std::to_string(points));
}

void CarpetLabels::HideStichPointsCounter() {
    headlessCarpet.HideStichPointsCounter();
    counter->SetText("");
}

float CarpetLabels::GetWidth(int screenPosition) const {
    if (screenPosition < 0 || screenPosition > 3) return 0.0f;
    return ScoreBoardController::GetWidth(*names[screenPosition]);
}

void CarpetLabels::ShowTrustSmiley(int seat, int screenPosition, int trustLevel) {
    headlessCarpet.ShowTrustSmiley(seat, screenPosition, trustLevel);
    if (seat < 0 || seat > 3 || screenPosition < 0 || screenPosition > 3) return;
    SceneObject& smiley = *smileys[seat];
    smiley.SetPicture("smileys", SmileyPicture(trustLevel));
    // Beside its name, before the name as it is read from that side of the table.
    const TextElement& name = *names[screenPosition];
    const float w = GetWidth(screenPosition), s = SMILEY_SIZE;
    const Vec3 at = name.Position();
    static constexpr float TURN[4] = {0.0f, -90.0f, 0.0f, 90.0f};
    const Vec2 along[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    const Vec2 d = along[screenPosition];
    smiley.SetPosition({at.x + d.x * (w / 2 + s), at.y + d.y * (w / 2 + s), at.z});
    smiley.SetLocalTurn(TURN[screenPosition]);
    smiley.SetActive(true);
}

void CarpetLabels::RemoveSmiley(int seat) {
    headlessCarpet.RemoveSmiley(seat);
    if (seat >= 0 && seat < 4) smileys[seat]->SetActive(false);
}

void CarpetLabels::ShowAvatarPic(int screenPosition, const std::string& uri) {
    headlessCarpet.ShowAvatarPic(screenPosition, uri);
    if (screenPosition < 0 || screenPosition > 3 || !pictureFetcher) return;
    const int request = ++avatarRequests[screenPosition];
    pictureFetcher->Fetch(uri, [this, screenPosition, request](std::optional<RgbaImage> image) {
        // A failed fetch changes nothing; a later request or a removal has the last word.
        if (!image || request != avatarRequests[screenPosition]) return;
        const float width = static_cast<float>(image->width), height = static_cast<float>(image->height);
        TablePictures::Avatars()->Replace(screenPosition, std::move(*image));
        SceneObject& avatar = *avatars[screenPosition];
        avatar.SetPicture("avatars", screenPosition);
        // The whole image at 100 pixels per unit, then scaled so every avatar is one unit square.
        avatar.SetPictureSize({width / 100.0f, height / 100.0f});
        avatar.SetLocalScale(100.0f / width, 100.0f / height);
        // After its name as read from that side, on the name's line: at the bottom it straddles
        // the carpet's edge, at the top it stays under the window's edge, and along the bottom
        // and top edges it keeps clear of the state line between them.
        const TextElement& name = *names[screenPosition];
        const float w = GetWidth(screenPosition);
        const Vec3 at = name.Position();
        const float along = screenPosition % 2 == 0 ? std::max(w / 2 + AVATAR_GAP + 0.5f, AVATAR_CLEAR_OF_MIDDLE)
                                                    : w / 2 + AVATAR_GAP + 0.5f;
        const Vec2 direction[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const Vec2 d = direction[screenPosition];
        Vec3 place{at.x + d.x * along, at.y + d.y * along, at.z};
        if (screenPosition == 2) place.y = std::min(place.y, center.y + half.y - 0.5f);
        avatar.SetPosition(place);
        avatar.SetTint(Colors::WHITE);
        avatar.SetActive(true);
    });
}

void CarpetLabels::RemoveAvatarPic(int screenPosition) {
    headlessCarpet.RemoveAvatarPic(screenPosition);
    if (screenPosition < 0 || screenPosition > 3) return;
    ++avatarRequests[screenPosition];
    avatars[screenPosition]->SetActive(false);
    // The next player of that place, without a picture, must not show the leaver's in the chat.
    TablePictures::Avatars()->Replace(screenPosition, RgbaImage{});
}

std::string CarpetLabels::Text(const char* key, const char* english) const {
    return texts.Has(key) ? texts.Get(key) : std::string(english);
}

void CarpetLabels::ShowMessage(int playerNumber) {
    headlessStateLine.ShowMessage(playerNumber);
    if (playerNumber < 0 || playerNumber > 3) return;
    stateSeat = playerNumber;
    stateText->SetText(Text("nextPlayer", "Next player") + ": " + board.playerNames[playerNumber]);
}

void CarpetLabels::ShowText(const std::string& message) {
    headlessStateLine.ShowText(message);
    stateSeat = -1;
    // The client hands over the key itself when the tables lack it.
    if (message == "touchScreen" && !texts.Has(message)) stateText->SetText(Text("touchScreen", "Touch the table"));
    else stateText->SetText(message);
}

void CarpetLabels::ShowTimerMessage(int timer) {
    headlessStateLine.ShowTimerMessage(timer);
    stateSeat = -1;
    stateText->SetText(Text("timeLimit", "Time left") + ": " + std::to_string(timer));
}

}  // namespace varnok
