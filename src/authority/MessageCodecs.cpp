// Compose and Read of every game message payload.
#include "authority/MessageCodecs.h"

#include <algorithm>

#include "authority/MessageFields.h"

namespace varnok::msg {
namespace {

template <typename T>
Result<T> Finish(const MessageFields& fields, T value) {
    if (fields.Failed()) return fields.Error();
    return value;
}

template <std::size_t N>
void ReadInts(MessageFields& fields, std::size_t first, std::string_view what,
              std::array<int, N>& values, int min = INT_MIN, int max = INT_MAX) {
    for (std::size_t i = 0; i < N; ++i) values[i] = fields.Int(first + i, what, min, max);
}

// The meld occupies fields [first, end) of the payload.
WeisText ReadWeis(MessageFields& fields, std::size_t first, std::size_t end) {
    constexpr std::size_t HEAD = 5;
    WeisText weis;
    if (end < first + HEAD) {
        fields.Fail("a meld needs playerNo, value, quantity, bestCard and type before its cards");
        return weis;
    }
    weis.playerNo = fields.Seat(first, "playerNo");
    weis.value = fields.Int(first + 1, "value");
    weis.quantity = fields.Int(first + 2, "quantity", 2, 9);
    weis.bestCard = fields.Card(first + 3, "bestCard");
    weis.type = fields.Int(first + 4, "type", 0, 2);
    if (fields.Failed()) return weis;
    std::size_t count = end - first - HEAD;
    if (count != static_cast<std::size_t>(weis.quantity)) {
        fields.Fail("quantity " + std::to_string(weis.quantity) + " but " + std::to_string(count) +
                    " cards");
        return weis;
    }
    weis.cards.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        weis.cards.push_back(fields.Card(first + HEAD + i, "card"));
    fields.ExpectDistinct(weis.cards.data(), weis.cards.size(), "the meld");
    return weis;
}

void ComposeWeis(PayloadBuilder& out, const WeisText& weis) {
    out.Int(weis.playerNo)
        .Int(weis.value)
        .Int(weis.quantity)
        .Card(weis.bestCard)
        .Int(weis.type)
        .Cards(weis.cards);
}

std::string ComposeSeat(int seat) { return std::to_string(seat); }

template <typename T, int T::*Field>
Result<T> ReadSeat(std::string_view name, std::string_view payload, std::string_view what) {
    MessageFields fields(name, payload);
    T value{};
    if (fields.ExpectCount(1)) value.*Field = fields.Seat(0, what);
    return Finish(fields, value);
}

}  // namespace

MessageError NonEmptyPayloadError(MessageType type, std::string_view payload) {
    const std::string name = "message " + std::to_string(MessageNumber(type));
    MessageFields fields(name, payload);
    fields.ExpectEmpty();
    return fields.Error();
}

// --- WeisText ---

std::string WeisText::Compose() const {
    PayloadBuilder out;
    ComposeWeis(out, *this);
    return out.Take();
}

Result<WeisText> WeisText::Read(std::string_view text) {
    MessageFields fields("Weis", text);
    WeisText weis = ReadWeis(fields, 0, fields.Count());
    return Finish(fields, std::move(weis));
}

// --- Authority -> clients ---

std::string DealtHand::Compose() const {
    return PayloadBuilder().Cards(cards).Int(seat).Int(firstPlayer).Take();
}

Result<DealtHand> DealtHand::Read(std::string_view payload) {
    MessageFields fields("DealtHand", payload);
    DealtHand hand;
    if (fields.ExpectCount(HAND_SIZE + 2)) {
        for (std::size_t i = 0; i < HAND_SIZE; ++i) hand.cards[i] = fields.Card(i, "card");
        fields.ExpectDistinct(hand.cards.data(), HAND_SIZE, "the hand");
        hand.seat = fields.Seat(HAND_SIZE, "seat");
        hand.firstPlayer = fields.Int(HAND_SIZE + 1, "firstPlayer", 0, 4);
    }
    return Finish(fields, hand);
}

std::string CardPlayed::Compose() const { return PayloadBuilder().Card(card).Int(seat).Take(); }

Result<CardPlayed> CardPlayed::Read(std::string_view payload) {
    MessageFields fields("CardPlayed", payload);
    CardPlayed played;
    if (fields.ExpectCount(2)) {
        played.card = fields.Card(0, "card");
        played.seat = fields.Seat(1, "seat");
    }
    return Finish(fields, played);
}

std::string TrumpfSet::Compose() const {
    PayloadBuilder out;
    out.Text(trumpfColor).Int(trumpfPlayer).Int(trumpfFactor).Int(schiebePlayer).Int(vorhandPlayer);
    if (announcingPlayer) out.Int(*announcingPlayer);
    return out.Take();
}

Result<TrumpfSet> TrumpfSet::Read(std::string_view payload) {
    MessageFields fields("TrumpfSet", payload);
    TrumpfSet trumpf;
    if (fields.Count() != 5 && fields.Count() != 6) {
        fields.Fail("expected 5 or 6 fields, got " + std::to_string(fields.Count()));
        return fields.Error();
    }
    trumpf.trumpfColor =
        std::string(fields.OneOf(0, "trumpfColor", {"a", "b", "c", "d", "o", "u", "os", "us"}));
    trumpf.trumpfPlayer = fields.Seat(1, "trumpfPlayer");
    trumpf.trumpfFactor = fields.Int(2, "trumpfFactor");
    trumpf.schiebePlayer = fields.SeatOrNone(3, "schiebePlayer");
    trumpf.vorhandPlayer = fields.Seat(4, "vorhandPlayer");
    if (fields.Count() == 6) trumpf.announcingPlayer = fields.Seat(5, "announcingPlayer");
    return Finish(fields, std::move(trumpf));
}

std::string TrumpfSetDifferenzler::Compose() const {
    return PayloadBuilder().Text(trumpfColor).Int(trumpfPlayer).Take();
}

Result<TrumpfSetDifferenzler> TrumpfSetDifferenzler::Read(std::string_view payload) {
    MessageFields fields("TrumpfSetDifferenzler", payload);
    TrumpfSetDifferenzler trumpf;
    if (fields.ExpectCount(2)) {
        trumpf.trumpfColor = std::string(fields.OneOf(0, "trumpfColor", {"a", "b", "c", "d"}));
        trumpf.trumpfPlayer = fields.Seat(1, "trumpfPlayer");
    }
    return Finish(fields, std::move(trumpf));
}

std::string PartieStichPoints::Compose() const { return PayloadBuilder().Ints(teamPoints).Take(); }

Result<PartieStichPoints> PartieStichPoints::Read(std::string_view payload) {
    MessageFields fields("PartieStichPoints", payload);
    PartieStichPoints points;
    if (fields.ExpectCount(2)) ReadInts(fields, 0, "teamPoints", points.teamPoints);
    return Finish(fields, points);
}

std::string ClearStich::Compose() const { return ComposeSeat(winnerPlayer); }
Result<ClearStich> ClearStich::Read(std::string_view payload) {
    return ReadSeat<ClearStich, &ClearStich::winnerPlayer>("ClearStich", payload, "winnerPlayer");
}

std::string StichPoints::Compose() const {
    return PayloadBuilder().Int(winnerPlayer).Int(points).Take();
}

Result<StichPoints> StichPoints::Read(std::string_view payload) {
    MessageFields fields("StichPoints", payload);
    StichPoints stich;
    if (fields.ExpectCount(2)) {
        stich.winnerPlayer = fields.Seat(0, "winnerPlayer");
        stich.points = fields.Int(1, "points");
    }
    return Finish(fields, stich);
}

std::string TargetPoints::Compose() const { return std::to_string(number); }

Result<TargetPoints> TargetPoints::Read(std::string_view payload) {
    MessageFields fields("TargetPoints", payload);
    TargetPoints target;
    if (fields.ExpectCount(1)) target.number = fields.Int(0, "targetPoints");
    return Finish(fields, target);
}

std::string ColorFactors::Compose() const { return PayloadBuilder().Ints(colorFactors).Take(); }

Result<ColorFactors> ColorFactors::Read(std::string_view payload) {
    ColorFactors factors;
    if (payload.empty()) return factors;
    MessageFields fields("ColorFactors", payload);
    factors.colorFactors.reserve(fields.Count());
    for (std::size_t i = 0; i < fields.Count() && !fields.Failed(); ++i)
        factors.colorFactors.push_back(fields.Int(i, "factor"));
    return Finish(fields, std::move(factors));
}

std::string GameType::Compose() const { return std::to_string(gameType); }

Result<GameType> GameType::Read(std::string_view payload) {
    MessageFields fields("GameType", payload);
    GameType type;
    if (fields.ExpectCount(1)) type.gameType = fields.Int(0, "gameType", 0, GAME_TYPE_DIFFERENZLER);
    return Finish(fields, type);
}

std::string ShowWeis::Compose() const { return weis.Compose(); }

Result<ShowWeis> ShowWeis::Read(std::string_view payload) {
    MessageFields fields("ShowWeis", payload);
    ShowWeis show{ReadWeis(fields, 0, fields.Count())};
    return Finish(fields, std::move(show));
}

std::string RemoveWeis::Compose() const {
    PayloadBuilder out;
    ComposeWeis(out, weis);
    return out.Int(stichWinner).Take();
}

Result<RemoveWeis> RemoveWeis::Read(std::string_view payload) {
    MessageFields fields("RemoveWeis", payload);
    // The trick winner comes last; the seat can never be taken for a card name.
    std::size_t last = fields.Count() - 1;
    RemoveWeis remove{ReadWeis(fields, 0, last)};
    remove.stichWinner = fields.Seat(last, "stichWinner");
    return Finish(fields, std::move(remove));
}

std::string SpielResult::Compose() const {
    return PayloadBuilder()
        .Ints(teamStichPoints)
        .Ints(teamWeisPoints)
        .Ints(teamStiche)
        .Int(nextVorhandPlayer)
        .Take();
}

Result<SpielResult> SpielResult::Read(std::string_view payload) {
    MessageFields fields("SpielResult", payload);
    SpielResult result;
    if (fields.ExpectCount(7)) {
        ReadInts(fields, 0, "teamStichPoints", result.teamStichPoints);
        ReadInts(fields, 2, "teamWeisPoints", result.teamWeisPoints);
        ReadInts(fields, 4, "teamStiche", result.teamStiche, 0, 9);
        result.nextVorhandPlayer = fields.Seat(6, "nextVorhandPlayer");
    }
    return Finish(fields, result);
}

std::string SpielResultDifferenzler::Compose() const {
    return PayloadBuilder().Ints(spielDifferenzPoints).Int(nextVorhandPlayer).Take();
}

Result<SpielResultDifferenzler> SpielResultDifferenzler::Read(std::string_view payload) {
    MessageFields fields("SpielResultDifferenzler", payload);
    SpielResultDifferenzler result;
    if (fields.ExpectCount(5)) {
        ReadInts(fields, 0, "spielDifferenzPoints", result.spielDifferenzPoints);
        result.nextVorhandPlayer = fields.Seat(4, "nextVorhandPlayer");
    }
    return Finish(fields, result);
}

std::string PartieResult::Compose() const {
    PayloadBuilder out;
    for (int seat = 0; seat < 4; ++seat)
        out.Int(partieStichPoints[seat]).Int(partieWeisPoints[seat]).Int(partieStiche[seat]);
    return out.Int(winnerTeam).Take();
}

Result<PartieResult> PartieResult::Read(std::string_view payload) {
    MessageFields fields("PartieResult", payload);
    PartieResult result;
    if (fields.ExpectCount(13)) {
        for (std::size_t seat = 0; seat < 4; ++seat) {
            result.partieStichPoints[seat] = fields.Int(3 * seat, "partieStichPoints");
            result.partieWeisPoints[seat] = fields.Int(3 * seat + 1, "partieWeisPoints");
            result.partieStiche[seat] = fields.Int(3 * seat + 2, "partieStiche");
        }
        result.winnerTeam = fields.Int(12, "winnerTeam", 1, 2);
    }
    return Finish(fields, result);
}

std::string PartieResultCoiffeur::Compose() const { return std::to_string(winnerTeam); }

Result<PartieResultCoiffeur> PartieResultCoiffeur::Read(std::string_view payload) {
    MessageFields fields("PartieResultCoiffeur", payload);
    PartieResultCoiffeur result;
    if (fields.ExpectCount(1)) result.winnerTeam = fields.Int(0, "winnerTeam", 1, 2);
    return Finish(fields, result);
}

std::string PartieResultDifferenzler::Compose() const {
    return PayloadBuilder().Ints(partieDifferenzPoints).Text("").Take();
}

Result<PartieResultDifferenzler> PartieResultDifferenzler::Read(std::string_view payload) {
    MessageFields fields("PartieResultDifferenzler", payload);
    PartieResultDifferenzler result;
    if (fields.ExpectCount(5)) {
        ReadInts(fields, 0, "partieDifferenzPoints", result.partieDifferenzPoints);
        if (!fields.Text(4).empty()) fields.Fail("the text must end with \",\"");
    }
    return Finish(fields, result);
}

std::string AskCard::Compose() const { return ComposeSeat(seat); }
Result<AskCard> AskCard::Read(std::string_view payload) {
    return ReadSeat<AskCard, &AskCard::seat>("AskCard", payload, "seat");
}

std::string AskTrumpf::Compose() const {
    return PayloadBuilder().Int(schiebePlayer).Int(seat).Int(stateLinePlayer).Take();
}

Result<AskTrumpf> AskTrumpf::Read(std::string_view payload) {
    MessageFields fields("AskTrumpf", payload);
    AskTrumpf ask;
    if (fields.ExpectCount(3)) {
        ask.schiebePlayer = fields.SeatOrNone(0, "schiebePlayer");
        ask.seat = fields.Seat(1, "seat");
        ask.stateLinePlayer = fields.Seat(2, "stateLinePlayer");
    }
    return Finish(fields, ask);
}

std::string NewStich::Compose() const { return ComposeSeat(vorhandPlayer); }
Result<NewStich> NewStich::Read(std::string_view payload) {
    return ReadSeat<NewStich, &NewStich::vorhandPlayer>("NewStich", payload, "vorhandPlayer");
}

std::string WaitForTouch::Compose() const { return ComposeSeat(seat); }
Result<WaitForTouch> WaitForTouch::Read(std::string_view payload) {
    return ReadSeat<WaitForTouch, &WaitForTouch::seat>("WaitForTouch", payload, "seat");
}

std::string AskAnsage::Compose() const { return ComposeSeat(seat); }
Result<AskAnsage> AskAnsage::Read(std::string_view payload) {
    return ReadSeat<AskAnsage, &AskAnsage::seat>("AskAnsage", payload, "seat");
}

std::string Ansagen::Compose() const {
    return PayloadBuilder().Ints(ansagePoints).Int(vorhandPlayer).Take();
}

Result<Ansagen> Ansagen::Read(std::string_view payload) {
    MessageFields fields("Ansagen", payload);
    Ansagen ansagen;
    if (fields.ExpectCount(5)) {
        ReadInts(fields, 0, "ansagePoints", ansagen.ansagePoints);
        ansagen.vorhandPlayer = fields.Seat(4, "vorhandPlayer");
    }
    return Finish(fields, ansagen);
}

std::string PlayerNames::Compose() const {
    PayloadBuilder out;
    for (std::string name : names) {
        std::replace(name.begin(), name.end(), ',', ' ');
        out.Text(name);
    }
    return out.Take();
}

Result<PlayerNames> PlayerNames::Read(std::string_view payload) {
    MessageFields fields("PlayerNames", payload);
    PlayerNames result;
    if (fields.ExpectCount(4))
        for (std::size_t seat = 0; seat < 4; ++seat) result.names[seat] = fields.Text(seat);
    return Finish(fields, std::move(result));
}

std::string RestoreScore::Compose() const {
    PayloadBuilder out;
    for (int seat = 0; seat < 4; ++seat)
        out.Int(partieStichPoints[seat]).Int(partieWeisPoints[seat]).Int(partieStiche[seat]);
    for (int seat = 0; seat < 4; ++seat) out.Int(spielStichPoints[seat]).Int(spielWeisPoints[seat]);
    return out.Take();
}

Result<RestoreScore> RestoreScore::Read(std::string_view payload) {
    MessageFields fields("RestoreScore", payload);
    RestoreScore score;
    if (fields.ExpectCount(20)) {
        for (std::size_t seat = 0; seat < 4; ++seat) {
            score.partieStichPoints[seat] = fields.Int(3 * seat, "partieStichPoints");
            score.partieWeisPoints[seat] = fields.Int(3 * seat + 1, "partieWeisPoints");
            score.partieStiche[seat] = fields.Int(3 * seat + 2, "partieStiche");
            score.spielStichPoints[seat] = fields.Int(12 + 2 * seat, "spielStichPoints");
            score.spielWeisPoints[seat] = fields.Int(13 + 2 * seat, "spielWeisPoints");
        }
    }
    return Finish(fields, score);
}

std::string RestoreScoreCoiffeur::Compose() const {
    PayloadBuilder out;
    for (const auto& rows : rowPoints) out.Ints(rows);
    return out.Take();
}

Result<RestoreScoreCoiffeur> RestoreScoreCoiffeur::Read(std::string_view payload) {
    MessageFields fields("RestoreScoreCoiffeur", payload);
    RestoreScoreCoiffeur score;
    if (fields.ExpectCount(32))
        for (std::size_t seat = 0; seat < 4; ++seat)
            ReadInts(fields, 8 * seat, "rowPoints", score.rowPoints[seat]);
    return Finish(fields, score);
}

std::string RestoreScoreDifferenzler::Compose() const {
    PayloadBuilder out;
    for (const SeatScore& seat : seats)
        out.Int(seat.partieDifferenzPoints)
            .Int(seat.spielDifferenzPoints)
            .Int(seat.spielAnsagePoints)
            .Int(seat.totalSpielPoints);
    return out.Int(stichCount).Take();
}

Result<RestoreScoreDifferenzler> RestoreScoreDifferenzler::Read(std::string_view payload) {
    MessageFields fields("RestoreScoreDifferenzler", payload);
    RestoreScoreDifferenzler score;
    if (fields.ExpectCount(17)) {
        for (std::size_t seat = 0; seat < 4; ++seat) {
            SeatScore& s = score.seats[seat];
            s.partieDifferenzPoints = fields.Int(4 * seat, "partieDifferenzPoints");
            s.spielDifferenzPoints = fields.Int(4 * seat + 1, "spielDifferenzPoints");
            s.spielAnsagePoints = fields.Int(4 * seat + 2, "spielAnsagePoints");
            s.totalSpielPoints = fields.Int(4 * seat + 3, "totalSpielPoints");
        }
        score.stichCount = fields.Int(16, "stichCount", 0, 9);
    }
    return Finish(fields, score);
}

std::string YourSeat::Compose() const { return ComposeSeat(seat); }
Result<YourSeat> YourSeat::Read(std::string_view payload) {
    return ReadSeat<YourSeat, &YourSeat::seat>("YourSeat", payload, "seat");
}

// --- Clients -> authority ---

std::string OnlineChat::Compose() const {
    std::string name = sender;
    std::replace(name.begin(), name.end(), '\n', ' ');
    return name + '\n' + text;
}

Result<OnlineChat> OnlineChat::Read(std::string_view payload) {
    std::size_t feed = payload.find('\n');
    if (feed == std::string_view::npos)
        return MessageError{"OnlineChat: no line feed between sender and text"};
    return OnlineChat{std::string(payload.substr(0, feed)), std::string(payload.substr(feed + 1))};
}

std::string ClientCard::Compose() const { return PayloadBuilder().Card(card).Int(seat).Take(); }

Result<ClientCard> ClientCard::Read(std::string_view payload) {
    MessageFields fields("ClientCard", payload);
    ClientCard played;
    if (fields.ExpectCount(2)) {
        played.card = fields.Card(0, "card");
        played.seat = fields.Seat(1, "seat");
    }
    return Finish(fields, played);
}

std::string ClientCardOnline::Compose() const {
    return PayloadBuilder().Int(stackPosition).Int(seat).Take();
}

Result<ClientCardOnline> ClientCardOnline::Read(std::string_view payload) {
    MessageFields fields("ClientCardOnline", payload);
    ClientCardOnline played;
    if (fields.ExpectCount(2)) {
        played.stackPosition = fields.Int(0, "stackPosition", 0, static_cast<int>(HAND_SIZE) - 1);
        played.seat = fields.Seat(1, "seat");
    }
    return Finish(fields, played);
}

std::string ClientTrumpf::Compose() const {
    PayloadBuilder out;
    out.Int(position);
    if (coiffeurRow == NO_ROW)
        out.Text("-");
    else
        out.Int(coiffeurRow);
    return out.Take();
}

Result<ClientTrumpf> ClientTrumpf::Read(std::string_view payload) {
    MessageFields fields("ClientTrumpf", payload);
    ClientTrumpf trumpf;
    if (fields.ExpectCount(2)) {
        trumpf.position = fields.Int(0, "position", 0, 10);
        std::string_view row = fields.OneOf(1, "coiffeurRow", {"7", "8", "-"});
        trumpf.coiffeurRow = row == "7" ? 7 : row == "8" ? 8 : NO_ROW;
    }
    return Finish(fields, trumpf);
}

std::string ClientAnsage::Compose() const {
    return PayloadBuilder().Int(seat).Int(ansagePoints).Take();
}

Result<ClientAnsage> ClientAnsage::Read(std::string_view payload) {
    MessageFields fields("ClientAnsage", payload);
    ClientAnsage ansage;
    if (fields.ExpectCount(2)) {
        ansage.seat = fields.Seat(0, "seat");
        ansage.ansagePoints = fields.Int(1, "ansagePoints");
    }
    return Finish(fields, ansage);
}

}  // namespace varnok::msg
