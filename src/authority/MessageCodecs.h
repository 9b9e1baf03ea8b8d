// One codec per game message: the payload's fields as a struct, Compose() and Read(payload).
//
// Compose() writes the exact wire text. Read() accepts only what Compose() can write, so for a
// payload p that reads, Read(p)->Compose() == p (touches and receipts aside, whose payload is not
// read); anything else is refused with a reason and never throws.
// Numbers are decimal ints, seats 0..3 (-1 where "no seat" is allowed), cards the 36 names.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authority/MessageResult.h"
#include "authority/MessageTable.h"
#include "rules/Types.h"

namespace varnok::msg {

inline constexpr std::size_t HAND_SIZE = 9;

// The text form of a meld: "playerNo,value,quantity,bestCard,type,card,card,...".
struct WeisText {
    int playerNo = 0;
    int value = 0;
    int quantity = 0;  // 2..9, always the number of cards
    CardId bestCard = 0;
    int type = 0;  // 0 sequence, 1 four of a kind, 2 Stoecke
    std::vector<CardId> cards;

    std::string Compose() const;
    static Result<WeisText> Read(std::string_view text);
    bool operator==(const WeisText&) const = default;
};

// --- Authority -> clients -------------------------------------------------------------------

// 0 (and 66 from the game server).
struct DealtHand {
    static constexpr MessageType TYPE = MessageType::DealtHand;
    std::array<CardId, HAND_SIZE> cards{};
    int seat = 0;
    int firstPlayer = 0;  // 0..4: the game server may send dealer + 1 unreduced

    int FirstSeat() const { return firstPlayer >= 4 ? 0 : firstPlayer; }
    std::string Compose() const;
    static Result<DealtHand> Read(std::string_view payload);
    bool operator==(const DealtHand&) const = default;
};

// 1 (and 65 from the game server).
struct CardPlayed {
    static constexpr MessageType TYPE = MessageType::CardPlayed;
    CardId card = 0;
    int seat = 0;

    std::string Compose() const;
    static Result<CardPlayed> Read(std::string_view payload);
    bool operator==(const CardPlayed&) const = default;
};

// 4 in Schieber and Coiffeur.
struct TrumpfSet {
    static constexpr MessageType TYPE = MessageType::TrumpfSet;
    std::string trumpfColor;  // "a" "b" "c" "d" "o" "u" "os" "us" (row digit removed)
    int trumpfPlayer = 0;
    int trumpfFactor = 1;
    int schiebePlayer = -1;
    int vorhandPlayer = 0;  // leads the first trick
    // (dealer + 1) mod 4; the local authority always sends it, the game server may not.
    std::optional<int> announcingPlayer;

    std::string Compose() const;
    static Result<TrumpfSet> Read(std::string_view payload);
    bool operator==(const TrumpfSet&) const = default;
};

// 4 in Differenzler: the colour of the last dealt card, and "0".
struct TrumpfSetDifferenzler {
    static constexpr MessageType TYPE = MessageType::TrumpfSet;
    std::string trumpfColor;  // "a" .. "d"
    int trumpfPlayer = 0;

    std::string Compose() const;
    static Result<TrumpfSetDifferenzler> Read(std::string_view payload);
    bool operator==(const TrumpfSetDifferenzler&) const = default;
};

// 5.
struct PartieStichPoints {
    static constexpr MessageType TYPE = MessageType::PartieStichPoints;
    std::array<int, 2> teamPoints{};  // team 1, team 2

    std::string Compose() const;
    static Result<PartieStichPoints> Read(std::string_view payload);
    bool operator==(const PartieStichPoints&) const = default;
};

// 6.
struct ClearStich {
    static constexpr MessageType TYPE = MessageType::ClearStich;
    int winnerPlayer = 0;

    std::string Compose() const;
    static Result<ClearStich> Read(std::string_view payload);
    bool operator==(const ClearStich&) const = default;
};

// 8.
struct StichPoints {
    static constexpr MessageType TYPE = MessageType::StichPoints;
    int winnerPlayer = 0;
    int points = 0;  // last-trick and match bonus included

    std::string Compose() const;
    static Result<StichPoints> Read(std::string_view payload);
    bool operator==(const StichPoints&) const = default;
};

// 10.
struct TargetPoints {
    static constexpr MessageType TYPE = MessageType::TargetPoints;
    // The bare number: the receiver's settings say what it counts (ScoreBoardSettings::TargetOf).
    int number = 0;

    std::string Compose() const;
    static Result<TargetPoints> Read(std::string_view payload);
    bool operator==(const TargetPoints&) const = default;
};

// 11. An empty list travels as "".
struct ColorFactors {
    static constexpr MessageType TYPE = MessageType::ColorFactors;
    std::vector<int> colorFactors;

    std::string Compose() const;
    static Result<ColorFactors> Read(std::string_view payload);
    bool operator==(const ColorFactors&) const = default;
};

// 12.
struct GameType {
    static constexpr MessageType TYPE = MessageType::GameType;
    int gameType = 0;  // 0..6

    std::string Compose() const;
    static Result<GameType> Read(std::string_view payload);
    bool operator==(const GameType&) const = default;
};

// 13.
struct ShowWeis {
    static constexpr MessageType TYPE = MessageType::ShowWeis;
    WeisText weis;

    std::string Compose() const;
    static Result<ShowWeis> Read(std::string_view payload);
    bool operator==(const ShowWeis&) const = default;
};

// 14.
struct RemoveWeis {
    static constexpr MessageType TYPE = MessageType::RemoveWeis;
    WeisText weis;
    int stichWinner = 0;  // winner of the current trick

    std::string Compose() const;
    static Result<RemoveWeis> Read(std::string_view payload);
    bool operator==(const RemoveWeis&) const = default;
};

// 15 in Schieber and Coiffeur.
struct SpielResult {
    static constexpr MessageType TYPE = MessageType::SpielResult;
    std::array<int, 2> teamStichPoints{};
    std::array<int, 2> teamWeisPoints{};
    std::array<int, 2> teamStiche{};  // 0..9 each
    int nextVorhandPlayer = 0;        // (dealer + 2) mod 4

    std::string Compose() const;
    static Result<SpielResult> Read(std::string_view payload);
    bool operator==(const SpielResult&) const = default;
};

// 15 in Differenzler.
struct SpielResultDifferenzler {
    static constexpr MessageType TYPE = MessageType::SpielResult;
    std::array<int, 4> spielDifferenzPoints{};
    int nextVorhandPlayer = 0;

    std::string Compose() const;
    static Result<SpielResultDifferenzler> Read(std::string_view payload);
    bool operator==(const SpielResultDifferenzler&) const = default;
};

// 18 in Schieber.
struct PartieResult {
    static constexpr MessageType TYPE = MessageType::PartieResult;
    std::array<int, 4> partieStichPoints{};
    std::array<int, 4> partieWeisPoints{};
    std::array<int, 4> partieStiche{};
    int winnerTeam = 1;  // 1 or 2

    std::string Compose() const;
    static Result<PartieResult> Read(std::string_view payload);
    bool operator==(const PartieResult&) const = default;
};

// 18 in Coiffeur.
struct PartieResultCoiffeur {
    static constexpr MessageType TYPE = MessageType::PartieResult;
    int winnerTeam = 1;

    std::string Compose() const;
    static Result<PartieResultCoiffeur> Read(std::string_view payload);
    bool operator==(const PartieResultCoiffeur&) const = default;
};

// 18 in Differenzler: every difference is followed by ",", so the text ends with an empty field.
struct PartieResultDifferenzler {
    static constexpr MessageType TYPE = MessageType::PartieResult;
    std::array<int, 4> partieDifferenzPoints{};

    std::string Compose() const;
    static Result<PartieResultDifferenzler> Read(std::string_view payload);
    bool operator==(const PartieResultDifferenzler&) const = default;
};

// 19.
struct AskCard {
    static constexpr MessageType TYPE = MessageType::AskCard;
    int seat = 0;

    std::string Compose() const;
    static Result<AskCard> Read(std::string_view payload);
    bool operator==(const AskCard&) const = default;
};

// 20.
struct AskTrumpf {
    static constexpr MessageType TYPE = MessageType::AskTrumpf;
    int schiebePlayer = -1;
    int seat = 0;             // the seat that must choose
    int stateLinePlayer = 0;  // (dealer + 1) mod 4

    std::string Compose() const;
    static Result<AskTrumpf> Read(std::string_view payload);
    bool operator==(const AskTrumpf&) const = default;
};

// 21.
struct NewStich {
    static constexpr MessageType TYPE = MessageType::NewStich;
    int vorhandPlayer = 0;

    std::string Compose() const;
    static Result<NewStich> Read(std::string_view payload);
    bool operator==(const NewStich&) const = default;
};

// 24. Seat 0 also means the host's or the offline human.
struct WaitForTouch {
    static constexpr MessageType TYPE = MessageType::WaitForTouch;
    int seat = 0;

    std::string Compose() const;
    static Result<WaitForTouch> Read(std::string_view payload);
    bool operator==(const WaitForTouch&) const = default;
};

// 29.
struct AskAnsage {
    static constexpr MessageType TYPE = MessageType::AskAnsage;
    int seat = 0;

    std::string Compose() const;
    static Result<AskAnsage> Read(std::string_view payload);
    bool operator==(const AskAnsage&) const = default;
};

// 30.
struct Ansagen {
    static constexpr MessageType TYPE = MessageType::Ansagen;
    std::array<int, 4> ansagePoints{};
    int vorhandPlayer = 0;

    std::string Compose() const;
    static Result<Ansagen> Read(std::string_view payload);
    bool operator==(const Ansagen&) const = default;
};

// 59. A "," inside a name would shift every later seat, so Compose() writes it as a space.
struct PlayerNames {
    static constexpr MessageType TYPE = MessageType::PlayerNames;
    std::array<std::string, 4> names;

    std::string Compose() const;
    static Result<PlayerNames> Read(std::string_view payload);
    bool operator==(const PlayerNames&) const = default;
};

// 62 in Schieber: 20 numbers.
struct RestoreScore {
    static constexpr MessageType TYPE = MessageType::RestoreScore;
    std::array<int, 4> partieStichPoints{};
    std::array<int, 4> partieWeisPoints{};
    std::array<int, 4> partieStiche{};
    std::array<int, 4> spielStichPoints{};
    std::array<int, 4> spielWeisPoints{};

    std::string Compose() const;
    static Result<RestoreScore> Read(std::string_view payload);
    bool operator==(const RestoreScore&) const = default;
};

// 62 in Coiffeur: 32 numbers, seat by seat its eight row results.
struct RestoreScoreCoiffeur {
    static constexpr MessageType TYPE = MessageType::RestoreScore;
    std::array<std::array<int, 8>, 4> rowPoints{};

    std::string Compose() const;
    static Result<RestoreScoreCoiffeur> Read(std::string_view payload);
    bool operator==(const RestoreScoreCoiffeur&) const = default;
};

// 62 in Differenzler: 16 numbers seat by seat, then the tricks already played (0..9).
struct RestoreScoreDifferenzler {
    static constexpr MessageType TYPE = MessageType::RestoreScore;
    struct SeatScore {
        int partieDifferenzPoints = 0;
        int spielDifferenzPoints = 0;
        int spielAnsagePoints = 0;
        int totalSpielPoints = 0;
        bool operator==(const SeatScore&) const = default;
    };
    std::array<SeatScore, 4> seats{};
    int stichCount = 0;

    std::string Compose() const;
    static Result<RestoreScoreDifferenzler> Read(std::string_view payload);
    bool operator==(const RestoreScoreDifferenzler&) const = default;
};

// 999.
struct YourSeat {
    static constexpr MessageType TYPE = MessageType::YourSeat;
    int seat = 0;

    std::string Compose() const;
    static Result<YourSeat> Read(std::string_view payload);
    bool operator==(const YourSeat&) const = default;
};

// Messages without fields: 16, 17 both ways, 25, 27, 33, 60, 61, 63, 64.
template <MessageType T>
struct EmptyMessage {
    static constexpr MessageType TYPE = T;

    std::string Compose() const { return {}; }
    static Result<EmptyMessage> Read(std::string_view payload);
    bool operator==(const EmptyMessage&) const = default;
};

using NewSpiel = EmptyMessage<MessageType::NewSpiel>;
using CloseEndDialog = EmptyMessage<MessageType::CloseEndDialog>;
using NewPartie = EmptyMessage<MessageType::NewPartie>;
using NewPartieOnline = EmptyMessage<MessageType::NewPartieOnline>;
using ChooseSeat = EmptyMessage<MessageType::ChooseSeat>;

// --- Clients -> authority -------------------------------------------------------------------

using PlayOn = EmptyMessage<MessageType::PlayOn>;
using Start = EmptyMessage<MessageType::Start>;
using StopGame = EmptyMessage<MessageType::StopGame>;
using ContinueGame = EmptyMessage<MessageType::ContinueGame>;
using TakeSeat = EmptyMessage<MessageType::TakeSeat>;

// Touches and receipts only pace the authority; whatever they carry is not read.
template <MessageType T>
struct UnreadMessage {
    static constexpr MessageType TYPE = T;

    std::string Compose() const { return {}; }
    static Result<UnreadMessage> Read(std::string_view) { return UnreadMessage{}; }
    bool operator==(const UnreadMessage&) const = default;
};

using Touch = UnreadMessage<MessageType::Touch>;
using Receipt = UnreadMessage<MessageType::Receipt>;

// 26: the whole payload is the text; it may hold commas.
struct Chat {
    static constexpr MessageType TYPE = MessageType::Chat;
    std::string text;

    std::string Compose() const { return text; }
    static Result<Chat> Read(std::string_view payload) { return Chat{std::string(payload)}; }
    bool operator==(const Chat&) const = default;
};

// 26 online: the sender's name, a line feed, the text. A line feed in the name becomes a space.
struct OnlineChat {
    static constexpr MessageType TYPE = MessageType::Chat;
    std::string sender;
    std::string text;

    std::string Compose() const;
    static Result<OnlineChat> Read(std::string_view payload);
    bool operator==(const OnlineChat&) const = default;
};

// 52 offline and on the local network.
struct ClientCard {
    static constexpr MessageType TYPE = MessageType::ClientCard;
    CardId card = 0;
    int seat = 0;

    std::string Compose() const;
    static Result<ClientCard> Read(std::string_view payload);
    bool operator==(const ClientCard&) const = default;
};

// 52 online: the card's position in the hand instead of its name.
struct ClientCardOnline {
    static constexpr MessageType TYPE = MessageType::ClientCard;
    int stackPosition = 0;  // 0..8
    int seat = 0;

    std::string Compose() const;
    static Result<ClientCardOnline> Read(std::string_view payload);
    bool operator==(const ClientCardOnline&) const = default;
};

// 53.
struct ClientTrumpf {
    static constexpr MessageType TYPE = MessageType::ClientTrumpf;
    static constexpr int NO_ROW = 0;
    int position = 0;          // 0..10 in the trump dialog's sign list
    int coiffeurRow = NO_ROW;  // 7 or 8 when a Coiffeur row was chosen before; NO_ROW sends "-"

    std::string Compose() const;
    static Result<ClientTrumpf> Read(std::string_view payload);
    bool operator==(const ClientTrumpf&) const = default;
};

// 56.
struct Heartbeat {
    static constexpr MessageType TYPE = MessageType::Heartbeat;
    std::string text;

    std::string Compose() const { return text; }
    static Result<Heartbeat> Read(std::string_view payload) {
        return Heartbeat{std::string(payload)};
    }
    bool operator==(const Heartbeat&) const = default;
};

// 57.
struct ClientAnsage {
    static constexpr MessageType TYPE = MessageType::ClientAnsage;
    int seat = 0;
    int ansagePoints = 0;

    std::string Compose() const;
    static Result<ClientAnsage> Read(std::string_view payload);
    bool operator==(const ClientAnsage&) const = default;
};

// 58: the whole payload is the name.
struct MyName {
    static constexpr MessageType TYPE = MessageType::MyName;
    std::string name;

    std::string Compose() const { return name; }
    static Result<MyName> Read(std::string_view payload) { return MyName{std::string(payload)}; }
    bool operator==(const MyName&) const = default;
};

MessageError NonEmptyPayloadError(MessageType type, std::string_view payload);

template <MessageType T>
Result<EmptyMessage<T>> EmptyMessage<T>::Read(std::string_view payload) {
    if (!payload.empty()) return NonEmptyPayloadError(T, payload);
    return EmptyMessage{};
}

// --- Building messages ----------------------------------------------------------------------

template <typename Codec>
GameMessage MakeMessage(const Codec& codec) {
    return GameMessage{MessageNumber(Codec::TYPE), codec.Compose()};
}

// For the numbers that share a codec: DealtHandOnline, CardPlayedOnline, NewPartieOnline.
template <typename Codec>
GameMessage MakeMessage(MessageType type, const Codec& codec) {
    return GameMessage{MessageNumber(type), codec.Compose()};
}

}  // namespace varnok::msg
