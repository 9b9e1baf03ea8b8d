// The host announces its game on the local network by UDP broadcast, once a second.
#include "net/DiscoveryBroadcaster.h"

#include <sstream>

#include "wire/NetworkLoop.h"
#include "platform/Debug.h"

namespace varnok {

std::string DiscoveryAnnouncement::Compose() const {
    return std::string(KEY) + " " + std::to_string(VERSION) + " " + std::to_string(gamePort) + " " +
           sceneName;
}

std::optional<DiscoveryAnnouncement> DiscoveryAnnouncement::Read(const std::string& data) {
    if (data.size() > 200) return std::nullopt;
    std::istringstream in(data);
    std::string key, scene, rest;
    int version = 0;
    long port = 0;
    if (!(in >> key >> version >> port >> scene) || key != KEY || version != VERSION)
        return std::nullopt;
    if (in >> rest) return std::nullopt;
    if (port < 1 || port > 65535) return std::nullopt;
    return DiscoveryAnnouncement{static_cast<unsigned short>(port), scene};
}

DiscoveryBroadcaster::DiscoveryBroadcaster(NetworkLoop& loop)
    : socket(loop.Context()), timer(loop.Context()) {}

DiscoveryBroadcaster::~DiscoveryBroadcaster() { Stop(); }

bool DiscoveryBroadcaster::Start(unsigned short broadcastPort, std::string text, std::string* error,
                                 std::chrono::milliseconds every, bool onlyLoopback) {
    Stop();
    boost::system::error_code code;
    socket.open(boost::asio::ip::udp::v4(), code);
    if (!code) socket.set_option(boost::asio::socket_base::broadcast(true), code);
    if (code) {
        if (error) *error = code.message();
        boost::system::error_code ignored;
        socket.close(ignored);
        return false;
    }
    port = broadcastPort;
    payload = std::move(text);
    interval = every;
    loopbackOnly = onlyLoopback;
    SendAndWait();
    return true;
}

void DiscoveryBroadcaster::Stop() {
    ++generation;
    boost::system::error_code ignored;
    timer.cancel();
    socket.close(ignored);
}

void DiscoveryBroadcaster::SendAndWait() {
    if (!socket.is_open()) return;
    // Devices on the network hear the broadcast; a device on this machine, the loopback.
    for (const auto& address :
         {boost::asio::ip::address_v4::broadcast(), boost::asio::ip::address_v4::loopback()}) {
        if (loopbackOnly && !address.is_loopback()) continue;
        boost::system::error_code code;
        socket.send_to(boost::asio::buffer(payload), boost::asio::ip::udp::endpoint(address, port), 0, code);
        if (code) Debug::LogFormat("Discovery: no broadcast to {}: {}", address.to_string(), code.message());
    }
    const unsigned current = generation;
    timer.expires_after(interval);
    timer.async_wait([this, current](const boost::system::error_code& error) {
        if (error || current != generation) return;
        SendAndWait();
    });
}

}  // namespace varnok
