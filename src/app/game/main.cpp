// varnok: the game window on an offline table.
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/game/GameOptions.h"
#include "app/game/GameWindow.h"
#include "platform/DataDir.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"

namespace {

// Whether a file can be made in the folder (creating the folder if needed); the reason if not.
std::string WriteProblem(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return error.message();
    const std::filesystem::path probe = folder / ".varnok-write-test";
    {
        std::ofstream out(probe);
        if (!(out << "x") || !out.flush()) return "no file can be written there";
    }
    std::filesystem::remove(probe, error);
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace varnok;
    const auto dataDir = TakeDataDirArgument(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    GameOptions options;
    if (auto error = GameOptions::Parse(args, options)) {
        std::cerr << "varnok: " << *error << " (see varnok --help)\n";
        return 2;
    }
    if (options.help) {
        std::cout << GameOptions::Usage();
        return 0;
    }
    const std::filesystem::path folder = UserDataDir(dataDir);
    Preferences preferences = Preferences::Open(folder / Preferences::FILE_NAME);
    Localisation& texts = Localisation::Current();
    texts.Load(options.language.value_or(preferences.GetInt("Language", 0)));
    // A person started from a desktop sees no stderr: what went wrong is shown in the window too.
    if (const std::string why = WriteProblem(folder); !why.empty()) {
        std::cerr << "varnok: the data folder " << folder.string() << " cannot be written (" << why
                  << "); settings will not be kept\n";
        options.problems.push_back(texts.Get("dataDirNotWritable") + "\n" + folder.string() + ": " + why);
    }
    if (!preferences.LoadMessage().empty())
        options.problems.push_back(texts.Get("preferencesUnreadable") + "\n" + preferences.LoadMessage());
    for (const std::string& problem : texts.Problems()) options.problems.push_back(problem);
    if (!options.sceneName) options.sceneName = GameOptions::SceneOfGameType(preferences.GetInt("GameType", 0));
    return GameWindow::Run(options, preferences, texts, std::cout, std::cerr);
}
