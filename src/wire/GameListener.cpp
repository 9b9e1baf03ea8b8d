// The host's listening TCP socket: hands every accepted connection to its owner.
#include "wire/GameListener.h"

#include "wire/NetworkLoop.h"

namespace varnok {

GameListener::GameListener(NetworkLoop& loop) : acceptor(loop.Context()) {}

GameListener::~GameListener() { Close(); }

bool GameListener::Listen(const std::string& address, unsigned short port, std::string* error) {
    boost::system::error_code code;
    const auto ip = boost::asio::ip::make_address(address, code);
    if (code) {
        if (error) *error = "\"" + address + "\" is not an IP address";
        return false;
    }
    const boost::asio::ip::tcp::endpoint endpoint(ip, port);
    acceptor.open(endpoint.protocol(), code);
    if (!code) acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true), code);
    if (!code) acceptor.bind(endpoint, code);
    if (!code) acceptor.listen(boost::asio::socket_base::max_listen_connections, code);
    if (code) {
        if (error) *error = code.message();
        boost::system::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    AcceptNext();
    return true;
}

unsigned short GameListener::Port() const {
    boost::system::error_code ignored;
    return acceptor.is_open() ? acceptor.local_endpoint(ignored).port() : 0;
}

void GameListener::Close() {
    boost::system::error_code ignored;
    acceptor.close(ignored);
}

void GameListener::AcceptNext() {
    acceptor.async_accept(
        [this](const boost::system::error_code& error, boost::asio::ip::tcp::socket socket) {
            if (error == boost::asio::error::operation_aborted || !acceptor.is_open()) return;
            if (!error && onAccept) onAccept(std::move(socket));
            AcceptNext();
        });
}

}  // namespace varnok
