// A window's table in a local-network game: the host's transport or a joined device's, polled
// every frame, with the player-count and seat choosers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/DiscoveryBroadcaster.h"
#include "scene/FrameLoop.h"

namespace varnok {

class ChoiceDialog;
class Localisation;
class NetworkLoop;
class LanHost;
class TableScene;
class UiLayer;

struct LanOptions {
    bool host = false;         // else this device joins
    int players = 0;           // host: the players wanted, 2 to 4; 0: the player-count chooser asks
    std::string address;       // join: the host's address; empty: find it by its broadcast
    int port = 9999;           // 0 (host): any free port
    int seat = 0;              // join: the seat asked for first, 1 to 3; 0: the seat chooser asks
    unsigned short discoveryPort = DiscoveryBroadcaster::DEFAULT_PORT;
    std::string bindAddress = "0.0.0.0";
};

class LanTable {
public:
    // On the table's clock: a device that has not reached a host by then gives up.
    static constexpr double HOST_WAIT_SECONDS = 15.0;

    using ErrorHandler = std::function<void(const std::string& text)>;

    // The table must be of game mode 1 (host) or 2 (join) and outlive this. Network errors
    // ("Network Error: …") go to `onError`, for the table's message box. With a layer the
    // choices the options leave open are asked in dialogs on it; without one the host waits for
    // four players and a device asks for seat 1 first.
    LanTable(TableScene& table, FrameLoop& loop, const LanOptions& options, ErrorHandler onError = {},
             UiLayer* layer = nullptr, const Localisation* texts = nullptr);
    ~LanTable();
    LanTable(const LanTable&) = delete;
    LanTable& operator=(const LanTable&) = delete;

    LanHost& GetServer() { return *server; }
    // The choosers, present with a layer.
    ChoiceDialog* PlayerCountSelector() const { return countDialog.get(); }
    ChoiceDialog* RoleSelector() const { return seatDialog.get(); }
    // What the menu should say when this table has left it: that no host was found or reached,
    // the last network error, or that the connection to the host was lost; empty when nothing
    // went wrong.
    std::string LeaveNotice() const;

private:
    class SeatChoice;
    class PlayerCountChoice;

    void TakeSeat(int seat);
    void GiveUpWaiting();
    std::string Text(const char* key) const;

    TableScene& table;
    LanOptions options;
    const Localisation* texts;
    std::string lastError;
    bool connectionLost = false;
    bool turnedAway = false;  // the host closed the connection before it said anything
    bool connected = false;
    std::string gaveUp;
    Routine hostWait;
    std::unique_ptr<NetworkLoop> network;
    std::unique_ptr<LanHost> server;
    std::unique_ptr<ChoiceDialog> countDialog;
    std::unique_ptr<ChoiceDialog> seatDialog;
    std::unique_ptr<SeatChoice> seatChoice;
    std::unique_ptr<PlayerCountChoice> countChoice;
    Subscription poll;
};

}  // namespace varnok
