// The command line of the game program.
#include "app/game/GameOptions.h"

#include <charconv>

#include "platform/CommandLine.h"

namespace varnok {

namespace {

// Accepts text only as a complete decimal number within min and max, both included; anything else
// gives nullopt, so callers need just one test. The type matters as well as the range: with an
// unsigned T, from_chars takes no minus sign, so "-1" is refused instead of wrapping round to a
// huge value.
template <typename T>
std::optional<T> Number(const std::string& text, T min, T max) {
    T value{};
    const char* end = text.data() + text.size();
    // from_chars skips no leading blanks, takes no plus sign and ignores the locale. Empty text
    // and a number too large for T both come back as an error.
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The test of the end position refuses trailing characters: "12x" parses as 12 but stops at
    // the x, so it is not a number here. The error is tested first because value means nothing
    // after a failed parse.
    if (error != std::errc{} || at != end || value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace

// Returns a string literal, so the caller frees nothing. The ranges and default ports are written
// out as plain text, not built from the constants or from the limits in Parse; changing one of
// those means changing this text too.
const char* GameOptions::Usage() {
    return "usage: varnok [--variant V] [--lang L] [--seed S] [--data-dir DIR] [--properties-url URL]\n"
           "             [--web URL] [--https-ca FILE]\n"
           "       varnok --watch [--variant V] [--seed S]\n"
           "       varnok --frames N [--screenshot FILE.png] [--variant V] [--seed S] [--watch]\n"
           "       varnok --bench-frames N [--variant V] [--seed S]\n"
           "       varnok --host [--players N] [--port P] [--variant V] [--discovery-port P]\n"
           "       varnok --join [ADDRESS] [--port P] [--seat K] [--variant V] [--discovery-port P]\n"
           "       varnok --online [--server HOST[:PORT]] [--variant V] [--room NAME [--create] [--password PW]]\n"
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
           "  --online             plays through the game server: its rooms of the variant\n"
           "  --server HOST[:PORT] the game server (default 127.0.0.1:9933, this machine's own)\n"
           "  --room NAME          with --online: joins the room NAME at once (--create: creates it),\n"
           "                       with --password PW for a protected room\n"
           "  --web URL            the web service of accounts, statistics and invitations for this\n"
           "                       run instead of the stored \"WebServiceUrl\"\n"
           "  --https-ca FILE      checks the https servers of players' pictures against the\n"
           "                       certificates in FILE (PEM) instead of the system's\n"
           "  --help               this text\n"
           "Escape closes a dialog, asks at a table whether to leave, and quits from the menu;\n"
           "closing the window quits.\n";
}

// Works in two stages: it registers a handler for each flag, then runs them over args and checks
// the combinations that no single handler can judge. The handlers write straight into options, so
// after a refusal the fields set up to then keep their values. The result is nullopt when all is
// accepted.
std::optional<std::string> GameOptions::Parse(const std::vector<std::string>& args, GameOptions& options) {
    using Refusal = std::optional<std::string>;
    FlagTable flags;
    // Registers a whole-number flag for a frame count. The handler runs long after this call has
    // returned, so it copies name; field may be held by reference because it belongs to the
    // caller's options.
    const auto frames = [&](const std::string& name, std::optional<long>& field) {
        flags.Value(name, [name, &field](std::string_view text) -> Refusal {
            // The result is assigned before it is tested, so a refused number also empties the
            // field. Zero is refused: the lowest count is 1.
            field = Number<long>(std::string(text), 1, MAX_FRAMES);
            if (!field) return name + ": \"" + std::string(text) + "\" is not a whole number from 1 to " + std::to_string(MAX_FRAMES);
            return std::nullopt;
        }, name + " needs a number");
    };
    // Takes a pointer to member rather than a reference to the field, because options.lan holds no
    // LanOptions yet when the flags are registered. The handler looks the field up once it runs.
    const auto lanNumber = [&](const std::string& name, int low, int high, int LanOptions::*field) {
        flags.Value(name, [name, low, high, field, &options](std::string_view text) -> Refusal {
            // This must come before value() below, which throws on an empty optional. It also
            // makes the order on the command line count: "--host --port 5000" passes, "--port 5000
            // --host" does not.
            if (!options.lan) return name + " needs --host or --join before it";
            auto n = Number<int>(std::string(text), low, high);
            if (!n) return name + ": \"" + std::string(text) + "\" is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
            options.lan.value().*field = *n;
            return std::nullopt;
        }, name + " needs a number");
    };
    flags.Switch("--help", &options.help).Switch("-h", &options.help).Switch("--watch", &options.watch);
    flags.Value("--seed", [&](std::string_view text) -> Refusal {
        // The limits span the whole type, so the range test refuses nothing here; a number above
        // UINT64_MAX is already refused by from_chars as out of range.
        options.seed = Number<std::uint64_t>(std::string(text), 0, UINT64_MAX);
        if (!options.seed) return "--seed: \"" + std::string(text) + "\" is not a whole number of 0 or more";
        return std::nullopt;
    }, "--seed needs a number");
    frames("--frames", options.frames);
    frames("--bench-frames", options.benchFrames);
    flags.Value("--screenshot", [&](std::string_view text) -> Refusal {
        if (text.empty()) return "--screenshot needs a file name";
        options.screenshot = std::string(text);
        return std::nullopt;
    }, "--screenshot needs a file name");
    // The comparison is exact, so "Schieber" with a capital is refused. Setting sceneName also
    // makes StartsInMenu false.
    flags.Value("--variant", [&](std::string_view text) -> Refusal {
        if (text == "schieber") options.sceneName = "SchieberScene";
        else if (text == "coiffeur") options.sceneName = "CoiffeurScene";
        else if (text == "differenzler") options.sceneName = "DifferenzlerScene";
        else return "--variant: \"" + std::string(text) + "\" is not schieber, coiffeur or differenzler";
        return std::nullopt;
    }, "--variant needs schieber, coiffeur or differenzler");
    // Both --host and --join create options.lan, so whichever handler runs second finds it filled
    // and refuses.
    flags.Flag("--host", [&]() -> Refusal {
        if (options.lan) return "--host and --join exclude each other";
        options.lan.emplace();
        options.lan->host = true;
        return std::nullopt;
    });
    flags.OptionalValue("--join", [&](std::string_view address) -> Refusal {
        if (options.lan) return "--host and --join exclude each other";
        options.lan.emplace();
        // An empty address means that none was given; the field then keeps the value LanOptions
        // starts with.
        if (!address.empty()) options.lan->address = std::string(address);
        return std::nullopt;
    });
    lanNumber("--players", 2, 4, &LanOptions::players);
    lanNumber("--port", 1, 65535, &LanOptions::port);
    lanNumber("--seat", 1, 3, &LanOptions::seat);
    // Unlike --port, this is kept outside options.lan and needs no --host or --join before it,
    // since games started from the menu use it too. The upper limit of 65535 lets the cast to
    // unsigned short keep every accepted value.
    flags.Value("--discovery-port", [&](std::string_view text) -> Refusal {
        auto n = Number<int>(std::string(text), 1, 65535);
        if (!n) return "--discovery-port: \"" + std::string(text) + "\" is not a whole number from 1 to 65535";
        options.discoveryPort = static_cast<unsigned short>(*n);
        return std::nullopt;
    }, "--discovery-port needs a number");
    flags.Flag("--online", [&]() -> Refusal {
        // Sees only a --host or --join handled earlier; the opposite order is caught after
        // parsing.
        if (options.lan) return "--online and --host or --join exclude each other";
        options.online.emplace();
        return std::nullopt;
    });
    // The address goes into fields of its own because it also serves the menu's online choice,
    // where options.online is empty. Both are stored only once the address has been accepted, and
    // the port is the default unless the parser changes it.
    flags.Value("--server", [&](std::string_view text) -> Refusal {
        std::string host;
        int port = online::DEFAULT_PORT;
        if (auto error = ParseServerAddress(text, host, port)) return error;
        options.serverHost = host;
        options.serverPort = port;
        return std::nullopt;
    }, "--server needs HOST or HOST:PORT");
    // Held in locals until all flags are read, so that --room may stand before --online. The
    // handlers refer to these variables, so they must live until flags.Parse has returned.
    std::optional<std::string> room, password;
    bool create = false;
    flags.Value("--room", [&](std::string_view text) -> Refusal {
        if (text.empty()) return "--room needs a name";
        room = std::string(text);
        return std::nullopt;
    }, "--room needs a name");
    flags.Value("--password", [&](std::string_view text) -> Refusal {
        // An empty password is accepted and still counts as given, so the checks for --online and
        // --room apply to it.
        password = std::string(text);
        return std::nullopt;
    }, "--password needs a value");
    flags.Switch("--create", &create);
    flags.Value("--lang", [&](std::string_view text) -> Refusal {
        if (text == "de") options.language = 1;
        else if (text == "en") options.language = 2;
        else if (text == "fr") options.language = 3;
        else return "--lang: \"" + std::string(text) + "\" is not de, en or fr";
        return std::nullopt;
    }, "--lang needs de, en or fr");
    flags.Value("--properties-url", [&](std::string_view text) -> Refusal {
        if (text.empty()) return "--properties-url needs a URL";
        // With position 0, rfind can match only at the very start, which makes this a test for the
        // prefix. It is case-sensitive, and the rest of the URL is not examined here.
        if (text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0)
            return "--properties-url: \"" + std::string(text) + "\" is not an http or https URL";
        options.propertiesUrl = std::string(text);
        return std::nullopt;
    }, "--properties-url needs a URL");
    flags.Value("--web", [&](std::string_view text) -> Refusal {
        // Empty text needs no check of its own: it has neither prefix and is refused here.
        if (text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0)
            return "--web: \"" + std::string(text) + "\" is not an http or https URL";
        options.webUrl = std::string(text);
        return std::nullopt;
    }, "--web needs a URL");
    flags.Value("--https-ca", [&](std::string_view text) -> Refusal {
        if (text.empty()) return "--https-ca needs a PEM file";
        // Only the name is stored; the file is not opened here, so a missing one does not make
        // Parse fail.
        options.httpsTrustFile = std::string(text);
        return std::nullopt;
    }, "--https-ca needs a PEM file");
    // The first is taken out before: here it came without its folder, or a second time.
    flags.Value("--data-dir", [](std::string_view) -> Refusal { return "--data-dir is given twice"; },
                "--data-dir needs a folder");
    // Looks for the joined spelling, "--data-dir=DIR". The equals sign is part of the prefix, so a
    // bare "--data-dir" is left to the handler above.
    for (const std::string& arg : args)
        if (arg.rfind("--data-dir=", 0) == 0) return "--data-dir is given twice";
    // The handlers run here. The checks below need the final state of all flags and so must stay
    // after it; thanks to that, "--screenshot a.png --frames 5" is as good as the other order.
    if (auto error = flags.Parse(args)) return error;
    if (options.screenshot && !options.frames) return "--screenshot needs --frames N";
    if (options.online && options.lan) return "--online and --host or --join exclude each other";
    // Tested before the room rule, so "--password x" alone is told about --online first, while
    // "--online --create" gets the message about --room.
    if ((room || password || create) && !options.online) return "--room, --create and --password need --online";
    if ((password || create) && !room) return "--create and --password need --room NAME";
    // Moves the collected values into the online options. Room name, host and port are overwritten
    // only when given, so otherwise the defaults of OnlineOptions stand.
    if (options.online) {
        if (room) options.online->roomName = *room;
        options.online->password = password.value_or("");
        options.online->create = create;
        if (options.serverHost) options.online->host = *options.serverHost;
        if (options.serverPort) options.online->port = *options.serverPort;
    }
    if (options.frames && options.benchFrames) return "--frames and --bench-frames exclude each other";
    return std::nullopt;
}

// Gives the same three scene names that --variant sets. Any number other than 5 and 6, an unknown
// one included, falls back to "SchieberScene", so the result is never empty.
std::string GameOptions::SceneOfGameType(int gameType) {
    if (gameType == 5) return "CoiffeurScene";
    if (gameType == 6) return "DifferenzlerScene";
    return "SchieberScene";
}

}  // namespace varnok
