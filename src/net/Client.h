// The client transport of a local-network game: one connection to the host, requests out,
// the authority's messages in.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>

#include "authority/GameLink.h"

namespace varnok {

class GameConnection;
class GameController;
class NetworkLoop;

class Client : public RequestSink {
public:
    static constexpr int PORT = 9999;
    static constexpr short MESSAGE_ID = 1000;
    static constexpr int MAX_CONNECTIONS = 4;

    // Connects at once to `ip` (an IPv4 or IPv6 address or "localhost") on `port`. Messages go
    // to `deliverTo` (the table client, usually through its observers); `gameController` may
    // come later (SetGameController) and supplies the seat and the table's reactions.
    Client(NetworkLoop& loop, GameController* gameController, MessageSink* deliverTo,
           const std::string& ip, int port = PORT);
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void CreateClient(const std::string& ip);
    // Sends one request to the host; nothing unless connected.
    void SendMessage(int messageType, const std::string& message);
    // Requests of the table client that travel to the host.
    void HandleGameRequest(int messageId, const std::string& message) override {
        SendMessage(messageId, message);
    }
    // Closes the connection without returning to the menu.
    void Shutdown();

    void SetGameController(GameController* controller) { gameController = controller; }
    void SetMessageTarget(MessageSink* target) { deliverTo = target; }
    bool IsConnected() const;
    // This end's port of the connection (0 before it is connected): the host recognises its
    // own client by it.
    unsigned short LocalPort() const;
    // Messages handed to the table so far.
    std::uint64_t Delivered() const { return delivered; }
    // For each own card sent: the time until the host's message 1 for it came back.
    const std::vector<double>& CardRoundTripsMicros() const { return cardRoundTrips; }

    // The seat sent in `playerNumber` while no table client is attached.
    int playerNumber = 0;
    int port = PORT;
    short messageID = MESSAGE_ID;

    // Optional observers: connected; the connection is gone (after the table left for the menu);
    // a network error text as shown in the message box.
    std::function<void()> onConnected;
    std::function<void(const std::string& reason)> onDisconnected;
    std::function<void(const std::string& text)> onError;
    // The connection failed, or closed before the host said anything: true drops this client
    // quietly (no error, no return to the menu), for an owner that tries another host.
    std::function<bool(const std::string& reason)> onNoHost;
    // The host's first message has arrived.
    std::function<void()> onHostHeard;

    // The host closed the connection before it sent anything: a host that is full does so.
    bool TurnedAway() const { return turnedAway; }

private:
    void OnConnected(boost::asio::ip::tcp::socket socket);
    void OnMessageReceived(int messageType, const std::string& message);
    void OnDisconnected(const std::string& reason);
    void OnError(const std::string& event);

    NetworkLoop& loop;
    GameController* gameController;
    MessageSink* deliverTo;
    std::shared_ptr<boost::asio::ip::tcp::socket> connecting;
    std::shared_ptr<GameConnection> connection;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    unsigned short localPort = 0;
    std::uint64_t delivered = 0;
    std::vector<double> cardRoundTrips;
    // The own card requests since the last relay of an own card: more than one when some were
    // refused (or, in the load test, sent to be refused).
    std::map<std::string, std::chrono::steady_clock::time_point> cardsSent;
    bool gone = false;
    bool turnedAway = false;
};

}  // namespace varnok
