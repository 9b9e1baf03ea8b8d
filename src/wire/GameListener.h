// The host's listening TCP socket: hands every accepted connection to its owner.
#pragma once

#include <functional>
#include <string>

#include <boost/asio/ip/tcp.hpp>

namespace varnok {

class NetworkLoop;

class GameListener {
public:
    explicit GameListener(NetworkLoop& loop);
    ~GameListener();

    // Listens on `address` ("0.0.0.0" for every interface) and `port` (0: any free port).
    // False, with the reason in `error`, when the port cannot be had.
    bool Listen(const std::string& address, unsigned short port, std::string* error);
    void Close();
    bool IsListening() const { return acceptor.is_open(); }
    // The port actually bound.
    unsigned short Port() const;

    std::function<void(boost::asio::ip::tcp::socket)> onAccept;

private:
    void AcceptNext();

    boost::asio::ip::tcp::acceptor acceptor;
};

}  // namespace varnok
