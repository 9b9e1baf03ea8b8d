// The game server's link to the web service: finished games (kept in results.jsonl first and
// posted after), rooms of signed-in players, and the players' trust levels.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "server/ResultSink.h"

namespace varnok::server {

struct WebUrl {
    std::string host, port;
    std::string base;  // path prefix without the trailing slash
};
// "http://HOST:PORT[/prefix]"; nothing for anything else.
std::optional<WebUrl> ParseWebUrl(const std::string& text);
// The link speaks plain HTTP with the service key in a header, so the service must be on this
// machine: the key never crosses a network in the clear.
bool IsLoopbackHost(const std::string& host);

// The service key from a key file (one trailing line end dropped) or VARNOK_SERVICE_KEY, at least
// 32 bytes; nothing and `error` when it cannot be had.
std::optional<std::string> LoadServiceKey(const std::string& keyFile, std::string& error);

struct HttpAnswer {
    int status = 0;     // 0: no answer (`error` says why)
    std::string body;
    std::string error;
};

struct WebLinkOptions {
    WebUrl url;
    std::string serviceKey;  // never logged
    std::string node = "node1";  // this server's name in the game ids
    double timeoutSeconds = 5;
    double retryMinSeconds = 0.5;
    double retryMaxSeconds = 30;
    std::size_t queueLimit = 1024;
    std::function<void(const std::string&)> logLine;  // none: stderr
};

// The small requests (rooms, trust) on a worker thread of their own, so a slow service never
// holds up a room; a refused service key is said once.
class WebLink {
public:
    explicit WebLink(WebLinkOptions options);
    ~WebLink();
    // Ends the worker; what it had not done is dropped (`done` is not called). Send still works.
    void Stop();
    WebLink(const WebLink&) = delete;
    WebLink& operator=(const WebLink&) = delete;

    const WebLinkOptions& Options() const { return options; }
    // Blocking, bounded by the timeout; for the workers.
    HttpAnswer Send(const std::string& method, const std::string& target, const std::string& body,
                    const std::string& contentType);
    void Log(const std::string& line) const;
    // Said once per process: the key is never part of it.
    void NoteAnswer(const HttpAnswer& answer, const std::string& what);

    // The room's game_type lets an invited player open the right table for it.
    void ReportRoom(std::int64_t pid, const std::string& room, int gameType = 0);
    // `done` gets the player's trust level for the variant (0, 5, 6); 100 when the service cannot say.
    void LookUpTrust(std::int64_t pid, int variant, std::function<void(int)> done);

private:
    void Run();
    WebLinkOptions options;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    bool keyRefusedSaid = false;
    bool unreachableSaid = false;
    std::thread worker;
};

// The service's result body for one results.jsonl line; nothing when the line is not a
// finished game of this server (an older line without a game id, say).
std::optional<nlohmann::json> ServiceResult(const nlohmann::json& line);

// Every game goes to the file first (the record), then to the service from a bounded queue on a
// worker thread; a failed post is retried with a growing pause. Game ids that the service took
// are appended to `posted` (one per line), so a restart posts what is in the file and not there.
class WebResultSink : public ResultSink {
public:
    WebResultSink(std::shared_ptr<JsonLinesResultSink> file, std::shared_ptr<WebLink> link, std::string postedPath);
    ~WebResultSink() override;
    bool Record(const nlohmann::json& outcome) override;
    // Waits until nothing is left to post (tests and a clean stop); false when time ran out.
    bool WaitUntilPosted(double seconds);

private:
    void Run();
    void CatchUp();  // under mutex: queue what the file holds and the service has not taken
    bool Post(const nlohmann::json& body);
    void MarkPosted(const std::string& gameId);

    std::shared_ptr<JsonLinesResultSink> file;
    std::shared_ptr<WebLink> link;
    std::string postedPath;
    std::string boot;  // part of every game id: room and game numbers start anew with the process
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<nlohmann::json> queue;
    std::set<std::string> posted;
    bool overflowed = false;
    bool busy = false;
    bool stopping = false;
    std::thread worker;
};

}  // namespace varnok::server
