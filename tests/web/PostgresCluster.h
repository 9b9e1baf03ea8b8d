// A throw-away PostgreSQL cluster for one test: initdb and a server on a free loopback port in
// a fresh temporary folder, run as the unprivileged "postgres" user; removed when dropped.
#pragma once

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace varnok::test {

inline constexpr const char* PG_BIN = "/usr/lib/postgresql/15/bin";

inline int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class PostgresCluster {
public:
    // Empty `problem` once the server answers; otherwise why there is none (the test skips).
    PostgresCluster() {
        const passwd* user = ::getpwnam("postgres");
        if (!user) {
            problem = "no \"postgres\" user to run a PostgreSQL server as";
            return;
        }
        if (!std::filesystem::exists(std::string(PG_BIN) + "/initdb")) {
            problem = "PostgreSQL 15 is not installed (scripts/install-deps.sh)";
            return;
        }
        char pattern[] = "/tmp/varnok-pg-XXXXXX";
        if (!::mkdtemp(pattern)) {
            problem = "no temporary folder";
            return;
        }
        folder = pattern;
        if (::chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0) {
            problem = "cannot hand the folder to postgres";
            return;
        }
        const std::string run = ::getuid() == 0 ? "runuser -u postgres -- " : "";
        const std::string data = (folder / "data").string();
        if (std::system((run + PG_BIN + "/initdb -D " + data + " -A trust -U varnok -E UTF8 --no-sync >" +
                         (folder / "initdb.log").string() + " 2>&1")
                            .c_str()) != 0) {
            problem = "initdb failed, see " + (folder / "initdb.log").string();
            return;
        }
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = FreeLoopbackPort();
            const std::string options = "-p " + std::to_string(port) + " -k " + folder.string() +
                                        " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200";
            if (std::system((run + PG_BIN + "/pg_ctl -D " + data + " -o '" + options + "' -l " +
                             (folder / "server.log").string() + " -w -t 30 start >/dev/null 2>&1")
                                .c_str()) == 0) {
                started = true;
                break;
            }
        }
        if (!started) problem = "the PostgreSQL server did not start, see " + (folder / "server.log").string();
    }
    ~PostgresCluster() {
        if (started) {
            const std::string run = ::getuid() == 0 ? "runuser -u postgres -- " : "";
            std::system((run + PG_BIN + "/pg_ctl -D " + (folder / "data").string() + " -m immediate -w stop >/dev/null 2>&1").c_str());
        }
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    std::string Uri() const { return "postgresql://varnok@127.0.0.1:" + std::to_string(port) + "/postgres"; }
    std::string problem;

private:
    std::filesystem::path folder;
    int port = 0;
    bool started = false;
};

}  // namespace varnok::test
