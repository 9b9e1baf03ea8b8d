// Minimal headless dialogs, timers, carpet and buttons: they record what they were asked to show.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "table/TableSceneLog.h"
#include "table/TableSceneParts.h"

namespace varnok {

// What the headless parts were asked to do, one line per call ("TrumpfDialog.Show",
// "StateLine.ShowMessage 2"), in call order.
class HeadlessRecord {
public:
    void Add(std::string line);
    // Refers to the live list: a later Add may move its elements and Clear empties it, so do not
    // hold iterators or line references across calls to the parts. Matching returns copies
    // instead.
    const std::vector<std::string>& Lines() const { return lines; }
    // Lines that start with the prefix.
    std::vector<std::string> Matching(const std::string& prefix) const;
    int Count(const std::string& line) const;
    // Empties the lines but leaves the switch and the parts' own fields as they are; a dialog that
    // was showing still reads as showing.
    void Clear() { lines.clear(); }
    // Off by default for long runs; recording only what a test reads keeps them cheap (the
    // parts build no line while it is off).
    bool enabled = true;

private:
    std::vector<std::string> lines;
};

// Keeps the latest state of names, marks and counter in public fields, which are updated even
// while recording is off, so they can be read without the record.
class HeadlessCarpet : public CarpetDisplay {
public:
    explicit HeadlessCarpet(HeadlessRecord& record) : record(record) {}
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

    // Indexed by screen position, not by seat number.
    std::array<std::string, 4> playerNames;
    // The three marks below hold a screen position, or -1 while none is shown.
    int arrowPosition = -1;
    int trumpfPlayerMark = -1;
    int ansagePlayerMark = -1;
    bool stichPointsCounterShown = false;

private:
    // Not owned: the record must outlive the part. The same holds for every part below.
    HeadlessRecord& record;
};

// Answers through onShow, which the scene sets (the trump dialog is answered by a callback).
class HeadlessTrumpfDialog : public TrumpfDialog {
public:
    explicit HeadlessTrumpfDialog(HeadlessRecord& record) : record(record) {}
    void Show() override;
    void Hide() override;
    bool showing = false;
    // Counts each Show and is not lowered by Hide, so it tells a dialog shown again from one that
    // stayed open.
    int shownCount = 0;
    // May stay empty; Show then just marks the dialog as showing, and it stays so until Hide is
    // called from outside.
    std::function<void()> onShow;

private:
    HeadlessRecord& record;
};

class HeadlessSpielDialog : public SpielDialog {
public:
    explicit HeadlessSpielDialog(HeadlessRecord& record) : record(record) {}
    void Show() override;
    void Hide() override;
    bool IsShowing() const override { return showing; }
    bool showing = false;

private:
    HeadlessRecord& record;
};

class HeadlessEndDialog : public EndDialog {
public:
    explicit HeadlessEndDialog(HeadlessRecord& record) : record(record) {}
    void Show(int winner) override;
    void Hide() override;
    bool IsShowing() const override { return showing; }
    bool HasLeftButton() const override { return leftButton; }
    bool showing = false;
    // An input rather than a result: no method here changes it, and HasLeftButton reports whatever
    // was set.
    bool leftButton = true;
    // Still 0 before the first Show, so read it together with showing or the record.
    int lastWinner = 0;

private:
    HeadlessRecord& record;
};

class HeadlessStateLine : public StateLine {
public:
    explicit HeadlessStateLine(HeadlessRecord& record) : record(record) {}
    void ShowMessage(int playerNumber) override;
    void ShowText(const std::string& message) override;
    void ShowTimerMessage(int timer) override;
    // Remains -1 until a first ShowMessage; ShowText and ShowTimerMessage leave it alone.
    int lastPlayer = -1;
    std::string lastText;

private:
    HeadlessRecord& record;
};

class HeadlessNewGameDialog : public NewGameDialog {
public:
    explicit HeadlessNewGameDialog(HeadlessRecord& record) : record(record) {}
    void Show() override;
    void Hide() override;
    bool showing = false;
    // Runs inside Show, on the caller's stack, so whatever it captures must still be alive at each
    // Show.
    std::function<void()> onShow;

private:
    HeadlessRecord& record;
};

class HeadlessWidget : public TableWidget {
public:
    // The name becomes the prefix of the widget's lines ("UndoButton.Show") and is what tells
    // widgets sharing one record apart.
    HeadlessWidget(HeadlessRecord& record, std::string name) : record(record), name(std::move(name)) {}
    void Show() override;
    void Hide() override;
    bool shown = false;

private:
    HeadlessRecord& record;
    std::string name;
};

class HeadlessAutoPlayTimer : public AutoPlayControl {
public:
    explicit HeadlessAutoPlayTimer(HeadlessRecord& record) : record(record) {}
    void Resume() override;
    void Pause() override;
    // Timers start paused, so one that reads as running has had a Resume with no Pause since.
    bool paused = true;

private:
    HeadlessRecord& record;
};

class HeadlessSecondsTimer : public SecondsTimer {
public:
    HeadlessSecondsTimer(HeadlessRecord& record, std::string name) : record(record), name(std::move(name)) {}
    void Resume(float time) override;
    void Pause() override;
    bool paused = true;
    // The limit given to the last Resume; Pause does not reset it.
    float timeLimit = 0.0f;

private:
    HeadlessRecord& record;
    std::string name;
};

class HeadlessAdvertising : public Advertising {
public:
    explicit HeadlessAdvertising(HeadlessRecord& record) : record(record) {}
    void ShowBanner() override;
    void HideBanner() override;
    void ShowFullScreen() override;
    void CountTowardsFullScreen() override;
    bool bannerShown = false;
    // Raised by CountTowardsFullScreen alone; showing a full-screen advertisement neither raises
    // nor resets it.
    int fullScreenCount = 0;

private:
    HeadlessRecord& record;
};

class HeadlessSceneSwitcher : public SceneSwitcher {
public:
    explicit HeadlessSceneSwitcher(HeadlessRecord& record) : record(record) {}
    void ChangeScene(const std::string& sceneName, float transitionSeconds) override;
    std::string requestedScene;

private:
    HeadlessRecord& record;
};

// Every headless part of one table, sharing one record.
struct HeadlessParts {
    // Must stay the first member: members are built in declaration order and destroyed in reverse,
    // so the record exists before any part binds to it and outlives them all. Leave the struct
    // where it was built, since a copied part would go on writing to the first record.
    HeadlessRecord record;
    HeadlessCarpet carpet{record};
    HeadlessTrumpfDialog trumpfDialog{record};
    HeadlessSpielDialog spielDialog{record};
    HeadlessEndDialog endDialog{record};
    HeadlessStateLine stateLine{record};
    HeadlessNewGameDialog newGameDialog{record};
    // These names appear in the recorded lines, so changing one changes what Matching and Count
    // have to be asked for.
    HeadlessWidget undoButton{record, "UndoButton"};
    HeadlessWidget logButton{record, "LogButton"};
    HeadlessWidget stopButton{record, "StopButton"};
    HeadlessWidget playButton{record, "PlayButton"};
    HeadlessWidget inviteButton{record, "InviteButton"};
    HeadlessWidget roleSelector{record, "RoleSelector"};
    HeadlessWidget playerCountSelector{record, "PlayerCountSelector"};
    HeadlessWidget messageBox{record, "MessageBox"};
    HeadlessAutoPlayTimer autoPlayTimer{record};
    HeadlessSecondsTimer autoContinueTimer{record, "AutoContinueTimer"};
    HeadlessSecondsTimer hintTimer{record, "HintTimer"};
    HeadlessAdvertising advertising{record};
    HeadlessSceneSwitcher sceneSwitcher{record};
    // Not tied to the record: it is given no reference to it, so its lines are kept apart and the
    // enabled switch does not affect it.
    MemoryGameLog gameLog;
};

}  // namespace varnok
