// varnok: the game window: the menu, and the offline tables it opens.
#include <iostream>
#include <string>
#include <vector>

#include "app/game/GameOptions.h"
#include "app/game/GameWindow.h"
#include "app/game/StartProblems.h"
#include "platform/DataDir.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "table/TableSceneLog.h"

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
    Localisation& texts = Localisation::Current();
    texts.Load(options.language.value_or(preferences.Get(Keys::LANGUAGE)));
    // A person started from a desktop sees no stderr: what went wrong is shown in the window too.
    options.problems = TakeStartProblems(preferences, texts);
    // The game log lies beside the preferences; a data folder that cannot hold them keeps it in memory.
    if (preferences.File()) options.gameLogFile = preferences.File()->parent_path() / GameLogFile::FILE_NAME;
    // A table without the menu before it (--watch, --bench-frames) is of the stored game type.
    if (!options.sceneName && !options.StartsInMenu())
        options.sceneName = GameOptions::SceneOfGameType(preferences.GetInt(Keys::GAME_TYPE.name, 0));
    return GameWindow::Run(options, preferences, texts, std::cout, std::cerr);
}
