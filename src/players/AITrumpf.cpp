// The computer trump choice for Schieber and Coiffeur.
#include "players/AITrumpf.h"
#include "rules/CardMasks.h"

#include <algorithm>

#include "players/AITable.h"
#include "platform/Debug.h"
#include "rules/PlayerController.h"
#include "rules/Spiel.h"

namespace varnok {
namespace {

constexpr std::string_view PASS = "X";
constexpr std::array<std::string_view, 6> BASE_KEYS = {"a", "b", "c", "d", "u", "o"};

// A mode played in Coiffeur row 7 or 8.
std::string Row(char digit, std::string_view mode) {
    std::string code(1, digit);
    code.append(mode);
    return code;
}

}  // namespace

int AITrumpf::GetCoiffeurTrumpfFactor(std::string_view trumpfColor,
                                      const std::array<std::string, 9>& cardColors) {
    int position = -1;
    for (int i = 0; i < static_cast<int>(cardColors.size()); ++i)
        if (cardColors[i] == trumpfColor) position = i;
    return position < 0 ? 1 : position;
}

int AITrumpf::GetTrumpfFactor(std::string_view trumpfColor, const AITable& table) {
    const auto& colors = table.CardColors();
    int position = -1;
    for (int i = 0; i < static_cast<int>(colors.size()); ++i)
        if (colors[i] == trumpfColor) position = i;
    if (position < 0) return 1;
    const std::span<const int> factors = table.ColorFactors();
    // A list without an entry for the mode does not offer it.
    return position < static_cast<int>(factors.size()) ? factors[position] : 0;
}

AITrumpf::ModeScores AITrumpf::ScoreHand(const PlayerController& seat, bool coiffeur) {
    ModeScores m;
    const CardMask hand = seat.handMask;

    // Step 1. Colour scores: the trump strength of each colour plus its side aces.
    for (int c = 0; c < 4; ++c) {
        int score = 0, count = 0;
        for (CardMask r = hand; r; r &= r - 1) {
            const CardId card = mask::Lowest(r);
            const int rank = RankIndexOf(card);
            if (ColorOf(card) == c) {
                score += rank == RANK_JACK ? 58 : rank == RANK_9 ? 28 : rank == RANK_ACE ? 23 : 16;
                ++count;
            } else if (rank == RANK_ACE) {
                score += 6;
            }
        }
        if (count == 0) score = 0;
        m.keys[m.count] = BASE_KEYS[c];
        m.scores[m.count++] = score;
        m.colorCounts[c] = count;
        if (score > 0) ++m.colorsHeld;
    }

    // Step 2. Undenufe: sixes, and sevens and eights below them.
    int u = 0, sixColor = -1, sevenColor = -1;
    for (CardMask r = hand; r; r &= r - 1) {
        const CardId card = mask::Lowest(r);
        const int c = ColorOf(card);
        switch (RankIndexOf(card)) {
            case RANK_6: u += 20; sixColor = c; break;
            case RANK_7:
                if (c == sixColor) { u += 20; sevenColor = c; } else { u += 10; }
                break;
            case RANK_8: u += c == sevenColor ? 20 : 5; break;
            default: break;
        }
    }
    // Step 3. Obenabe: aces, and kings and queens below them, from the last card back.
    int o = 0, aceColor = -1, kingColor = -1;
    for (CardMask r = hand; r; ) {
        const CardId card = mask::Highest(r);
        r &= ~Bit(card);
        const int c = ColorOf(card);
        switch (RankIndexOf(card)) {
            case RANK_ACE: o += 20; aceColor = c; break;
            case RANK_KING:
                if (c == aceColor) { o += 20; kingColor = c; } else { o += 10; }
                break;
            case RANK_QUEEN: o += c == kingColor ? 20 : 5; break;
            default: break;
        }
    }
    m.undenufeRaw = u;
    m.obenabeRaw = o;
    m.keys[m.count] = "u";
    m.scores[m.count++] = coiffeur || u >= 80 ? u : u / 2;
    m.keys[m.count] = "o";
    m.scores[m.count++] = coiffeur || o >= 80 ? o : o / 2;

    // Step 4. Slalom, from the raw sums.
    if (!coiffeur) {
        m.keys[m.count] = u > o ? "us" : "os";
        m.scores[m.count++] = u < 40 || o < 40 ? (u + o) / 3 : u + o;
    }
    return m;
}

std::string AITrumpf::SetTrumpfColor(PlayerController& seat, AITable& table) {
    const int gameType = table.GameType();
    const bool coiffeur = IsCoiffeur(gameType);
    const std::span<const int> factors = table.ColorFactors();
    Spiel* spiel = table.CurrentSpiel();
    const int player = seat.playerNumber;
    auto factor = [&](std::string_view key) { return GetTrumpfFactor(key, table); };

    // Step 0. A Coiffeur team with every row played has nothing to choose.
    if (std::count(factors.begin(), factors.end(), 0) == 10) return std::string(PASS);

    const ModeScores m = ScoreHand(seat, coiffeur);
    Log::D("Varnok", [&] {
        std::string s = "Trumpf-Wahl Spieler " + std::to_string(player) + ":";
        for (int i = 0; i < m.count; ++i) {
            s += ' ';
            s.append(m.keys[i]);
            s += '=';
            s += std::to_string(m.scores[i]);
        }
        return s;
    });

    // Step 5. The best open mode; ties go to the earlier one.
    int bestIndex = -1, b = 0;
    for (int i = 0; i < m.count; ++i)
        if (m.scores[i] > b && factor(m.keys[i]) >= 1) {
            b = m.scores[i];
            bestIndex = i;
        }
    const std::string best = bestIndex >= 0 ? std::string(m.keys[bestIndex]) : std::string();

    // Step 6. Coiffeur.
    if (coiffeur) {
        auto entry = [&](size_t i) { return i < factors.size() ? factors[i] : 0; };
        if (b >= 136) {
            if (entry(7) >= 1) return Row('8', best);
            if (entry(6) >= 1) return Row('7', best);
            return best;
        }
        const bool passedBefore = spiel && spiel->coiffeurHasGeschoben[player & 3];
        if (passedBefore) {
            // A low factor row is the place for a weak hand.
            int chosen = -1;
            long long top = 0;
            for (int i = 0; i < m.count; ++i) {
                const int f = factor(m.keys[i]);
                if (f < 1) continue;
                const long long value = static_cast<long long>(m.scores[i]) * (126 - 14 * f);
                if (chosen < 0 || value >= top) {
                    chosen = i;
                    top = value;
                }
            }
            if (chosen >= 0) return std::string(m.keys[chosen]);
            int strongest = 0;
            for (int i = 1; i < m.count; ++i)
                if (m.scores[i] > m.scores[strongest]) strongest = i;
            if (entry(6) >= 1) return Row('7', m.keys[strongest]);
            if (entry(7) >= 1) return Row('8', m.keys[strongest]);
            return std::string(PASS);
        }
        std::string_view marker;
        bool markerSet = false;
        for (int i = 0; i < m.count; ++i) {
            if (factor(m.keys[i]) < 1) continue;
            if (!markerSet) {
                marker = m.keys[i];
                markerSet = true;
            } else {
                marker = {};
                markerSet = false;
            }
        }
        if (b >= 116 && best != "a" && best != "b" && best != "c" && best != marker) return best;
        if (spiel) spiel->coiffeurHasGeschoben[player & 3] = true;
        return std::string(PASS);
    }

    // Step 7. Four low or four high cards decide for the direction.
    if (table.WeisSetting() == 0 && spiel) {
        const std::vector<Weis> fours = spiel->Search4CardWeise(player, seat.cardStack);
        if (!fours.empty() && !fours.back().bestCard.empty()) {
            const std::string_view rank = std::string_view(fours.back().bestCard).substr(1);
            if ((rank == "06" || rank == "07") && factor("u") >= 1) return "u";
            if ((rank == "50" || rank == "40") && factor("o") >= 1) return "o";
        }
    }

    // Step 8. Do the factors differ?
    int smallest = 99, largest = 0;
    for (int f : factors)
        if (f > 0) {
            smallest = std::min(smallest, f);
            largest = std::max(largest, f);
        }
    const bool differ = largest > smallest;

    // The best mode regardless of factors, for a factor list that offers nothing.
    auto fallback = [&] {
        if (!best.empty()) return best;
        int strongest = 0;
        for (int i = 1; i < m.count; ++i)
            if (m.scores[i] > m.scores[strongest]) strongest = i;
        return std::string(m.keys[strongest]);
    };

    // Step 9. The seat must choose.
    const int schiebePlayer = spiel ? spiel->schiebePlayer : -1;
    if (schiebePlayer != -1 || (m.colorsHeld <= 3 && table.Only3Colors())) {
        if (!differ) return fallback();
        int chosen = -1, top = 0;
        for (int i = 0; i < m.count; ++i) {
            const int f = factor(m.keys[i]);
            if (f < 1) continue;
            const int value = static_cast<int>(m.scores[i] / (1 + f / 10.0));
            if (value > top) {
                top = value;
                chosen = i;
            }
        }
        return chosen >= 0 ? std::string(m.keys[chosen]) : fallback();
    }

    // Step 10. Free choice.
    if (b >= 113) {
        if (!differ) return best;
        int chosen = -1, top = 0;
        for (int i = 0; i < m.count; ++i) {
            const int f = factor(m.keys[i]);
            if (f < 1) continue;
            const int value = static_cast<int>((1 + f / 10.0) * m.scores[i]);
            if (value > top) {
                top = value;
                chosen = i;
            }
        }
        return chosen >= 0 ? std::string(m.keys[chosen]) : best;
    }
    if (b >= 100 && bestIndex >= 0 && bestIndex < 4) {
        if ((!differ || factor(best) >= 2) && m.colorCounts[bestIndex] > 3) return best;
    }
    if (m.colorsHeld <= 3 && b >= 79 && seat.HasBauer(best)) return best;
    if (spiel) spiel->schiebePlayer = player;
    return std::string(PASS);
}

}  // namespace varnok
