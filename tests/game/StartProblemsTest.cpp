// A data folder that cannot be written and unreadable stored settings are shown in the window's
// message box, in the menu and at a table, in the person's language.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/game/GameWindow.h"
#include "app/game/StartProblems.h"
#include "app/game/WindowScenes.h"
#include "dialogs/GameMessageBoxController.h"
#include "dialogs/TableDialogs.h"
#include "menu/AdController.h"
#include "menu/MenuGameController.h"
#include "menu/MenuScene.h"
#include "platform/DataDir.h"
#include "platform/Localisation.h"
#include "ui/UiPopup.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

std::string WithoutSpaces(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }), text.end());
    return text;
}

TEST(StartProblemsTest, StorageProblemsAreShownInTheMessageBoxOfTheMenuAndOfATable) {
    const fs::path root = fs::path(testing::TempDir()) / ("varnok-start-" + std::to_string(::getpid()));
    const struct {
        const char* what;
        const char* key;
        std::function<fs::path(const fs::path&)> make;  // the data folder to start with
    } cases[] = {
        {"a file in place of the data folder", "dataDirNotWritable",
         [](const fs::path& at) {
             std::ofstream(at / "data") << "not a folder";
             return at / "data";
         }},
        {"a preferences file that is no JSON", "preferencesUnreadable",
         [](const fs::path& at) {
             fs::create_directories(at / "data");
             std::ofstream(at / "data" / Preferences::FILE_NAME) << "{\"version\":1,\"values\":{\"Language\":";
             return at / "data";
         }},
        // Only one value is lost: the title must not say the defaults are in use.
        {"a preferences file with one bad value", "preferencesPartlyUnreadable",
         [](const fs::path& at) {
             fs::create_directories(at / "data");
             std::ofstream(at / "data" / Preferences::FILE_NAME)
                 << R"({"version":1,"values":{"GameType":[1],"TargetPoints":2500}})";
             return at / "data";
         }},
    };
    for (const auto& c : cases) {
        for (const char* scene : {"MenuScene", "SchieberScene"}) {
            SCOPED_TRACE(std::string(c.what) + " in " + scene);
            fs::remove_all(root);
            fs::create_directories(root);
            ForgetStorageProblems();
            std::ostringstream err;
            Preferences preferences = OpenUserPreferences(c.make(root), err);
            Localisation texts;
            texts.Load(1);
            const std::vector<std::string> problems = TakeStartProblems(preferences, texts);
            ASSERT_EQ(problems.size(), 1u) << err.str();
            const std::string sentence = texts.Get(c.key);
            ASSERT_TRUE(texts.Has(c.key)) << c.key;
            EXPECT_EQ(problems[0].rfind(sentence, 0), 0u) << problems[0];
            // Handed out once: a second look finds the folder's problem gone.
            if (std::string(c.key) == "dataDirNotWritable") EXPECT_TRUE(TakeStartProblems(preferences, texts).empty());

            FrameLoop loop;
            AdController ads;
            GameSessionOptions options;
            options.seed = 5;
            options.dialogs = true;
            WindowScenes scenes(loop, preferences, texts, ads, options, scene);
            scenes.SetPixelSize(1280, 720);
            scenes.ShowProblems(texts.Get("problemTitle"), problems[0]);
            for (int i = 0; i < 30; ++i) loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
            MessageBoxController& box = scenes.Menu() ? scenes.Menu()->Controller().MessageBox()
                                                      : scenes.Table()->Dialogs()->MessageBox();
            EXPECT_TRUE(box.Popup().IsSettledOpen());
            EXPECT_EQ(box.Header().Text(), "Hinweis");
            EXPECT_NE(WithoutSpaces(box.Message().Text()).find(WithoutSpaces(sentence)), std::string::npos)
                << box.Message().Text();
        }
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace varnok
