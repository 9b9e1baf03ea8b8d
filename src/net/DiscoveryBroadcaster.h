// The host announces its game on the local network by UDP broadcast, once a second.
#pragma once

#include <chrono>
#include <string>
#include <optional>

#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

namespace varnok {

class NetworkLoop;

// What a broadcast says: "VARNOK-LAN <version> <game port> <scene>".
struct DiscoveryAnnouncement {
    static constexpr const char* KEY = "VARNOK-LAN";
    static constexpr int VERSION = 1;
    unsigned short gamePort = 0;
    std::string sceneName;

    std::string Compose() const;
    // Nothing when the datagram is not one of ours (another key, version or a bad port).
    static std::optional<DiscoveryAnnouncement> Read(const std::string& data);
};

class DiscoveryBroadcaster {
public:
    static constexpr unsigned short DEFAULT_PORT = 47999;

    explicit DiscoveryBroadcaster(NetworkLoop& loop);
    ~DiscoveryBroadcaster();

    // Sends `payload` to the broadcast address and to this machine's loopback on `port` (only to
    // the loopback with `loopbackOnly`: a host listening there is found nowhere else), now and
    // every `interval`. False with the reason when no socket can be had.
    bool Start(unsigned short port, std::string payload, std::string* error,
               std::chrono::milliseconds interval = std::chrono::milliseconds(1000), bool loopbackOnly = false);
    void Stop();
    bool IsBroadcasting() const { return socket.is_open(); }

private:
    void SendAndWait();

    boost::asio::ip::udp::socket socket;
    boost::asio::steady_timer timer;
    unsigned short port = 0;
    std::string payload;
    std::chrono::milliseconds interval{1000};
    unsigned generation = 0;
    bool loopbackOnly = false;
};

}  // namespace varnok
