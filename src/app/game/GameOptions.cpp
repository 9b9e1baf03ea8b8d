// The command line of the game program.
#include "app/game/GameOptions.h"

#include <charconv>

namespace varnok {

namespace {

// Turns the argument list into a GameOptions, one argument at a time, and reports the first
// mistake as a text instead of throwing. Parse takes each option's value from the following
// argument, and numeric ones pass through Number, which yields nothing unless the whole text is a
// number within the given range. Rules between options are checked partly during the loop, where
// order counts, and partly after it. SceneOfGameType gives the same scene names that --variant
// stores, for a numeric game type.
template <typename T>
std::optional<T> Number(const std::string& text, T min, T max) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // All four tests are needed: from_chars stops quietly at the first character it can't use, so
    // "12x" parses as 12 with `at` short of `end`. Empty text, a leading plus and, for unsigned
    // types, a minus sign give an error, as does a number too large for T.
    if (error != std::errc{} || at != end || value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace

// The ranges and defaults in this text are written by hand; a limit changed in Parse, such as 2 to
// 4 players, has to be changed here as well.
const char* GameOptions::Usage() {
    return "usage: varnok [--variant V] [--lang L] [--seed S] [--data-dir DIR] [--properties-url URL]\n"
           "       varnok --watch [--variant V] [--seed S]\n"
           "       varnok --frames N [--screenshot FILE.png] [--variant V] [--seed S] [--watch]\n"
           "       varnok --bench-frames N [--variant V] [--seed S]\n"
           "       varnok --host [--players N] [--port P] [--variant V] [--discovery-port P]\n"
           "       varnok --join [ADDRESS] [--port P] [--seat K] [--variant V] [--discovery-port P]\n"
           "\n"
           "Opens the menu: choose Schieber, Coiffeur or Differenzler, change the settings, see the\n"
           "statistics and the help. At a table you play the bottom seat against three computer\n"
           "players (drag a card upwards to play it, or tap it with \"DragAndDrop\" off; the arrow\n"
           "keys and Enter play too) and decide trump, announcements and new games in the dialogs.\n"
           "  --variant V          schieber, coiffeur or differenzler: straight to that table\n"
           "  --lang L             de, en or fr for this run (default: the stored language)\n"
           "  --watch              the computer plays all four seats (a table of the stored game type\n"
           "                       unless --variant names one)\n"
           "  --seed S             fixes every shuffle (a whole number)\n"
           "  --frames N           runs N frames of 0.02 s without waiting, then exits\n"
           "  --screenshot FILE    with --frames: writes the last frame as a PNG\n"
           "  --bench-frames N     renders N frames of a running game, vsync off, and prints\n"
           "                       one JSON line of frame times and memory\n"
           "  --data-dir DIR       where the stored settings live (also VARNOK_DATA_DIR)\n"
           "  --properties-url URL fetches the remote properties (http or https) in the background\n"
           "                       instead of the stored \"PropertiesUrl\"; any failure keeps the\n"
           "                       shipped ones\n"
           "  --host               hosts a local-network game: waits for N players (2 to 4; without\n"
           "                       --players a dialog asks) including you; seats nobody takes are\n"
           "                       the computer's (the menu's \"Local network\" does the same)\n"
           "  --join [ADDRESS]     joins the host at ADDRESS, or the first one of the variant heard\n"
           "                       on the network, asking for seat K (1 to 3; without --seat a\n"
           "                       dialog asks; the next one if taken)\n"
           "  --port P             the game port of --host and --join (default 9999)\n"
           "  --discovery-port P   the UDP port hosts announce their games on (default 47999)\n"
           "  --help               this text\n"
           "Escape closes a dialog, asks at a table whether to leave, and quits from the menu;\n"
           "closing the window quits.\n";
}

// Returns nothing on success. Options are written as they are met, so after an error those before
// it are already set. A repeated option overwrites its earlier value, and --help doesn't end the
// loop, so a bad argument after it is still refused.
std::optional<std::string> GameOptions::Parse(const std::vector<std::string>& args, GameOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument whatever it looks like and moves `i` past it, so the loop
        // doesn't read it again as an option: "--seed --watch" tries "--watch" as the number and
        // is refused.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--watch") {
            options.watch = true;
        } else if (arg == "--seed") {
            if (!value(text)) return "--seed needs a number";
            options.seed = Number<std::uint64_t>(text, 0, UINT64_MAX);
            if (!options.seed) return "--seed: \"" + text + "\" is not a whole number of 0 or more";
        } else if (arg == "--frames" || arg == "--bench-frames") {
            if (!value(text)) return arg + " needs a number";
            auto n = Number<long>(text, 1, MAX_FRAMES);
            if (!n) return arg + ": \"" + text + "\" is not a whole number from 1 to " + std::to_string(MAX_FRAMES);
            (arg == "--frames" ? options.frames : options.benchFrames) = n;
        } else if (arg == "--screenshot") {
            if (!value(text) || text.empty()) return "--screenshot needs a file name";
            options.screenshot = text;
        } else if (arg == "--variant") {
            if (!value(text)) return "--variant needs schieber, coiffeur or differenzler";
            if (text == "schieber") options.sceneName = "SchieberScene";
            else if (text == "coiffeur") options.sceneName = "CoiffeurScene";
            else if (text == "differenzler") options.sceneName = "DifferenzlerScene";
            else return "--variant: \"" + text + "\" is not schieber, coiffeur or differenzler";
        } else if (arg == "--host") {
            // `lan` exists once either option was seen and its `host` flag tells which, so
            // repeating the same option passes and mixing the two fails in both orders.
            if (options.lan && !options.lan->host) return "--host and --join exclude each other";
            if (!options.lan) options.lan.emplace();
            options.lan->host = true;
        } else if (arg == "--join") {
            if (options.lan && options.lan->host) return "--host and --join exclude each other";
            if (!options.lan) options.lan.emplace();
            // The address is optional, so the next argument is only looked at first and taken if
            // it isn't empty and doesn't start with a dash. In "--join --seat 2" the loop still
            // gets --seat as an option.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') options.lan->address = args[++i];
        } else if (arg == "--players" || arg == "--port" || arg == "--seat") {
            // These three write into `lan`, which must exist by now: "--host --port 5000" works,
            // "--port 5000 --host" is refused.
            if (!options.lan) return arg + " needs --host or --join before it";
            if (!value(text)) return arg + " needs a number";
            // Players run from 2 to 4, seats from 1 to 3 and ports from 1 to 65535, so "--seat 4"
            // is refused with "from 1 to 3" in the message.
            const int low = arg == "--players" ? 2 : 1, high = arg == "--players" ? 4 : arg == "--seat" ? 3 : 65535;
            auto n = Number<int>(text, low, high);
            if (!n) return arg + ": \"" + text + "\" is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
            (arg == "--players" ? options.lan->players : arg == "--port" ? options.lan->port : options.lan->seat) = *n;
        } else if (arg == "--discovery-port") {
            if (!value(text)) return arg + " needs a number";
            auto n = Number<int>(text, 1, 65535);
            if (!n) return arg + ": \"" + text + "\" is not a whole number from 1 to 65535";
            // The range check above keeps the number within 16 bits, so the cast loses nothing.
            options.discoveryPort = static_cast<unsigned short>(*n);
        } else if (arg == "--lang") {
            if (!value(text)) return "--lang needs de, en or fr";
            if (text == "de") options.language = 1;
            else if (text == "en") options.language = 2;
            else if (text == "fr") options.language = 3;
            else return "--lang: \"" + text + "\" is not de, en or fr";
        } else if (arg == "--properties-url") {
            if (!value(text) || text.empty()) return "--properties-url needs a URL";
            // rfind with position 0 can match only at the start, which makes it a prefix test. It
            // is case-sensitive.
            if (text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0)
                return "--properties-url: \"" + text + "\" is not an http or https URL";
            options.propertiesUrl = text;
        } else if (arg == "--data-dir") {
            return "--data-dir needs a folder";
        } else {
            return "unknown argument \"" + arg + "\"";
        }
    }
    // Checked after the loop so that --screenshot may come before --frames. The tests ask whether
    // a value is present, not what it is.
    if (options.screenshot && !options.frames) return "--screenshot needs --frames N";
    if (options.frames && options.benchFrames) return "--frames and --bench-frames exclude each other";
    return std::nullopt;
}

// Any number other than 5 and 6, an unknown one included, gives the Schieber table, so the result
// is never empty.
std::string GameOptions::SceneOfGameType(int gameType) {
    if (gameType == 5) return "CoiffeurScene";
    if (gameType == 6) return "DifferenzlerScene";
    return "SchieberScene";
}

}  // namespace varnok
