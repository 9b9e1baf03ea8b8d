// The command line of the game program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/game/LanTable.h"
#include "onlinegame/SFSController.h"
#include <string>
#include <vector>

namespace varnok {

struct GameOptions {
    bool watch = false;
    bool help = false;
    std::optional<std::uint64_t> seed;
    // Frames on the virtual clock, then exit (with a screenshot when one is asked for).
    std::optional<long> frames;
    std::optional<std::filesystem::path> screenshot;
    std::optional<long> benchFrames;
    // "SchieberScene", "CoiffeurScene" or "DifferenzlerScene" from --variant; else the stored
    // game type decides.
    std::optional<std::string> sceneName;
    // Where the remote properties are fetched from for this run (else the stored "PropertiesUrl").
    std::optional<std::string> propertiesUrl;
    // The web service of accounts and statistics for this run (else the stored "WebServiceUrl").
    std::optional<std::string> webUrl;
    // --https-ca: the certificates avatar pictures' https servers are checked against instead
    // of the system's.
    std::optional<std::string> httpsTrustFile;
    // The stored "Language" value (1 German, 2 English, 3 French) from --lang for this run.
    std::optional<int> language;
    // Problems found before the window opened (data folder, preferences, texts), shown in the
    // table's message box.
    std::vector<std::string> problems;
    // "Log.txt" in the data folder, which the tables write their game log to; unset (a data
    // folder that cannot be used) keeps the log in memory.
    std::optional<std::filesystem::path> gameLogFile;

    static constexpr long MAX_FRAMES = 100'000'000;

    // The arguments after the program name, "--data-dir" already taken out. The error text when
    // they are refused.
    static std::optional<std::string> Parse(const std::vector<std::string>& args, GameOptions& options);
    static const char* Usage();
    // A person starts in the menu; --variant, --watch and --bench-frames go straight to a table.
    bool StartsInMenu() const { return !sceneName && !watch && !benchFrames && !lan && !online; }
    // --online: straight to the game server's rooms of the variant.
    std::optional<OnlineOptions> online;
    // --server HOST[:PORT]: the game server of --online and of the menu's online choice.
    std::optional<std::string> serverHost;
    std::optional<int> serverPort;
    // --host or --join: a local-network game at once.
    std::optional<LanOptions> lan;
    // --discovery-port: for --host, --join and the games the menu starts.
    std::optional<unsigned short> discoveryPort;
    // The table scene of a stored game type: 5 Coiffeur, 6 Differenzler, else Schieber.
    static std::string SceneOfGameType(int gameType);
};

}  // namespace varnok
