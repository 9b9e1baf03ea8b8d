// A joining device listens for the host's broadcast.
#include "net/DiscoveryListener.h"

#include "wire/NetworkLoop.h"

namespace varnok {

DiscoveryListener::DiscoveryListener(NetworkLoop& loop) : socket(loop.Context()) {}

DiscoveryListener::~DiscoveryListener() { Stop(); }

bool DiscoveryListener::Start(unsigned short port, std::string* error) {
    Stop();
    boost::system::error_code code;
    socket.open(boost::asio::ip::udp::v4(), code);
    // Several devices on one machine may listen at once.
    if (!code) socket.set_option(boost::asio::socket_base::reuse_address(true), code);
    if (!code) socket.bind(boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::any(), port), code);
    if (code) {
        if (error) *error = code.message();
        boost::system::error_code ignored;
        socket.close(ignored);
        return false;
    }
    ReceiveNext();
    return true;
}

void DiscoveryListener::Stop() {
    boost::system::error_code ignored;
    socket.close(ignored);
}

void DiscoveryListener::ReceiveNext() {
    socket.async_receive_from(boost::asio::buffer(buffer), sender,
                              [this](const boost::system::error_code& error, std::size_t n) {
                                  if (error == boost::asio::error::operation_aborted || !socket.is_open())
                                      return;
                                  if (!error && onBroadcast) {
                                      const std::string data(buffer.data(), n);
                                      const std::string from = sender.address().to_string();
                                      onBroadcast(from, data);
                                  }
                                  if (socket.is_open()) ReceiveNext();
                              });
}

}  // namespace varnok
