// Requests on the worker's thread, answers only on the caller's, and form posts as sent.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LoopbackHttpServer.h"
#include "http/HttpWorker.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;

TEST(HttpWorkerTest, AnswersArriveInOrderOnlyInsidePollOnTheCallersThread) {
    LoopbackHttpServer ok(LoopbackHttpServer::Answer("200 OK", "fine"));
    LoopbackHttpServer refused(LoopbackHttpServer::Answer("409 Conflict", R"({"error":"taken"})"));
    HttpWorker worker;
    std::vector<std::string> seen;
    const auto caller = std::this_thread::get_id();
    for (const auto* server : {&ok, &refused, &ok}) {
        HttpRequest request;
        request.url = server->Url("/x");
        request.form = FormFields{{"a", "1"}};
        worker.Submit(request, [&](const HttpAnswer& answer) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            seen.push_back(std::to_string(answer.status) + " " + answer.body);
        });
    }
    EXPECT_EQ(worker.Pending(), 3);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(seen.empty());  // nothing runs behind the frame loop's back
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (worker.Pending() > 0 && std::chrono::steady_clock::now() < end) {
        worker.Poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"200 fine", R"(409 {"error":"taken"})", "200 fine"}));
}

TEST(HttpWorkerTest, EndingTheWorkerCancelsAStalledTransferAndReportsNothing) {
    LoopbackHttpServer silent("");
    bool called = false;
    const auto start = std::chrono::steady_clock::now();
    {
        HttpWorker worker;
        HttpRequest request;
        request.url = silent.Url("/slow");
        request.timeout = 60s;
        worker.Submit(request, [&](const HttpAnswer&) { called = true; });
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_FALSE(called);
    // Far from the request's own minute: the transfer was stopped, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST(HttpWorkerTest, FormFieldsAreEscapedWholly) {
    EXPECT_EQ(FormEncode({{"name", "Anna Maria"}, {"pass", "a&b=c+d%"}, {"empty", ""}}),
              "name=Anna%20Maria&pass=a%26b%3Dc%2Bd%25&empty=");
    EXPECT_EQ(FormEncode({{"ü", "ö-_.~"}}), "%C3%BC=%C3%B6-_.~");
    EXPECT_EQ(FormEncode({}), "");
}

}  // namespace
}  // namespace varnok
