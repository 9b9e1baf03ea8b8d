// The numbered game messages: their numbers, directions and field layouts in one table.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace varnok {

// Who sends a message. The authority is the local OfflineGameController or the game server.
enum class MessageDirection : int {
    ToClients = 0,    // authority -> every table client
    ToAuthority = 1,  // table client -> authority
};

// Every message number. The values are wire ids and never change. 17 exists in both directions
// with different meanings.
enum class MessageType : int {
    // Authority -> clients.
    DealtHand = 0,          // a dealt hand, once per seat
    CardPlayed = 1,         // a card is played
    TrumpfSet = 4,          // the trump is set
    PartieStichPoints = 5,  // the teams' stich points of the game so far
    ClearStich = 6,         // clear the trick
    StichPoints = 8,        // the trick's points
    TargetPoints = 10,      // host to a seated device: the game's target
    ColorFactors = 11,      // host to a seated device: the factor list
    GameType = 12,          // host to a seated device: the game type
    ShowWeis = 13,          // show a meld
    RemoveWeis = 14,        // take a shown meld away
    SpielResult = 15,       // end of round
    NewSpiel = 16,          // a new round follows
    CloseEndDialog = 17,    // close the end-of-game dialog
    PartieResult = 18,      // end of game
    AskCard = 19,           // a human seat must play
    AskTrumpf = 20,         // a human seat must choose the trump
    NewStich = 21,          // a new trick and its leader
    WaitForTouch = 24,      // a device must wait for a touch
    NewPartie = 25,         // a new game follows
    AskAnsage = 29,         // Differenzler: a human seat must announce
    Ansagen = 30,           // Differenzler: all four announcements
    NewPartieOnline = 33,   // game server: a new game follows
    PlayerNames = 59,       // the four player names
    RestoreScore = 62,      // game server: the score board after a reconnection
    ChooseSeat = 63,        // host to a connected device: choose a seat
    CardPlayedOnline = 65,  // game server: a card is played
    DealtHandOnline = 66,   // game server: a dealt hand
    YourSeat = 999,         // host to a seated device: its seat

    // Clients -> authority.
    PlayOn = 17,        // play on after the target was reached
    Chat = 26,          // chat text
    Start = 27,         // start the game
    ClientCard = 52,    // the human's card
    ClientTrumpf = 53,  // the human's trump choice or pass
    Touch = 54,         // the human touched the table
    Receipt = 55,       // the client has finished showing something
    Heartbeat = 56,     // heartbeat, only logged
    ClientAnsage = 57,  // Differenzler: the human's announcement
    MyName = 58,        // a joined device's player name
    StopGame = 60,      // online: stop the game
    ContinueGame = 61,  // online: continue the game
    TakeSeat = 64,      // a joined device takes the seat named in the transport field
};

// A message as it travels: its number and its payload of fields joined by ",".
struct GameMessage {
    int messageType = 0;
    std::string message;
    bool operator==(const GameMessage&) const = default;
};

struct MessageInfo {
    MessageType type;
    int number;
    std::string_view name;
    MessageDirection direction;
    std::string_view layout;  // the payload fields in order, for diagnostics and transcripts
};

// All messages, in number order within each direction.
std::span<const MessageInfo> AllMessages();

// The entry for a number in a direction, or nullptr when the number is unknown there.
const MessageInfo* FindMessage(int number, MessageDirection direction);

constexpr int MessageNumber(MessageType type) { return static_cast<int>(type); }
std::string_view DirectionName(MessageDirection direction);

}  // namespace varnok
