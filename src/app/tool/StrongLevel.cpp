// Reading the level of a request, and the strong level's card for a described situation.
#include "app/tool/StrongLevel.h"

#include "players/AISituation.h"
#include "rules/Spiel.h"

namespace varnok::tool {

std::optional<StrongOptions> ReadLevel(const json& request) {
    const std::string level = OptionalString(request, "level", "normal");
    if (level == "normal") {
        if (Field(request, "iterations") || Field(request, "seed"))
            throw ToolError("\"iterations\" and \"seed\" belong to \"level\":\"strong\"");
        return std::nullopt;
    }
    if (level != "strong") throw ToolError("field \"level\" must be \"normal\" or \"strong\"");
    StrongOptions options;
    options.iterations = OptionalInt(request, "iterations", options.iterations, 1, MAX_STRONG_ITERATIONS);
    if (Field(request, "seed")) options.seed = RequireSeed(request, "seed");
    return options;
}

int StrongCardIndex(AISituation& sit, const StrongOptions& options) {
    const int seat = sit.SeatToMove();
    SeatKnowledge k = SeatKnowledge::FromSpiel(sit.spiel(), sit.table.gameType, seat, seat);
    k.ansage = sit.board.spielAnsagePoints;
    k.colorFactors = sit.board.colorFactors;
    k.weisSetting = sit.board.weisSetting;
    std::string error;
    const auto card = StrongPlayer::ChooseCard(k, options, &error);
    if (!card) throw ToolError("the strong level found no card: " + error);
    return sit.table.seats[seat]->IndexOf(*card);
}

}  // namespace varnok::tool
