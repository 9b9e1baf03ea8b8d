// The message table: number, name, direction and field layout of every game message.
#include "authority/MessageTable.h"

#include <array>

namespace varnok {
namespace {

using enum MessageType;
constexpr MessageDirection OUT = MessageDirection::ToClients;
constexpr MessageDirection IN = MessageDirection::ToAuthority;

constexpr MessageInfo Entry(MessageType type, std::string_view name, MessageDirection direction,
                            std::string_view layout) {
    return {type, static_cast<int>(type), name, direction, layout};
}

constexpr std::array MESSAGES = {
    Entry(DealtHand, "DealtHand", OUT,
          "card x9 (hand order), seat, firstPlayer (0..4, 4 meaning seat 0)"),
    Entry(CardPlayed, "CardPlayed", OUT, "card, seat"),
    Entry(TrumpfSet, "TrumpfSet", OUT,
          "trumpfColor (a b c d o u os us), trumpfPlayer, trumpfFactor, schiebePlayer (-1 none), "
          "vorhandPlayer[, announcingPlayer] | Differenzler: colour letter, 0"),
    Entry(PartieStichPoints, "PartieStichPoints", OUT, "team1 points, team2 points"),
    Entry(ClearStich, "ClearStich", OUT, "winnerPlayer"),
    Entry(StichPoints, "StichPoints", OUT, "winnerPlayer, points"),
    Entry(TargetPoints, "TargetPoints", OUT, "the target's number: points, rounds or Differenzler games"),
    Entry(ColorFactors, "ColorFactors", OUT, "factor, factor, ... (every entry of colorFactors)"),
    Entry(GameType, "GameType", OUT, "gameType (0..6)"),
    Entry(ShowWeis, "ShowWeis", OUT,
          "playerNo, value, quantity (2..9), bestCard, type (0..2), card x quantity"),
    Entry(RemoveWeis, "RemoveWeis", OUT, "meld as in ShowWeis, stichWinner"),
    Entry(SpielResult, "SpielResult", OUT,
          "team1/team2 stich points, team1/team2 meld points, team1/team2 tricks, "
          "nextVorhandPlayer | Differenzler: difference of seats 0..3, nextVorhandPlayer"),
    Entry(NewSpiel, "NewSpiel", OUT, "empty"),
    Entry(CloseEndDialog, "CloseEndDialog", OUT, "empty"),
    Entry(PartieResult, "PartieResult", OUT,
          "Schieber: per seat 0..3 stich points, meld points, tricks; winnerTeam | Coiffeur: "
          "winnerTeam | Differenzler: difference of seats 0..3 each followed by \",\""),
    Entry(AskCard, "AskCard", OUT, "seat"),
    Entry(AskTrumpf, "AskTrumpf", OUT, "schiebePlayer (-1 none), seat, stateLinePlayer"),
    Entry(NewStich, "NewStich", OUT, "vorhandPlayer"),
    Entry(WaitForTouch, "WaitForTouch", OUT, "seat"),
    Entry(NewPartie, "NewPartie", OUT, "empty"),
    Entry(AskAnsage, "AskAnsage", OUT, "seat"),
    Entry(Ansagen, "Ansagen", OUT, "announced points of seats 0..3, vorhandPlayer"),
    Entry(NewPartieOnline, "NewPartieOnline", OUT, "empty"),
    Entry(PlayerNames, "PlayerNames", OUT, "name of seats 0..3 (no commas)"),
    Entry(RestoreScore, "RestoreScore", OUT,
          "Schieber: per seat game stich, meld, tricks (12), per seat round stich, meld (8) | "
          "Coiffeur: per seat 8 row results (32) | Differenzler: per seat game difference, "
          "round difference, announced, round points (16), stich count"),
    Entry(ChooseSeat, "ChooseSeat", OUT, "empty"),
    Entry(CardPlayedOnline, "CardPlayedOnline", OUT, "card, seat"),
    Entry(DealtHandOnline, "DealtHandOnline", OUT, "as DealtHand"),
    Entry(YourSeat, "YourSeat", OUT, "seat"),

    Entry(PlayOn, "PlayOn", IN, "empty"),
    Entry(Chat, "Chat", IN, "text (online: sender, line feed, text)"),
    Entry(Start, "Start", IN, "empty"),
    Entry(ClientCard, "ClientCard", IN, "card, seat | online: stackPosition (0..8), seat"),
    Entry(ClientTrumpf, "ClientTrumpf", IN, "position (0..10), Coiffeur row 7 or 8 or -"),
    Entry(Touch, "Touch", IN, "not read"),
    Entry(Receipt, "Receipt", IN, "not read"),
    Entry(Heartbeat, "Heartbeat", IN, "any text"),
    Entry(ClientAnsage, "ClientAnsage", IN, "seat, announced points"),
    Entry(MyName, "MyName", IN, "name"),
    Entry(StopGame, "StopGame", IN, "empty"),
    Entry(ContinueGame, "ContinueGame", IN, "empty"),
    Entry(TakeSeat, "TakeSeat", IN, "empty (the seat travels in the transport field)"),
};

}  // namespace

std::span<const MessageInfo> AllMessages() { return MESSAGES; }

const MessageInfo* FindMessage(int number, MessageDirection direction) {
    for (const MessageInfo& info : MESSAGES)
        if (info.number == number && info.direction == direction) return &info;
    return nullptr;
}

std::string_view DirectionName(MessageDirection direction) {
    return direction == MessageDirection::ToClients ? "to clients" : "to authority";
}

}  // namespace varnok
