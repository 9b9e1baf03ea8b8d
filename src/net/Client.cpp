// The client transport of a local-network game: one connection to the host, requests out,
// the authority's messages in.
#include "net/Client.h"

#include <boost/asio/connect.hpp>

#include "authority/MessageTable.h"
#include "wire/GameConnection.h"
#include "wire/NetworkLoop.h"
#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "table/GameController.h"

namespace varnok {

Client::Client(NetworkLoop& networkLoop, GameController* controller, MessageSink* target,
               const std::string& ip, int hostPort)
    : port(hostPort), loop(networkLoop), gameController(controller), deliverTo(target) {
    messageID = MESSAGE_ID;
    CreateClient(ip);
}

Client::~Client() {
    *alive = false;
    if (connecting) {
        boost::system::error_code ignored;
        connecting->close(ignored);
    }
    if (connection) connection->Detach();
}

unsigned short Client::LocalPort() const {
    if (connection) return localPort;
    boost::system::error_code ignored;
    return connecting ? connecting->local_endpoint(ignored).port() : 0;
}

bool Client::IsConnected() const { return connection && connection->IsOpen(); }

void Client::CreateClient(const std::string& ip) {
    Debug::Log("Connect to the server: " + ip);
    boost::system::error_code code;
    boost::asio::ip::tcp::resolver resolver(loop.Context());
    const std::string host = ip == "localhost" ? "127.0.0.1" : ip;
    auto endpoints =
        resolver.resolve(host, std::to_string(port), boost::asio::ip::resolver_base::numeric_service, code);
    if (code) {
        // Reported from the loop, like every other event.
        boost::asio::post(loop.Context(), [this, weak = std::weak_ptr<bool>(alive), ip, code] {
            if (weak.expired()) return;
            OnError("cannot find " + ip + ": " + code.message());
            OnDisconnected("no host");
        });
        return;
    }
    connecting = std::make_shared<boost::asio::ip::tcp::socket>(loop.Context());
    boost::asio::async_connect(
        *connecting, endpoints,
        [this, weak = std::weak_ptr<bool>(alive), socket = connecting, ip](
            const boost::system::error_code& error, const boost::asio::ip::tcp::endpoint&) {
            if (weak.expired() || error == boost::asio::error::operation_aborted) return;
            connecting.reset();
            if (error) {
                const std::string why =
                    "cannot connect to " + ip + ":" + std::to_string(port) + ": " + error.message();
                if (onNoHost && onNoHost(why)) {
                    gone = true;
                    return;
                }
                OnError("cannot connect to " + ip + ":" + std::to_string(port) + ": " + error.message());
                OnDisconnected("no connection");
                return;
            }
            OnConnected(std::move(*socket));
        });
}

void Client::OnConnected(boost::asio::ip::tcp::socket socket) {
    boost::system::error_code ignored;
    localPort = socket.local_endpoint(ignored).port();
    connection = GameConnection::Create(std::move(socket), 1);
    Debug::Log("Client OnConnected: connected to " + connection->RemoteAddress());
    connection->Start(
        [this](GameConnection&, MyNetworkMessage&& message) {
            OnMessageReceived(message.messageType, message.message);
        },
        [this](GameConnection&, const std::string& reason, bool refused) {
            if (delivered == 0) {
                turnedAway = !refused && reason == "the peer closed the connection";
                const std::string why =
                    turnedAway ? "the host is full: it closed the connection before saying anything" : reason;
                if (onNoHost && onNoHost(why)) {
                    gone = true;
                    return;
                }
            }
            if (refused) OnError(reason);
            OnDisconnected(reason);
        });
    if (gameController) {
        const GameController::Links& links = gameController->GetLinks();
        if (links.stateLine) links.stateLine->ShowText(gameController->Texts().Get("waitingForPlayers"));
        if (links.autoPlayTimer) links.autoPlayTimer->Resume();
    }
    if (onConnected) onConnected();
}

void Client::SendMessage(int messageType, const std::string& message) {
    if (!IsConnected()) return;
    Debug::LogFormat("SendMessage to Server: Type = {}, message: {}", messageType, message);
    const int seat = gameController ? gameController->myPlayerNumber : playerNumber;
    if (messageType == MessageNumber(MessageType::ClientCard) && message.ends_with("," + std::to_string(seat))) {
        if (cardsSent.size() < 64) cardsSent.emplace(message, std::chrono::steady_clock::now());
    }
    connection->Send(MyNetworkMessage{messageType, message, seat});
}

void Client::OnMessageReceived(int messageType, const std::string& message) {
    Debug::Log("OnMessageReceived from Server: " + message);
    if (messageType == MessageNumber(MessageType::CardPlayed) && !cardsSent.empty()) {
        if (const auto it = cardsSent.find(message); it != cardsSent.end()) {
            cardRoundTrips.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - it->second).count());
            cardsSent.clear();
        }
    }
    if (delivered == 0 && onHostHeard) onHostHeard();
    if (deliverTo) deliverTo->ProcessServerRequest(messageType, message);
    else if (gameController) gameController->ProcessServerRequest(messageType, message);
    ++delivered;
}

void Client::OnDisconnected(const std::string& reason) {
    if (gone) return;
    gone = true;
    Debug::Log("Client OnDisconnected: " + reason);
    Shutdown();
    if (gameController) gameController->BackToMenuScene();
    if (onDisconnected) onDisconnected(reason);
}

void Client::OnError(const std::string& event) {
    const std::string text = "Network Error: " + event;
    Debug::LogError(text);
    if (gameController) {
        const GameController::Links& links = gameController->GetLinks();
        if (links.messageBox) links.messageBox->Show();
    }
    if (onError) onError(text);
}

void Client::Shutdown() {
    if (connecting) {
        boost::system::error_code ignored;
        connecting->close(ignored);
    }
    if (connection) connection->Detach();
}

}  // namespace varnok
