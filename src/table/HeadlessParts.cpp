// Minimal headless dialogs, timers, carpet and buttons.
#include "table/HeadlessParts.h"

#include <algorithm>

namespace varnok {

// The switch is tested here too, so a line passed in while recording is off is dropped; a caller
// that tests it first merely saves building the string.
void HeadlessRecord::Add(std::string line) {
    if (enabled) lines.push_back(std::move(line));
}

// The search is anchored at position 0: rfind(prefix, 0) can match at the start of a line and
// nowhere later, so "Show" does not find "TrumpfDialog.Show". An empty prefix matches every line.
// The result holds copies in call order, which stay valid after Clear.
std::vector<std::string> HeadlessRecord::Matching(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

// Compares whole lines, arguments included: "StateLine.ShowMessage" does not count
// "StateLine.ShowMessage 2". Use Matching when the arguments do not matter.
int HeadlessRecord::Count(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

void HeadlessCarpet::SetPlayerName(const std::string& playerName, int screenPosition) {
    // A position outside 0 to 3 would index past the array, so it changes no name; the call is
    // still recorded below with the position as given.
    if (screenPosition >= 0 && screenPosition < 4) playerNames[screenPosition] = playerName;
    if (record.enabled)
        record.Add("Carpet.SetPlayerName " + std::to_string(screenPosition) + " " + playerName);
}
void HeadlessCarpet::ShowSchieberArrow(int screenPosition) {
    // Any negative position means no arrow and is stored as -1, while the record keeps the raw
    // argument: -3 leaves arrowPosition at -1 but writes "Carpet.ShowSchieberArrow -3".
    arrowPosition = screenPosition < 0 ? -1 : screenPosition;
    if (record.enabled) record.Add("Carpet.ShowSchieberArrow " + std::to_string(screenPosition));
}
void HeadlessCarpet::ShowTrumpfPlayer(int screenPosition) {
    trumpfPlayerMark = screenPosition < 0 ? -1 : screenPosition;
    if (record.enabled) record.Add("Carpet.ShowTrumpfPlayer " + std::to_string(screenPosition));
}
void HeadlessCarpet::ShowCoiffeurAnsagePlayer(int screenPosition) {
    ansagePlayerMark = screenPosition < 0 ? -1 : screenPosition;
    if (record.enabled)
        record.Add("Carpet.ShowCoiffeurAnsagePlayer " + std::to_string(screenPosition));
}
// The points are ignored and missing from the recorded line, so a reader can tell that the counter
// was shown but not its value.
void HeadlessCarpet::ShowStichPointsCounter(int /*points*/) {
    stichPointsCounterShown = true;
    if (record.enabled) record.Add("Carpet.ShowStichPointsCounter");
}
void HeadlessCarpet::HideStichPointsCounter() {
    stichPointsCounterShown = false;
    if (record.enabled) record.Add("Carpet.HideStichPointsCounter");
}

// Smileys and avatars have no field of their own; with recording off these calls leave no trace.
void HeadlessCarpet::ShowTrustSmiley(int seat, int screenPosition, int trustLevel) {
    if (record.enabled)
        record.Add("Carpet.ShowTrustSmiley " + std::to_string(seat) + " " + std::to_string(screenPosition) + " " +
                   std::to_string(trustLevel));
}
void HeadlessCarpet::RemoveSmiley(int seat) {
    if (record.enabled) record.Add("Carpet.RemoveSmiley " + std::to_string(seat));
}
void HeadlessCarpet::ShowAvatarPic(int screenPosition, const std::string& uri) {
    if (record.enabled) record.Add("Carpet.ShowAvatarPic " + std::to_string(screenPosition) + " " + uri);
}
void HeadlessCarpet::RemoveAvatarPic(int screenPosition) {
    if (record.enabled) record.Add("Carpet.RemoveAvatarPic " + std::to_string(screenPosition));
}

// State, count and record line are all settled before onShow runs, because the callback may answer
// at once and call Hide. Nothing after it touches the state, so the dialog then stays hidden, and
// the record reads Show before whatever the answer adds.
void HeadlessTrumpfDialog::Show() {
    showing = true;
    ++shownCount;
    if (record.enabled) record.Add("TrumpfDialog.Show");
    if (onShow) onShow();
}
void HeadlessTrumpfDialog::Hide() {
    showing = false;
    if (record.enabled) record.Add("TrumpfDialog.Hide");
}

void HeadlessSpielDialog::Show() {
    showing = true;
    if (record.enabled) record.Add("SpielDialog.Show");
}
void HeadlessSpielDialog::Hide() {
    showing = false;
    if (record.enabled) record.Add("SpielDialog.Hide");
}

void HeadlessEndDialog::Show(int winner) {
    showing = true;
    lastWinner = winner;
    if (record.enabled) record.Add("EndDialog.Show " + std::to_string(winner));
}
// lastWinner is kept, so it can still be read after the dialog has closed.
void HeadlessEndDialog::Hide() {
    showing = false;
    if (record.enabled) record.Add("EndDialog.Hide");
}

void HeadlessStateLine::ShowMessage(int playerNumber) {
    lastPlayer = playerNumber;
    if (record.enabled) record.Add("StateLine.ShowMessage " + std::to_string(playerNumber));
}
// Independent of ShowMessage: neither call clears what the other stored, so lastPlayer and
// lastText may stem from different moments. The record shows which came last.
void HeadlessStateLine::ShowText(const std::string& message) {
    lastText = message;
    if (record.enabled) record.Add("StateLine.ShowText " + message);
}
void HeadlessStateLine::ShowTimerMessage(int timer) {
    if (record.enabled) record.Add("StateLine.ShowTimerMessage " + std::to_string(timer));
}

void HeadlessNewGameDialog::Show() {
    showing = true;
    if (record.enabled) record.Add("NewGameDialog.Show");
    // Called last for the same reason as in the trump dialog: an answer given inside the callback
    // may already hide this one.
    if (onShow) onShow();
}

void HeadlessNewGameDialog::Hide() {
    showing = false;
    if (record.enabled) record.Add("NewGameDialog.Hide");
}

void HeadlessWidget::Show() {
    shown = true;
    if (record.enabled) record.Add(name + ".Show");
}
void HeadlessWidget::Hide() {
    shown = false;
    if (record.enabled) record.Add(name + ".Hide");
}

void HeadlessAutoPlayTimer::Resume() {
    paused = false;
    if (record.enabled) record.Add("AutoPlayTimer.Resume");
}
void HeadlessAutoPlayTimer::Pause() {
    paused = true;
    if (record.enabled) record.Add("AutoPlayTimer.Pause");
}

// No time is counted down here; the limit is just stored. std::to_string writes a float with six
// decimals, so 2.5 on the hint timer gives "HintTimer.Resume 2.500000", which an exact Count must
// spell out.
void HeadlessSecondsTimer::Resume(float time) {
    paused = false;
    timeLimit = time;
    if (record.enabled) record.Add(name + ".Resume " + std::to_string(time));
}
void HeadlessSecondsTimer::Pause() {
    paused = true;
    if (record.enabled) record.Add(name + ".Pause");
}

void HeadlessAdvertising::ShowBanner() {
    bannerShown = true;
    if (record.enabled) record.Add("Advertising.ShowBanner");
}
void HeadlessAdvertising::HideBanner() {
    bannerShown = false;
    if (record.enabled) record.Add("Advertising.HideBanner");
}
void HeadlessAdvertising::ShowFullScreen() { record.Add("Advertising.ShowFullScreen"); }
void HeadlessAdvertising::CountTowardsFullScreen() {
    ++fullScreenCount;
    if (record.enabled) record.Add("Advertising.CountTowardsFullScreen");
}

// Nothing is switched: the latest request replaces the one before, and the duration goes into the
// record alone, with six decimals.
void HeadlessSceneSwitcher::ChangeScene(const std::string& sceneName, float transitionSeconds) {
    requestedScene = sceneName;
    if (record.enabled)
        record.Add("SceneSwitcher.ChangeScene " + sceneName + " " +
                   std::to_string(transitionSeconds));
}

}  // namespace varnok
