// The host transport of a local-network game: the listening socket, the discovery broadcast,
// the seats of the joined devices, and every request checked before the authority sees it.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "authority/GameLink.h"
#include "authority/MessageDispatcher.h"
#include "net/Client.h"
#include "net/DiscoveryBroadcaster.h"
#include "net/DiscoveryListener.h"
#include "wire/GameConnection.h"
#include "wire/GameListener.h"
#include "wire/MyNetworkMessage.h"
#include "platform/PreferenceKeys.h"

namespace varnok {

class GameController;
class NetworkLoop;
class TableScene;

struct LanHostOptions {
    int port = Client::PORT;
    // "0.0.0.0": every interface; tests listen on the loopback only.
    std::string bindAddress = "0.0.0.0";
    unsigned short discoveryPort = DiscoveryBroadcaster::DEFAULT_PORT;
    bool broadcast = true;
    // What a joined device's connection may cost: its request rate (a person sends a few a
    // second, a computer seat of varnok-tool a few hundred) and its unsent bytes.
    ConnectionLimits deviceLimits{.requestsPerSecond = 2000, .requestBurst = 500, .maxQueuedBytes = 1u << 20};
    // A connection that has taken no seat by then is closed: the player chooses one meanwhile.
    std::chrono::milliseconds seatWait{20000};
    // A seat asked for a card, trump, announcement or touch that has not answered by then is
    // handed to the computer: the online allowance (31 s) and time for the network.
    std::chrono::milliseconds answerTime{45000};
};

// At the host (game mode 1) it is the authority's outlet: every message goes to every joined
// device and to this table's own client, which shares the authority's model and so applies it
// at once; the own client's connection carries its set-up messages and its requests (seat 0). On a joined device (game mode 2) it
// only listens for the host's broadcast and then creates the client.
class LanHost : public MessageSink {
public:
    static constexpr int MAX_CONNECTIONS = 10;
    // A joined player's name is cut like a stored one.
    static constexpr std::size_t MAX_NAME_CHARACTERS = Keys::NAME_LENGTH;

    // The table must outlive the server. Nothing happens before StartHost or StartJoin.
    LanHost(NetworkLoop& loop, TableScene* table, LanHostOptions options = {});
    ~LanHost() override;
    LanHost(const LanHost&) = delete;
    LanHost& operator=(const LanHost&) = delete;

    // Game mode 1: "Connecting...", then CreateServer.
    void StartHost();
    // Game mode 2: "Connecting..." and listen for the host's broadcast; `onClientCreated` tells
    // the owner about the client it then creates.
    void StartJoin();
    bool CreateServer();
    void CreateClient(const std::string& ip);
    // The player-count selector's choice (2, 3 or 4 players).
    void OnPlayerCountChosen(int players);
    void StopBroadcast();
    void Shutdown();

    // ---- The authority's messages, to every connection.
    void ProcessServerRequest(int messageType, const std::string& message) override;
    void SendDataToClient(int connectionID, int playerNo);

    Client* OwnClient() { return client.get(); }
    int Port() const;
    bool IsListening() const { return listener.IsListening(); }
    bool IsBroadcasting() const { return broadcaster.IsBroadcasting(); }
    // The hosts a device heard and could not join, each with the reason.
    const std::vector<std::string>& HostsTried() const { return hostsFailed; }
    bool GameStarted() const { return gameStarted; }
    int OpenConnections() const { return static_cast<int>(connections.size()); }
    // Requests refused and connections refused for what they sent, since the start.
    int RefusedRequests() const { return refusedRequests; }
    int RefusedConnections() const { return refusedConnections; }

    // What the host has carried: messages sent to each connection, requests received, and for
    // every card request of a device the time until its card went out to everybody.
    struct Traffic {
        std::uint64_t messagesSent = 0;
        std::uint64_t requestsReceived = 0;
        std::vector<double> relayMicros;
    };
    const Traffic& GetTraffic() const { return traffic; }

    // ---- Fields
    int port = Client::PORT;
    int maxConnections = MAX_CONNECTIONS;
    bool clientCreated = false;
    short messageID = Client::MESSAGE_ID;
    int playerCount = 0;  // devices that have taken a seat
    int maxPlayers = 0;   // joined devices wanted (players chosen minus 1)

    // Observers: a line worth telling the operator (refusals, devices leaving); a request of a
    // joined device that reached the authority; a message sent to every connection.
    std::function<void(const std::string&)> onNotice;
    std::function<void(int number, const std::string& payload, int seat)> onRequest;
    std::function<void(int number, const std::string& payload)> onMessage;
    std::function<void(Client&)> onClientCreated;
    // A device that was looking for its host drops a client that reached none (it listens on
    // for other hosts); the client is destroyed after this.
    std::function<void(Client&)> onClientDropped;
    // The host's table has all its players (state ReadyToStart).
    std::function<void()> onReady;

private:
    void RegisterHandlers();
    void OnAccepted(boost::asio::ip::tcp::socket socket);
    void OnClientConnected(int connectionID);
    void OnClientDisconnected(int connectionID, const std::string& reason, bool refused);
    void OnMessageReceived(int connectionID, const MyNetworkMessage& message);
    void HandleRequest(int connectionID, const MyNetworkMessage& message);
    // The devices' requests, each read once by its codec; the handlers take the sender below.
    void RegisterRequests();
    void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data);
    // A device connects to one host it heard at a time; one that fails gives way to the next
    // heard, until a host speaks.
    void TryHost(const std::string& address, int gamePort);
    void DropCandidate();
    void OnError(const std::string& event);

    void TakeSeat(int connectionID, int seat);
    void SendTo(int connectionID, int messageType, const std::string& message);
    // The seat a connection holds, 0 for the host's own client, -1 for none.
    int SeatOf(int connectionID) const;
    bool Refuse(int connectionID, int messageType, const std::string& why);
    void Notice(const std::string& text);
    void CheckReady();
    // The question a message puts to a device's seat starts its answer time; any other
    // message but the names ends it.
    void WatchAnswer(int messageType, const std::string& message);

    NetworkLoop& loop;
    TableScene* table;
    LanHostOptions options;
    GameListener listener;
    DiscoveryBroadcaster broadcaster;
    DiscoveryListener discovery;
    std::unique_ptr<Client> client;
    std::map<int, std::shared_ptr<GameConnection>> connections;
    int nextConnectionID = 2;
    int ownConnectionID = -1;
    bool gameStarted = false;
    int pendingTouchSeat = -1;  // the seat the last message 24 asked, until it is answered
    MessageDispatcher requests{MessageDirection::ToAuthority, "LanHost"};
    // The request being dispatched: its connection, the seat that connection holds (-1: none)
    // and the seat its frame names.
    struct Sender {
        int connectionID = -1;
        int seat = -1;
        int frameSeat = -1;
        int type = 0;
        const std::string* payload = nullptr;
    } sender;
    int answerConnection = -1;  // the connection whose seat must answer, while its time runs
    Traffic traffic;
    std::map<std::string, std::chrono::steady_clock::time_point> cardsInFlight;
    int refusedRequests = 0;
    int refusedConnections = 0;
    std::set<std::string> hostsHeard;  // address:port of each host tried
    std::deque<std::pair<std::string, int>> candidates;
    std::vector<std::string> hostsFailed;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace varnok
