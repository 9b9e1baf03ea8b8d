// varnok-web: the web service (statistics, accounts, push registrations and invitations,
// achievements and leaderboards, log upload, the remote properties document).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <boost/asio/ip/address.hpp>

#include "web/Crypto.h"
#include "web/HttpServer.h"
#include "web/Readers.h"
#include "web/Service.h"
#include "web/Storage.h"

namespace {

constexpr const char* USAGE =
    "usage: varnok-web [--port P] [--bind ADDRESS] [--data-dir DIR] [--database sqlite:PATH|postgresql://...]\n"
    "                  [--cert FILE --key FILE] [--threads N] [--token-key-file FILE] [--service-key-file FILE]\n"
    "                  [--properties-name NAME] [--rate-per-address R] [--rate-per-account R] [--rate-sign-in R]\n"
    "                  [--rate-upload R]\n"
    "                  [--argon-ops N] [--argon-mem-mib M]\n"
    "Rates are requests per second (0: no limit): any request per address (200), writes per account (20),\n"
    "registrations and sign-ins per address (2), log and picture uploads per address (1).\n"
    "Serves on 127.0.0.1:8080 by default; without --cert and --key only on the loopback.\n"
    "The data folder (default ./varnok-web-data) holds the SQLite database, the properties document\n"
    "(properties.json, served as /android/NAME), pictures and uploaded logs.\n"
    "Keys (at least 32 bytes): --token-key-file or VARNOK_TOKEN_KEY signs game tokens,\n"
    "--service-key-file or VARNOK_SERVICE_KEY lets the game server write results. SIGTERM ends it.\n";

int Fail(const std::string& message) {
    std::cerr << "varnok-web: " << message << "\n";
    return 2;
}

// The key from its file (one trailing line end dropped) or the environment; never printed.
std::optional<std::string> ReadKey(const std::string& file, const char* variable, std::string& error) {
    std::string key;
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = "cannot read the key file " + file;
            return std::nullopt;
        }
        std::ostringstream text;
        text << in.rdbuf();
        key = text.str();
        if (!key.empty() && key.back() == '\n') key.pop_back();
        if (!key.empty() && key.back() == '\r') key.pop_back();
    } else if (const char* value = std::getenv(variable)) {
        key = value;
    } else {
        return std::nullopt;
    }
    if (key.size() < 32) {
        error = std::string("the key of ") + (file.empty() ? variable : file) + " is shorter than 32 bytes";
        return std::nullopt;
    }
    return key;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace varnok::web;
    HttpServerOptions http;
    std::filesystem::path dataDir = "varnok-web-data";
    std::string database;
    std::string tokenKeyFile, serviceKeyFile;
    ServiceOptions service;
    http.threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    long long argonOps = -1, argonMib = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << USAGE;
            return 0;
        }
        if (i + 1 >= argc) return Fail(std::string(arg) + " needs a value (see --help)");
        const std::string value = argv[++i];
        const auto number = [&](long long low, long long high) {
            const auto n = IntegerField(value, low, high);
            if (!n) throw std::invalid_argument(std::string(arg) + " takes a whole number from " + std::to_string(low) +
                                                " to " + std::to_string(high) + ", not \"" + value + "\"");
            return *n;
        };
        try {
            if (arg == "--port") http.port = static_cast<unsigned short>(number(0, 65535));
            else if (arg == "--bind") http.bind = value;
            else if (arg == "--data-dir") dataDir = value;
            else if (arg == "--database") database = value;
            else if (arg == "--cert") http.certificateFile = value;
            else if (arg == "--key") http.keyFile = value;
            else if (arg == "--threads") http.threads = static_cast<int>(number(1, 256));
            else if (arg == "--token-key-file") tokenKeyFile = value;
            else if (arg == "--service-key-file") serviceKeyFile = value;
            else if (arg == "--properties-name") service.propertiesName = value;
            else if (arg == "--rate-per-address") service.addressRate = static_cast<double>(number(0, 1000000));
            else if (arg == "--rate-per-account") service.accountWriteRate = static_cast<double>(number(0, 1000000));
            else if (arg == "--rate-sign-in") service.signInRate = static_cast<double>(number(0, 1000000));
            else if (arg == "--rate-upload") service.uploadRate = static_cast<double>(number(0, 1000000));
            else if (arg == "--argon-ops") argonOps = number(1, 100);
            else if (arg == "--argon-mem-mib") argonMib = number(1, 4096);
            else return Fail("unknown option " + std::string(arg) + " (see --help)");
        } catch (const std::invalid_argument& error) {
            return Fail(error.what());
        }
    }
    if (service.propertiesName.empty() || service.propertiesName.find('/') != std::string::npos ||
        service.propertiesName.find("..") != std::string::npos)
        return Fail("--properties-name must be a plain file name");
    if (http.certificateFile.has_value() != http.keyFile.has_value()) return Fail("--cert and --key go together");
    boost::system::error_code bad;
    const auto address = boost::asio::ip::make_address(http.bind, bad);
    if (bad) return Fail("--bind: not an address: " + http.bind);
    if (!http.certificateFile && !address.is_loopback()) {
        std::cerr << "varnok-web: no certificate: listening on the loopback only, not on " << http.bind << "\n";
        http.bind = address.is_v6() ? "::1" : "127.0.0.1";
    }
    if (!InitCrypto()) return Fail("libsodium does not start");
    if (argonOps > 0) service.passwordCost.opsLimit = static_cast<unsigned long long>(argonOps);
    if (argonMib > 0) service.passwordCost.memLimit = static_cast<std::size_t>(argonMib) * 1024 * 1024;
    std::string keyError;
    service.tokenKey = ReadKey(tokenKeyFile, "VARNOK_TOKEN_KEY", keyError);
    if (!keyError.empty()) return Fail(keyError);
    service.serviceKey = ReadKey(serviceKeyFile, "VARNOK_SERVICE_KEY", keyError);
    if (!keyError.empty()) return Fail(keyError);

    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error) return Fail("cannot create the data folder " + dataDir.string() + ": " + error.message());
    service.dataDir = dataDir;
    if (database.empty()) database = "sqlite:" + (dataDir / "varnok-web.sqlite").string();
    const auto where = ParseDatabaseAddress(database);
    if (!where) return Fail("--database takes sqlite:PATH or postgresql://...");
    try {
        Storage storage(*where, static_cast<std::size_t>(http.threads));
        storage.Migrate();
        Service routes(storage, service);
        HttpServer server(routes, http);
        std::cout << "varnok-web listening on " << (http.certificateFile ? "https" : "http") << "://" << http.bind << ":"
                  << server.Port() << (http.certificateFile ? "" : " (loopback only: no certificate)") << ", storage "
                  << (where->engine == Engine::Sqlite ? "SQLite " + where->target : std::string("PostgreSQL"))
                  << ", game tokens " << (service.tokenKey ? "on" : "off") << ", result writes "
                  << (service.serviceKey ? "on" : "off") << std::endl;
        server.Run(true);
        std::cout << "varnok-web stopped" << std::endl;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}
