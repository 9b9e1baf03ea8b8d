// The room lobby of an online table: the open rooms of the variant (two lines each), create a
// room (with a password when the switch is on), join the chosen one (its password when it is
// protected), the server's refusal on the status line, and close back to the menu.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DialogContext.h"
#include "dialogs/DialogPanel.h"
#include "onlinegame/SFSController.h"
#include "ui/UiTextField.h"
#include "ui/UiToggle.h"

namespace varnok {

class RoomDialogController : public DialogPanel {
public:
    static constexpr int ROWS = 5;
    static constexpr std::size_t MAX_NAME = 24;      // characters
    static constexpr std::size_t MAX_PASSWORD = 16;  // characters

    RoomDialogController(const DialogContext& context, SFSController& server);
    ~RoomDialogController() override;

    void Show();
    void Hide();
    // The rooms worth listing: with users and a "game_type" (full and running ones too).
    void GetRooms(const std::vector<OnlineRoom>& rooms);
    void SetStatus(const std::string& text);
    // Marks the listed room of that name as chosen (its password asked when it has one).
    void ChooseRoom(const std::string& roomName);

    int ListedRooms() const { return static_cast<int>(listed.size()); }
    // The list shows ROWS rooms from this one on; the wheel, the keys and the arrows move it.
    int FirstRow() const { return firstRow; }
    int LastFirstRow() const;
    void ScrollTo(int first);
    UiButton& ScrollUpButton() const { return *scrollUp; }
    UiButton& ScrollDownButton() const { return *scrollDown; }
    // "6–10 / 12" beside the list while it is longer than a page.
    TextElement& ScrollPosition() const { return *scrollPosition; }
    // A line shown: the one at FirstRow() + index of the list.
    UiButton& Row(int index) const { return *rows.at(index); }
    TextElement& RowDetails(int index) const { return *details.at(index); }
    UiTextField& NameField() const { return *name; }
    UiTextField& PasswordField() const { return *password; }
    UiToggle& PasswordSwitch() const { return *passwordSwitch; }
    UiButton& CreateButton() const { return *create; }
    UiButton& JoinButton() const { return *join; }
    UiButton& CloseButton() const { return *close; }
    TextElement& Status() const { return *status; }
    // The line the lobby shows of a room (tests).
    std::string FirstLine(const OnlineRoom& room) const;
    std::string SecondLine(const OnlineRoom& room) const;

    std::function<void()> onClose;

private:
    void Choose(int index);
    void Refresh();

    DialogContext context;
    SFSController& server;
    std::vector<OnlineRoom> listed;
    int chosen = -1;
    int firstRow = 0;
    std::vector<UiButton*> rows;
    std::vector<TextElement*> details;
    std::unique_ptr<UiTextField> name;
    std::unique_ptr<UiTextField> password;
    std::unique_ptr<UiToggle> passwordSwitch;
    TextElement* passwordLabel = nullptr;
    TextElement* status = nullptr;
    UiButton* create = nullptr;
    UiButton* join = nullptr;
    UiButton* close = nullptr;
    UiButton* scrollUp = nullptr;
    UiButton* scrollDown = nullptr;
    TextElement* scrollPosition = nullptr;
};

}  // namespace varnok
