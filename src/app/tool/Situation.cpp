// One validation of a described situation, used by every command that reads the same fields.
#include "app/tool/Situation.h"

#include <algorithm>

#include "app/tool/Commands.h"
#include "rules/CardDesk.h"

namespace varnok::tool {
namespace {

std::string Quoted(const std::string& field, const std::string& value) {
    return "\"" + field + "\":\"" + value + "\"";
}

}  // namespace

void CheckModeForGame(int gameType, const std::string& trumpf, const char* field) {
    const TrumpfCode code = TrumpfCode::FromText(trumpf);
    if (code.row && !IsCoiffeur(gameType))
        throw ToolError(Quoted(field, trumpf) +
                        ": a row digit belongs to Coiffeur (gameType 5), not to game type " +
                        std::to_string(gameType));
    if (IsDifferenzler(gameType) && !code.IsColor())
        throw ToolError(Quoted(field, trumpf) +
                        ": Differenzler is played with a colour trump (a, b, c or d)");
}

void CheckTrickModes(const std::string& trumpf, const std::string& original) {
    const TrumpfCode played = TrumpfCode::FromText(trumpf);
    const TrumpfCode chosen = TrumpfCode::FromText(original).WithoutRow();
    const bool fits = chosen.IsSlalom() ? played.IsSlalom() : played == chosen;
    if (!fits)
        throw ToolError(Quoted("trumpf", trumpf) + " is not a trick of a round chosen as " +
                        Quoted("originalTrumpf", original));
}

int ModeFactor(int gameType, const std::string& trumpf, const std::vector<int>& factors) {
    if (IsDifferenzler(gameType)) return 1;
    const TrumpfCode code = TrumpfCode::FromText(trumpf);
    if (code.IsNone()) return 1;
    int position = -1;
    if (IsCoiffeur(gameType) && code.row) {
        position = code.row == 7 ? 6 : 7;
    } else {
        const auto& modes = IsCoiffeur(gameType) ? CardDesk::COIFFEUR_CARD_COLORS : CardDesk::CARD_COLORS;
        const std::string plain = code.WithoutRow().Text();
        for (int i = 0; i < static_cast<int>(modes.size()); ++i)
            if (modes[i] == plain) position = i;
    }
    if (position < 0) return 1;
    return position < static_cast<int>(factors.size()) ? factors[position] : 0;
}

void CheckSomeModeScores(int gameType, const std::vector<int>& factors) {
    if (IsDifferenzler(gameType)) return;
    // Coiffeur lists the eight rows and two unused entries.
    const auto end = factors.begin() + std::min<size_t>(factors.size(), 8);
    if (std::any_of(factors.begin(), end, [](int f) { return f > 0; })) return;
    if (IsCoiffeur(gameType))
        throw ToolError(
            "every row of the deciding team is played (every factor is 0): it has no round left to choose");
    throw ToolError(
        "every trump factor is 0: no mode could score, so no game of these settings can be played");
}

void CheckModeOffered(int gameType, const std::string& trumpf, const std::vector<int>& factors) {
    if (ModeFactor(gameType, trumpf, factors) > 0) return;
    if (IsCoiffeur(gameType))
        throw ToolError(Quoted("trumpf", trumpf) +
                        ": that row of the deciding team is played already (its factor is 0)");
    throw ToolError(Quoted("trumpf", trumpf) + ": game type " + std::to_string(gameType) +
                    " does not offer that mode (its factor is 0)");
}

void CheckPartiePoints(const GameTarget& target, const std::vector<int>& partiePoints) {
    if (target.kind != GameTarget::Kind::Points) return;
    const int targetPoints = target.value;
    for (size_t team = 0; team < partiePoints.size(); ++team)
        if (partiePoints[team] > targetPoints)
            throw ToolError("entry " + std::to_string(team + 1) + " of \"partiePoints\" (" +
                            std::to_string(partiePoints[team]) + ") is above \"targetPoints\" (" +
                            std::to_string(targetPoints) + "): that game is over");
}

}  // namespace varnok::tool
