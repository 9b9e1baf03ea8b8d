// Which codecs read each message number: the link from the message table to the codecs.
//
// Most numbers have one form. Where the payload's layout depends on the variant (4, 15, 18, 62)
// or on the carrier (26, 52) a number has several, listed most common first. Two numbers of
// the game server share the codec of a local number (65 CardPlayed, 66 DealtHand).
#pragma once

#include <tuple>

#include "authority/MessageCodecs.h"
#include "authority/MessageTable.h"

namespace varnok::msg {

// The codecs that read message `Number`.
template <MessageType Number, typename... Codecs>
struct Forms {
    static constexpr MessageType TYPE = Number;
};

// clang-format off
using ToClientsForms = std::tuple<
    Forms<MessageType::DealtHand, DealtHand>,
    Forms<MessageType::CardPlayed, CardPlayed>,
    Forms<MessageType::TrumpfSet, TrumpfSet, TrumpfSetDifferenzler>,
    Forms<MessageType::PartieStichPoints, PartieStichPoints>,
    Forms<MessageType::ClearStich, ClearStich>,
    Forms<MessageType::StichPoints, StichPoints>,
    Forms<MessageType::TargetPoints, TargetPoints>,
    Forms<MessageType::ColorFactors, ColorFactors>,
    Forms<MessageType::GameType, GameType>,
    Forms<MessageType::ShowWeis, ShowWeis>,
    Forms<MessageType::RemoveWeis, RemoveWeis>,
    Forms<MessageType::SpielResult, SpielResult, SpielResultDifferenzler>,
    Forms<MessageType::NewSpiel, NewSpiel>,
    Forms<MessageType::CloseEndDialog, CloseEndDialog>,
    Forms<MessageType::PartieResult, PartieResult, PartieResultCoiffeur, PartieResultDifferenzler>,
    Forms<MessageType::AskCard, AskCard>,
    Forms<MessageType::AskTrumpf, AskTrumpf>,
    Forms<MessageType::NewStich, NewStich>,
    Forms<MessageType::WaitForTouch, WaitForTouch>,
    Forms<MessageType::NewPartie, NewPartie>,
    Forms<MessageType::AskAnsage, AskAnsage>,
    Forms<MessageType::Ansagen, Ansagen>,
    Forms<MessageType::NewPartieOnline, NewPartieOnline>,
    Forms<MessageType::PlayerNames, PlayerNames>,
    Forms<MessageType::RestoreScore, RestoreScore, RestoreScoreCoiffeur, RestoreScoreDifferenzler>,
    Forms<MessageType::ChooseSeat, ChooseSeat>,
    Forms<MessageType::CardPlayedOnline, CardPlayed>,
    Forms<MessageType::DealtHandOnline, DealtHand>,
    Forms<MessageType::YourSeat, YourSeat>>;

using ToAuthorityForms = std::tuple<
    Forms<MessageType::PlayOn, PlayOn>,
    Forms<MessageType::Chat, Chat, OnlineChat>,
    Forms<MessageType::Start, Start>,
    Forms<MessageType::ClientCard, ClientCard, ClientCardOnline>,
    Forms<MessageType::ClientTrumpf, ClientTrumpf>,
    Forms<MessageType::Touch, Touch>,
    Forms<MessageType::Receipt, Receipt>,
    Forms<MessageType::Heartbeat, Heartbeat>,
    Forms<MessageType::ClientAnsage, ClientAnsage>,
    Forms<MessageType::MyName, MyName>,
    Forms<MessageType::StopGame, StopGame>,
    Forms<MessageType::ContinueGame, ContinueGame>,
    Forms<MessageType::TakeSeat, TakeSeat>>;
// clang-format on

namespace detail {
template <MessageType Number, typename... Codecs, typename Visit>
void VisitForms(Forms<Number, Codecs...>, Visit& visit) {
    (visit.template operator()<Codecs>(Number), ...);
}
template <typename... Entries, typename Visit>
void VisitAll(std::tuple<Entries...>*, Visit& visit) {
    (VisitForms(Entries{}, visit), ...);
}
}  // namespace detail

// Calls `visit.template operator()<Codec>(MessageType number)` for every form of every message
// of a direction, in the order above: `[&]<typename Codec>(MessageType number) { ... }`.
template <typename Visit>
void ForEachForm(MessageDirection direction, Visit&& visit) {
    if (direction == MessageDirection::ToClients)
        detail::VisitAll(static_cast<ToClientsForms*>(nullptr), visit);
    else
        detail::VisitAll(static_cast<ToAuthorityForms*>(nullptr), visit);
}

}  // namespace varnok::msg
