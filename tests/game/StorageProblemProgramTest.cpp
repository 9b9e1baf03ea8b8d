// The game program says once on stderr that its data folder cannot be used, and goes on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(StorageProblemProgram, AFileInPlaceOfTheDataFolderIsSaidOnce) {
    const fs::path dir = fs::path(testing::TempDir()) / ("varnok-storage-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "data") << "not a folder";
    const fs::path err = dir / "stderr.txt";
    // Without a display the program stops after saying so, which is enough to see what it said first.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" +
                                std::string(VARNOK_BINARY_DIR) + "/src/app/varnok' --frames 3 --data-dir '" +
                                (dir / "data").string() + "' >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    const std::string said = text.str();
    const std::string line =
        "The data folder " + (dir / "data").string() + " cannot be used (it is not a folder)";
    const auto first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said once: " << said;
    EXPECT_NE(said.find("display"), std::string::npos) << "and the run went on: " << said;
    fs::remove_all(dir);
}

}  // namespace
