// Language tables: parsing, comments, line breaks, fallbacks, and the shipped tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/DataDir.h"
#include "platform/Debug.h"
#include "platform/Localisation.h"

namespace varnok {
namespace {

TEST(Localisation, ParsesCommentsBreaksAndReportsBadLines) {
    std::vector<std::string> problems;
    auto table = Localisation::ParseTable(
        "\xEF\xBB\xBF# comment\n\nkey1=Hello\\nWorld\r\n  key2 = spaced  \nno equals sign\n=value\nk=a=b\n",
        "t.txt", &problems);
    EXPECT_EQ(table.at("key1"), "Hello\nWorld");
    EXPECT_EQ(table.at("key2"), "spaced");
    EXPECT_EQ(table.at("k"), "a=b");
    EXPECT_EQ(table.size(), 3u);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "t.txt:5: not a \"key=value\" line, ignored");
}

TEST(Localisation, FallsBackToEnglishThenKey) {
    auto dir = std::filesystem::temp_directory_path() / ("varnok-lang-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "en.txt") << "a=A\nb=B\n";
    std::ofstream(dir / "de.txt") << "a=Ä\n";
    Localisation texts;
    texts.Load(1, dir);
    EXPECT_EQ(texts.Get("a"), "Ä");
    EXPECT_EQ(texts.Get("b"), "B");
    EXPECT_EQ(texts.Get("missing"), "missing");
    texts.Load(3, dir);  // no French table
    EXPECT_EQ(texts.Code(), "fr");
    EXPECT_EQ(texts.Get("a"), "A");
    ASSERT_EQ(texts.Problems().size(), 1u);
    EXPECT_NE(texts.Problems()[0].find("English is shown"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(Localisation, ShippedTablesHaveEveryTrumpName) {
    for (int language : {1, 2, 3}) {
        Localisation texts;
        texts.Load(language, ResourceDir() / "lang");
        EXPECT_TRUE(texts.Problems().empty()) << texts.Problems().front();
        for (int cardType : {0, 1})
            for (const char* mode : {"a", "b", "c", "d", "o", "u", "os", "us", "7", "8", "s"}) {
                std::string key = std::to_string(cardType) + "_color_" + mode;
                EXPECT_TRUE(texts.Has(key)) << texts.Code() << " " << key;
            }
    }
}

TEST(Localisation, LanguageSetting) {
    EXPECT_EQ(Localisation::LanguageCode(1), "de");
    EXPECT_EQ(Localisation::LanguageCode(2), "en");
    EXPECT_EQ(Localisation::LanguageCode(3), "fr");
}

TEST(Debug, SilentLoggingBuildsNothing) {
    Debug::SetEnabled(false);
    bool built = false;
    Log::D("AI", [&] {
        built = true;
        return std::string("x");
    });
    EXPECT_FALSE(built);
    Debug::SetEnabled(true);
    testing::internal::CaptureStderr();
    Log::D("AI", [&] {
        built = true;
        return std::string("chosen");
    });
    Debug::LogFormat("SetTrumpf: {}, {}", "a", 2);
    std::string out = testing::internal::GetCapturedStderr();
    Debug::SetEnabled(false);
    EXPECT_TRUE(built);
    EXPECT_NE(out.find("AI: chosen"), std::string::npos);
    EXPECT_NE(out.find("SetTrumpf: a, 2"), std::string::npos);
}

}  // namespace
}  // namespace varnok
