// varnok-tool duel: two computer levels on mirrored deals, ending in one JSON line.
#include <cstdint>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "app/tool/Subcommands.h"
#include "search/DuelMatch.h"

namespace varnok::tool {
namespace {

constexpr const char* USAGE =
    "duel --a LEVEL --b LEVEL [--scene schieber|coiffeur|differenzler] [--deals N] [--seed S] "
    "[--iterations I | --ms-per-move M] [--jobs J] [--games]   (LEVEL: random, normal, strong; --games: whole Coiffeur games)\n"
    "  the strong level's settings: [--candidates C] [--swaps W] [--bonus P] [--choice-weight K] [--exact-tricks T]\n"
    "  [--trumpf-iterations I] [--trumpf-exact-tricks T] [--ansage-iterations I] [--rule-coiffeur] [--coiffeur-pass-below P] [--coiffeur-wild-row-above P] [--trumpf-bonus P] [--partner-weight K] [--meld-weight K] [--agreement-half-life H] [--no-partner-choice] [--rule-trumpf] [--no-model-endgame] [--model-endgame-trumpf] [--open-hands]";
constexpr int MAX_DEALS = 1000000;
constexpr int MAX_ITERATIONS = 100000;

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool duel: " << message << "\nusage: varnok-tool " << USAGE << "\n";
    return 2;
}

int RunDuel(int argc, char** argv) {
    DuelOptions options;
    std::set<std::string, std::less<>> seen;
    bool aGiven = false, bGiven = false;
    int msPerMove = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, 2) == "--" && !seen.emplace(arg).second) return Refuse(std::string(arg) + " is given twice");
        std::string_view text;
        const bool hasValue = i + 1 < argc;
        if (hasValue) text = argv[i + 1];
        if (arg == "--a" || arg == "--b") {
            const auto level = hasValue ? ParsePlayerLevel(text) : std::nullopt;
            if (!level) return Refuse(std::string(arg) + " needs a level: random, normal or strong");
            (arg == "--a" ? options.a : options.b) = *level;
            (arg == "--a" ? aGiven : bGiven) = true;
            ++i;
        } else if (arg == "--scene") {
            if (text == "schieber") options.gameType = 0;
            else if (text == "coiffeur") options.gameType = GAME_TYPE_COIFFEUR;
            else if (text == "differenzler") options.gameType = GAME_TYPE_DIFFERENZLER;
            else return Refuse("--scene needs schieber, coiffeur or differenzler");
            ++i;
        } else if (arg == "--deals") {
            if (!hasValue || !ParseNumber(text, options.deals) || options.deals < 1 || options.deals > MAX_DEALS)
                return Refuse("--deals needs a whole number from 1 to " + std::to_string(MAX_DEALS));
            ++i;
        } else if (arg == "--seed") {
            if (!hasValue || !ParseNumber(text, options.seed))
                return Refuse("--seed needs a whole number from 0 to 18446744073709551615");
            ++i;
        } else if (arg == "--iterations") {
            if (!hasValue || !ParseNumber(text, options.strong.iterations) || options.strong.iterations < 1 ||
                options.strong.iterations > MAX_ITERATIONS)
                return Refuse("--iterations needs a whole number from 1 to " + std::to_string(MAX_ITERATIONS));
            ++i;
        } else if (arg == "--ms-per-move") {
            if (!hasValue || !ParseNumber(text, msPerMove) || msPerMove < 1 || msPerMove > 10000)
                return Refuse("--ms-per-move needs a whole number of milliseconds from 1 to 10000");
            ++i;
        } else if (arg == "--candidates") {
            if (!hasValue || !ParseNumber(text, options.strong.modelCandidates) || options.strong.modelCandidates < 1 ||
                options.strong.modelCandidates > 256)
                return Refuse("--candidates needs a whole number from 1 to 256");
            ++i;
        } else if (arg == "--bonus") {
            if (!hasValue || !ParseNumber(text, options.strong.ruleBasedBonus) || options.strong.ruleBasedBonus > 100)
                return Refuse("--bonus needs a whole number from 0 to 100");
            ++i;
        } else if (arg == "--trumpf-iterations") {
            if (!hasValue || !ParseNumber(text, options.strong.trumpfIterations) || options.strong.trumpfIterations < 1 ||
                options.strong.trumpfIterations > MAX_ITERATIONS)
                return Refuse("--trumpf-iterations needs a whole number from 1 to " + std::to_string(MAX_ITERATIONS));
            ++i;
        } else if (arg == "--exact-tricks") {
            if (!hasValue || !ParseNumber(text, options.strong.exactTricks) || options.strong.exactTricks < 1 ||
                options.strong.exactTricks > 9)
                return Refuse("--exact-tricks needs a whole number from 1 to 9");
            ++i;
        } else if (arg == "--choice-weight") {
            if (!hasValue || !ParseNumber(text, options.strong.choiceWeight) || options.strong.choiceWeight > 1000)
                return Refuse("--choice-weight needs a whole number from 0 to 1000");
            ++i;
        } else if (arg == "--swaps") {
            if (!hasValue || !ParseNumber(text, options.strong.modelSwaps) || options.strong.modelSwaps > 10000)
                return Refuse("--swaps needs a whole number from 0 to 10000");
            ++i;
        } else if (arg == "--partner-weight") {
            if (!hasValue || !ParseNumber(text, options.strong.partnerWeight) || options.strong.partnerWeight > 1000)
                return Refuse("--partner-weight needs a whole number from 0 to 1000");
            ++i;
        } else if (arg == "--meld-weight") {
            if (!hasValue || !ParseNumber(text, options.strong.meldWeight) || options.strong.meldWeight > 1000)
                return Refuse("--meld-weight needs a whole number from 0 to 1000");
            ++i;
        } else if (arg == "--agreement-half-life") {
            if (!hasValue || !ParseNumber(text, options.strong.agreementHalfLife) || options.strong.agreementHalfLife > 1000)
                return Refuse("--agreement-half-life needs a whole number from 0 to 1000");
            ++i;
        } else if (arg == "--trumpf-bonus") {
            if (!hasValue || !ParseNumber(text, options.strong.trumpfBonus) || options.strong.trumpfBonus > 1000)
                return Refuse("--trumpf-bonus needs a whole number from 0 to 1000");
            ++i;
        } else if (arg == "--open-hands") {
            options.strong.openHands = true;
        } else if (arg == "--no-partner-choice") {
            options.strong.partnerChoice = false;
        } else if (arg == "--trumpf-exact-tricks") {
            if (!hasValue || !ParseNumber(text, options.strong.trumpfExactTricks) || options.strong.trumpfExactTricks < 1 ||
                options.strong.trumpfExactTricks > 9)
                return Refuse("--trumpf-exact-tricks needs a whole number from 1 to 9");
            ++i;
        } else if (arg == "--ansage-iterations") {
            if (!hasValue || !ParseNumber(text, options.strong.ansageIterations) ||
                options.strong.ansageIterations > MAX_ITERATIONS)
                return Refuse("--ansage-iterations needs a whole number from 0 to " + std::to_string(MAX_ITERATIONS));
            ++i;
        } else if (arg == "--coiffeur-pass-below") {
            const bool negative = hasValue && text.substr(0, 1) == "-";
            int magnitude = 0;
            if (!hasValue || !ParseNumber(negative ? text.substr(1) : text, magnitude) || magnitude > 10000)
                return Refuse("--coiffeur-pass-below needs a whole number from -10000 to 10000");
            options.strong.coiffeurPassBelow = negative ? -magnitude : magnitude;
            ++i;
        } else if (arg == "--coiffeur-wild-row-above") {
            if (!hasValue || !ParseNumber(text, options.strong.coiffeurWildRowAbove) || options.strong.coiffeurWildRowAbove > 157)
                return Refuse("--coiffeur-wild-row-above needs a whole number from 0 to 157");
            ++i;
        } else if (arg == "--rule-coiffeur") {
            options.strong.searchCoiffeurTrumpf = false;
        } else if (arg == "--games") {
            options.coiffeurGames = true;
        } else if (arg == "--no-model-endgame") {
            options.strong.modelEndgame = false;
        } else if (arg == "--model-endgame-trumpf") {
            options.strong.modelEndgameTrumpf = true;
        } else if (arg == "--rule-trumpf") {
            options.strong.searchTrumpf = false;
        } else if (arg == "--jobs") {
            if (!hasValue || !ParseNumber(text, options.jobs) || options.jobs < 1 || options.jobs > 256)
                return Refuse("--jobs needs a whole number from 1 to 256");
            ++i;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: varnok-tool " << USAGE << "\n";
            return 0;
        } else {
            return Refuse("unknown argument \"" + std::string(arg) + "\"");
        }
    }
    if (!aGiven || !bGiven) return Refuse("both --a and --b are needed");
    if (options.coiffeurGames && !IsCoiffeur(options.gameType)) return Refuse("--games belongs to --scene coiffeur");
    if (msPerMove > 0) {
        if (seen.count("--iterations") || seen.count("--trumpf-iterations"))
            return Refuse("--ms-per-move sets the iterations: give it or --iterations/--trumpf-iterations, not both");
        options.strong = OptionsForBudget(msPerMove, options.strong);
    }
    if (options.seed > UINT64_MAX - static_cast<std::uint64_t>(options.deals - 1))
        return Refuse("--seed with --deals would need seeds above 18446744073709551615");
    options.strong.seed = options.seed;
    const DuelResult r = PlayDuel(options, [&](int done, double share) {
        if (done % 10 == 0 || done == options.deals)
            std::cerr << "\rduel: " << done << "/" << options.deals << " deals, share of A " << share << std::flush;
    });
    std::cerr << "\n";
    nlohmann::ordered_json line = {{"deals", r.deals},          {"pointsShareA", r.pointsShareA},
                                   {"ci95Low", r.ci95Low},      {"ci95High", r.ci95High},
                                   {"gamesWonA", r.gamesWonA},  {"msPerMoveMean", r.msPerMoveMean},
                                   {"msPerMoveP99", r.msPerMoveP99}, {"signature", r.signature}};
    if (options.gameType == GAME_TYPE_DIFFERENZLER) {
        line["meanDifferenceA"] = r.meanDifferenceA;
        line["meanDifferenceB"] = r.meanDifferenceB;
    }
    std::cout << line.dump() << "\n";
    return 0;
}

const bool registered = RegisterSubcommand({"duel", USAGE, RunDuel});

}  // namespace
}  // namespace varnok::tool
