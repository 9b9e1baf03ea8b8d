// varnok-server: the online game's server in one process.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <functional>
#include <memory>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/signal_set.hpp>

#include "cluster/NatsRoomDirectory.h"
#include "cluster/NatsRoomJournal.h"
#include "cluster/NatsSessionDirectory.h"
#include "server/GameServer.h"
#include "server/GameTableRoomGame.h"
#include "server/Token.h"
#include "server/WebResultSink.h"

namespace {

constexpr const char* USAGE =
    "usage: varnok-server [--port 9933] [--bind ADDRESS] [--data-dir DIR] [--threads N]\n"
    "                     [--max-connections N] [--grace-seconds S] [--cert FILE --key FILE]\n"
    "                     [--token-key-file FILE] [--time-limit S] [--time-margin S] [--step-seconds S]\n"
    "                     [--logins-per-minute N] [--requests-per-second N] [--log]\n"
    "                     [--web URL [--service-key-file FILE] [--node NAME] [--web-retry-max S]]\n"
    "                     [--nats URL[,URL...] [--node-id ID] [--advertise HOST:PORT] [--lease-seconds S]]\n"
    "  --port P               TCP port (0: any free port, printed at start); default 9933\n"
    "  --bind ADDRESS         address to listen on; without a certificate only a loopback address\n"
    "  --data-dir DIR         folder of results.jsonl (one line per finished game); default .\n"
    "  --threads N            network and room threads; default 4\n"
    "  --max-connections N    connections open at once; default 20000\n"
    "  --grace-seconds S      how long a dropped player's session and seat wait; default 60\n"
    "  --cert FILE, --key FILE  PEM certificate chain and key: the server speaks TLS\n"
    "  --token-key-file FILE  key of signed-in players' login tokens (or VARNOK_TOKEN_KEY)\n"
    "  --time-limit S         a person's time for a decision; default 31\n"
    "  --time-margin S        added before the computer decides for a silent seat; default 5\n"
    "  --step-seconds S       how long a full trick is shown before the game goes on; default 0.8\n"
    "  --logins-per-minute N  logins per address and minute; default 60\n"
    "  --requests-per-second N  requests per connection and second; default 50\n"
    "  --log                  log connections, rooms and refusals on stderr\n"
    "  --web URL              the web service (http://HOST:PORT): results, rooms and trust levels\n"
    "  --service-key-file FILE  the web service's key for game servers (or VARNOK_SERVICE_KEY)\n"
    "  --node NAME            this server's name in the game ids it reports; default node1\n"
    "  --web-retry-max S      longest pause between tries while the web service is down; default 30\n"
    "  --nats URL[,URL...]    join the nodes sharing these NATS servers: one lobby, unique names\n"
    "  --node-id ID           this node's id in the cluster (letters, digits, - _ .); default node-PID\n"
    "  --advertise HOST:PORT  where clients reach this node; default 127.0.0.1:PORT\n"
    "  --lease-seconds S      a node silent this long is dead and its rooms move on; default 3\n"
    "  --session-keep-seconds S  a dead node's session not resumed for this long is removed; default 3600\n"
    "  --help                 this text\n";

bool NodeId(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
}

bool Number(std::string_view text, double& out, double min, double max) {
    try {
        std::size_t used = 0;
        const double v = std::stod(std::string(text), &used);
        if (used != text.size() || !(v >= min && v <= max)) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

int Refuse(const std::string& why) {
    std::cerr << "varnok-server: " << why << "\n" << USAGE;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace varnok::server;
    ServerConfig config;
    std::string tokenKeyFile;
    std::string webUrl, serviceKeyFile;
    WebLinkOptions web;
    std::string natsServers, nodeId, advertise;
    double leaseSeconds = 0;
    double sessionKeepSeconds = 3600;
    bool sessionKeepGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view text;
        const auto value = [&] {
            if (i + 1 >= argc) return false;
            text = argv[++i];
            return true;
        };
        double v = 0;
        if (arg == "--help" || arg == "-h") {
            std::cout << USAGE;
            return 0;
        } else if (arg == "--log") {
            config.log = true;
        } else if (arg == "--port") {
            if (!value() || !Number(text, v, 0, 65535) || v != static_cast<int>(v)) return Refuse("--port needs 0 to 65535");
            config.port = static_cast<int>(v);
        } else if (arg == "--bind") {
            if (!value()) return Refuse("--bind needs an address");
            config.bindAddress = text;
        } else if (arg == "--data-dir") {
            if (!value()) return Refuse("--data-dir needs a folder");
            config.dataDir = text;
        } else if (arg == "--threads") {
            if (!value() || !Number(text, v, 1, 256) || v != static_cast<int>(v)) return Refuse("--threads needs 1 to 256");
            config.threads = static_cast<int>(v);
        } else if (arg == "--max-connections") {
            if (!value() || !Number(text, v, 1, 1000000) || v != static_cast<int>(v))
                return Refuse("--max-connections needs 1 to 1000000");
            config.maxConnections = static_cast<int>(v);
        } else if (arg == "--grace-seconds") {
            if (!value() || !Number(text, v, 0, 86400)) return Refuse("--grace-seconds needs 0 to 86400");
            config.graceSeconds = v;
        } else if (arg == "--cert") {
            if (!value()) return Refuse("--cert needs a file");
            config.certFile = text;
        } else if (arg == "--key") {
            if (!value()) return Refuse("--key needs a file");
            config.keyFile = text;
        } else if (arg == "--token-key-file") {
            if (!value()) return Refuse("--token-key-file needs a file");
            tokenKeyFile = text;
        } else if (arg == "--time-limit") {
            if (!value() || !Number(text, v, 0.1, 3600)) return Refuse("--time-limit needs 0.1 to 3600 seconds");
            config.timeLimitSeconds = v;
        } else if (arg == "--time-margin") {
            if (!value() || !Number(text, v, 0, 3600)) return Refuse("--time-margin needs 0 to 3600 seconds");
            config.timeMarginSeconds = v;
        } else if (arg == "--step-seconds") {
            if (!value() || !Number(text, v, 0, 60)) return Refuse("--step-seconds needs 0 to 60 seconds");
            config.stepSeconds = v;
        } else if (arg == "--logins-per-minute") {
            if (!value() || !Number(text, v, 1, 1e7) || v != static_cast<int>(v)) return Refuse("--logins-per-minute needs 1 or more");
            config.loginsPerAddressPerMinute = static_cast<int>(v);
        } else if (arg == "--requests-per-second") {
            if (!value() || !Number(text, v, 1, 1e6) || v != static_cast<int>(v)) return Refuse("--requests-per-second needs 1 or more");
            config.requestsPerSecond = static_cast<int>(v);
        } else if (arg == "--web") {
            if (!value()) return Refuse("--web needs a URL");
            webUrl = text;
        } else if (arg == "--service-key-file") {
            if (!value()) return Refuse("--service-key-file needs a file");
            serviceKeyFile = text;
        } else if (arg == "--node") {
            if (!value() || text.empty() || text.size() > 20) return Refuse("--node needs a name of 1 to 20 characters");
            web.node = text;
        } else if (arg == "--web-retry-max") {
            if (!value() || !Number(text, v, 0.01, 3600)) return Refuse("--web-retry-max needs 0.01 to 3600 seconds");
            web.retryMaxSeconds = v;
            web.retryMinSeconds = std::min(web.retryMinSeconds, v);
        } else if (arg == "--nats") {
            if (!value() || varnok::cluster::ParseServerList(std::string(text)).empty())
                return Refuse("--nats needs nats://HOST:PORT[,...]");
            natsServers = text;
        } else if (arg == "--node-id") {
            if (!value() || !NodeId(text)) return Refuse("--node-id needs 1 to 64 letters, digits, '-', '_' or '.'");
            nodeId = text;
        } else if (arg == "--lease-seconds") {
            if (!value() || !Number(text, v, 0.3, 60)) return Refuse("--lease-seconds needs 0.3 to 60 seconds");
            leaseSeconds = v;
        } else if (arg == "--session-keep-seconds") {
            if (!value() || !Number(text, v, 10, 30 * 86400)) return Refuse("--session-keep-seconds needs 10 to 2592000 seconds");
            sessionKeepSeconds = v;
            sessionKeepGiven = true;
        } else if (arg == "--advertise") {
            if (!value() || text.find(':') == std::string_view::npos) return Refuse("--advertise needs HOST:PORT");
            advertise = text;
        } else {
            return Refuse("unknown argument \"" + std::string(arg) + "\"");
        }
    }
    struct stat info {};
    if (::stat(config.dataDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return Refuse("the data folder \"" + config.dataDir + "\" does not exist");
    std::string error;
    if (auto key = LoadTokenKey(tokenKeyFile, error)) {
        config.tokens = std::make_shared<HmacTokenVerifier>(*key);
    } else if (!error.empty()) {
        return Refuse(error);
    }
    config.games = GameTableRoomGame::Factory(config.stepSeconds);
    std::shared_ptr<WebLink> link;
    if (!webUrl.empty()) {
        const auto url = ParseWebUrl(webUrl);
        if (!url) return Refuse("--web needs http://HOST:PORT[/PATH], not \"" + webUrl + "\"");
        if (!IsLoopbackHost(url->host))
            return Refuse("--web must name a service on this machine (127.0.0.1, ::1 or localhost): the link has no "
                          "TLS and the service key would cross the network in the clear");
        const auto key = LoadServiceKey(serviceKeyFile, error);
        if (!key) return Refuse(error);
        web.url = *url;
        web.serviceKey = *key;
        link = std::make_shared<WebLink>(web);
        auto file = std::make_shared<JsonLinesResultSink>(config.dataDir + "/results.jsonl");
        config.results = std::make_shared<WebResultSink>(file, link, config.dataDir + "/results.posted");
        config.roomCreated = [link](std::int64_t pid, const std::string& room, int gameType) {
            link->ReportRoom(pid, room, gameType);
        };
        config.trustOf = [link](std::int64_t pid, int variant, std::function<void(int)> done) {
            link->LookUpTrust(pid, variant, std::move(done));
        };
    } else if (!serviceKeyFile.empty()) {
        return Refuse("--service-key-file needs --web");
    }
    if (natsServers.empty() && (!nodeId.empty() || !advertise.empty()))
        return Refuse("--node-id and --advertise need --nats");
    if (natsServers.empty() && leaseSeconds > 0) return Refuse("--lease-seconds needs --nats");
    if (natsServers.empty() && sessionKeepGiven) return Refuse("--session-keep-seconds needs --nats");
    if (!natsServers.empty()) {
        varnok::cluster::ConnectOptions nats;
        nats.servers = varnok::cluster::ParseServerList(natsServers);
        if (nodeId.empty()) nodeId = "node-" + std::to_string(::getpid());
        if (advertise.empty() && config.port) advertise = "127.0.0.1:" + std::to_string(config.port);
        nats.name = "varnok-server " + nodeId;
        varnok::cluster::LeaseSettings lease;
        if (leaseSeconds > 0) {
            lease.timeoutMs = static_cast<int>(leaseSeconds * 1000);
            lease.renewMs = std::max(100, lease.timeoutMs / 3);
            lease.checkMs = std::max(50, lease.timeoutMs / 12);
        }
        auto directory = varnok::cluster::NatsRoomDirectory::Open(nats, nodeId, advertise, lease);
        if (!directory.ok()) {
            std::cerr << "varnok-server: " << directory.status.message << "\n";
            return 1;
        }
        config.directory = directory.value;
        auto journal = varnok::cluster::NatsRoomJournal::Open(nats, nodeId, [](const std::string& line) {
            std::cerr << "varnok-server: " << line << std::endl;
        });
        if (!journal.ok()) {
            std::cerr << "varnok-server: " << journal.status.message << "\n";
            return 1;
        }
        config.journal = journal.value;
        auto sessions = varnok::cluster::NatsSessionDirectory::Open(nats, nodeId, advertise);
        if (!sessions.ok()) {
            std::cerr << "varnok-server: " << sessions.status.message << "\n";
            return 1;
        }
        sessions.value->RemoveAbandonedEvery(sessionKeepSeconds);
        config.sessions = sessions.value;
    }
    // Block the signals before the threads start, so only the wait below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    GameServer server(config);
    if (!server.Start(error)) {
        std::cerr << "varnok-server: " << error << "\n";
        return 1;
    }
    std::cerr << "varnok-server: listening on port " << server.Port()
              << (server.UsesTls() ? " (TLS)" : " on the loopback only (no certificate: plain TCP)")
              << (config.tokens ? "; signed-in logins on" : "; guests only (no token key)")
              << (link ? "; results to " + webUrl : std::string())
              << (config.directory ? "; cluster node " + nodeId + " on " + natsServers : std::string()) << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    std::cerr << "varnok-server: stopping" << std::endl;
    server.Stop();
    // No trust answer may reach a room once the server is gone.
    if (link) link->Stop();
    std::cerr << "varnok-server: stopped" << std::endl;
    return 0;
}
