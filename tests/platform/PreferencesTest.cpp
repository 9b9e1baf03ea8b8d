// Stored preferences: typed values, defaults, atomic save, and unreadable files kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Preferences.h"

namespace varnok {
namespace {
namespace fs = std::filesystem;

class PreferencesFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("varnok-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        file = dir / "sub" / Preferences::FILE_NAME;
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    fs::path dir, file;
};

TEST_F(PreferencesFile, AbsentKeysReadAsDefaultsAndTypesStaySeparate) {
    Preferences prefs = Preferences::Open(file);
    EXPECT_EQ(prefs.GetInt("TargetPoints", 1000), 1000);
    EXPECT_EQ(prefs.GetString("Weisen", "0"), "0");
    EXPECT_FLOAT_EQ(prefs.GetFloat("CardSpeed", 10.0f), 10.0f);
    prefs.SetString("GameType", "3");
    EXPECT_EQ(prefs.GetInt("GameType", 0), 0);  // a text is not an int
    EXPECT_TRUE(prefs.LoadMessage().empty());
}

TEST_F(PreferencesFile, SaveAndReloadKeepsEveryKind) {
    {
        Preferences prefs = Preferences::Open(file);
        prefs.SetInt("GameType", 4);
        prefs.SetFloat("CardSpeed", 10.0f);
        prefs.SetString("MyName", "Anna \"Ässe\", Zürich");
        prefs.SetString("Animation", "1");
        std::string error;
        ASSERT_TRUE(prefs.Save(&error)) << error;
    }
    Preferences again = Preferences::Open(file);
    EXPECT_EQ(again.GetInt("GameType", 0), 4);
    EXPECT_FLOAT_EQ(again.GetFloat("CardSpeed", 0.0f), 10.0f);
    EXPECT_EQ(again.GetString("MyName"), "Anna \"Ässe\", Zürich");
    EXPECT_TRUE(again.IsOn("Animation", "0"));
    // No temporary file is left behind.
    int files = 0;
    for (auto& entry : fs::directory_iterator(file.parent_path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(PreferencesFile, UnreadableFileIsMovedAsideAndDefaultsUsed) {
    for (const char* bad : {"{not json", "[1,2,3]", "{\"values\":{\"GameType\":[1]}}",
                            "{\"values\":{\"GameType\":99999999999}}"}) {
        fs::remove_all(dir);
        Write(bad);
        Preferences prefs = Preferences::Open(file);
        EXPECT_EQ(prefs.GetInt("GameType", 0), 0) << bad;
        EXPECT_NE(prefs.LoadMessage().find("could not be read"), std::string::npos) << bad;
        EXPECT_FALSE(fs::exists(file)) << bad;
        bool keptAside = false;
        for (auto& entry : fs::directory_iterator(file.parent_path()))
            keptAside |= entry.path().filename().string().rfind("preferences.json.unreadable-", 0) == 0;
        EXPECT_TRUE(keptAside) << bad;
        // Saving afterwards writes a fresh, readable file.
        prefs.SetInt("GameType", 2);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(Preferences::Open(file).GetInt("GameType", 0), 2);
    }
}

TEST_F(PreferencesFile, SaveFailureIsReportedAndKeepsValues) {
    Write("{\"version\":1,\"values\":{}}");
    Preferences prefs = Preferences::Open(file);
    prefs.SetInt("TargetRounds", 8);
    fs::remove(file);
    fs::create_directories(file);  // a folder where the file should go: rename must fail
    std::string error;
    EXPECT_FALSE(prefs.Save(&error));
    EXPECT_NE(error.find("Cannot save preferences"), std::string::npos);
    EXPECT_EQ(prefs.GetInt("TargetRounds", 4), 8);
}

TEST(Preferences, MemoryOnlyNeverWrites) {
    Preferences prefs;
    prefs.SetInt("GameType", 1);
    EXPECT_TRUE(prefs.Save());
    EXPECT_FALSE(prefs.File().has_value());
    prefs.DeleteKey("GameType");
    EXPECT_FALSE(prefs.HasKey("GameType"));
}

}  // namespace
}  // namespace varnok
