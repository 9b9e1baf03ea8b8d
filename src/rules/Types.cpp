#include "rules/Types.h"

#include <array>

namespace varnok {
namespace {
std::array<std::string, CARD_COUNT> MakeNames() {
    std::array<std::string, CARD_COUNT> names;
    static const char* ranks[RANK_COUNT] = {"06", "07", "08", "09", "10", "20", "30", "40", "50"};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < RANK_COUNT; ++r)
            names[MakeCard(c, r)] = std::string(1, COLOR_LETTERS[c]) + ranks[r];
    return names;
}
}  // namespace

const std::string& CardName(CardId id) {
    static const std::array<std::string, CARD_COUNT> names = MakeNames();
    assert(id < CARD_COUNT);
    return names[id];
}

std::optional<CardId> ParseCardName(std::string_view name) {
    if (name.size() != 3) return std::nullopt;
    int color = ColorIndex(name[0]);
    if (color < 0 || name[1] < '0' || name[1] > '9' || name[2] < '0' || name[2] > '9')
        return std::nullopt;
    // Every message with a card reads its name: the rank by its two digits, from a table.
    static constexpr std::array<signed char, 100> RANK_BY_VALUE = [] {
        std::array<signed char, 100> ranks{};
        ranks.fill(-1);
        for (int r = 0; r < RANK_COUNT; ++r) ranks[RANK_VALUES[r]] = static_cast<signed char>(r);
        return ranks;
    }();
    const int rank = RANK_BY_VALUE[(name[1] - '0') * 10 + (name[2] - '0')];
    if (rank < 0) return std::nullopt;
    return MakeCard(color, rank);
}

const char* StateName(State state) {
    static const char* names[] = {"Idle", "WaitingForServer", "WaitingForTouch",
                                  "WaitingForClientTouch", "ReadyToStart", "ShufflingCards",
                                  "Running", "WaitingForCard", "WaitingForTrumpf",
                                  "WaitingForAnsage", "PlayingOnlineCard", "PlayingHumanCard",
                                  "HumanCardPlayed", "ShowingWeis", "RemovingWeis", "ClearCarpet",
                                  "EndOfStich", "EndOfStichWithWeis", "EndOfSpiel", "EndOfPartie",
                                  "NewSpiel", "NewPartie", "ShowingDialog", "UndoCard",
                                  "GameStopped"};
    int i = static_cast<int>(state);
    return i >= 0 && i < 25 ? names[i] : "?";
}

std::vector<int> CoiffeurPassedSeats(int firstSeat, int chooser, bool chooserPassedBefore) {
    std::vector<int> passed;
    if (firstSeat < 0 || firstSeat > 3 || chooser < 0 || chooser > 3) return passed;
    if (chooserPassedBefore)
        for (int k = 0; k < 4; ++k) passed.push_back((firstSeat + k) % 4);
    for (int seat = firstSeat; seat != chooser; seat = NextSeat(seat)) passed.push_back(seat);
    return passed;
}

}  // namespace varnok
