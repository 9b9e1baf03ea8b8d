// The room lobby of an online table.
#include "onlinegame/RoomDialogController.h"

#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "rules/Types.h"
#include "scoring/GameTarget.h"
#include "table/GameController.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

#include <algorithm>

namespace varnok {

namespace {

// A room's line in the list: the wheel and the arrow keys at its ends move the list on.
class RoomRow : public UiButton {
public:
    RoomRow(UiLayer& layer, SceneObject* parent, Vec2 size, int slot, RoomDialogController& lobby)
        : UiButton(layer, parent, "RoomRow", size), slot(slot), lobby(lobby) {}
    // Positive steps move towards the start of the list: from first row 5, one step leads to 4.
    // The event counts as handled even when ScrollTo finds the list already at its end.
    bool OnWheel(int steps) override {
        lobby.ScrollTo(lobby.FirstRow() - steps);
        return true;
    }
    // Keys that do not move the list leave the switch by break and reach UiButton, so arrows on
    // the middle rows keep their usual meaning.
    bool OnKey(UiKey key) override {
        const int first = lobby.FirstRow();
        const int page = RoomDialogController::ROWS;
        switch (key) {
            // At the list's edge the arrow moves the list, the focus stays on the edge line.
            case UiKey::Down:
                // With 12 rooms the last first row is 7: on the bottom line Down scrolls while
                // first is below 7, and from then on the key goes to UiButton.
                if (slot != page - 1 || first >= lobby.LastFirstRow()) break;
                lobby.ScrollTo(first + 1);
                return true;
            case UiKey::Up:
                if (slot != 0 || first <= 0) break;
                lobby.ScrollTo(first - 1);
                return true;
            // ScrollTo does the clamping: with 12 rooms, a page down from 5 asks for 10 and ends
            // at 7.
            case UiKey::PageDown: lobby.ScrollTo(first + page); return true;
            case UiKey::PageUp: lobby.ScrollTo(first - page); return true;
            case UiKey::Home: lobby.ScrollTo(0); return true;
            case UiKey::End: lobby.ScrollTo(lobby.LastFirstRow()); return true;
            default: break;
        }
        return UiButton::OnKey(key);
    }

private:
    // The place on the page, 0 to ROWS - 1, not the room's index; it stays fixed while the rooms
    // scroll through the row.
    int slot;
    RoomDialogController& lobby;
};

constexpr float WIDTH = 760.0f;
constexpr float HEIGHT = 620.0f;
constexpr float ROW_STEP = 64.0f;
constexpr float ROW_HEIGHT = 38.0f;
constexpr float FIELD_HEIGHT = 44.0f;
constexpr float SCROLL_COLUMN = 48.0f;
}  // namespace

// Builds a fixed set of ROWS row widgets once; Refresh later fills them with whichever rooms are
// in view, so scrolling creates and destroys nothing. Positions are measured from the dialog's
// centre, with y growing upwards.
RoomDialogController::RoomDialogController(const DialogContext& dialogContext, SFSController& sfs)
    : DialogPanel(dialogContext.layer, "RoomDialog", {WIDTH, HEIGHT}, {0.0f, 0.0f}, true),
      context(dialogContext),
      server(sfs) {
    header->SetText(context.Text("RoomDialogHeader"));
    const float inner = WIDTH - 2 * UiLook::PADDING;
    const float top = HEIGHT / 2 - UiLook::PADDING - UiLook::TITLE_FONT - UiLook::SPACING - ROW_HEIGHT / 2;
    // The rows leave a column at the right for the arrows that page through a longer list.
    const float rowWidth = inner - SCROLL_COLUMN - UiLook::SPACING;
    const float rowX = -inner / 2 + rowWidth / 2;
    for (int i = 0; i < ROWS; ++i) {
        // Row 0 sits at top and row 4 lies 256 lower. The step of 64 less the row height of 38
        // leaves 26 for the details line below each row.
        const float y = top - i * ROW_STEP;
        auto made = std::make_unique<RoomRow>(layer, &popup->Content(), Vec2{rowWidth, ROW_HEIGHT}, i, *this);
        made->SetPosition({rowX, y});
        labels.push_back({&made->Label(), made->TextRoom(), made->Label().EffectiveFontSize()});
        // Taken before the move empties made. The widget itself stays where it is, so the pointer
        // kept in rows holds as long as buttons owns the row.
        UiButton& row = *made;
        buttons.push_back(std::move(made));
        // The slot is fixed here but firstRow is read at the click: slot 2 chooses room 2 on the
        // first page and room 7 once the list starts at 5.
        row.onClick = [this, i](UiButton&) { Choose(firstRow + i); };
        rows.push_back(&row);
        details.push_back(&AddLabel("RoomDetails", {-inner / 2 + UiLook::SPACING, y - ROW_HEIGHT / 2 - 11.0f},
                                    rowWidth - 2 * UiLook::SPACING, UiLook::SMALL_FONT, TextAlignment::Left));
    }
    const float columnX = inner / 2 - SCROLL_COLUMN / 2;
    // The lower edge of the last row, less 22 for its details line, so that the down arrow ends
    // level with the whole list.
    const float listBottom = top - (ROWS - 1) * ROW_STEP - ROW_HEIGHT / 2 - 22.0f;
    scrollUp = &AddButton("RoomScrollUp", {columnX, top}, {SCROLL_COLUMN, ROW_HEIGHT}, "\xE2\x96\xB2");
    scrollUp->onClick = [this](UiButton&) { ScrollTo(firstRow - ROWS); };
    scrollDown = &AddButton("RoomScrollDown", {columnX, listBottom + ROW_HEIGHT / 2}, {SCROLL_COLUMN, ROW_HEIGHT},
                            "\xE2\x96\xBC");
    scrollDown->onClick = [this](UiButton&) { ScrollTo(firstRow + ROWS); };
    scrollPosition = &AddLabel("RoomScrollPosition", {columnX, (top + listBottom + ROW_HEIGHT / 2) / 2},
                               SCROLL_COLUMN + UiLook::SPACING, UiLook::SMALL_FONT);
    const float fieldsTop = top - ROWS * ROW_STEP - UiLook::SPACING;
    const float buttonWidth = 180.0f;
    const float fieldWidth = inner - buttonWidth - UiLook::SPACING;
    name = std::make_unique<UiTextField>(layer, &popup->Content(), "RoomName", Vec2{fieldWidth, FIELD_HEIGHT}, MAX_NAME);
    name->SetPosition({-inner / 2 + fieldWidth / 2, fieldsTop});
    name->SetText(context.preferences.Get(Keys::DEFAULT_ROOM_NAME));
    name->SetHint(context.Text("RoomNameHint"));
    create = &AddButton("RoomCreate", {inner / 2 - buttonWidth / 2, fieldsTop}, {buttonWidth, FIELD_HEIGHT},
                        context.Text("RoomCreateButton"));
    create->onClick = [this](UiButton&) {
        const std::string roomName = name->Text();
        // An empty name is caught here and the server is not asked.
        if (roomName.empty()) return SetStatus(context.Text("RoomNameMissing"));
        SetStatus("");
        // The switch decides, not the field: text left in the password field is not sent while the
        // switch is off. Any refusal comes back later through the status line.
        server.CreateRoom(roomName, passwordSwitch->IsOn() ? password->Text() : std::string());
    };
    const float secondY = fieldsTop - FIELD_HEIGHT - UiLook::SPACING;
    const float switchWidth = 64.0f;
    passwordSwitch = std::make_unique<UiToggle>(layer, &popup->Content(), "RoomPasswordSwitch",
                                                Vec2{switchWidth, FIELD_HEIGHT * 0.7f}, false);
    passwordSwitch->SetPosition({-inner / 2 + switchWidth / 2, secondY});
    passwordLabel = &AddLabel("RoomPasswordLabel", {-inner / 2 + switchWidth + UiLook::SPACING, secondY}, 150.0f,
                              UiLook::SMALL_FONT, TextAlignment::Left);
    passwordLabel->SetText(context.Text("RoomPassword"));
    const float passwordX = -inner / 2 + switchWidth + 160.0f + UiLook::SPACING;
    // The width gives up exactly what passwordX adds at the left, so the right edge lines up with
    // that of the name field above.
    password = std::make_unique<UiTextField>(layer, &popup->Content(), "RoomPasswordField",
                                             Vec2{fieldWidth - switchWidth - 160.0f - UiLook::SPACING, FIELD_HEIGHT},
                                             MAX_PASSWORD);
    password->SetHint(context.Text("RoomPasswordHint"));
    password->SetPosition({passwordX + (fieldWidth - switchWidth - 160.0f - UiLook::SPACING) / 2, secondY});
    join = &AddButton("RoomJoin", {inner / 2 - buttonWidth / 2, secondY}, {buttonWidth, FIELD_HEIGHT},
                      context.Text("RoomJoinButton"));
    join->onClick = [this](UiButton&) {
        // The choice can vanish between two clicks, since GetRooms resets it to -1 when the chosen
        // room is no longer listed.
        if (chosen < 0 || chosen >= static_cast<int>(listed.size())) return SetStatus(context.Text("RoomChooseFirst"));
        const OnlineRoom& room = listed[chosen];
        SetStatus("");
        // The password field is read only for a protected room, whatever the switch says; an open
        // room gets an empty password.
        server.JoinRoom(room.name, room.isPrivate ? password->Text() : std::string());
    };
    status = &AddLabel("RoomStatus", {0.0f, -HEIGHT / 2 + UiLook::PADDING + UiLook::SMALL_FONT / 2.0f}, inner,
                       UiLook::SMALL_FONT);
    status->SetColor(UiLook::HIGHLIGHT);
    close = &AddButton("RoomClose", {WIDTH / 2 - UiLook::PADDING - 20.0f, HEIGHT / 2 - UiLook::PADDING - 20.0f},
                       {40.0f, 40.0f}, "\xE2\x9C\x95");
    close->onClick = [this](UiButton&) {
        if (onClose) onClose();
    };
    popup->onCancel = [this] {
        if (onClose) onClose();
    };
    // Must come after all widgets are made: it writes to the rows, the details, both arrows and
    // the position label.
    Refresh();
    popup->HideNow();
}

RoomDialogController::~RoomDialogController() = default;

// Refresh fits the labels only while the popup is shown, so texts that changed while it was hidden
// are fitted here before it opens.
void RoomDialogController::Show() {
    FitLabels();
    popup->Open();
    context.client.isDialogActive = true;
}

// The flag is cleared even if the popup is already closed, so a second Hide does no harm and the
// table does not stay marked as covered by a dialog.
void RoomDialogController::Hide() {
    if (popup->IsShown()) popup->Close();
    context.client.isDialogActive = false;
}

void RoomDialogController::SetStatus(const std::string& text) {
    status->SetText(text);
    Fit(*status, WIDTH - 2 * UiLook::PADDING, UiLook::SMALL_FONT);
}

// Replaces the whole list but keeps the person's choice by name, because an index may mean another
// room after rooms came or went. If the name is gone, nothing is chosen.
void RoomDialogController::GetRooms(const std::vector<OnlineRoom>& rooms) {
    // A copy, as the clear below destroys the room it is read from.
    const std::string chosenName = chosen >= 0 && chosen < static_cast<int>(listed.size()) ? listed[chosen].name : "";
    listed.clear();
    chosen = -1;
    for (const OnlineRoom& room : rooms) {
        // UpdateRoom stores -1 as the game type when a room's variables lack "game_type"; such a
        // room has no sensible second line.
        if (room.users <= 0 || room.gameType < 0) continue;
        if (room.name == chosenName) chosen = static_cast<int>(listed.size());
        listed.push_back(room);
    }
    // The view stays where the person left it, as far as the list still reaches.
    firstRow = std::clamp(firstRow, 0, LastFirstRow());
    Refresh();
}

// With 12 rooms the last page starts at 7; with five or fewer the result is 0 and the list cannot
// scroll. The cast comes before the subtraction, as an unsigned size would wrap round on a short
// list.
int RoomDialogController::LastFirstRow() const { return std::max(0, static_cast<int>(listed.size()) - ROWS); }

// Takes any number and clamps it, so callers may ask for a page beyond either end. The choice is
// an index into the list, not into the page, and therefore survives scrolling.
void RoomDialogController::ScrollTo(int first) {
    const int wanted = std::clamp(first, 0, LastFirstRow());
    if (wanted == firstRow) return;
    firstRow = wanted;
    Refresh();
}

std::string RoomDialogController::FirstLine(const OnlineRoom& room) const {
    std::string line = room.name + "   " + std::to_string(room.users) + "/4";
    if (room.isPrivate) line += "   " + context.Text("RoomProtectedMark");
    // Running is tested before full: a game under way with four users shows only the running mark,
    // not both.
    if (room.hidden) line += "   " + context.Text("RoomRunningMark");
    else if (room.users >= 4) line += "   " + context.Text("RoomFullMark");
    else line += "   " + context.Text("RoomOpenMark");
    return line;
}

std::string RoomDialogController::SecondLine(const OnlineRoom& room) const {
    // Types 5 and 6 have texts of their own and every other type shares "0_gameType". Type 6 also
    // leaves out the weis part at the end of the line.
    std::string line = context.Text(room.gameType == 5 ? "1_gameType" : room.gameType == 6 ? "2_gameType" : "0_gameType");
    // A room that announced no target, or 0, shows none.
    if (room.endPoints > 0) {
        const GameTarget target = GameTarget::Of(room.gameType, room.endType, room.endPoints);
        line += ", " + std::to_string(target.value) + " " +
                context.Text(target.kind == GameTarget::Kind::Rounds  ? "RoomRounds"
                             : target.kind == GameTarget::Kind::Games ? "RoomGames"
                                                                      : "RoomPoints");
    }
    if (room.gameType != 6) line += ", " + context.Text(room.weis ? "0_weisType" : "1_weisType");
    return line;
}

// Brings the widgets in line with listed, chosen and firstRow; whatever changes one of these must
// call it afterwards. It expects firstRow to be clamped already, which GetRooms and ScrollTo see
// to.
void RoomDialogController::Refresh() {
    for (int i = 0; i < ROWS; ++i) {
        const int at = firstRow + i;
        if (at < static_cast<int>(listed.size())) {
            rows[i]->SetText(FirstLine(listed[at]));
            rows[i]->SetChosen(at == chosen);
            rows[i]->Show();
            details[i]->SetText(SecondLine(listed[at]));
        } else {
            rows[i]->SetText("");
            rows[i]->SetChosen(false);
            rows[i]->Hide();
            // The details labels are emptied rather than hidden, because the first one also
            // carries the notice that no room is open while its row is hidden.
            details[i]->SetText(i == 0 && listed.empty() ? context.Text("RoomNoneOpen") : "");
        }
    }
    // The arrows only while there is more than one page; each is dimmed at its end.
    const bool more = static_cast<int>(listed.size()) > ROWS;
    for (UiButton* arrow : {scrollUp, scrollDown}) {
        if (more) arrow->Show();
        else arrow->Hide();
    }
    scrollUp->SetEnabled(firstRow > 0);
    scrollDown->SetEnabled(firstRow < LastFirstRow());
    scrollPosition->SetText(more ? std::to_string(firstRow + 1) + "\xE2\x80\x93" +
                                       std::to_string(std::min<int>(firstRow + ROWS, static_cast<int>(listed.size()))) +
                                       "\n/ " + std::to_string(listed.size())
                                 : std::string());
    if (popup->IsShown()) FitLabels();
}

// Takes the first listed room of that name. A name that is not listed changes nothing, not even
// the earlier choice.
void RoomDialogController::ChooseRoom(const std::string& roomName) {
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (listed[i].name == roomName) {
            // A room beyond the page is brought into view.
            const int index = static_cast<int>(i);
            // Room 11 of 12 asks for first row 7 and becomes the last line shown. Room 2, seen
            // from first row 5, asks for -2, is clamped to 0 and lies on the first page.
            if (index < firstRow || index >= firstRow + ROWS) ScrollTo(index - ROWS + 1);
            return Choose(index);
        }
}

// The name also goes into the name field. The password switch is only ever turned on here:
// choosing an open room leaves it as it was.
void RoomDialogController::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(listed.size())) return;
    chosen = index;
    name->SetText(listed[index].name);
    if (listed[index].isPrivate) passwordSwitch->SetOn(true);
    Refresh();
}

}  // namespace varnok
