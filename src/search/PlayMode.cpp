// Ranking and point tables of the compact trump modes.
#include "search/PlayMode.h"

namespace varnok {
namespace {

constexpr std::array<int, RANK_COUNT> TRUMP_FORCES = {51, 52, 53, 99, 55, 100, 75, 85, 95};

}  // namespace

std::string_view TrumpfCodeText(TrumpfCode code) {
    static constexpr std::array<std::string_view, 8> TEXTS = {"a", "b", "c", "d", "o", "u", "os", "us"};
    return TEXTS[static_cast<int>(code)];
}

PlayMode PlayMode::Of(TrumpfCode code, bool differenzler) {
    PlayMode mode;
    mode.code = code;
    mode.differenzler = differenzler;
    const int c = static_cast<int>(code);
    mode.trumpColor = c < 4 ? c : -1;
    // The letter that decides the point values: the mode as chosen.
    const char letter = code == TrumpfCode::UNDENUFE || code == TrumpfCode::SLALOM_UNTEN ? 'u'
                        : c >= 4                                                      ? 'o'
                                                                                      : 'a';
    for (int id = 0; id < CARD_COUNT; ++id) {
        const auto card = static_cast<CardId>(id);
        const bool trump = ColorOf(card) == mode.trumpColor;
        int p = 0;
        switch (RankIndexOf(card)) {
            case RANK_6: p = letter == 'u' ? 11 : 0; break;
            case RANK_7: p = 0; break;
            case RANK_8: p = letter != 'a' ? 8 : 0; break;
            case RANK_9: p = trump ? 14 : 0; break;
            case RANK_10: p = 10; break;
            case RANK_JACK: p = trump ? 20 : 2; break;
            case RANK_QUEEN: p = 3; break;
            case RANK_KING: p = 4; break;
            default: p = letter == 'u' ? 0 : 11; break;
        }
        mode.points[id] = static_cast<std::uint8_t>(p);
        const int v = RankValueOf(card);
        mode.force[0][id] = static_cast<std::uint8_t>(trump ? TRUMP_FORCES[RankIndexOf(card)] : v);
        mode.force[1][id] = static_cast<std::uint8_t>(trump ? TRUMP_FORCES[RankIndexOf(card)] : 51 - v);
    }
    return mode;
}

std::optional<PlayMode> PlayMode::FromCode(std::string_view roundCode, bool differenzler) {
    std::string_view code = roundCode;
    if (code.size() == 2 && (code[0] == '7' || code[0] == '8')) code.remove_prefix(1);
    if (code.size() == 1) {
        if (ColorIndex(code[0]) >= 0) return Of(static_cast<TrumpfCode>(ColorIndex(code[0])), differenzler);
        if (code[0] == 'o') return Of(TrumpfCode::OBENABE, differenzler);
        if (code[0] == 'u') return Of(TrumpfCode::UNDENUFE, differenzler);
    }
    if (roundCode == "os") return Of(TrumpfCode::SLALOM_OBEN, differenzler);
    if (roundCode == "us") return Of(TrumpfCode::SLALOM_UNTEN, differenzler);
    return std::nullopt;
}

}  // namespace varnok
