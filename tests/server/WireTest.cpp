#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/Wire.h"

namespace varnok::wire {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

Value Sample() {
    Value v = Value::MakeObject();
    v.Set("op", 8);
    v.Set("cmd", "CLIENT_CARD");
    v.Set("flag", true);
    v.Set("neg", static_cast<std::int64_t>(-5));
    Value params = Value::MakeObject();
    params.Set("message", "52,3,0");
    v.Set("params", params);
    v.Set("list", Value::MakeList({Value(1), Value("x"), Value()}));
    return v;
}

TEST(Wire, RoundTripsEveryTypeAcrossAnySplit) {
    std::string frames;
    ASSERT_TRUE(AppendFrame(Sample(), frames, 1024));
    ASSERT_TRUE(AppendFrame(Sample(), frames, 1024));
    const auto bytes = Bytes(frames);
    // Byte by byte and in one piece give the same two values.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, bytes.size()}) {
        FrameReader reader;
        std::vector<Value> out;
        for (std::size_t at = 0; at < bytes.size(); at += chunk)
            ASSERT_TRUE(reader.Feed(std::span(bytes).subspan(at, std::min(chunk, bytes.size() - at)), out));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0], Sample());
        EXPECT_EQ(out[1].ObjectAt("params")->String("message"), "52,3,0");
        EXPECT_EQ(out[1].Int("neg"), -5);
        EXPECT_FALSE(reader.InsideFrame());
    }
}

TEST(Wire, HalfAFrameWaitsWithoutReadingPastIt) {
    std::string frame;
    ASSERT_TRUE(AppendFrame(Sample(), frame, 1024));
    const auto bytes = Bytes(frame.substr(0, frame.size() - 1));
    FrameReader reader;
    std::vector<Value> out;
    EXPECT_TRUE(reader.Feed(bytes, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(reader.InsideFrame());
}

Value Nested(int depth) {
    Value v = Value(1);
    for (int i = 0; i < depth; ++i) {
        Value o = Value::MakeObject();
        o.Set("k", v);
        v = o;
    }
    return v;
}

struct BadCase {
    const char* what;
    std::string bytes;
    const char* error;
};

std::string Header(std::uint8_t version, std::uint32_t length) {
    std::string h(1, static_cast<char>(version));
    for (int i = 3; i >= 0; --i) h.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
    return h;
}

TEST(Wire, RefusesBadFramesAtTheFirstAndForGood) {
    std::string deep;
    AppendFrame(Nested(12), deep, 1 << 20);
    Value many = Value::MakeList();
    for (int i = 0; i < 3000; ++i) many.AsList().push_back(Value());
    std::string tooMany;
    AppendFrame(many, tooMany, 1 << 20);
    const std::vector<BadCase> cases = {
        {"version", Header(2, 1) + std::string(1, '\0'), "version 2"},
        {"oversized", Header(1, 1 << 20), "1048576 bytes"},
        {"empty", Header(1, 0), "empty frame"},
        {"unknown type", Header(1, 1) + "\x09", "unknown value type"},
        {"string past the end", Header(1, 5) + std::string("\x03\x00\x00\x00\x09", 5), "longer than the frame"},
        {"object count past the end", Header(1, 5) + std::string("\x04\xff\xff\xff\xff", 5), "more entries"},
        {"bytes after the value", Header(1, 2) + std::string("\x00\x00", 2), "after the body"},
        {"bad boolean", Header(1, 2) + std::string("\x02\x07", 2), "boolean of 7"},
        {"too deep", deep, "deeper than 8"},
        {"too many values", tooMany, "more than 2048 values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameReader reader;
        std::vector<Value> out;
        EXPECT_FALSE(reader.Feed(Bytes(c.bytes), out));
        EXPECT_TRUE(out.empty());
        EXPECT_NE(reader.Error().find(c.error), std::string::npos) << reader.Error();
        // A good frame after a refusal is refused as well.
        std::string good;
        AppendFrame(Value(1), good, 64);
        EXPECT_FALSE(reader.Feed(Bytes(good), out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(Wire, TheWriterRefusesABodyOverItsLimit) {
    std::string out = "kept";
    EXPECT_FALSE(AppendFrame(Value(std::string(100, 'x')), out, 50));
    EXPECT_EQ(out, "kept");
}

}  // namespace
}  // namespace varnok::wire
