// The one GET the game makes: its size limit, status check and time limit, against a server
// on the loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "LoopbackHttpServer.h"
#include "http/HttpGet.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;

constexpr std::size_t LIMIT = 1000;

TEST(HttpGetTest, ABodyUpToTheLimitArrivesWholeAndOneByteMoreIsRefused) {
    struct Case {
        std::size_t size;
        bool declared;  // a Content-Length, or only the closed connection tells the end
        bool ok;
    };
    const Case cases[] = {
        {0, true, true},        {LIMIT, true, true},   {LIMIT + 1, true, false},   {40 * LIMIT, true, false},
        {LIMIT, false, true},   {LIMIT + 1, false, false}, {40 * LIMIT, false, false},
    };
    for (const Case& c : cases) {
        std::string body(c.size, 'x');
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
        LoopbackHttpServer server(LoopbackHttpServer::Answer("200 OK", body, c.declared));
        const HttpAnswer answer = HttpGet(server.Url(), 5s, LIMIT);
        const std::string label = std::to_string(c.size) + (c.declared ? " declared" : " undeclared");
        EXPECT_EQ(answer.ok, c.ok) << label << ": " << answer.problem;
        if (c.ok) {
            EXPECT_EQ(answer.body, body) << label;
            EXPECT_TRUE(answer.problem.empty()) << label;
        } else {
            EXPECT_TRUE(answer.body.empty()) << label;
            EXPECT_NE(answer.problem.find("longer than 1000 bytes"), std::string::npos) << label << ": " << answer.problem;
        }
    }
}

TEST(HttpGetTest, OnlyASuccessStatusCounts) {
    const std::pair<const char*, bool> cases[] = {
        {"200 OK", true},          {"204 No Content", true},        {"404 Not Found", false},
        {"500 Internal Server Error", false}, {"302 Found", false},  // no Location to follow
        {"100 Continue", false},
    };
    for (const auto& [status, ok] : cases) {
        LoopbackHttpServer server(LoopbackHttpServer::Answer(status, ok ? "" : "{}"));
        const HttpAnswer answer = HttpGet(server.Url(), 2s, LIMIT);
        EXPECT_EQ(answer.ok, ok) << status << ": " << answer.problem;
        if (!ok) EXPECT_FALSE(answer.problem.empty()) << status;
    }
    LoopbackHttpServer notFound(LoopbackHttpServer::Answer("404 Not Found", "{}"));
    EXPECT_EQ(HttpGet(notFound.Url(), 2s, LIMIT).problem, "the server answered with status 404");
}

TEST(HttpGetTest, WhatIsNotHttpIsNotFetched) {
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "no url at all"}) {
        const HttpAnswer answer = HttpGet(url, 1s, LIMIT);
        EXPECT_FALSE(answer.ok) << url;
        EXPECT_TRUE(answer.body.empty()) << url;
        EXPECT_FALSE(answer.problem.empty()) << url;
    }
}

TEST(HttpGetTest, ASilentServerIsLeftAtTheTimeLimit) {
    LoopbackHttpServer silent("");
    const auto start = std::chrono::steady_clock::now();
    const HttpAnswer answer = HttpGet(silent.Url(), 300ms, LIMIT);
    EXPECT_FALSE(answer.ok);
    EXPECT_FALSE(answer.problem.empty());
    // Far beyond the limit would mean it is not applied; the bound is loose for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace varnok
