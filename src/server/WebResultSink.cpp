#include "server/WebResultSink.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace varnok::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Json = nlohmann::json;

std::optional<WebUrl> ParseWebUrl(const std::string& text) {
    static const std::string SCHEME = "http://";
    if (text.rfind(SCHEME, 0) != 0) return std::nullopt;
    const std::string rest = text.substr(SCHEME.size());
    const auto slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    std::string base = slash == std::string::npos ? "" : rest.substr(slash);
    while (!base.empty() && base.back() == '/') base.pop_back();
    const auto colon = authority.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= authority.size()) return std::nullopt;
    const std::string port = authority.substr(colon + 1);
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return WebUrl{authority.substr(0, colon), port, base};
}

bool IsLoopbackHost(const std::string& host) {
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, error);
    return !error && address.is_loopback();
}

std::optional<std::string> LoadServiceKey(const std::string& keyFile, std::string& error) {
    std::string key;
    if (!keyFile.empty()) {
        std::ifstream in(keyFile, std::ios::binary);
        if (!in) {
            error = "cannot read the service key file " + keyFile;
            return std::nullopt;
        }
        key.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!key.empty() && key.back() == '\n') key.pop_back();
        if (!key.empty() && key.back() == '\r') key.pop_back();
    } else if (const char* env = std::getenv("VARNOK_SERVICE_KEY")) {
        key = env;
    } else {
        error = "--web needs the service key (--service-key-file or VARNOK_SERVICE_KEY)";
        return std::nullopt;
    }
    if (key.size() < 32) {
        error = "the service key must be at least 32 bytes";
        return std::nullopt;
    }
    return key;
}

// ---------------------------------------------------------------------------------------------

WebLink::WebLink(WebLinkOptions o) : options(std::move(o)) {
    worker = std::thread([this] { Run(); });
}

WebLink::~WebLink() { Stop(); }

void WebLink::Stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

void WebLink::Log(const std::string& line) const {
    if (options.logLine) options.logLine(line);
    else std::cerr << "varnok-server: " << line << std::endl;
}

HttpAnswer WebLink::Send(const std::string& method, const std::string& target, const std::string& body,
                         const std::string& contentType) {
    // Asynchronous operations run for a bounded time: the blocking ones know no timeout.
    HttpAnswer answer;
    asio::io_context io;
    beast::tcp_stream stream(io);
    asio::ip::tcp::resolver resolver(io);
    beast::flat_buffer buffer;
    http::request<http::string_body> request(http::string_to_verb(method), options.url.base + target, 11);
    request.set(http::field::host, options.url.host);
    request.set(http::field::authorization, "Bearer " + options.serviceKey);
    if (!body.empty()) request.set(http::field::content_type, contentType);
    request.keep_alive(false);
    request.body() = body;
    request.prepare_payload();
    http::response_parser<http::string_body> parser;
    parser.body_limit(1024 * 1024);
    const auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options.timeoutSeconds));
    const auto fail = [&](const beast::error_code& ec) { answer.error = ec.message(); };
    resolver.async_resolve(options.url.host, options.url.port, [&](beast::error_code ec, auto results) {
        if (ec) return fail(ec);
        stream.expires_after(timeout);
        stream.async_connect(results, [&](beast::error_code ec, auto) {
            if (ec) return fail(ec);
            http::async_write(stream, request, [&](beast::error_code ec, std::size_t) {
                if (ec) return fail(ec);
                http::async_read(stream, buffer, parser, [&](beast::error_code ec, std::size_t) {
                    if (ec) return fail(ec);
                    answer.status = static_cast<int>(parser.get().result_int());
                    answer.body = std::move(parser.get().body());
                });
            });
        });
    });
    io.run_for(timeout + std::chrono::seconds(1));
    if (!io.stopped()) {
        answer.status = 0;
        answer.error = "no answer in time";
    }
    beast::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    return answer;
}

void WebLink::NoteAnswer(const HttpAnswer& answer, const std::string& what) {
    std::lock_guard lock(mutex);
    if (answer.status == 401) {
        if (!keyRefusedSaid)
            Log("the web service refused the service key (" + what + "); results stay in results.jsonl");
        keyRefusedSaid = true;
    } else if (answer.status == 0 || answer.status >= 500) {
        if (!unreachableSaid)
            Log("the web service cannot be reached (" + what + ": " +
                (answer.status ? "status " + std::to_string(answer.status) : answer.error) + "); trying on");
        unreachableSaid = true;
    } else if (answer.status == 200) {
        if (unreachableSaid) Log("the web service answers again");
        unreachableSaid = false;
    }
}

void WebLink::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || !jobs.empty(); });
            if (stopping) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}

namespace {
std::string FormEncode(const std::string& text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        }
    }
    return out;
}
}  // namespace

void WebLink::ReportRoom(std::int64_t pid, const std::string& room, int gameType) {
    std::lock_guard lock(mutex);
    if (jobs.size() >= options.queueLimit) return;  // an invitation is a courtesy, not a record
    jobs.push_back([this, pid, room, gameType] {
        const HttpAnswer a = Send("POST", "/api/server/rooms",
                                  "pid=" + std::to_string(pid) + "&room=" + FormEncode(room) +
                                      "&game_type=" + std::to_string(gameType),
                                  "application/x-www-form-urlencoded");
        NoteAnswer(a, "room");
        if (a.status != 200 && a.status != 0 && a.status != 401 && a.status < 500)
            Log("the web service refused the room \"" + room + "\": status " + std::to_string(a.status));
    });
    wake.notify_one();
}

void WebLink::LookUpTrust(std::int64_t pid, int variant, std::function<void(int)> done) {
    std::unique_lock lock(mutex);
    if (jobs.size() >= options.queueLimit) {
        lock.unlock();
        done(100);
        return;
    }
    jobs.push_back([this, pid, variant, done = std::move(done)] {
        const HttpAnswer a = Send("GET", "/api/server/trust?pid=" + std::to_string(pid) + "&gameType=" +
                                             std::to_string(variant), "", "");
        NoteAnswer(a, "trust");
        int trust = 100;
        if (a.status == 200) {
            const Json body = Json::parse(a.body, nullptr, false);
            if (body.is_object() && body.contains("trust") && body["trust"].is_number_integer()) {
                const auto t = body["trust"].get<std::int64_t>();
                if (t >= 0 && t <= 100) trust = static_cast<int>(t);
            }
        }
        done(trust);
    });
    wake.notify_one();
}

// ---------------------------------------------------------------------------------------------

std::optional<Json> ServiceResult(const Json& line) {
    if (!line.is_object() || !line.contains("gameId") || !line["gameId"].is_string()) return std::nullopt;
    const std::string variant = line.value("variant", std::string());
    int v = 0;
    if (variant == "Coiffeur") v = 5;
    else if (variant == "Differenzler") v = 6;
    else if (variant != "Schieber") return std::nullopt;
    const Json& seats = line.contains("seats") ? line["seats"] : Json();
    const Json& people = line.contains("people") ? line["people"] : Json();
    const bool bySeat = line.contains("seatDifferences");
    const Json& points = bySeat ? line["seatDifferences"] : line.value("teamPoints", Json());
    if (!seats.is_array() || seats.size() != 4 || !points.is_array() || points.size() != (bySeat ? 4u : 2u))
        return std::nullopt;
    for (const auto& p : points)
        if (!p.is_number_integer()) return std::nullopt;
    std::set<int> left;
    if (line.contains("left") && line["left"].is_array())
        for (const auto& l : line["left"])
            if (l.is_object() && l.value("seat", -1) >= 0 && l.value("seat", -1) < 4) left.insert(l["seat"].get<int>());
    const int lowest = bySeat ? std::min({points[0].get<int>(), points[1].get<int>(), points[2].get<int>(),
                                          points[3].get<int>()})
                              : 0;
    const int winnerTeam = line.value("winnerTeam", 0);
    Json out;
    out["gameId"] = line["gameId"];
    out["variant"] = v;
    out["gameType"] = line.value("gameType", 0);
    out["rounds"] = line.value("rounds", 0);
    Json outSeats = Json::array();
    Json outLeft = Json::array();
    for (int k = 0; k < 4; ++k) {
        Json s;
        s["seat"] = k;
        std::int64_t pid = 0;
        std::string name = seats[k].value("name", std::string());
        if (people.is_array() && people.size() == 4 && people[k].is_object() && people[k].value("pid", 0LL) > 0) {
            pid = people[k]["pid"].get<std::int64_t>();
            name = people[k].value("name", name);
        } else if (left.count(k)) {
            // The seat ended with the computer; the person who left it is the one counted.
            for (const auto& l : line["left"])
                if (l.value("seat", -1) == k) {
                    pid = l.value("pid", 0LL);
                    name = l.value("name", name);
                }
        }
        if (left.count(k) && pid > 0) outLeft.push_back(k);
        if (name.size() > 64) name.resize(64);
        s["pid"] = pid;
        s["name"] = name;
        if (bySeat) {
            s["points"] = points[k];
            s["winner"] = points[k].get<int>() == lowest;
        } else {
            s["points"] = points[k % 2];
            s["winner"] = winnerTeam == k % 2 + 1;
        }
        outSeats.push_back(std::move(s));
    }
    // A player sits once: the service refuses a game that names someone twice.
    std::set<std::int64_t> seen;
    for (auto& s : outSeats) {
        const auto pid = s["pid"].get<std::int64_t>();
        if (pid > 0 && !seen.insert(pid).second) s["pid"] = 0;
    }
    out["seats"] = std::move(outSeats);
    out["left"] = std::move(outLeft);
    return out;
}

WebResultSink::WebResultSink(std::shared_ptr<JsonLinesResultSink> f, std::shared_ptr<WebLink> l, std::string p)
    : file(std::move(f)), link(std::move(l)), postedPath(std::move(p)) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    boot = std::to_string(now);
    {
        std::ifstream in(postedPath);
        std::string id;
        while (std::getline(in, id))
            if (!id.empty()) posted.insert(id);
    }
    {
        std::lock_guard lock(mutex);
        CatchUp();
    }
    worker = std::thread([this] { Run(); });
}

WebResultSink::~WebResultSink() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void WebResultSink::CatchUp() {
    queue.clear();
    overflowed = false;
    std::ifstream in(file->Path());
    std::string text;
    std::set<std::string> queued;
    while (std::getline(in, text)) {
        const Json line = Json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object() || !line.contains("gameId") || !line["gameId"].is_string()) continue;
        const std::string id = line["gameId"];
        if (posted.count(id) || !queued.insert(id).second) continue;
        if (queue.size() >= link->Options().queueLimit) {
            overflowed = true;  // the rest waits in the file for the next catch-up
            break;
        }
        queue.push_back(line);
    }
}

bool WebResultSink::Record(const Json& outcome) {
    Json line = outcome;
    if (!line.contains("gameId")) {
        std::string node;
        for (char c : link->Options().node)
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') node.push_back(c);
        if (node.size() > 20) node.resize(20);
        if (node.empty()) node = "node";
        line["gameId"] = node + "-" + boot + "-r" + std::to_string(line.value("roomId", 0)) + "-" +
                         std::to_string(line.value("game", 0));
    }
    // The file first: it stays the record whatever the service does.
    const bool kept = file->Record(line);
    {
        std::lock_guard lock(mutex);
        if (queue.size() >= link->Options().queueLimit) {
            if (kept) overflowed = true;
        } else {
            queue.push_back(std::move(line));
        }
    }
    wake.notify_one();
    return kept;
}

bool WebResultSink::Post(const Json& line) {
    const auto body = ServiceResult(line);
    if (!body) return true;  // nothing the service could take
    const HttpAnswer a = link->Send("POST", "/api/server/results", body->dump(), "application/json");
    link->NoteAnswer(a, "result " + line["gameId"].get<std::string>());
    if (a.status == 200) return true;
    if (a.status == 400 || a.status == 413) {
        // The service will never take it; the file keeps it for a person to look at.
        link->Log("the web service refused the result " + line["gameId"].get<std::string>() + ": " + a.body);
        return true;
    }
    return false;
}

void WebResultSink::MarkPosted(const std::string& gameId) {
    posted.insert(gameId);
    const int fd = ::open(postedPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        link->Log("cannot open " + postedPath + ": " + std::strerror(errno));
        return;
    }
    const std::string text = gameId + "\n";
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        link->Log("cannot write " + postedPath + ": " + std::strerror(errno));
    ::fsync(fd);
    ::close(fd);
}

void WebResultSink::Run() {
    double pause = link->Options().retryMinSeconds;
    std::unique_lock lock(mutex);
    for (;;) {
        if (queue.empty() && overflowed) CatchUp();
        if (queue.empty()) {
            busy = false;
            idle.notify_all();
        }
        wake.wait(lock, [&] { return stopping || !queue.empty() || overflowed; });
        if (stopping) return;
        if (queue.empty()) continue;
        busy = true;
        Json line = queue.front();
        const std::string id = line["gameId"];
        if (posted.count(id)) {
            queue.pop_front();
            continue;
        }
        lock.unlock();
        const bool done = Post(line);
        lock.lock();
        if (done) {
            MarkPosted(id);
            if (!queue.empty() && queue.front()["gameId"] == id) queue.pop_front();
            pause = link->Options().retryMinSeconds;
            continue;
        }
        // The service is down or refuses the key: wait, longer each time, then try again.
        const auto wait = std::chrono::duration<double>(pause);
        wake.wait_for(lock, wait, [&] { return stopping; });
        if (stopping) return;
        pause = std::min(pause * 2, link->Options().retryMaxSeconds);
    }
}

bool WebResultSink::WaitUntilPosted(double seconds) {
    std::unique_lock lock(mutex);
    return idle.wait_for(lock, std::chrono::duration<double>(seconds),
                         [&] { return queue.empty() && !overflowed && !busy; });
}

}  // namespace varnok::server
