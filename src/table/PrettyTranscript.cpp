// Simulated games told for a person: seats, hands, trumps and passes, tricks, melds, results.
#include "table/PrettyTranscript.h"

#include <ostream>

#include "authority/MessageCodecs.h"
#include "platform/Localisation.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok {

namespace {

constexpr std::array<const char*, RANK_COUNT> FRENCH_RANKS = {"6", "7", "8", "9", "10", "Jack", "Queen", "King", "Ace"};
constexpr std::array<const char*, RANK_COUNT> SWISS_RANKS = {"6", "7", "8", "9", "Banner", "Under", "Ober", "King", "Ace"};
constexpr std::array<const char*, RANK_COUNT> GERMAN_RANKS = {"6", "7", "8", "9", "10", "Under", "Ober", "King", "Ace"};

const std::array<const char*, RANK_COUNT>& RanksOf(int cardType) {
    return cardType == 1 ? SWISS_RANKS : cardType == 2 ? GERMAN_RANKS : FRENCH_RANKS;
}

// "{0}", "{1}", "{2}" of a text replaced.
std::string Fill(std::string text, const std::array<std::string, 3>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + values[i].size()))
            text.replace(at, mark.size(), values[i]);
    }
    return text;
}

template <typename Codec>
bool ReadInto(const std::string& payload, Codec& into) {
    Result<Codec> read = Codec::Read(payload);
    if (!read) return false;
    into = std::move(read).Value();
    return true;
}

}  // namespace

PrettyTranscript::PrettyTranscript(std::ostream& output, ScoreBoardModel& scoreBoard, const Localisation& localisation)
    : out(output), board(scoreBoard), texts(localisation) {}

std::string PrettyTranscript::Text(std::string_view key) const { return texts.Get(key); }

std::string PrettyTranscript::Name(int seat) const { return board.playerNames[static_cast<std::size_t>(seat & 3)]; }

std::string PrettyTranscript::SeatText(int seat) const { return Name(seat) + " (" + std::to_string(seat) + ")"; }

std::string PrettyTranscript::TeamText(int team) const {
    return team == 1 ? Name(0) + " & " + Name(2) : Name(1) + " & " + Name(3);
}

std::string PrettyTranscript::CardText(CardId card) const {
    const auto& ranks = RanksOf(board.cardType);
    return Text(std::to_string(board.cardType) + "_color_" + ColorLetterOf(card)) + " " + ranks[RankIndexOf(card)];
}

std::string PrettyTranscript::HandText(const std::vector<CardId>& hand) const {
    const auto& ranks = RanksOf(board.cardType);
    std::string text;
    int colour = -1;
    for (CardId card : hand) {
        if (ColorOf(card) != colour) {
            colour = ColorOf(card);
            if (!text.empty()) text += " · ";
            text += Text(std::to_string(board.cardType) + "_color_" + ColorLetterOf(card));
        }
        text += std::string(" ") + ranks[RankIndexOf(card)];
    }
    return text;
}

void PrettyTranscript::BeginGame(int game, std::uint64_t seed, const std::string& settings) {
    std::string kind;
    if (IsCoiffeur(board.gameType)) {
        kind = Text("1_gameType") + ", " + std::to_string(CoiffeurScoreBoardModel::ROW_COUNT * 2) + " " + Text("rounds");
    } else if (IsDifferenzler(board.gameType)) {
        kind = Text("2_gameType") + ", " + std::to_string(board.target.value) + " " + Text("rounds");
    } else {
        kind = Text("0_gameType") + " (" + Text(std::to_string(board.gameType) + "_gameTypeShort") + "), " +
               (board.target.kind == GameTarget::Kind::Points
                    ? "to " + std::to_string(board.target.value) + " " + Text("points")
                    : std::to_string(board.target.value) + " " + Text("rounds"));
    }
    out << "=== Game " << game << " · seed " << seed << " · " << kind << " ===\n";
    if (IsDifferenzler(board.gameType))
        out << "Seats: " << SeatText(0) << ", " << SeatText(1) << ", " << SeatText(2) << ", " << SeatText(3) << "\n";
    else
        out << "Teams: " << SeatText(0) << " & " << SeatText(2) << " against " << SeatText(1) << " & " << SeatText(3)
            << "\n";
    out << "Settings: " << settings << "\n";
    round = 0;
    dealing = false;
    differences = {};
}

void PrettyTranscript::OnMessage(int number, const std::string& payload) {
    const bool deal = number == MessageNumber(msg::DealtHand::TYPE) || number == MessageNumber(MessageType::DealtHandOnline);
    if (!deal) dealing = false;
    switch (static_cast<MessageType>(number)) {
        case MessageType::DealtHand:
        case MessageType::DealtHandOnline: Deal(payload); break;
        case MessageType::TrumpfSet: Trumpf(payload); break;
        case MessageType::NewStich:
            cards.clear();
            replaying = false;
            break;
        case MessageType::CardPlayed:
        case MessageType::CardPlayedOnline: {
            msg::CardPlayed played;
            if (ReadInto(payload, played)) cards.emplace_back(played.seat, played.card);
            break;
        }
        case MessageType::StichPoints: StichDone(payload); break;
        case MessageType::ShowWeis:
            if (!replaying) Weis(payload);
            break;
        case MessageType::Ansagen: {
            msg::Ansagen told;
            if (!ReadInto(payload, told)) break;
            ansage = told.ansagePoints;
            out << "  Announced:";
            for (int seat = 0; seat < 4; ++seat) out << (seat ? ", " : " ") << Name(seat) << " " << ansage[seat];
            out << "\n";
            break;
        }
        default: break;
    }
}

void PrettyTranscript::AfterMessage(int number, const std::string& payload) {
    if (number == MessageNumber(MessageType::SpielResult)) SpielDone(payload);
    else if (number == MessageNumber(MessageType::PartieResult)) PartieDone(payload);
}

void PrettyTranscript::Deal(const std::string& payload) {
    msg::DealtHand hand;
    if (!ReadInto(payload, hand)) return;
    if (!dealing) {
        dealing = true;
        ++round;
        stich = 0;
        seatPoints = {};
        seatStiche = {};
        ansage = {};
        const int dealer = (hand.FirstSeat() + 3) % 4;
        out << "\nRound " << round << " · dealer " << SeatText(dealer) << "\n";
    }
    out << "  " << SeatText(hand.seat) << ": " << HandText({hand.cards.begin(), hand.cards.end()}) << "\n";
}

void PrettyTranscript::Trumpf(const std::string& payload) {
    const std::string type = std::to_string(board.cardType) + "_color_";
    if (IsDifferenzler(board.gameType)) {
        msg::TrumpfSetDifferenzler set;
        if (ReadInto(payload, set)) out << "  Trump: " << Text(type + set.trumpfColor) << " (the last card dealt)\n";
        return;
    }
    msg::TrumpfSet set;
    if (!ReadInto(payload, set)) return;
    const std::string chooser = Name(set.trumpfPlayer);
    const std::string mode = Text(type + set.trumpfColor);
    std::string passes;
    if (IsCoiffeur(board.gameType)) {
        coiffeurRow = set.trumpfFactor;
        // The choice goes round from the seat after the dealer; the trump player is named as
        // the passing seat when it came back to it. A seat that passes twice (its team has no
        // row left) is named again.
        const int announcing = set.announcingPlayer.value_or(set.trumpfPlayer);
        const std::vector<int> passed =
            CoiffeurPassedSeats(announcing, set.trumpfPlayer, set.schiebePlayer == set.trumpfPlayer);
        std::array<bool, 4> named{};
        for (std::size_t i = 0; i < passed.size(); ++i) {
            if (i > 0) passes += i + 1 == passed.size() ? " and " : ", ";
            passes += Name(passed[i]) + (named[passed[i]] ? " again" : "");
            named[passed[i]] = true;
        }
        if (!passed.empty()) passes += passed.size() == 1 ? " passes; " : " pass; ";
        out << "  " << passes << chooser << " chooses " << mode << " for row " << set.trumpfFactor << " (×"
            << set.trumpfFactor << ")\n";
        return;
    }
    trumpfFactor = set.trumpfFactor;
    if (set.schiebePlayer >= 0) passes = Name(set.schiebePlayer) + " passes; ";
    out << "  " << passes << chooser << " chooses " << mode << " (×" << set.trumpfFactor << ")\n";
}

void PrettyTranscript::TakeBack(const std::string& note) {
    std::string told = note;
    if (!told.empty() && told[0] >= 'a' && told[0] <= 'z') told[0] = static_cast<char>(told[0] - 'a' + 'A');
    out << "  " << told << ": the cards go back to the hands and the trick is played again\n";
    replaying = true;
    stich = 0;
    seatPoints = {};
    seatStiche = {};
    cards.clear();
}

void PrettyTranscript::StichDone(const std::string& payload) {
    msg::StichPoints points;
    if (!ReadInto(payload, points)) return;
    ++stich;
    seatPoints[points.winnerPlayer] += points.points;
    ++seatStiche[points.winnerPlayer];
    if (replaying) return;
    out << "  Trick " << stich << ":";
    for (std::size_t i = 0; i < cards.size(); ++i)
        out << (i ? ", " : " ") << Name(cards[i].first) << " " << CardText(cards[i].second);
    out << " → " << Name(points.winnerPlayer) << " takes " << points.points << (stich == 9 ? " (with the last trick's 5)" : "")
        << "\n";
}

void PrettyTranscript::Weis(const std::string& payload) {
    msg::ShowWeis shown;
    if (!ReadInto(payload, shown)) return;
    const msg::WeisText& weis = shown.weis;
    out << "  " << Fill(Text("weisDialogHeader" + std::to_string(weis.type)),
                        {Name(weis.playerNo), std::to_string(weis.quantity), std::to_string(weis.value)});
    if (!weis.cards.empty()) out << " (" << HandText(weis.cards) << ")";
    out << "\n";
}

void PrettyTranscript::SpielDone(const std::string& payload) {
    if (IsDifferenzler(board.gameType)) {
        msg::SpielResultDifferenzler result;
        if (!ReadInto(payload, result)) return;
        out << "  Round " << round << ":";
        for (int seat = 0; seat < 4; ++seat) {
            differences[seat] += result.spielDifferenzPoints[seat];
            out << (seat ? ";" : "") << " " << Name(seat) << " announced " << ansage[seat] << ", made "
                << seatPoints[seat] << ", difference " << result.spielDifferenzPoints[seat];
        }
        out << "\n  Game so far (difference):";
        for (int seat = 0; seat < 4; ++seat) out << (seat ? ", " : " ") << Name(seat) << " " << differences[seat];
        out << "\n";
        return;
    }
    msg::SpielResult result;
    if (!ReadInto(payload, result)) return;
    const int made[2] = {seatPoints[0] + seatPoints[2], seatPoints[1] + seatPoints[3]};
    out << "  Round " << round << ":";
    for (int team = 1; team <= 2; ++team) {
        const int k = team - 1;
        out << (team == 1 ? " " : "; ") << TeamText(team) << " ";
        // Schieber's figures come counted with the trump's factor; Coiffeur's row is counted below.
        if (IsCoiffeur(board.gameType)) out << made[k];
        else if (trumpfFactor > 1) out << made[k] << " × " << trumpfFactor << " = " << result.teamStichPoints[k];
        else out << result.teamStichPoints[k];
        out << " in " << result.teamStiche[k] << (result.teamStiche[k] == 1 ? " trick" : " tricks")
            << (result.teamStiche[k] == 9 ? " (match)" : "");
        if (!IsCoiffeur(board.gameType) && result.teamWeisPoints[k] > 0)
            out << " + " << result.teamWeisPoints[k] << " for melds";
    }
    out << "\n";
    if (auto* coiffeur = dynamic_cast<CoiffeurScoreBoardModel*>(&board)) {
        const int trumpfTeam = board.CurrentSpiel() ? board.CurrentSpiel()->trumpfTeam : 0;
        // The board counts a row in tens of its points, then times its factor.
        if (trumpfTeam == 1 || trumpfTeam == 2)
            out << "  Row " << coiffeurRow << " (×" << coiffeurRow << "): only " << TeamText(trumpfTeam) << " score, "
                << made[trumpfTeam - 1] << " → " << coiffeurRow << " × " << made[trumpfTeam - 1] / 10 << " = "
                << coiffeurRow * (made[trumpfTeam - 1] / 10) << "\n";
        out << "  Game so far: " << TeamText(1) << " " << coiffeur->GetCoffeurTeamPartieTotalPoints(1) << ", "
            << TeamText(2) << " " << coiffeur->GetCoffeurTeamPartieTotalPoints(2) << "\n";
        return;
    }
    out << "  Game so far: " << TeamText(1) << " " << board.GetTeamPartieTotalPoints(1) << ", " << TeamText(2) << " "
        << board.GetTeamPartieTotalPoints(2) << "\n";
}

void PrettyTranscript::PartieDone(const std::string& payload) {
    if (stich == 9) out << "\nGame over after " << round << (round == 1 ? " round" : " rounds") << ": ";
    else out << "\nGame over in round " << round << ", after trick " << stich << ": ";
    if (IsDifferenzler(board.gameType)) {
        msg::PartieResultDifferenzler result;
        if (!ReadInto(payload, result)) return;
        int best = 0;
        for (int seat = 1; seat < 4; ++seat)
            if (result.partieDifferenzPoints[seat] < result.partieDifferenzPoints[best]) best = seat;
        out << Name(best) << " wins with the least difference, " << result.partieDifferenzPoints[best] << " (";
        for (int seat = 0; seat < 4; ++seat)
            out << (seat ? ", " : "") << Name(seat) << " " << result.partieDifferenzPoints[seat];
        out << ")\n\n";
        return;
    }
    int winner = 0;
    int points[2] = {};
    if (auto* coiffeur = dynamic_cast<CoiffeurScoreBoardModel*>(&board)) {
        msg::PartieResultCoiffeur result;
        if (!ReadInto(payload, result)) return;
        winner = result.winnerTeam;
        points[0] = coiffeur->GetCoffeurTeamPartieTotalPoints(1);
        points[1] = coiffeur->GetCoffeurTeamPartieTotalPoints(2);
    } else {
        msg::PartieResult result;
        if (!ReadInto(payload, result)) return;
        winner = result.winnerTeam;
        points[0] = board.GetTeamPartieTotalPoints(1);
        points[1] = board.GetTeamPartieTotalPoints(2);
    }
    const int loser = winner == 1 ? 2 : 1;
    out << TeamText(winner) << " win, " << points[winner - 1] << " to " << points[loser - 1] << "\n\n";
}

}  // namespace varnok
