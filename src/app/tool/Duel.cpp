// varnok-tool duel: two computer levels on mirrored deals, ending in one JSON line.
#include <cstdint>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

// A flag followed by a whole number in a range, and a flag that sets a switch.
struct NumberFlag {
    std::string_view name;
    int* value;
    int min, max;
    const char* unit = "";
};
struct SwitchFlag {
    std::string_view name;
    bool* value;
    bool set;
};

template <typename Flag>
const Flag* Find(const std::vector<Flag>& flags, std::string_view name) {
    for (const Flag& f : flags)
        if (f.name == name) return &f;
    return nullptr;
}

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool duel: " << message << "\nusage: varnok-tool " << USAGE << "\n";
    return 2;
}

int RunDuel(int argc, char** argv) {
    DuelOptions options;
    std::set<std::string, std::less<>> seen;
    bool aGiven = false, bGiven = false;
    int msPerMove = 0;
    StrongOptions& strong = options.strong;
    const std::vector<NumberFlag> numbers = {
        {"--deals", &options.deals, 1, MAX_DEALS},
        {"--iterations", &strong.iterations, 1, MAX_ITERATIONS},
        {"--ms-per-move", &msPerMove, 1, 10000, " of milliseconds"},
        {"--jobs", &options.jobs, 1, 256},
        {"--candidates", &strong.modelCandidates, 1, 256},
        {"--bonus", &strong.ruleBasedBonus, 0, 100},
        {"--trumpf-iterations", &strong.trumpfIterations, 1, MAX_ITERATIONS},
        {"--exact-tricks", &strong.exactTricks, 1, 9},
        {"--trumpf-exact-tricks", &strong.trumpfExactTricks, 1, 9},
        {"--choice-weight", &strong.choiceWeight, 0, 1000},
        {"--swaps", &strong.modelSwaps, 0, 10000},
        {"--partner-weight", &strong.partnerWeight, 0, 1000},
        {"--meld-weight", &strong.meldWeight, 0, 1000},
        {"--agreement-half-life", &strong.agreementHalfLife, 0, 1000},
        {"--trumpf-bonus", &strong.trumpfBonus, 0, 1000},
        {"--ansage-iterations", &strong.ansageIterations, 0, MAX_ITERATIONS},
        {"--coiffeur-wild-row-above", &strong.coiffeurWildRowAbove, 0, 157},
    };
    const std::vector<SwitchFlag> switches = {
        {"--open-hands", &strong.openHands, true},
        {"--no-partner-choice", &strong.partnerChoice, false},
        {"--rule-trumpf", &strong.searchTrumpf, false},
        {"--rule-coiffeur", &strong.searchCoiffeurTrumpf, false},
        {"--no-model-endgame", &strong.modelEndgame, false},
        {"--model-endgame-trumpf", &strong.modelEndgameTrumpf, true},
        {"--games", &options.coiffeurGames, true},
    };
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
        } else if (arg == "--seed") {
            if (!hasValue || !ParseNumber(text, options.seed))
                return Refuse("--seed needs a whole number from 0 to 18446744073709551615");
            ++i;
        } else if (arg == "--coiffeur-pass-below") {
            const bool negative = hasValue && text.substr(0, 1) == "-";
            int magnitude = 0;
            if (!hasValue || !ParseNumber(negative ? text.substr(1) : text, magnitude) || magnitude > 10000)
                return Refuse("--coiffeur-pass-below needs a whole number from -10000 to 10000");
            options.strong.coiffeurPassBelow = negative ? -magnitude : magnitude;
            ++i;
        } else if (const NumberFlag* flag = Find(numbers, arg)) {
            int value = 0;
            if (!hasValue || !ParseNumber(text, value) || value < flag->min || value > flag->max)
                return Refuse(std::string(arg) + " needs a whole number" + flag->unit + " from " + std::to_string(flag->min) +
                              " to " + std::to_string(flag->max));
            *flag->value = value;
            ++i;
        } else if (const SwitchFlag* flag = Find(switches, arg)) {
            *flag->value = flag->set;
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
