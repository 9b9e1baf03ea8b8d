// The game program as a person starts it: the menu first, every option in --help, the window's
// size kept from one run to the next.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "../render/XvfbDisplay.h"
#include "app/game/GameOptions.h"
#include "app/game/TablePictures.h"
#include "menu/MenuGameController.h"
#include "menu/SavedGame.h"
#include "platform/Preferences.h"
#include "render/ImageFiles.h"

// Runs the built game as a child process and judges it from outside, by its exit status, output,
// screenshot and stored preferences. RunProgram waits for a run that ends by itself, while
// RunAndClose spawns a run without an end and stops it with a signal that the program takes as a
// quit. The window tests are skipped without Xvfb. FreshDir gives them folders of their own, so
// the user's settings play no part. The variable declared here hands this process's environment to
// the spawned program.
extern char** environ;

namespace varnok {
namespace {

namespace fs = std::filesystem;

// Points into the build tree, so the program has to be built before these tests run.
const fs::path BINARY = fs::path(VARNOK_BINARY_DIR) / "src" / "app" / "varnok";

// The process id keeps parallel runs apart. Clearing the folder first removes what an earlier
// process with the same id may have left.
fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("varnok-menu-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the program to its end; the exit status.
int RunProgram(const std::vector<std::string>& args, std::string* out = nullptr) {
    const fs::path file = fs::temp_directory_path() / ("varnok-menu-out-" + std::to_string(getpid()));
    // Single quotes keep the shell from splitting paths and arguments, so an argument must not
    // contain a single quote itself.
    std::string command = "'" + BINARY.string() + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    // Both output streams land in the file, so anything printed besides the help text would break
    // the exact comparison below.
    command += " >'" + file.string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    if (out) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        *out = text.str();
    }
    fs::remove(file);
    // system returns a wait status, not an exit code. -1 stands for a shell that did not exit
    // normally and cannot be mistaken for an exit code.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(MenuProgramTest, TheHelpListsEveryOptionTheProgramTakes) {
    std::string help;
    ASSERT_EQ(RunProgram({"--help"}, &help), 0);
    EXPECT_EQ(help, GameOptions::Usage());
    // Every option the help names is one the parser knows, and the parser knows no other.
    std::set<std::string> named;
    const std::regex option("--[a-z-]+");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        named.insert(it->str());
    const std::set<std::string> known = {"--variant", "--lang",       "--watch",    "--seed",
                                         "--frames",  "--screenshot", "--bench-frames", "--data-dir",
                                         "--properties-url", "--host", "--join", "--players",
                                         "--port", "--seat", "--discovery-port", "--web", "--online", "--server",
                                         "--room", "--create", "--password", "--https-ca", "--help"};
    EXPECT_EQ(named, known);
    for (const std::string& name : known) {
        GameOptions options;
        const auto error = GameOptions::Parse({name}, options);
        EXPECT_TRUE(!error || error->find("unknown argument") == std::string::npos) << name << ": " << *error;
    }
    GameOptions options;
    EXPECT_NE(GameOptions::Parse({"--properties-url", "file:///etc/passwd"}, options), std::nullopt)
        << "only http and https are fetched";
}

class MenuProgramWindowTest : public test::XvfbSuite<> {
protected:
    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
    }
};

// Starts the program in a window, lets it run a while and closes it as a person would.
void RunAndClose(const fs::path& dataDir) {
    const std::string folder = dataDir.string();
    const char* argv[] = {BINARY.c_str(), "--data-dir", folder.c_str(), nullptr};
    pid_t pid = -1;
    // Spawned without a shell in between, so pid is the program's own and the signal below reaches
    // it directly.
    ASSERT_EQ(posix_spawn(&pid, BINARY.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // The program must have started SDL by the time the signal comes. Before that the signal would
    // simply end it, and the check for a normal exit would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // SDL turns the termination signal into a quit, as closing the window does.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the program ended by the signal, not by quitting";
}

TEST_F(MenuProgramWindowTest, ThePlainStartShowsTheMenuAndAVariantGoesStraightToItsTable) {
    const fs::path dir = FreshDir("start");
    // Tells whether a run ends on the menu, by one pixel of its last picture. The fixed number of
    // frames makes the program end by itself.
    const auto felt = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--data-dir", (dir / "data").string(), "--frames", "40", "--screenshot",
                                         (dir / "shot.png").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(RunProgram(args), 0);
        const auto image = LoadImageFile(dir / "shot.png");
        if (!image) return false;
        // The bottom-left corner: the menu's felt, or the wood around a table's carpet.
        const RgbaPixel p = image->At(4, image->height - 4);
        const Color c = MenuGameController::FELT;
        // Each channel may be off by up to 3 steps: a felt value of 0.5 becomes 128, so 125 to 131
        // pass.
        return std::abs(p.r - std::lround(c.r * 255)) < 4 && std::abs(p.g - std::lround(c.g * 255)) < 4 &&
               std::abs(p.b - std::lround(c.b * 255)) < 4;
    };
    EXPECT_TRUE(felt({}));
    EXPECT_FALSE(felt({"--variant", "coiffeur"}));
    EXPECT_FALSE(felt({"--watch"}));
    fs::remove_all(dir);
}

TEST_F(MenuProgramWindowTest, TheWindowOpensAtTheSizeItHadWhenItWasClosed) {
    const fs::path dir = FreshDir("size");
    RunAndClose(dir);
    {
        const Preferences first = Preferences::Open(dir / Preferences::FILE_NAME);
        // Find tells a stored width from a default. A missing key gives 0 here, so the test cannot
        // pass on a default of 1280.
        EXPECT_EQ(first.Find(Keys::WINDOW_WIDTH.name) ? first.Get(Keys::WINDOW_WIDTH) : 0, 1280)
            << "the first run keeps its size";
    }
    {
        Preferences preferences = Preferences::Open(dir / Preferences::FILE_NAME);
        // Plays the part of an earlier run closed at 1000 by 600. Opening at the usual size would
        // then store that size again and fail the checks after the second run.
        preferences.Set(Keys::WINDOW_WIDTH, 1000);
        preferences.Set(Keys::WINDOW_HEIGHT, 600);
        preferences.Save();
    }
    RunAndClose(dir);
    const Preferences again = Preferences::Open(dir / Preferences::FILE_NAME);
    EXPECT_EQ(again.Get(Keys::WINDOW_WIDTH), 1000);
    EXPECT_EQ(again.Get(Keys::WINDOW_HEIGHT), 600);
    fs::remove_all(dir);
}

// An upright window comes back upright, and a size larger than the screen (stored on another
// one) opens inside it: the Xvfb screen here is 1280 x 720.
TEST_F(MenuProgramWindowTest, AStoredSizeOpensOnTheScreenAndUprightStaysUpright) {
    const struct {
        int width, height;
        int expectWidth, expectHeight;
    } cases[] = {{450, 800, 450, 720}, {4000, 3000, 1280, 720}, {450, 600, 450, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const fs::path dir = FreshDir("stored-" + std::to_string(c.width));
        {
            Preferences preferences = Preferences::Open(dir / Preferences::FILE_NAME);
            preferences.Set(Keys::WINDOW_WIDTH, c.width);
            preferences.Set(Keys::WINDOW_HEIGHT, c.height);
            preferences.Save();
        }
        RunAndClose(dir);
        const Preferences again = Preferences::Open(dir / Preferences::FILE_NAME);
        EXPECT_EQ(again.Get(Keys::WINDOW_WIDTH), c.expectWidth);
        EXPECT_LE(again.Get(Keys::WINDOW_HEIGHT), c.expectHeight);
        EXPECT_GE(again.Get(Keys::WINDOW_HEIGHT), std::min(c.expectHeight, 600));
        fs::remove_all(dir);
    }
}

// A game kept from an earlier run (the window was closed or killed after a round) is offered at
// every start a person makes, --variant too: before, that table dealt a new game and its first
// round's save replaced the kept one.
TEST_F(MenuProgramWindowTest, AStartStraightToATableOffersTheKeptGameFirst) {
    const fs::path dir = FreshDir("kept");
    SavedGame kept;
    kept.sceneName = "SchieberScene";
    kept.rounds = 2;
    kept.settings.target = {GameTarget::Kind::Points, 1000};
    kept.settings.colorFactors = {1, 1, 1, 1, 0, 0, 0, 0};
    kept.geberPlayer = 1;
    kept.nextPlayer = 2;
    kept.partieStichPoints = {150, 80, 74, 10};
    kept.partieStiche = {6, 4, 5, 3};
    fs::create_directories(dir / "data");
    std::string error;
    ASSERT_TRUE(SavedGame::Write(dir / "data" / SavedGame::FILE_NAME, kept, &error)) << error;
    ASSERT_TRUE(SavedGame::Read(dir / "data" / SavedGame::FILE_NAME, &error)) << error;
    const fs::path shot = dir / "shot.png";
    EXPECT_EQ(RunProgram({"--data-dir", (dir / "data").string(), "--variant", "schieber", "--frames", "40",
                          "--screenshot", shot.string()}),
              0);
    const auto image = LoadImageFile(shot);
    ASSERT_TRUE(image);
    // The menu's felt in the corner: the question stands over the menu, no table was dealt.
    const RgbaPixel p = image->At(4, image->height - 4);
    const Color c = MenuGameController::FELT;
    EXPECT_TRUE(std::abs(p.r - std::lround(c.r * 255)) < 4 && std::abs(p.g - std::lround(c.g * 255)) < 4 &&
                std::abs(p.b - std::lround(c.b * 255)) < 4);
    // Still kept, as it was.
    const std::optional<SavedGame> after = SavedGame::Read(dir / "data" / SavedGame::FILE_NAME, &error);
    ASSERT_TRUE(after) << error;
    EXPECT_EQ(after->partieStichPoints, kept.partieStichPoints);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace varnok
