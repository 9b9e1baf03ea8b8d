// Play is pinned: stored transcripts of seeded games and the default bench's signature. A change
// here is either a named fix (update the pin in the same commit, with the reason) or a fault.
// To renew a pin: run the command of its case and store its stdout under tests/data/pins/.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

std::string RunTool(const std::string& arguments) {
    const std::string command =
        std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool " + arguments + " 2>/dev/null";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line where two transcripts part, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream e(expected), a(actual);
    std::string le, la;
    for (int line = 1;; ++line) {
        const bool he = static_cast<bool>(std::getline(e, le));
        const bool ha = static_cast<bool>(std::getline(a, la));
        if (!he && !ha) return "no difference";
        if (!he || !ha || le != la)
            return "line " + std::to_string(line) + "\n  pinned: " + (he ? le : "<end>") +
                   "\n  now:    " + (ha ? la : "<end>");
    }
}

struct PinCase {
    const char* file;
    const char* arguments;
};

class PlayPins : public testing::TestWithParam<PinCase> {};

TEST_P(PlayPins, TranscriptIsUnchanged) {
    const PinCase& pin = GetParam();
    const std::string expected = ReadFile(std::string(VARNOK_TEST_DATA_DIR) + "/pins/" + pin.file);
    ASSERT_FALSE(expected.empty()) << pin.file;
    const std::string actual = RunTool(std::string("simulate ") + pin.arguments + " --log");
    if (actual != expected) {
        std::ofstream(std::string(VARNOK_BINARY_DIR) + "/" + pin.file + ".now", std::ios::binary) << actual;
        FAIL() << pin.file << " changed at " << FirstDifference(expected, actual)
               << "\n(the whole transcript is in the build folder as " << pin.file << ".now)";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, PlayPins,
    testing::Values(
        PinCase{"schieber.log", "--scene schieber --seed 11 --games 3"},
        PinCase{"schieber-type3-rounds.log",
                "--scene schieber --seed 5 --games 2 --set GameType=3 --set Targettype=1 "
                "--set TargetRounds=4 --set Weisen=1"},
        PinCase{"schieber-type4.log",
                "--scene schieber --seed 8 --games 1 --set GameType=4 --set trumpfFactor1=1 "
                "--set trumpfFactor2=2 --set trumpfFactor3=3 --set trumpfFactor4=4 "
                "--set trumpfFactor5=5 --set trumpfFactor6=6 --set trumpfFactor7=7 --set BigWeis=0 "
                "--set Four678Weis=0"},
        PinCase{"coiffeur.log", "--scene coiffeur --seed 11 --games 2"},
        PinCase{"differenzler.log", "--scene differenzler --seed 11 --games 2"}),
    [](const testing::TestParamInfo<PinCase>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

TEST(BenchPin, DefaultBenchSignatureIsUnchanged) {
    const std::string out = RunTool("bench");
    const auto line = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(line.is_object()) << out;
    EXPECT_EQ(line.value("signature", ""), "3e33835d27fb3030");
    EXPECT_EQ(line.value("games", 0), 300);
}

}  // namespace
