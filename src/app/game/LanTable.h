// A window's table in a local-network game: the host's transport or a joined device's, polled
// every frame, with the seat and player-count choices made from the command line.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/FrameLoop.h"

namespace varnok {

class NetworkLoop;
class Server;
class TableScene;

struct LanOptions {
    bool host = false;         // else this device joins
    int players = 4;           // host: the players wanted, 2 to 4
    std::string address;       // join: the host's address; empty: find it by its broadcast
    int port = 9999;
    int seat = 1;              // join: the seat asked for first
};

class LanTable {
public:
    using ErrorHandler = std::function<void(const std::string& text)>;

    // The table must be of game mode 1 (host) or 2 (join) and outlive this. Network errors
    // ("Network Error: …") go to `onError`, for the table's message box.
    LanTable(TableScene& table, FrameLoop& loop, const LanOptions& options, ErrorHandler onError = {});
    ~LanTable();
    LanTable(const LanTable&) = delete;
    LanTable& operator=(const LanTable&) = delete;

    Server& GetServer() { return *server; }

private:
    class SeatChoice;
    class PlayerCountChoice;

    TableScene& table;
    LanOptions options;
    std::unique_ptr<NetworkLoop> network;
    std::unique_ptr<Server> server;
    std::unique_ptr<SeatChoice> seatChoice;
    std::unique_ptr<PlayerCountChoice> countChoice;
    Subscription poll;
};

}  // namespace varnok
