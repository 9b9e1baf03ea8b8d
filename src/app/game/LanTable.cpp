// A window's table in a local-network game: the host's transport or a joined device's, polled
// every frame, with the seat and player-count choices made from the command line.
#include "app/game/LanTable.h"

#include "authority/MessageTable.h"
#include "net/NetworkLoop.h"
#include "net/Server.h"
#include "table/TableScene.h"

namespace varnok {

// The seat selector (message 63): asks for the seat of the command line, then the next ones.
class LanTable::SeatChoice : public TableWidget {
public:
    SeatChoice(LanTable& owner) : owner(owner) {}
    void Show() override {
        Client* client = owner.server->OwnClient();
        if (!client) return;
        const int seat = 1 + (owner.options.seat - 1 + tried++) % 3;
        owner.table.Client().myPlayerNumber = seat;
        client->SendMessage(MessageNumber(MessageType::TakeSeat), "");
    }
    void Hide() override {}

private:
    LanTable& owner;
    int tried = 0;
};

// The player-count selector: the number of the command line.
class LanTable::PlayerCountChoice : public TableWidget {
public:
    PlayerCountChoice(LanTable& owner) : owner(owner) {}
    void Show() override { owner.server->OnPlayerCountChosen(owner.options.players); }
    void Hide() override {}

private:
    LanTable& owner;
};

LanTable::LanTable(TableScene& tableScene, FrameLoop& loop, const LanOptions& lanOptions, ErrorHandler onError)
    : table(tableScene), options(lanOptions), network(std::make_unique<NetworkLoop>()) {
    ServerOptions serverOptions;
    serverOptions.port = options.port;
    server = std::make_unique<Server>(*network, &table, serverOptions);
    if (onError) {
        server->onClientCreated = [onError](Client& client) { client.onError = onError; };
        server->onNotice = [onError](const std::string& text) {
            if (text.rfind("Network Error: ", 0) == 0 || text.rfind("No server created", 0) == 0) onError(text);
        };
    }
    seatChoice = std::make_unique<SeatChoice>(*this);
    countChoice = std::make_unique<PlayerCountChoice>(*this);
    GameController::Links links = table.Client().GetLinks();
    links.roleSelector = seatChoice.get();
    links.playerCountSelector = countChoice.get();
    table.Client().SetLinks(links);
    poll = loop.OnFrame([this](float) { network->Poll(); });
    if (options.host) {
        server->StartHost();
    } else if (!options.address.empty()) {
        server->CreateClient(options.address);
    } else {
        server->StartJoin();
    }
}

LanTable::~LanTable() {
    poll.Reset();
    server->Shutdown();
    network->Poll();
}

}  // namespace varnok
