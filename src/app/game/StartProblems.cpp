// What went wrong at start, for the window.
#include "app/game/StartProblems.h"

#include "platform/DataDir.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"

namespace varnok {

std::vector<std::string> TakeStartProblems(const Preferences& preferences, const Localisation& texts) {
    std::vector<std::string> problems;
    if (const auto problem = TakeStorageProblem()) problems.push_back(texts.Get("dataDirNotWritable") + "\n" + *problem);
    if (!preferences.LoadMessage().empty())
        problems.push_back(texts.Get(preferences.PartlyRead() ? "preferencesPartlyUnreadable" : "preferencesUnreadable") +
                           "\n" + preferences.LoadMessage());
    for (const std::string& problem : texts.Problems()) problems.push_back(problem);
    return problems;
}

}  // namespace varnok
