// The host transport of a local-network game: the listening socket, the discovery broadcast,
// the seats of the joined devices, and every request checked before the authority sees it.
#include "net/LanHost.h"

#include <algorithm>

#include <boost/asio/post.hpp>

#include "authority/MessageCodecs.h"
#include "authority/OfflineGameController.h"
#include "wire/GameConnection.h"
#include "wire/NetworkLoop.h"
#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/PlayerName.h"
#include "platform/PreferenceKeys.h"
#include "rules/PlayerController.h"
#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "table/TableScene.h"

namespace varnok {

namespace {

int instances = 0;

// A name keeps its fields apart and fits a label: cleaned as every name is, its commas become
// blanks, and it is cut at a character boundary.
std::string SeatName(const std::string& name, std::size_t maxCharacters) {
    std::string clean = CleanName(name);
    for (char& c : clean)
        if (c == ',') c = ' ';
    clean.resize(CutToCharacters(clean, maxCharacters).size());
    return clean;
}

// Every device starts with the same default name, and "Next player: Player" would not say
// whose turn it is: a name another seat has already gets the seat's player number.
std::string UniqueName(const ScoreBoardModel& board, std::string name, int seat) {
    const auto taken = [&](const std::string& candidate) {
        for (int other = 0; other < 4; ++other)
            if (other != seat && board.playerNames[other] == candidate) return true;
        return false;
    };
    const std::string suffix = " " + std::to_string(seat + 1);
    // A name made to collide even with its number on it keeps the collision, after a few tries.
    for (int tries = 0; tries < 3 && taken(name); ++tries) {
        name.resize(CutToCharacters(name, LanHost::MAX_NAME_CHARACTERS - suffix.size()).size());
        name += suffix;
    }
    return name;
}

std::string Seconds(std::chrono::milliseconds time) {
    const auto ms = time.count();
    if (ms % 1000 != 0) return std::to_string(ms) + " ms";
    return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
}

}  // namespace

LanHost::LanHost(NetworkLoop& networkLoop, TableScene* hostTable, LanHostOptions serverOptions)
    : port(serverOptions.port),
      loop(networkLoop),
      table(hostTable),
      options(std::move(serverOptions)),
      listener(networkLoop),
      broadcaster(networkLoop),
      discovery(networkLoop) {
    Debug::LogFormat("Server, class = {}", ++instances);
    RegisterRequests();
}

LanHost::~LanHost() {
    *alive = false;
    Shutdown();
}

int LanHost::Port() const { return listener.IsListening() ? listener.Port() : port; }

void LanHost::Notice(const std::string& text) {
    Debug::Log(text);
    if (onNotice) onNotice(text);
}

void LanHost::OnError(const std::string& event) {
    const std::string text = "Network Error: " + event;
    Debug::LogError(text);
    if (table) {
        const GameController::Links& links = table->Client().GetLinks();
        if (links.messageBox) links.messageBox->Show();
    }
    Notice(text);
}

// ---- Start -----------------------------------------------------------------------------------

void LanHost::StartHost() {
    if (!table) return;
    if (auto* line = table->Client().GetLinks().stateLine) line->ShowText("Connecting...");
    table->SetAuthorityOutlet(this);
    CreateServer();
}

void LanHost::StartJoin() {
    if (table) {
        if (auto* line = table->Client().GetLinks().stateLine) line->ShowText("Connecting...");
    }
    discovery.onBroadcast = [this](const std::string& from, const std::string& data) {
        OnReceivedBroadcast(from, data);
    };
    std::string error;
    if (!discovery.Start(options.discoveryPort, &error))
        OnError("cannot listen for hosts on UDP port " + std::to_string(options.discoveryPort) + ": " +
                error);
}

void LanHost::RegisterHandlers() {
    listener.onAccept = [this](boost::asio::ip::tcp::socket socket) { OnAccepted(std::move(socket)); };
}

bool LanHost::CreateServer() {
    RegisterHandlers();
    if (port < 0 || port > 65535) {
        Debug::Log("No server created, error on the configuration definition");
        Notice("No server created, error on the configuration definition");
        return false;
    }
    std::string error;
    if (!listener.Listen(options.bindAddress, static_cast<unsigned short>(port), &error)) {
        Notice("No server created, could not listen to the port: " + std::to_string(port) + " (" +
               error + ")");
        return false;
    }
    port = listener.Port();
    Debug::Log("Server created, listening on port: " + std::to_string(port));
    if (options.broadcast) {
        DiscoveryAnnouncement announcement{static_cast<unsigned short>(port),
                                           table ? table->Options().sceneName : std::string("SchieberScene")};
        boost::system::error_code code;
        const auto bound = boost::asio::ip::make_address(options.bindAddress, code);
        if (!broadcaster.Start(options.discoveryPort, announcement.Compose(), &error, std::chrono::milliseconds(1000),
                               !code && bound.is_loopback()))
            Notice("No discovery broadcast: " + error);
    }
    const bool anyInterface = options.bindAddress == "0.0.0.0" || options.bindAddress == "::";
    CreateClient(anyInterface ? "127.0.0.1" : options.bindAddress);
    return true;
}

void LanHost::CreateClient(const std::string& ip) {
    clientCreated = true;
    GameController* controller = table ? &table->Client() : nullptr;
    MessageSink* target = table ? &table->ClientInput() : nullptr;
    client = std::make_unique<Client>(loop, controller, target, ip, port);
    if (table) table->SetClientTransport(client.get());
    if (onClientCreated) onClientCreated(*client);
}

void LanHost::OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) {
    Debug::Log("Received broadcast from: " + fromAddress + " with the data: " + data);
    if (!discovery.IsListening()) return;
    auto announcement = DiscoveryAnnouncement::Read(data);
    if (!announcement) return;
    // A table joins a game of its own variant; another variant's host would send it away.
    if (table && announcement->sceneName != table->Options().sceneName) return;
    // Anybody can announce: a host that cannot be joined does not end the wait.
    if (hostsHeard.count(fromAddress + ":" + std::to_string(announcement->gamePort))) return;
    if (client) {
        const std::pair<std::string, int> heard{fromAddress, announcement->gamePort};
        if (std::find(candidates.begin(), candidates.end(), heard) == candidates.end()) candidates.push_back(heard);
        return;
    }
    TryHost(fromAddress, announcement->gamePort);
}

void LanHost::TryHost(const std::string& address, int gamePort) {
    const std::string where = address + ":" + std::to_string(gamePort);
    hostsHeard.insert(where);
    port = gamePort;
    CreateClient(address);
    client->onHostHeard = [this] {
        discovery.Stop();
        candidates.clear();
    };
    client->onNoHost = [this, where](const std::string& why) {
        if (!discovery.IsListening()) return false;
        hostsFailed.push_back(where + " (" + why + ")");
        Notice("No game at " + where + ": " + why + "; listening on");
        // Not from inside the client's own callback.
        boost::asio::post(loop.Context(), [this, weak = std::weak_ptr<bool>(alive)] {
            if (!weak.expired()) DropCandidate();
        });
        return true;
    };
}

void LanHost::DropCandidate() {
    if (!client) return;
    if (table) {
        table->SetClientTransport(nullptr);
        // A host that took the connection had the table say it waits for the players.
        if (auto* line = table->Client().GetLinks().stateLine) line->ShowText("Connecting...");
    }
    if (onClientDropped) onClientDropped(*client);
    client.reset();
    clientCreated = false;
    if (candidates.empty() || !discovery.IsListening()) return;
    const auto next = candidates.front();
    candidates.pop_front();
    TryHost(next.first, next.second);
}

void LanHost::OnPlayerCountChosen(int players) {
    if (players < 2 || players > 4) return;
    maxPlayers = players - 1;
    if (table) {
        GameController& controller = table->Client();
        if (auto* selector = controller.GetLinks().playerCountSelector) selector->Hide();
        controller.isDialogActive = false;
    }
    CheckReady();
}

void LanHost::StopBroadcast() { broadcaster.Stop(); }

void LanHost::Shutdown() {
    broadcaster.Stop();
    discovery.Stop();
    listener.Close();
    auto open = std::move(connections);
    connections.clear();
    for (auto& [id, connection] : open) connection->Detach();
    if (client) client->Shutdown();
    if (table) table->SetAuthorityOutlet(nullptr);
}

// ---- Connections -----------------------------------------------------------------------------

void LanHost::OnAccepted(boost::asio::ip::tcp::socket socket) {
    boost::system::error_code code;
    const auto remote = socket.remote_endpoint(code);
    if (code) return;
    if (static_cast<int>(connections.size()) >= maxConnections) {
        ++refusedConnections;
        Notice("Refused a connection from " + remote.address().to_string() + ": the host holds " +
               std::to_string(maxConnections) + " connections");
        socket.close(code);
        return;
    }
    // The host's own client is the loopback connection from its client's port.
    const bool own = ownConnectionID < 0 && client && remote.address().is_loopback() &&
                     remote.port() == client->LocalPort();
    const int id = own ? 1 : nextConnectionID++;
    if (own) ownConnectionID = id;
    auto connection = GameConnection::Create(std::move(socket), id);
    connections[id] = connection;
    if (!own) {
        connection->SetLimits(options.deviceLimits);
        connection->SetDeadline(options.seatWait, "took no seat within " + Seconds(options.seatWait));
        connection->onThrottled = [this](GameConnection& from) {
            Notice("Connection " + std::to_string(from.Id()) + " sends more than " +
                   std::to_string(static_cast<int>(from.Limits().requestsPerSecond)) +
                   " requests a second; the rest wait");
        };
    }
    connection->Start(
        [this](GameConnection& from, MyNetworkMessage&& message) { OnMessageReceived(from.Id(), message); },
        [this](GameConnection& from, const std::string& reason, bool refused) {
            OnClientDisconnected(from.Id(), reason, refused);
        });
    OnClientConnected(id);
}

void LanHost::OnClientConnected(int connectionID) {
    if (!table) return;
    GameController& controller = table->Client();
    if (connectionID == ownConnectionID) {
        controller.currentState = State::Idle;
        SendDataToClient(connectionID, 0);
        PlayerController& host = controller.Seat(0);
        host.playerType = PlayerController::multiHost;
        host.connectionNumber = connectionID;
        if (maxPlayers > 0) {
            CheckReady();
        } else if (auto* selector = controller.GetLinks().playerCountSelector) {
            selector->Show();
            controller.isDialogActive = true;
        }
        return;
    }
    SendTo(connectionID, MessageNumber(MessageType::ChooseSeat), "");
}

void LanHost::OnClientDisconnected(int connectionID, const std::string& reason, bool refused) {
    connections.erase(connectionID);
    if (answerConnection == connectionID) answerConnection = -1;
    if (refused) {
        ++refusedConnections;
        Notice("Connection " + std::to_string(connectionID) + " closed: " + reason);
    }
    if (!table) return;
    if (connectionID == ownConnectionID) {
        Notice("The host's own client has lost its connection: " + reason);
        return;
    }
    GameController& controller = table->Client();
    int seat = -1;
    for (int s = 1; s < 4; ++s) {
        const PlayerController& player = controller.Seat(s);
        if (player.playerType == PlayerController::multiClient && player.connectionNumber == connectionID)
            seat = s;
    }
    // A connection without a seat leaves nothing behind; the host's seat is never handed over.
    if (seat < 0) {
        Notice("Connection " + std::to_string(connectionID) + " left without a seat");
        return;
    }
    PlayerController& player = controller.Seat(seat);
    player.connectionNumber = -1;
    // The seat takes the computer's name again, so every board shows who plays it now.
    ScoreBoardModel& board = table->Board();
    board.SetPlayerName(UniqueName(board, "Comp" + std::to_string(seat + 1), seat), seat);
    ProcessServerRequest(MessageNumber(MessageType::PlayerNames), msg::PlayerNames{board.playerNames}.Compose());
    if (!gameStarted) {
        // Before the start the seat is free again, and the table waits for a device anew.
        player.playerType = PlayerController::offlineAI;
        --playerCount;
        Notice("Seat " + std::to_string(seat) + " left before the start");
        if (controller.currentState == State::ReadyToStart && playerCount < maxPlayers) {
            controller.currentState = State::Idle;
            if (auto* line = controller.GetLinks().stateLine)
                line->ShowText(controller.Texts().Get("waitingForPlayers"));
        }
        return;
    }
    Notice("Seat " + std::to_string(seat) + " left (" + reason + "); the computer plays it");
    if (pendingTouchSeat == seat) pendingTouchSeat = -1;
    // Through the table, so its outcome listeners hear of the seat abandoned.
    if (GameTable* game = table->Game()) game->TakeOverSeat(seat);
    else player.playerType = PlayerController::offlineAI;
}

int LanHost::SeatOf(int connectionID) const {
    if (connectionID == ownConnectionID) return 0;
    if (!table) return -1;
    auto& controller = const_cast<TableScene*>(table)->Client();
    for (int s = 1; s < 4; ++s) {
        const PlayerController& player = controller.Seat(s);
        if (player.playerType == PlayerController::multiClient && player.connectionNumber == connectionID)
            return s;
    }
    return -1;
}

bool LanHost::Refuse(int connectionID, int messageType, const std::string& why) {
    ++refusedRequests;
    Notice("Refused request " + std::to_string(messageType) + " of connection " +
           std::to_string(connectionID) + ": " + why);
    return false;
}

// ---- Requests --------------------------------------------------------------------------------

void LanHost::OnMessageReceived(int connectionID, const MyNetworkMessage& request) {
    Debug::Log("OnMessageReceived: from Client: " + request.message);
    ++traffic.requestsReceived;
    if (request.messageType == MessageNumber(MessageType::ClientCard) && cardsInFlight.size() < 64) {
        auto card = msg::ClientCard::Read(request.message);
        if (card && card->seat == SeatOf(connectionID))
            cardsInFlight.emplace(request.message, std::chrono::steady_clock::now());
    }
    HandleRequest(connectionID, request);
}

void LanHost::HandleRequest(int connectionID, const MyNetworkMessage& request) {
    if (!table || !table->Authority()) return;
    sender = Sender{connectionID, SeatOf(connectionID), request.playerNumber, request.messageType, &request.message};
    const MessageDispatcher::Result result = requests.Dispatch(request.messageType, request.message);
    if (result.outcome == MessageDispatcher::Outcome::Refused)
        Refuse(connectionID, request.messageType, result.error);
    else if (result.outcome == MessageDispatcher::Outcome::Unhandled)
        Refuse(connectionID, request.messageType, "not a request a device may send");
    sender = Sender{};
}

void LanHost::RegisterRequests() {
    // Refusals are told by Refuse, once.
    requests.SetReporter({});
    const auto noSeat = [this] {
        if (sender.seat >= 0) return false;
        Refuse(sender.connectionID, sender.type, "the connection holds no seat");
        return true;
    };
    const auto otherSeat = [this](int named) {
        if (named == sender.seat) return false;
        Refuse(sender.connectionID, sender.type,
               "names seat " + std::to_string(named) + " over the connection of seat " + std::to_string(sender.seat));
        return true;
    };
    const auto accepted = [this] {
        if (onRequest) onRequest(sender.type, *sender.payload, sender.seat);
    };
    const auto authorityRefused = [this] { Refuse(sender.connectionID, sender.type, table->Authority()->LastError()); };
    requests.On<msg::ClientCard>([=, this](const msg::ClientCard& card) {
        if (noSeat() || otherSeat(card.seat)) return;
        if (!table->Authority()->HandleClientCard(card, accepted)) authorityRefused();
    });
    requests.On<msg::ClientTrumpf>([=, this](const msg::ClientTrumpf& trumpf) {
        if (noSeat() || otherSeat(sender.frameSeat)) return;
        accepted();
        if (!table->Authority()->HandleClientTrumpf(trumpf, sender.seat)) authorityRefused();
    });
    requests.On<msg::Touch>([=, this](const msg::Touch&) {
        if (noSeat()) return;
        if (pendingTouchSeat != sender.seat) {
            Refuse(sender.connectionID, sender.type, "no touch is awaited from seat " + std::to_string(sender.seat));
            return;
        }
        pendingTouchSeat = -1;
        accepted();
        table->Authority()->HandleClientTouch();
    });
    requests.On<msg::ClientAnsage>([=, this](const msg::ClientAnsage& ansage) {
        if (noSeat() || otherSeat(ansage.seat)) return;
        accepted();
        if (!table->Authority()->HandleClientAnsage(ansage)) authorityRefused();
    });
    requests.On<msg::MyName>([=, this](const msg::MyName& myName) {
        if (noSeat() || otherSeat(sender.frameSeat)) return;
        accepted();
        ScoreBoardModel& board = table->Board();
        std::string name = SeatName(myName.name, MAX_NAME_CHARACTERS);
        // A name of blanks alone would leave the seat unnamed on every board.
        if (name.find_first_not_of(' ') == std::string::npos) name = table->Client().Texts().Get("defaultPlayerName");
        board.SetPlayerName(UniqueName(board, name, sender.seat), sender.seat);
        ProcessServerRequest(MessageNumber(MessageType::PlayerNames), msg::PlayerNames{board.playerNames}.Compose());
    });
    requests.On<msg::TakeSeat>([this](const msg::TakeSeat&) {
        if (sender.seat >= 0) {
            Refuse(sender.connectionID, sender.type, "the connection holds a seat already");
            return;
        }
        if (gameStarted) {
            Refuse(sender.connectionID, sender.type, "the game has started");
            if (auto it = connections.find(sender.connectionID); it != connections.end())
                it->second->Close("the game has started, no seat is free");
            return;
        }
        TakeSeat(sender.connectionID, sender.frameSeat);
    });
    const auto unused = [this] { Debug::LogFormat("LanHost: request {} is not used at the host", sender.type); };
    requests.On<msg::Receipt>([=](const msg::Receipt&) { unused(); });
    requests.On<msg::Heartbeat>([=](const msg::Heartbeat&) { unused(); });
}

void LanHost::TakeSeat(int connectionID, int seat) {
    GameController& controller = table->Client();
    if (seat < 1 || seat > 3 || controller.Seat(seat).playerType == PlayerController::multiClient ||
        controller.Seat(seat).playerType == PlayerController::multiHost) {
        SendTo(connectionID, MessageNumber(MessageType::ChooseSeat), "");
        return;
    }
    PlayerController& player = controller.Seat(seat);
    player.playerType = PlayerController::multiClient;
    player.connectionNumber = connectionID;
    if (auto it = connections.find(connectionID); it != connections.end()) it->second->ClearDeadline();
    SendDataToClient(connectionID, seat);
    ++playerCount;
    Notice("Seat " + std::to_string(seat) + " taken by connection " + std::to_string(connectionID));
    CheckReady();
}

void LanHost::CheckReady() {
    if (!table || gameStarted || maxPlayers < 1 || playerCount < maxPlayers) return;
    GameController& controller = table->Client();
    if (controller.currentState != State::Idle) return;
    controller.currentState = State::ReadyToStart;
    if (auto* line = controller.GetLinks().stateLine)
        line->ShowText(controller.Texts().Get("touchScreenToStart"));
    if (onReady) onReady();
}

// ---- Messages out ----------------------------------------------------------------------------

void LanHost::SendTo(int connectionID, int messageType, const std::string& message) {
    auto it = connections.find(connectionID);
    if (it == connections.end()) return;
    auto connection = it->second;
    if (connection->Send(MyNetworkMessage{messageType, message, 0})) ++traffic.messagesSent;
}

void LanHost::SendDataToClient(int connectionID, int playerNo) {
    if (!table) return;
    const ScoreBoardModel& board = table->Board();
    SendTo(connectionID, MessageNumber(MessageType::YourSeat), msg::YourSeat{playerNo}.Compose());
    SendTo(connectionID, MessageNumber(MessageType::ColorFactors),
           msg::ColorFactors{std::vector<int>(board.colorFactors.begin(), board.colorFactors.end())}.Compose());
    SendTo(connectionID, MessageNumber(MessageType::TargetPoints),
           msg::TargetPoints{board.target.value}.Compose());
    SendTo(connectionID, MessageNumber(MessageType::GameType), msg::GameType{board.gameType}.Compose());
}

void LanHost::ProcessServerRequest(int messageType, const std::string& message) {
    Debug::LogFormat("ProcessServerRequest: Type = {}, message: {}", messageType, message);
    if (messageType == MessageNumber(MessageType::DealtHand) && !gameStarted) {
        gameStarted = true;
        StopBroadcast();
        // "touchScreenToStart" has been answered.
        if (table)
            if (auto* line = table->Client().GetLinks().stateLine) line->ShowText("");
    }
    if (messageType == MessageNumber(MessageType::WaitForTouch)) {
        auto touch = msg::WaitForTouch::Read(message);
        pendingTouchSeat = touch ? touch->seat : -1;
    } else if (messageType != MessageNumber(MessageType::PlayerNames)) {
        // The game has moved on. A name may arrive at any time and moves nothing: the touch
        // stays awaited.
        pendingTouchSeat = -1;
    }
    WatchAnswer(messageType, message);
    if (onMessage) onMessage(messageType, message);
    if (messageType == MessageNumber(MessageType::CardPlayed) && !cardsInFlight.empty()) {
        auto it = cardsInFlight.find(message);
        if (it != cardsInFlight.end()) {
            traffic.relayMicros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - it->second).count());
        }
        cardsInFlight.clear();
    }
    // The devices first: the own table may answer at once, and its answer's messages must
    // leave after this one. A connection may close while we send; the copy keeps the walk valid.
    auto open = connections;
    for (auto& [id, connection] : open)
        if (id != ownConnectionID && connection->Send(MyNetworkMessage{messageType, message, 0}))
            ++traffic.messagesSent;
    // The host's table shares the authority's model, so it applies each message before the
    // authority goes on, as offline.
    if (table && table->Client().GameMode() == GAME_MODE_HOST) table->ClientInput().ProcessServerRequest(messageType, message);
}

void LanHost::WatchAnswer(int messageType, const std::string& message) {
    if (messageType == MessageNumber(MessageType::PlayerNames)) return;
    if (answerConnection >= 0) {
        if (auto it = connections.find(answerConnection); it != connections.end()) it->second->ClearDeadline();
        answerConnection = -1;
    }
    std::optional<int> asked;
    switch (static_cast<MessageType>(messageType)) {
        case MessageType::AskCard:
            if (auto m = msg::AskCard::Read(message)) asked = m->seat;
            break;
        case MessageType::AskTrumpf:
            if (auto m = msg::AskTrumpf::Read(message)) asked = m->seat;
            break;
        case MessageType::AskAnsage:
            if (auto m = msg::AskAnsage::Read(message)) asked = m->seat;
            break;
        case MessageType::WaitForTouch:
            if (auto m = msg::WaitForTouch::Read(message)) asked = m->seat;
            break;
        default: break;
    }
    if (!asked || *asked < 1 || *asked > 3 || !table) return;
    const PlayerController& player = table->Client().Seat(*asked);
    if (player.playerType != PlayerController::multiClient) return;
    auto it = connections.find(player.connectionNumber);
    if (it == connections.end()) return;
    answerConnection = player.connectionNumber;
    it->second->SetDeadline(options.answerTime, "seat " + std::to_string(*asked) + " did not answer within " +
                                                    Seconds(options.answerTime));
}

}  // namespace varnok
