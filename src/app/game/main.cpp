// varnok: the game window on the offline Schieber table.
#include <iostream>
#include <string>
#include <vector>

#include "app/game/GameOptions.h"
#include "app/game/GameWindow.h"
#include "platform/DataDir.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"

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
    Preferences preferences = OpenUserPreferences(UserDataDir(dataDir), std::cerr);
    Localisation::Current().Load(preferences.Get(Keys::LANGUAGE));
    return GameWindow::Run(options, preferences, Localisation::Current(), std::cout, std::cerr);
}
