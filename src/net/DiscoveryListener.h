// A joining device listens for the host's broadcast.
#pragma once

#include <array>
#include <functional>
#include <string>

#include <boost/asio/ip/udp.hpp>

namespace varnok {

class NetworkLoop;

class DiscoveryListener {
public:
    explicit DiscoveryListener(NetworkLoop& loop);
    ~DiscoveryListener();

    // Listens on `port` of every interface; false with the reason when it cannot.
    bool Start(unsigned short port, std::string* error);
    void Stop();
    bool IsListening() const { return socket.is_open(); }

    // The sender's IPv4 address and the datagram as received.
    std::function<void(const std::string& fromAddress, const std::string& data)> onBroadcast;

private:
    void ReceiveNext();

    boost::asio::ip::udp::socket socket;
    boost::asio::ip::udp::endpoint sender;
    std::array<char, 512> buffer{};
};

}  // namespace varnok
