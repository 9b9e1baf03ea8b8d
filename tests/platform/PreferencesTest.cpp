// Stored preferences: typed values, defaults, atomic save, and unreadable files kept aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <climits>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "OddFiles.h"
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
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind("preferences.json.unreadable-", 0) == 0)
                found.push_back(entry.path());
        return found;
    }
    void Write(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    fs::path dir, file;
};

TEST_F(PreferencesFile, AbsentKeysReadAsTheirTableDefaults) {
    Preferences prefs = Preferences::Open(file);
    EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), 1000);
    EXPECT_EQ(prefs.Get(Keys::WEISEN), "0");
    EXPECT_FLOAT_EQ(prefs.Get(Keys::CARD_SPEED), 10.0f);
    EXPECT_TRUE(prefs.Get(Keys::BIG_WEIS));
    EXPECT_FALSE(prefs.Get(Keys::ANIMATION));
    EXPECT_EQ(prefs.Get(Keys::MY_NAME, "Spieler"), "Spieler");
    EXPECT_EQ(prefs.Get(*Keys::DifferenzlerHighScore(12)), -1);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(prefs.Get(*Keys::TrumpfFactor(k)), 1) << k;
    EXPECT_TRUE(prefs.LoadMessage().empty());
    EXPECT_TRUE(prefs.Problems().empty());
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
    for (const char* bad : {"{not json", "[1,2,3]", "{\"version\":1}", "{\"values\":[]}"}) {
        fs::remove_all(dir);
        Write(bad);
        Preferences prefs = Preferences::Open(file);
        EXPECT_EQ(prefs.Get(Keys::GAME_TYPE), 0) << bad;
        EXPECT_NE(prefs.LoadMessage().find("could not be read"), std::string::npos) << bad;
        EXPECT_FALSE(fs::exists(file)) << bad;
        EXPECT_EQ(AsideFiles().size(), 1u) << bad;
        // Saving afterwards writes a fresh, readable file.
        prefs.Set(Keys::GAME_TYPE, 2);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(Preferences::Open(file).Get(Keys::GAME_TYPE), 2);
    }
}

TEST_F(PreferencesFile, EveryFileSetAsideIsKept) {
    // Three bad files within the same second each keep their own copy.
    const std::string texts[] = {"{first", R"({"values":{"GameType":[2],"TargetPoints":2500}})", "{third"};
    for (const std::string& text : texts) {
        Write(text);
        Preferences::Open(file);
    }
    std::set<std::string> kept;
    for (const fs::path& path : AsideFiles()) {
        std::ifstream in(path);
        kept.insert(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    EXPECT_EQ(kept, std::set<std::string>(std::begin(texts), std::end(texts)));
}

// One value that cannot be read costs only that value: the others stay, the file as it was is
// kept aside, and the message comes once.
TEST_F(PreferencesFile, BadValuesAreDroppedAndTheGoodOnesKept) {
    const char* cases[] = {
        R"({"version":1,"values":{"GameType":[1],"TargetPoints":2500,"MyName":"Anna"}})",
        R"({"version":1,"values":{"GameType":99999999999,"TargetPoints":2500,"MyName":"Anna"}})",
        R"({"version":1,"values":{"GameType":18446744073709551615,"TargetPoints":2500,"MyName":"Anna"}})",
        R"({"version":1,"values":{"GameType":null,"TargetPoints":2500,"MyName":"Anna"}})",
        R"({"version":1,"values":{"GameType":{"a":1},"TargetPoints":2500,"MyName":"Anna"}})",
        // Beyond a float: it would be held as infinite and written back as null.
        R"({"version":1,"values":{"CardSpeed":1e39,"TargetPoints":2500,"MyName":"Anna"}})",
        // A newer version: what is understood is read.
        R"({"version":7,"values":{"GameType":3,"TargetPoints":2500,"MyName":"Anna","NewKey":[1]}})",
    };
    for (const char* text : cases) {
        fs::remove_all(dir);
        Write(text);
        Preferences prefs = Preferences::Open(file);
        EXPECT_NE(prefs.LoadMessage().find("could not be read"), std::string::npos) << text;
        EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), 2500) << text;
        EXPECT_EQ(prefs.Get(Keys::MY_NAME, "x"), "Anna") << text;
        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u) << text;
        std::ifstream kept(aside[0]);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);

        // The file now holds the good values; the next start reads it without a word.
        Preferences again = Preferences::Open(file);
        EXPECT_TRUE(again.LoadMessage().empty()) << text << ": " << again.LoadMessage();
        EXPECT_EQ(again.Get(Keys::TARGET_POINTS), 2500) << text;
        EXPECT_EQ(AsideFiles().size(), 1u) << text;
    }
}

// Another user's file left 0600 is not ours to move: it stays where it is, untouched by saves,
// and the defaults serve in memory. Root reads every file, so the check runs as nobody.
TEST_F(PreferencesFile, AFileThatMayNotBeReadStaysInPlaceAndTheDefaultsServe) {
    const std::string text = R"({"version":1,"values":{"TargetPoints":2500}})";
    Write(text);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir, fs::perms::all);
    fs::permissions(file.parent_path(), fs::perms::all);
    EXPECT_EXIT(
        {
            if (!test::BecomeNobodyIfRoot()) {
                std::fprintf(stderr, "cannot become nobody\n");
                std::_Exit(3);
            }
            Preferences prefs = Preferences::Open(file);
            const bool defaults = prefs.Get(Keys::TARGET_POINTS) == 1000;
            const bool said = prefs.LoadMessage().find("Permission denied") != std::string::npos &&
                              prefs.LoadMessage().find("left in place") != std::string::npos;
            prefs.Set(Keys::TARGET_POINTS, 3000);
            const bool saved = prefs.Save();
            std::fprintf(stderr, "[%s]\n", prefs.LoadMessage().c_str());
            std::_Exit(defaults && said && saved ? 0 : 1);
        },
        testing::ExitedWithCode(0), "left in place");
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    EXPECT_TRUE(AsideFiles().empty());
}

class PreferencesOddFile : public PreferencesFile, public testing::WithParamInterface<test::OddFile> {};

// Opened on its own (the data folder's check aside), the store never blocks on a FIFO and never
// replaces what is not a file.
TEST_P(PreferencesOddFile, IsSaidAndLeftAloneWhileTheDefaultsServe) {
    test::MakeOddFile(GetParam(), file);
    std::string message;
    bool saved = false;
    const bool finished = test::FinishesWithoutBlocking(
        [&] {
            Preferences prefs = Preferences::Open(file);
            message = prefs.LoadMessage();
            prefs.Set(Keys::TARGET_POINTS, 3000);
            saved = prefs.Save();
            EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), 3000);
        },
        file);
    ASSERT_TRUE(finished) << "opening the preferences blocked";
    EXPECT_NE(message.find(GetParam().kind), std::string::npos) << message;
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    EXPECT_TRUE(saved);
    EXPECT_FALSE(fs::is_regular_file(file)) << "left as it was";
    EXPECT_TRUE(AsideFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, PreferencesOddFile, testing::ValuesIn(test::ODD_FILES), test::OddFileName);

TEST_F(PreferencesFile, AFileLargerThanAnyPreferencesIsSetAsideUnread) {
    std::string text = R"({"version":1,"values":{"TargetPoints":2500,"Pad":")";
    text += std::string(Preferences::MAX_FILE_BYTES, 'x') + "\"}}";
    Write(text);
    Preferences prefs = Preferences::Open(file);
    EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), 1000);
    EXPECT_NE(prefs.LoadMessage().find("larger than"), std::string::npos) << prefs.LoadMessage();
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(AsideFiles().size(), 1u);
    EXPECT_EQ(fs::file_size(AsideFiles()[0]), text.size());
}

// Keys this build does not know are kept (a newer version may want them back), but only a few:
// the rest are dropped, said once, and not written back.
TEST_F(PreferencesFile, UnknownKeysPastAFewAreDropped) {
    std::string text = R"({"version":1,"values":{"TargetPoints":2500)";
    for (int i = 0; i < 500; ++i) text += ",\"Unknown" + std::to_string(10000 + i) + "\":" + std::to_string(i);
    // A long one is dropped whatever its place: kept, it would take the room of the settings.
    text += ",\"A\":\"" + std::string(Preferences::MAX_UNKNOWN_BYTES, 'x') + "\"";
    text += "}}";
    Write(text);
    Preferences prefs = Preferences::Open(file);
    EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), 2500);
    EXPECT_EQ(prefs.Keys().size(), 1 + Preferences::MAX_UNKNOWN_KEYS);
    EXPECT_EQ(prefs.GetInt("Unknown10000", -1), 0) << "the first ones stay";
    EXPECT_FALSE(prefs.HasKey("Unknown10499"));
    EXPECT_FALSE(prefs.HasKey("A"));
    EXPECT_NE(prefs.LoadMessage().find("1 unknown key longer than"), std::string::npos) << prefs.LoadMessage();
    EXPECT_NE(prefs.LoadMessage().find(std::to_string(500 - Preferences::MAX_UNKNOWN_KEYS) + " unknown keys"),
              std::string::npos)
        << prefs.LoadMessage();
    Preferences again = Preferences::Open(file);
    EXPECT_TRUE(again.LoadMessage().empty()) << again.LoadMessage();
    EXPECT_EQ(again.Keys().size(), 1 + Preferences::MAX_UNKNOWN_KEYS);
}

// Only the newest few files set aside stay: a pile of them would fill the folder.
TEST_F(PreferencesFile, OnlyTheNewestFilesSetAsideAreKept) {
    fs::create_directories(file.parent_path());
    for (int i = 0; i < 12; ++i)
        std::ofstream(file.parent_path() / ("preferences.json.unreadable-16000000" + std::to_string(10 + i))) << i;
    // The same second twice: its second file has the "-2" name.
    std::ofstream(file.parent_path() / "preferences.json.unreadable-1600000021-2") << "last old";
    Write("{broken");
    Preferences::Open(file);
    std::vector<std::string> names;
    for (const fs::path& aside : AsideFiles()) names.push_back(aside.filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), Preferences::KEPT_ASIDE);
    EXPECT_EQ(std::count(names.begin(), names.end(), "preferences.json.unreadable-1600000021-2"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "preferences.json.unreadable-1600000021"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "preferences.json.unreadable-1600000010"), 0);
    bool newest = false;
    for (const fs::path& aside : AsideFiles()) {
        std::ifstream in(aside);
        newest |= std::string(std::istreambuf_iterator<char>(in), {}) == "{broken";
    }
    EXPECT_TRUE(newest);
}

// A FIFO by the name of the temporary file must not hold the save up.
TEST_F(PreferencesFile, ASaveIsNotBlockedByAFifoInItsTemporaryFilesPlace) {
    Write("{\"version\":1,\"values\":{}}");
    const fs::path temp = file.parent_path() / ("preferences.json.tmp-" + std::to_string(::getpid()));
    ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0);
    Preferences prefs = Preferences::Open(file);
    prefs.Set(Keys::TARGET_POINTS, 3000);
    bool saved = false;
    ASSERT_TRUE(test::FinishesWithoutBlocking([&] { saved = prefs.Save(); }, temp)) << "the save blocked";
    EXPECT_TRUE(saved);
    EXPECT_EQ(Preferences::Open(file).Get(Keys::TARGET_POINTS), 3000);
}

TEST_F(PreferencesFile, AKillDuringSavesNeverLeavesAHalfWrittenFile) {
    {
        Preferences first = Preferences::Open(file);
        first.Set(Keys::TARGET_POINTS, 1500);
        ASSERT_TRUE(first.Save());
    }
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves of two sizes in turn, so a torn write would show as bad JSON or a mix.
            Preferences prefs = Preferences::Open(file);
            for (int i = 0;; ++i) {
                prefs.Set(Keys::TARGET_POINTS, 1500 + i % 2);
                prefs.Set(Keys::MY_NAME, std::string(i % 2 ? 30 : 3, 'x'));
                // As many unknown keys as a file keeps, each long, so the two saves differ in size.
                constexpr int FILLERS = static_cast<int>(Preferences::MAX_UNKNOWN_KEYS);
                for (int k = 0; k < FILLERS * (i % 2); ++k)
                    prefs.SetString("filler" + std::to_string(k), std::string(100, 'f'));
                if (i % 2 == 0)
                    for (int k = 0; k < FILLERS; ++k) prefs.DeleteKey("filler" + std::to_string(k));
                prefs.Save();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        Preferences read = Preferences::Open(file);
        ASSERT_TRUE(read.LoadMessage().empty()) << "round " << round << ": " << read.LoadMessage();
        const int points = read.Get(Keys::TARGET_POINTS);
        ASSERT_TRUE(points == 1500 || points == 1501) << points;
        // Each save is whole: the name and the filler belong to the same save as the points.
        EXPECT_EQ(read.Get(Keys::MY_NAME, "").size(), points == 1501 ? 30u : (read.HasKey("MyName") ? 3u : 0u));
        EXPECT_EQ(read.HasKey("filler" + std::to_string(Preferences::MAX_UNKNOWN_KEYS - 1)), points == 1501);
    }
    // The killed saves' temporary files do not pile up: only the file itself is left.
    Preferences::Open(file);
    std::vector<std::string> left;
    for (auto& entry : fs::directory_iterator(file.parent_path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"preferences.json"});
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

// Typed reads remember where a key's value lives; every way of writing must still be seen, and
// a copy must not read through the places of the store it was copied from.
TEST(Preferences, TypedReadsSeeEveryWriteAndCopiesReadTheirOwnValues) {
    Preferences prefs;
    EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), 1000);  // absent, remembered as absent
    EXPECT_FALSE(prefs.Get(Keys::SHOW_WINNER_CARD));
    prefs.SetInt("TargetPoints", 2500);
    prefs.Set(Keys::SHOW_WINNER_CARD, true);
    EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), 2500);
    EXPECT_TRUE(prefs.Get(Keys::SHOW_WINNER_CARD));

    Preferences copy = prefs;
    copy.SetInt("TargetPoints", 3000);
    EXPECT_EQ(copy.Get(Keys::TARGET_POINTS), 3000);
    EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), 2500);
    Preferences moved = std::move(copy);
    EXPECT_EQ(moved.Get(Keys::TARGET_POINTS), 3000);

    prefs.Restore("TargetPoints", std::nullopt);
    EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), 1000);
    prefs.Restore("TargetPoints", Preferences::Value(700));
    EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), 700);
    prefs.DeleteKey("ShowWinnerCard");
    EXPECT_FALSE(prefs.Get(Keys::SHOW_WINNER_CARD));
    prefs.SetString("ShowWinnerCard", "1");
    EXPECT_TRUE(prefs.Get(Keys::SHOW_WINNER_CARD));
    prefs.DeleteAll();
    EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), 1000);
    EXPECT_FALSE(prefs.Get(Keys::SHOW_WINNER_CARD));
    copy = moved;
    EXPECT_EQ(copy.Get(Keys::TARGET_POINTS), 3000);
}

// What a stored value reads as through the table: plain values of another kind convert, values
// outside the range or of no plain meaning read as the default.
struct StoredCase {
    const char* json;  // the "values" object of a file
    int gameType, targetPoints, targetRounds, targetGames, trumpfFactor3;
    const char* weisen;
    bool dragAndDrop;
    float cardSpeed;
    const char* name;
};

TEST_F(PreferencesFile, StoredValuesReadThroughTheTable) {
    const StoredCase cases[] = {
        {R"({})", 0, 1000, 4, 16, 1, "0", true, 10.0f, "Gast"},
        {R"({"GameType":3,"TargetPoints":2500,"TargetRounds":8,"TargetGames":12,"trumpfFactor3":0})",
         3, 2500, 8, 12, 0, "0", true, 10.0f, "Gast"},
        // Out of range: the default.
        {R"({"GameType":5,"TargetPoints":0,"TargetRounds":0,"TargetGames":1,"trumpfFactor3":9,"Weisen":"5"})",
         0, 1000, 4, 16, 1, "0", true, 10.0f, "Gast"},
        {R"({"GameType":6,"TargetPoints":-2147483648,"Weisen":5,"CardSpeed":0.0})", 0, 1000, 4, 16, 1,
         "0", true, 10.0f, "Gast"},
        {R"({"GameType":99,"TargetPoints":2147483647,"CardSpeed":-3})", 0, 1000, 4, 16, 1, "0", true,
         10.0f, "Gast"},
        {R"({"GameType":-1,"TargetPoints":99,"TargetRounds":1001,"CardSpeed":1e30})", 0, 1000, 4, 16, 1,
         "0", true, 10.0f, "Gast"},
        // Another kind where the meaning is plain.
        {R"({"GameType":"2","TargetPoints":"1500","Weisen":1,"DragAndDrop":0,"CardSpeed":"12.5","MyName":42})",
         2, 1500, 4, 16, 1, "1", false, 12.5f, "42"},
        {R"({"GameType":4.0,"TargetRounds":6.0,"DragAndDrop":false,"CardSpeed":20,"trumpfFactor3":"7"})",
         4, 1000, 6, 16, 7, "0", false, 20.0f, "Gast"},
        {R"({"DragAndDrop":1,"Weisen":true,"MyName":2.5})", 0, 1000, 4, 16, 1, "1", true, 10.0f, "2.5"},
        // Not plain: the default.
        {R"({"GameType":"zwei","TargetPoints":2.5,"TargetGames":"8 rounds","DragAndDrop":"yes","MyName":""})",
         0, 1000, 4, 16, 1, "0", false, 10.0f, "Gast"},
        {R"({"GameType":" 3","TargetPoints":"0x10","CardSpeed":"fast","Weisen":"yes please"})", 0, 1000, 4,
         16, 1, "0", true, 10.0f, "Gast"},
    };
    for (const StoredCase& c : cases) {
        fs::remove_all(dir);
        Write(std::string(R"({"version":1,"values":)") + c.json + "}");
        const Preferences prefs = Preferences::Open(file);
        ASSERT_TRUE(prefs.LoadMessage().empty()) << c.json << ": " << prefs.LoadMessage();
        EXPECT_EQ(prefs.Get(Keys::GAME_TYPE), c.gameType) << c.json;
        EXPECT_EQ(prefs.Get(Keys::TARGET_POINTS), c.targetPoints) << c.json;
        EXPECT_EQ(prefs.Get(Keys::TARGET_ROUNDS), c.targetRounds) << c.json;
        EXPECT_EQ(prefs.Get(Keys::TARGET_GAMES), c.targetGames) << c.json;
        EXPECT_EQ(prefs.Get(*Keys::TrumpfFactor(3)), c.trumpfFactor3) << c.json;
        EXPECT_EQ(prefs.Get(Keys::WEISEN), c.weisen) << c.json;
        EXPECT_EQ(prefs.Get(Keys::DRAG_AND_DROP), c.dragAndDrop) << c.json;
        EXPECT_FLOAT_EQ(prefs.Get(Keys::CARD_SPEED), c.cardSpeed) << c.json;
        EXPECT_EQ(prefs.Get(Keys::MY_NAME, "Gast"), c.name) << c.json;
    }
}

TEST(Preferences, ABadValueIsLoggedOnceUntilItIsWrittenAgain) {
    Preferences prefs;
    prefs.SetInt("GameType", 99);
    prefs.SetInt("TargetRounds", 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(prefs.Get(Keys::GAME_TYPE), 0);
        EXPECT_EQ(prefs.Get(Keys::TARGET_ROUNDS), 4);
    }
    ASSERT_EQ(prefs.Problems().size(), 1u);
    EXPECT_NE(prefs.Problems()[0].find("\"GameType\" 99 is outside 0..4"), std::string::npos)
        << prefs.Problems()[0];
    EXPECT_NE(prefs.Problems()[0].find("default 0"), std::string::npos) << prefs.Problems()[0];

    prefs.SetString("GameType", "-1");
    EXPECT_EQ(prefs.Get(Keys::GAME_TYPE), 0);
    ASSERT_EQ(prefs.Problems().size(), 2u);
    EXPECT_NE(prefs.Problems()[1].find("-1"), std::string::npos) << prefs.Problems()[1];
}

TEST(Preferences, NamesAreCutAtACharacterBoundary) {
    struct Case {
        std::string stored;
        std::string read;
    };
    const std::string a32(32, 'a');
    std::string umlauts, umlauts32, mixed, mixed32;
    for (int i = 0; i < 40; ++i) umlauts += "ä";
    for (int i = 0; i < 32; ++i) umlauts32 += "ä";
    // One, two, three and four bytes a character.
    for (int i = 0; i < 10; ++i) mixed += "aé€🂡";
    for (int i = 0; i < 8; ++i) mixed32 += "aé€🂡";
    const Case cases[] = {
        {a32, a32},
        {a32 + "b", a32},
        {umlauts, umlauts32},
        {mixed, mixed32},
        {std::string(100000, 'n'), std::string(32, 'n')},
    };
    for (const Case& c : cases) {
        Preferences prefs;
        prefs.SetString("MyName", c.stored);
        EXPECT_EQ(prefs.Get(Keys::MY_NAME, "Gast"), c.read);
        prefs.Set(Keys::MY_NAME, c.stored);
        EXPECT_EQ(prefs.GetString("MyName"), c.read) << "a name is stored cut";
    }
    EXPECT_EQ(CharacterCount(mixed32), 32u);
    // A stray continuation byte does not start a character; the cut never splits one.
    EXPECT_EQ(CutToCharacters("ab\xA4" "cd", 3), "ab\xA4" "c");
}

TEST(Preferences, TypedWritesStayInsideTheTable) {
    Preferences prefs;
    prefs.Set(Keys::TARGET_POINTS, 50);
    EXPECT_EQ(prefs.GetInt("TargetPoints"), 100);
    prefs.Set(Keys::DRAG_AND_DROP, false);
    EXPECT_EQ(prefs.GetString("DragAndDrop"), "0");
    prefs.SetInt("wonSchieberGames", INT_MAX - 1);
    prefs.Increment(Keys::WON_SCHIEBER_GAMES);
    prefs.Increment(Keys::WON_SCHIEBER_GAMES);
    EXPECT_EQ(prefs.Get(Keys::WON_SCHIEBER_GAMES), INT_MAX) << "a counter never wraps";

    // Text forms as the tools set them.
    EXPECT_EQ(prefs.SetFromText(&Keys::GAME_TYPE, "4"), std::nullopt);
    EXPECT_EQ(prefs.Get(Keys::GAME_TYPE), 4);
    const std::pair<PreferenceKey, const char*> refused[] = {
        {&Keys::GAME_TYPE, "5"},      {&Keys::GAME_TYPE, "x"},       {&Keys::TARGET_POINTS, "12.5"},
        {&Keys::CARD_SPEED, "0"},     {&Keys::CARD_SPEED, "nan"},    {&Keys::BIG_WEIS, "yes"},
        {&Keys::WEISEN, "2"},         {&Keys::MY_NAME, ""},          {&Keys::TRUMPF_FACTORS[0], "9"},
    };
    for (const auto& [key, text] : refused) {
        const std::string before = prefs.ValueText(key, "Gast");
        EXPECT_NE(prefs.SetFromText(key, text), std::nullopt) << NameOf(key) << "=" << text;
        EXPECT_EQ(prefs.ValueText(key, "Gast"), before) << NameOf(key);
    }
    EXPECT_NE(prefs.SetFromText(&Keys::MY_NAME, std::string(33, 'x')), std::nullopt);
}

TEST(PreferenceKeys, EachKeyOnceWithItsDefaultInsideItsRange) {
    std::set<std::string_view> names;
    for (const PreferenceKey& key : AllPreferenceKeys()) {
        EXPECT_TRUE(names.insert(NameOf(key)).second) << NameOf(key) << " is listed twice";
        // A default outside its own range would be reported on every read.
        Preferences prefs;
        EXPECT_EQ(prefs.SetFromText(key, DefaultText(key) == "defaultPlayerName" ? "Gast" : DefaultText(key)),
                  std::nullopt)
            << NameOf(key);
        EXPECT_TRUE(prefs.Problems().empty()) << NameOf(key);
    }
    for (const char* name : {"trumpfFactor1", "trumpfFactor7", "trustlevel2", "differenzler_16_high_score",
                             "UndoLastTick", "Targettype"})
        EXPECT_TRUE(FindPreferenceKey(name).has_value()) << name;
    for (const char* name : {"trumpfFactor0", "trumpfFactor8", "trustlevel3", "differenzler_10_high_score",
                             "TargetType"})
        EXPECT_FALSE(FindPreferenceKey(name).has_value()) << name;
    EXPECT_EQ(Keys::DifferenzlerHighScore(10), nullptr);
    EXPECT_EQ(Keys::TrumpfFactor(8), nullptr);
}

}  // namespace
}  // namespace varnok
