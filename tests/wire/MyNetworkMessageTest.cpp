// The transport message body: packed integers, counted texts, and what a reader refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wire/MyNetworkMessage.h"

namespace varnok {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string Packed(std::uint32_t value) {
    std::string out;
    WritePackedUInt32(out, value);
    return out;
}

struct PackedCase {
    std::uint32_t value;
    std::vector<std::uint8_t> bytes;
};

TEST(PackedUInt32Test, EveryFormAtItsEdges) {
    const std::vector<PackedCase> cases = {
        {0, {0}},
        {240, {240}},
        {241, {241, 1}},
        {300, {241, 60}},
        {2287, {248, 255}},
        {2288, {249, 0, 0}},
        {67823, {249, 255, 255}},
        {67824, {250, 0xF0, 0x08, 0x01}},
        {16777215, {250, 255, 255, 255}},
        {16777216, {251, 0, 0, 0, 1}},
        {0xFFFFFFFFu, {251, 255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Bytes(Packed(c.value)), c.bytes);
        std::size_t offset = 0;
        auto read = ReadPackedUInt32(c.bytes, offset);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.value);
        EXPECT_EQ(offset, c.bytes.size());
        // Any shorter prefix is cut off, and the offset stays put.
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
            std::vector<std::uint8_t> prefix(c.bytes.begin(), c.bytes.begin() + cut);
            std::size_t at = 0;
            EXPECT_FALSE(ReadPackedUInt32(prefix, at).has_value()) << "cut at " << cut;
            EXPECT_EQ(at, 0u);
        }
    }
}

TEST(PackedUInt32Test, LeadBytesPastTheFormsAreRefused) {
    for (std::uint8_t lead : {252, 253, 254, 255}) {
        const std::vector<std::uint8_t> bytes = {lead, 1, 2, 3, 4, 5, 6, 7, 8};
        std::size_t offset = 0;
        EXPECT_FALSE(ReadPackedUInt32(bytes, offset).has_value()) << int(lead);
    }
}

TEST(MyNetworkMessageTest, FieldsInOrderWithALittleEndianCount) {
    const MyNetworkMessage message{300, "a06,1", 1};
    std::string body;
    ASSERT_TRUE(message.Serialize(body));
    EXPECT_EQ(Bytes(body), (std::vector<std::uint8_t>{241, 60, 5, 0, 'a', '0', '6', ',', '1', 1}));
    EXPECT_EQ(MyNetworkMessage::Deserialize(Bytes(body)), message);
}

TEST(MyNetworkMessageTest, AnEmptyTextIsCountZero) {
    std::string body;
    ASSERT_TRUE((MyNetworkMessage{64, "", 3}.Serialize(body)));
    EXPECT_EQ(Bytes(body), (std::vector<std::uint8_t>{64, 0, 0, 3}));
}

TEST(MyNetworkMessageTest, TextLengthLimit) {
    std::string body;
    MyNetworkMessage longest{58, std::string(32767, 'x'), 2};
    ASSERT_TRUE(longest.Serialize(body));
    EXPECT_EQ(MyNetworkMessage::Deserialize(Bytes(body)), longest);
    for (std::size_t size : {32768u, 40000u}) {
        std::string out = "kept";
        EXPECT_FALSE((MyNetworkMessage{58, std::string(size, 'x'), 2}.Serialize(out))) << size;
        EXPECT_EQ(out, "kept");
    }
    std::string out;
    EXPECT_FALSE((MyNetworkMessage{-1, "", 0}.Serialize(out)));
    EXPECT_FALSE((MyNetworkMessage{1, "", -1}.Serialize(out)));
    EXPECT_TRUE(out.empty());
}

TEST(MyNetworkMessageTest, MultiByteTextsTravelAsTheirBytes) {
    const MyNetworkMessage message{58, "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x83\x8F", 1};
    std::string body;
    ASSERT_TRUE(message.Serialize(body));
    EXPECT_EQ(static_cast<unsigned char>(body[1]), message.message.size());
    EXPECT_EQ(MyNetworkMessage::Deserialize(Bytes(body)), message);
}

TEST(MyNetworkMessageTest, BadBodiesAreRefusedWithAReason) {
    struct Bad {
        const char* what;
        std::vector<std::uint8_t> body;
    };
    const std::vector<Bad> cases = {
        {"empty", {}},
        {"count cut off", {52, 5}},
        {"text cut off", {52, 5, 0, 'a', '0'}},
        {"player cut off", {52, 1, 0, 'x'}},
        {"player badly packed", {52, 1, 0, 'x', 249, 1}},
        {"a byte after the end", {52, 1, 0, 'x', 1, 0}},
        {"count too large", {52, 0x00, 0x80, 0}},
        {"type past int", {251, 0, 0, 0, 0x80, 0, 0, 0}},
        {"overlong UTF-8", {58, 2, 0, 0xC0, 0x80, 1}},
        {"surrogate", {58, 3, 0, 0xED, 0xA0, 0x80, 1}},
        {"past U+10FFFF", {58, 4, 0, 0xF4, 0x90, 0x80, 0x80, 1}},
        {"stray continuation", {58, 1, 0, 0x80, 1}},
        {"lead byte cut", {58, 1, 0, 0xE2, 1}},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(MyNetworkMessage::Deserialize(c.body, &why).has_value()) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

}  // namespace
}  // namespace varnok
