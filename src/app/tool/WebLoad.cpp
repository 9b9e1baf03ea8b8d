// varnok-tool web-load: many clients against a running varnok-web, one JSON line of figures.
#include <algorithm>
#include <cmath>
#include <memory>
#include <atomic>
#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/tool/Subcommands.h"
#include "web/HttpClient.h"
#include "web/Readers.h"

namespace varnok::tool {
namespace {

constexpr const char* USAGE =
    "web-load --url URL [--clients C] [--seconds S] [--mix reads|posts|mixed|register]  "
    "(the service with its rate limits off: --rate-per-address 0 --rate-per-account 0 --rate-sign-in 0)";

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool web-load: " << message << "\n";
    return 2;
}

struct Player {
    std::int64_t pid = 0;
    std::string token;
};

int RunWebLoad(int argc, char** argv) {
    std::string url;
    unsigned clients = 64;
    unsigned seconds = 10;
    std::string mix = "mixed";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return Refuse(std::string(arg) + " needs a value; usage: " + USAGE);
        const std::string value = argv[++i];
        if (arg == "--url") url = value;
        else if (arg == "--clients") {
            if (!ParseNumber(value, clients) || clients < 1 || clients > 1024) return Refuse("--clients takes 1 to 1024");
        } else if (arg == "--seconds") {
            if (!ParseNumber(value, seconds) || seconds < 1 || seconds > 3600) return Refuse("--seconds takes 1 to 3600");
        } else if (arg == "--mix") {
            if (value != "reads" && value != "posts" && value != "mixed" && value != "register")
                return Refuse("--mix takes reads, posts, mixed or register");
            mix = value;
        } else
            return Refuse("unknown option " + std::string(arg) + "; usage: " + USAGE);
    }
    const auto where = web::ParseUrl(url);
    if (!where) return Refuse("--url takes http://HOST:PORT");

    // One account per client, made before the clock starts (except when registering is measured).
    const std::string run = std::to_string(std::random_device{}()) + std::to_string(
        std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
    std::vector<Player> players(clients);
    std::atomic<bool> setupFailed{false};
    std::string setupError;
    const auto account = [&](web::HttpClient& client, const std::string& name, Player& out) {
        const auto r = client.Send("POST", where->base + "/api/register",
                                   "name=" + name + "&email=" + name + "%40load.invalid&password=load-password-" + name);
        if (r.status != 201) return false;
        const auto j = nlohmann::json::parse(r.body, nullptr, false);
        if (!j.is_object() || !j.contains("pid") || !j.contains("token")) return false;
        out.pid = j["pid"].get<std::int64_t>();
        out.token = j["token"].get<std::string>();
        return true;
    };
    if (mix != "register") {
        std::vector<std::thread> makers;
        for (unsigned t = 0; t < std::min(clients, 16u); ++t)
            makers.emplace_back([&, t] {
                try {
                    web::HttpClient client(where->host, where->port);
                    for (unsigned c = t; c < clients; c += std::min(clients, 16u))
                        if (!account(client, "L" + run + "c" + std::to_string(c), players[c])) setupFailed = true;
                } catch (const std::exception&) {
                    setupFailed = true;
                }
            });
        for (auto& m : makers) m.join();
        if (setupFailed) return Refuse("cannot register the load accounts at " + url + " (is it running, rate limits off?)");
    }

    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> latencies(clients);
    std::vector<std::uint64_t> errors(clients, 0);
    std::vector<std::thread> threads;
    const auto started = std::chrono::steady_clock::now();
    for (unsigned c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            std::uint64_t n = 0;
            std::unique_ptr<web::HttpClient> client;
            const Player& p = players[c];
            const std::string auth = "Bearer " + p.token;
            const std::string pid = std::to_string(p.pid);
            while (!stop) {
                const bool post = mix == "posts" || (mix == "mixed" && n % 2 == 1);
                const auto begin = std::chrono::steady_clock::now();
                bool ok = false;
                try {
                    if (!client) client = std::make_unique<web::HttpClient>(where->host, where->port);
                    web::Response r;
                    if (mix == "register") {
                        Player fresh;
                        ok = account(*client, "R" + run + "c" + std::to_string(c) + "n" + std::to_string(n), fresh);
                    } else if (post) {
                        r = client->Send("POST", where->base + "/android/rating.php",
                                         "pid=" + pid + "&won=1&lost=0&gametype=0&year=2027&month=1&build=800083&key=L" +
                                             std::to_string(n),
                                         "application/x-www-form-urlencoded", auth);
                        ok = r.status == 200;
                    } else {
                        r = client->Send("POST", where->base + "/android/getuserinfo.php",
                                         "pid=" + pid + "&year=0&month=0&gameType=0&mpType=0",
                                         "application/x-www-form-urlencoded", auth);
                        ok = r.status == 200;
                    }
                } catch (const std::exception&) {
                    client.reset();
                }
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
                if (ok) latencies[c].push_back(ms);
                else ++errors[c];
                ++n;
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::vector<double> all;
    std::uint64_t failed = 0;
    for (unsigned c = 0; c < clients; ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        failed += errors[c];
    }
    std::sort(all.begin(), all.end());
    const auto at = [&](double q) {
        return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(q * all.size()))];
    };
    const auto round = [](double v) { return std::round(v * 1000) / 1000; };
    nlohmann::ordered_json out;
    out["requests"] = all.size();
    out["perSecond"] = round(all.size() / elapsed);
    out["p50Ms"] = round(at(0.5));
    out["p99Ms"] = round(at(0.99));
    out["errors"] = failed;
    std::cout << out.dump() << std::endl;
    return 0;
}

const bool registered = RegisterSubcommand({"web-load", USAGE, RunWebLoad});

}  // namespace
}  // namespace varnok::tool
