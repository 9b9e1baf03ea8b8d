// varnok-tool relay-probe: what relaying a room's traffic over NATS would cost. A "front" client
// (the node a player is on) publishes each request to the room's subject; a "host" client (the
// room's node), on another NATS server of the cluster, answers each with the relayed message on
// the room's way back. The time from the request to the relayed message is what a player on
// another node than his room's would wait on top of the room's own work.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/tool/Subcommands.h"
#include "cluster/Nats.h"

namespace varnok::tool {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* USAGE =
    "relay-probe --front URL --host URL [--rooms R] [--per-room-per-second M] [--seconds S] [--bytes B] [--asap]";

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool relay-probe: " << message << "\n";
    return 2;
}

int RunRelayProbe(int argc, char** argv) {
    std::string front, host;
    int rooms = 1000, perRoom = 5, seconds = 10, bytes = 120;
    bool asap = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view text;
        const auto value = [&] {
            if (i + 1 >= argc) return false;
            text = argv[++i];
            return true;
        };
        if (arg == "--front" || arg == "--host") {
            if (!value() || text.empty()) return Refuse(std::string(arg) + " needs nats://HOST:PORT");
            (arg == "--front" ? front : host) = text;
        } else if (arg == "--rooms") {
            if (!value() || !ParseNumber(text, rooms) || rooms < 1) return Refuse("--rooms needs 1 or more");
        } else if (arg == "--per-room-per-second") {
            if (!value() || !ParseNumber(text, perRoom) || perRoom < 1) return Refuse("--per-room-per-second needs 1 or more");
        } else if (arg == "--seconds") {
            if (!value() || !ParseNumber(text, seconds) || seconds < 1) return Refuse("--seconds needs 1 or more");
        } else if (arg == "--bytes") {
            if (!value() || !ParseNumber(text, bytes) || bytes < 16 || bytes > 16384) return Refuse("--bytes needs 16 to 16384");
        } else if (arg == "--asap") {
            asap = true;  // every publish leaves at once
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: varnok-tool " << USAGE << "\n";
            return 0;
        } else {
            return Refuse("unknown argument \"" + std::string(arg) + "\"\nusage: varnok-tool " + USAGE);
        }
    }
    if (front.empty() || host.empty()) return Refuse("--front and --host are needed\nusage: varnok-tool " + std::string(USAGE));
    cluster::ConnectOptions a, b;
    a.servers = cluster::ParseServerList(front);
    b.servers = cluster::ParseServerList(host);
    a.sendAsap = b.sendAsap = asap;
    a.name = "relay-probe front";
    b.name = "relay-probe host";
    auto frontLink = cluster::Connection::Connect(a);
    if (!frontLink.ok()) return Refuse("front: " + frontLink.status.message);
    auto hostLink = cluster::Connection::Connect(b);
    if (!hostLink.ok()) return Refuse("host: " + hostLink.status.message);
    cluster::Connection& frontNode = *frontLink.value;
    cluster::Connection& hostNode = *hostLink.value;

    // The room's node relays each request back at once: the payload starts with the send time.
    auto hostSub = hostNode.Subscribe("varnok.probe.*.in", [&hostNode](const cluster::Message& m) {
        std::string subject = m.subject;
        subject.replace(subject.size() - 2, 2, "out");
        hostNode.Publish(subject, m.data);
    });
    if (!hostSub.ok()) return Refuse("host: " + hostSub.status.message);
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<std::uint64_t> received{0};
    auto frontSub = frontNode.Subscribe("varnok.probe.*.out", [&](const cluster::Message& m) {
        if (m.data.size() < sizeof(std::int64_t)) return;
        std::int64_t sent = 0;
        std::memcpy(&sent, m.data.data(), sizeof sent);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count() -
                          static_cast<double>(sent) / 1e6;
        ++received;
        std::lock_guard lock(mutex);
        latencies.push_back(ms);
    });
    if (!frontSub.ok()) return Refuse("front: " + frontSub.status.message);
    // Both subscriptions are known to every server of the cluster before the first request.
    hostNode.Flush();
    frontNode.Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::vector<std::string> subjects;
    for (int r = 0; r < rooms; ++r) subjects.push_back("varnok.probe." + std::to_string(r) + ".in");
    const double rate = static_cast<double>(rooms) * perRoom;
    std::uint64_t sent = 0;
    std::string payload(static_cast<std::size_t>(bytes), 'x');
    const auto begun = Clock::now();
    while (true) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - begun).count();
        if (elapsed >= seconds) break;
        const auto due = static_cast<std::uint64_t>(elapsed * rate);
        for (; sent < due; ++sent) {
            const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
            std::memcpy(payload.data(), &now, sizeof now);
            frontNode.Publish(subjects[sent % subjects.size()], payload);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    frontNode.Flush();
    for (int i = 0; i < 100 && received.load() < sent; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<double> lat;
    {
        std::lock_guard lock(mutex);
        lat = latencies;
    }
    std::sort(lat.begin(), lat.end());
    const auto at = [&](double q) { return lat.empty() ? 0.0 : lat[std::min(lat.size() - 1, static_cast<std::size_t>(q * lat.size()))]; };
    nlohmann::ordered_json out;
    out["rooms"] = rooms;
    out["asap"] = asap;
    out["messagesPerSecond"] = rate;
    out["sent"] = sent;
    out["relayed"] = received.load();
    out["p50Ms"] = at(0.5);
    out["p99Ms"] = at(0.99);
    out["p999Ms"] = at(0.999);
    out["maxMs"] = lat.empty() ? 0.0 : lat.back();
    std::cout << out.dump() << std::endl;
    return received.load() == sent ? 0 : 1;
}

const bool registered = RegisterSubcommand({"relay-probe", USAGE, RunRelayProbe});

}  // namespace
}  // namespace varnok::tool
