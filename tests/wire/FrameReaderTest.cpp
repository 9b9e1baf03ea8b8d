// The frame reader of a game connection: whole frames out of any split of the stream, and bad
// frames refused as soon as the bytes show them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wire/FrameReader.h"

namespace varnok {
namespace {

std::vector<std::uint8_t> Frame(const MyNetworkMessage& message) {
    std::string out;
    EXPECT_TRUE(FrameReader::AppendFrame(out, message));
    return {out.begin(), out.end()};
}

std::vector<std::uint8_t> Header(unsigned length, unsigned id) {
    return {static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
}

TEST(FrameReaderTest, TheHeaderCarriesLengthAndId1000) {
    const auto frame = Frame({52, "a06,1", 1});
    ASSERT_GE(frame.size(), 4u);
    EXPECT_EQ(frame[0] | (frame[1] << 8), static_cast<int>(frame.size() - 4));
    EXPECT_EQ(frame[2] | (frame[3] << 8), 1000);
}

TEST(FrameReaderTest, AnySplitOfTheStreamGivesTheSameMessages) {
    const std::vector<MyNetworkMessage> sent = {
        {0, "a06,a07,a08,a09,a10,a20,a30,a40,a50,0,1", 0}, {63, "", 0}, {58, std::string(3000, 'n'), 3}};
    std::vector<std::uint8_t> stream;
    for (const auto& message : sent) {
        const auto frame = Frame(message);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    for (std::size_t piece : {1u, 3u, 4u, 5u, 64u, 100000u}) {
        SCOPED_TRACE(piece);
        FrameReader reader;
        std::vector<MyNetworkMessage> got;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            const std::size_t take = std::min(piece, stream.size() - at);
            ASSERT_TRUE(reader.Feed(std::span(stream).subspan(at, take), got));
        }
        EXPECT_EQ(got, sent);
        EXPECT_FALSE(reader.InsideFrame());
        EXPECT_TRUE(reader.Finish());
    }
}

TEST(FrameReaderTest, AMessageIsDeliveredOnlyWithItsLastByte) {
    const auto frame = Frame({1, "b06,2", 0});
    FrameReader reader;
    std::vector<MyNetworkMessage> got;
    ASSERT_TRUE(reader.Feed(std::span(frame).first(frame.size() - 1), got));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(reader.InsideFrame());
    ASSERT_TRUE(reader.Feed(std::span(frame).last(1), got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, "b06,2");
}

TEST(FrameReaderTest, BadFramesAreRefusedAsSoonAsTheHeaderShowsThem) {
    struct Bad {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> badBody = Header(4, 1000);
    for (int b : {52, 9, 0, int('x')}) badBody.push_back(static_cast<std::uint8_t>(b));  // the count says 9, one follows
    const std::vector<Bad> cases = {
        {"too long, no body sent", Header(40000, 1000)},
        {"just past the longest body", Header(FrameReader::MAX_BODY_BYTES + 1, 1000)},
        {"another message id", Header(4, 999)},
        {"no body", Header(0, 1000)},
        {"body that is not a message", badBody},
    };
    for (const auto& c : cases) {
        FrameReader reader;
        std::vector<MyNetworkMessage> got;
        EXPECT_FALSE(reader.Feed(c.bytes, got)) << c.what;
        EXPECT_TRUE(reader.Refused()) << c.what;
        EXPECT_FALSE(reader.Error().empty()) << c.what;
        EXPECT_TRUE(got.empty()) << c.what;
        // A refused stream stays refused: good frames after it are not read.
        EXPECT_FALSE(reader.Feed(Frame({55, "", 1}), got)) << c.what;
        EXPECT_TRUE(got.empty()) << c.what;
    }
}

TEST(FrameReaderTest, MessagesBeforeABadFrameAreKept) {
    auto stream = Frame({54, "", 2});
    const auto bad = Header(4, 7);
    stream.insert(stream.end(), bad.begin(), bad.end());
    FrameReader reader;
    std::vector<MyNetworkMessage> got;
    EXPECT_FALSE(reader.Feed(stream, got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].messageType, 54);
}

TEST(FrameReaderTest, AStreamEndingInsideAFrameIsTruncated) {
    const auto frame = Frame({52, "a06,1", 1});
    for (std::size_t cut : {1u, 4u, 6u}) {
        FrameReader reader;
        std::vector<MyNetworkMessage> got;
        ASSERT_TRUE(reader.Feed(std::span(frame).first(cut), got));
        EXPECT_FALSE(reader.Finish()) << cut;
        EXPECT_NE(reader.Error().find("into a frame"), std::string::npos);
    }
}

TEST(FrameReaderTest, TheLongestTextStillFrames) {
    std::string out;
    EXPECT_TRUE(FrameReader::AppendFrame(out, {26, std::string(32767, 'c'), 0}));
    EXPECT_LE(out.size() - FrameReader::HEADER_BYTES, FrameReader::MAX_BODY_BYTES);
    std::string none;
    EXPECT_FALSE(FrameReader::AppendFrame(none, {26, std::string(32768, 'c'), 0}));
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace varnok
