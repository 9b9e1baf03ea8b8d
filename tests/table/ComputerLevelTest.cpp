// The stored level of each computer seat: "strong" seats play by the search, the default plays
// as before, and the settings line names the levels only when one is changed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/Preferences.h"
#include "table/TableSceneSimulation.h"

namespace varnok {
namespace {

std::string Transcript(const std::vector<std::string>& settings, std::uint64_t seed) {
    SimulationOptions options;
    options.scene = "schieber";
    options.settings = settings;
    options.seed = seed;
    options.log = true;
    std::ostringstream out;
    RunSimulation(options, out);
    return out.str();
}

TEST(ComputerLevelTest, StrongSeatsPlayOtherCardsAndTheLevelsAreListed) {
    const std::string normal = Transcript({}, 3);
    const std::string sameLevels = Transcript({"ComputerLevel1=normal"}, 3);
    EXPECT_EQ(normal, sameLevels);
    EXPECT_EQ(normal.find("ComputerLevel"), std::string::npos);
    const std::string strong = Transcript({"ComputerLevel1=strong", "ComputerLevel3=strong"}, 3);
    EXPECT_NE(strong.find("ComputerLevel1=strong ComputerLevel2=normal ComputerLevel3=strong"), std::string::npos);
    // Same deal and trump choice, other cards from the strong seats.
    std::istringstream a(normal), b(strong);
    std::string la, lb;
    int differing = 0;
    while (std::getline(a, la) && std::getline(b, lb))
        if (la.rfind("#", 0) != 0 && la != lb) ++differing;
    EXPECT_GT(differing, 0);
}

TEST(ComputerLevelTest, AnUnknownLevelIsRefused) {
    Preferences prefs;
    for (const char* bad : {"ComputerLevel1=clever", "ComputerLevel4=strong", "ComputerLevel2="}) {
        EXPECT_TRUE(ApplyTableSetting(prefs, bad).has_value()) << bad;
    }
    EXPECT_FALSE(ApplyTableSetting(prefs, "ComputerLevel2=strong").has_value());
}

}  // namespace
}  // namespace varnok
