// A window's table in a local-network game: the host's transport or a joined device's, polled
// every frame, with the player-count and seat choosers.
#include "app/game/LanTable.h"

#include "authority/MessageTable.h"
#include "dialogs/ChoiceDialog.h"
#include "dialogs/QuestionDialogController.h"
#include "wire/NetworkLoop.h"
#include "net/LanHost.h"
#include "platform/Localisation.h"
#include "table/TableScene.h"

namespace varnok {

namespace {
constexpr int SEATS_TO_CHOOSE = 3;
constexpr int COUNTS_TO_CHOOSE = 3;  // 2, 3 or 4 players
}  // namespace

// The seat chooser (message 63): the dialog, or the seat of the options and then the next ones.
class LanTable::SeatChoice : public TableWidget {
public:
    explicit SeatChoice(LanTable& owner) : owner(owner) {}
    void Show() override {
        if (owner.seatDialog && owner.options.seat == 0) {
            owner.seatDialog->Show();
            return;
        }
        const int first = owner.options.seat == 0 ? 1 : owner.options.seat;
        owner.TakeSeat(1 + (first - 1 + tried++) % SEATS_TO_CHOOSE);
    }
    void Hide() override {
        if (owner.seatDialog) owner.seatDialog->Hide();
    }

private:
    LanTable& owner;
    int tried = 0;
};

// The player-count chooser, shown when the host's own client has connected.
class LanTable::PlayerCountChoice : public TableWidget {
public:
    explicit PlayerCountChoice(LanTable& owner) : owner(owner) {}
    void Show() override {
        if (owner.countDialog && owner.options.players == 0) {
            owner.countDialog->Show();
            return;
        }
        owner.server->OnPlayerCountChosen(owner.options.players == 0 ? 4 : owner.options.players);
    }
    void Hide() override {
        if (owner.countDialog) owner.countDialog->Hide();
    }

private:
    LanTable& owner;
};

LanTable::LanTable(TableScene& tableScene, FrameLoop& loop, const LanOptions& lanOptions, ErrorHandler onError,
                   UiLayer* layer, const Localisation* localisation)
    : table(tableScene), options(lanOptions), texts(localisation), network(std::make_unique<NetworkLoop>()) {
    LanHostOptions serverOptions;
    serverOptions.port = options.port;
    serverOptions.bindAddress = options.bindAddress;
    serverOptions.discoveryPort = options.discoveryPort;
    server = std::make_unique<LanHost>(*network, &table, serverOptions);
    const auto report = [this, onError](const std::string& text) {
        lastError = text;
        if (onError) onError(text);
    };
    server->onClientCreated = [this, report](Client& client) {
        client.onError = report;
        client.onDisconnected = [this, &client](const std::string&) {
            connectionLost = true;
            turnedAway = client.TurnedAway();
        };
        // The wait runs on until a host is reached for good: a client that reached none is
        // dropped while the table listens for other hosts.
        client.onConnected = [this] { connected = true; };
    };
    server->onClientDropped = [this](Client&) { connected = false; };
    server->onNotice = [report](const std::string& text) {
        if (text.rfind("Network Error: ", 0) == 0 || text.rfind("No server created", 0) == 0) report(text);
    };
    GameController& client = table.Client();
    if (layer && texts) {
        const Localisation* texts = this->texts;
        const auto upper = [texts](const char* key) { return QuestionDialogController::Upper(texts->Get(key)); };
        const auto openChanged = [&client](bool open) { client.isDialogActive = open; };
        const std::string player = upper("player");
        // A count takes the plural ("2 PLAYERS"); a seat the singular ("PLAYER 2").
        const std::string players = upper("players");
        countDialog = std::make_unique<ChoiceDialog>(*layer, "PlayerCountSelector", COUNTS_TO_CHOOSE);
        countDialog->SetTexts(upper("PlayerCountSelectorHeader"), {"2 " + players, "3 " + players, "4 " + players},
                              upper("closeButton"));
        countDialog->onOpenChanged = openChanged;
        countDialog->onChoice = [this](int index) { server->OnPlayerCountChosen(index + 2); };
        countDialog->onClose = [&client] { client.BackToMenuScene(); };
        seatDialog = std::make_unique<ChoiceDialog>(*layer, "RoleSelector", SEATS_TO_CHOOSE);
        seatDialog->SetTexts(upper("RoleSelectorHeader"), {player + " 2", player + " 3", player + " 4"},
                             upper("closeButton"));
        seatDialog->onOpenChanged = openChanged;
        seatDialog->onChoice = [this](int index) { TakeSeat(index + 1); };
        seatDialog->onClose = [&client] { client.BackToMenuScene(); };
    }
    seatChoice = std::make_unique<SeatChoice>(*this);
    countChoice = std::make_unique<PlayerCountChoice>(*this);
    GameController::Links links = client.GetLinks();
    links.roleSelector = seatChoice.get();
    links.playerCountSelector = countChoice.get();
    client.SetLinks(links);
    poll = loop.OnFrame([this](float) { network->Poll(); });
    if (options.host) {
        server->StartHost();
    } else if (!options.address.empty()) {
        server->CreateClient(options.address);
    } else {
        server->StartJoin();
    }
    // Without this a device that hears no host (or whose connect hangs) says "Connecting..."
    // for ever; a refused connect needs no wait, it goes back to the menu at once.
    if (!options.host) hostWait = loop.Delay(HOST_WAIT_SECONDS, [this] { GiveUpWaiting(); });
}

LanTable::~LanTable() {
    hostWait.Cancel();
    poll.Reset();
    GameController::Links links = table.Client().GetLinks();
    links.roleSelector = nullptr;
    links.playerCountSelector = nullptr;
    table.Client().SetLinks(links);
    server->Shutdown();
    network->Poll();
}

std::string LanTable::Text(const char* key) const {
    std::string text = texts ? texts->Get(key) : std::string(key);
    if (const auto at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, std::to_string(static_cast<int>(HOST_WAIT_SECONDS)));
    return text;
}

void LanTable::GiveUpWaiting() {
    if (connected || connectionLost) return;
    // Heard nobody, or heard a host and could not reach it in time.
    gaveUp = Text(server->OwnClient() ? "hostNoAnswer" : "hostNotFound");
    server->Shutdown();
    table.Client().BackToMenuScene();
}

std::string LanTable::LeaveNotice() const {
    if (!gaveUp.empty()) return gaveUp;
    // The technical line keeps the address and the system's reason.
    if (!options.host && turnedAway) return Text("hostFull");
    if (!options.host && !connected && connectionLost)
        return Text("hostUnreachable") + (lastError.empty() ? std::string() : "\n" + lastError);
    if (!lastError.empty()) return lastError;
    if (connectionLost && !options.host && texts) return texts->Get("hostLeft");
    return {};
}

void LanTable::TakeSeat(int seat) {
    Client* client = server->OwnClient();
    if (!client) return;
    table.Client().myPlayerNumber = seat;
    client->SendMessage(MessageNumber(MessageType::TakeSeat), "");
}

}  // namespace varnok
