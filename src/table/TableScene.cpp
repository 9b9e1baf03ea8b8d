// One table wired together: score board, deck, four seats, client, authority and display parts.
#include "table/TableScene.h"

#include "platform/Debug.h"
#include "platform/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "players/AI.h"
#include "players/AIDifferenzler.h"
#include "players/AITrumpf.h"
#include "rules/Spiel.h"
#include "rules/SplitMix64.h"
#include "scoring/ScoreBoardModel.h"
#include "search/StrongPlayer.h"
#include "table/ScoreBoardController.h"

namespace varnok {

// A transport -> client, with the observers around it.
class TableScene::ClientInputRelay : public MessageSink {
public:
    explicit ClientInputRelay(TableScene& table) : table(table) {}
    void ProcessServerRequest(int messageType, const std::string& message) override {
        if (table.onMessage) table.onMessage(messageType, message);
        table.client->ProcessServerRequest(messageType, message);
        if (table.afterMessage) table.afterMessage(messageType, message);
    }

private:
    TableScene& table;
};

// Authority -> client, with the observers around it.
class TableScene::MessageRelay : public MessageSink {
public:
    explicit MessageRelay(TableScene& table) : table(table) {}
    void ProcessServerRequest(int messageType, const std::string& message) override {
        if (table.authorityOutlet) {
            table.authorityOutlet->ProcessServerRequest(messageType, message);
            return;
        }
        if (table.onMessage) table.onMessage(messageType, message);
        table.client->ProcessServerRequest(messageType, message);
        if (table.afterMessage) table.afterMessage(messageType, message);
    }

private:
    TableScene& table;
};

// Client -> authority.
class TableScene::RequestRelay : public RequestSink {
public:
    explicit RequestRelay(TableScene& table) : table(table) {}
    void HandleGameRequest(int messageId, const std::string& message) override {
        if (table.onRequest) table.onRequest(messageId, message);
        if (!table.authority) return;
        // A refusal has been reported where it was decided.
        table.authority->HandleGameRequest(messageId, message);
        // A game that cannot start says why on the table instead of waiting for ever.
        if (messageId == MessageNumber(msg::Start::TYPE) && !table.authority->LastError().empty())
            if (StateLine* line = table.client->GetLinks().stateLine) line->ShowText(table.texts.Get("noTrumpfFactor"));
    }

private:
    TableScene& table;
};

// Times one decision into the table's record, when there is one.
class TableScene::DecisionTimer {
public:
    explicit DecisionTimer(DecisionTimes* times) : times(times) {
        if (times) start = std::chrono::steady_clock::now();
    }
    ~DecisionTimer() {
        if (!times) return;
        const auto took = std::chrono::steady_clock::now() - start;
        ++times->count;
        times->total += took;
        if (took > times->slowest) times->slowest = took;
    }
    DecisionTimer(const DecisionTimer&) = delete;
    DecisionTimer& operator=(const DecisionTimer&) = delete;

private:
    DecisionTimes* times;
    std::chrono::steady_clock::time_point start;
};

bool TableScene::IsTableScene(std::string_view sceneName) {
    return sceneName == "SchieberScene" || sceneName == "CoiffeurScene" ||
           sceneName == "DifferenzlerScene";
}

TableScene::TableScene(FrameLoop& frameLoop, Preferences& prefs, const Localisation& texts,
                       TableSceneOptions tableOptions)
    : loop(frameLoop), preferences(prefs), texts(texts), options(std::move(tableOptions)) {
    if (!IsTableScene(options.sceneName)) options.sceneName = "SchieberScene";
    // The visible area is measured from the camera, as the table start does.
    scene.Camera().SetDesignSize(options.screenWidth, options.screenHeight);
    scene.Camera().SetPixelSize(static_cast<int>(options.screenWidth * 100),
                                static_cast<int>(options.screenHeight * 100));
    options.screenWidth = scene.Camera().VisibleWidth();
    options.screenHeight = scene.Camera().VisibleHeight();
    board = ScoreBoardModel::ForScene(options.sceneName, preferences, texts);
    boardView = ScoreBoardController::ForModel(scene, *board, preferences, texts);
    // The board draws the dealer before the first deal from seats 0 to 2.
    if (options.seed) board->SetGeberPlayer(static_cast<int>(SplitMix64::Spread(*options.seed) % 3));

    const TableGeometry geometry = TableGeometry::ForScreen(options.screenWidth, options.screenHeight);
    // The cloth under the cards, its top edge on the screen's top edge.
    SceneObject* carpet = &scene.Create("Carpet");
    carpet->SetPicture(TableLayout::CARPET_PICTURE, 0);
    carpet->SetPictureSize({geometry.carpetWidth, geometry.carpetHeight});
    carpet->SetPosition(geometry.carpetCenter);
    carpet->SetPointerTarget(false);
    cards = std::make_unique<TableCardDisplay>(scene, loop, preferences, geometry);
    weisPanel = std::make_unique<TableWeisPanel>(scene);
    messageRelay = std::make_unique<MessageRelay>(*this);
    requestRelay = std::make_unique<RequestRelay>(*this);

    const int mode = board->gameMode;
    const bool localAuthority = mode == GAME_MODE_OFFLINE || mode == GAME_MODE_HOST;

    GameController::Links links;
    links.hands = cards.get();
    links.carpet = &parts.carpet;
    links.trumpfDialog = &parts.trumpfDialog;
    links.spielDialog = &parts.spielDialog;
    links.endDialog = &parts.endDialog;
    links.weisPanel = weisPanel.get();
    links.stateLine = &parts.stateLine;
    links.newGameDialog = &parts.newGameDialog;
    hintButton = std::make_unique<HintButtonController>(*this, &parts.undoButton);
    links.undoButton = hintButton.get();
    links.logButton = &parts.logButton;
    links.stopButton = &parts.stopButton;
    links.playButton = &parts.playButton;
    links.inviteButton = &parts.inviteButton;
    links.roleSelector = &parts.roleSelector;
    links.playerCountSelector = &parts.playerCountSelector;
    links.messageBox = &parts.messageBox;
    links.advertising = &parts.advertising;
    links.sceneSwitcher = &parts.sceneSwitcher;
    links.gameLog = options.gameLog ? options.gameLog : &parts.gameLog;
    links.scoreBoardView = boardView.get();
    // The local-network and game-server carriers are not part of this table yet: requests
    // meant for them are dropped with a diagnostic line.
    if (localAuthority) {
        links.routes.localAuthority = requestRelay.get();
    }

    client = std::make_unique<GameController>(options.sceneName, *board, preferences, texts, links);
    client->screenWidth = options.screenWidth;
    client->screenHeight = options.screenHeight;
    GameController::ComputerChoices choices;
    choices.cardIndex = [this](int seat) { return ComputerCardIndex(seat); };
    choices.trumpf = [this](int seat) { return ComputerTrumpf(seat); };
    choices.ansagePoints = [this](int seat) { return ComputerAnsage(seat); };
    choices.isBockCard = [this](const Card& card) {
        const Spiel* spiel = board->CurrentSpiel();
        return spiel && AI::IsHighestColorCard(*spiel, card.id);
    };
    client->SetComputerChoices(std::move(choices));
    autoPlayTimer = std::make_unique<AutoPlayTimer>(loop, *client, &parts.autoPlayTimer);
    autoContinueTimer = std::make_unique<AutoContinueTimer>(
        loop, [this] { client->ScreenTouched(); }, &parts.autoContinueTimer);
    hintTimer = std::make_unique<HintTimer>(loop, *client, &parts.hintTimer);
    {
        GameController::Links timed = client->GetLinks();
        timed.autoPlayTimer = autoPlayTimer.get();
        timed.autoContinueTimer = autoContinueTimer.get();
        timed.hintTimer = hintTimer.get();
        client->SetLinks(timed);
    }
    cards->Attach(*client);

    if (localAuthority) {
        authority = std::make_unique<OfflineGameController>(*this, *messageRelay, preferences);
        authority->Start();
    }
    client->Start(cards->CardFactory(board->cardType), cards->SeatFactory(), options.seed);
    if (options.computerSeat0) client->Seat(0).playerType = PlayerController::offlineAI;
}

TableScene::~TableScene() {
    if (client) client->Stop();
    // The timers go before the client they act on.
    hintTimer.reset();
    autoContinueTimer.reset();
    autoPlayTimer.reset();
    loop.GetTweens().KillAll();
}

MessageSink& TableScene::ClientInput() {
    if (!clientInput) clientInput = std::make_unique<ClientInputRelay>(*this);
    return *clientInput;
}

void TableScene::SetClientTransport(RequestSink* transport) {
    GameController::Links links = client->GetLinks();
    links.routes.clientTransport = transport;
    client->SetLinks(links);
}

CardController& TableScene::TableCard(CardId id) {
    return static_cast<CardController&>(*client->Desk().GetCard(id));
}

void TableScene::HideSpielDialog() {
    // The window may have put its own round dialog in the stand-in's place.
    if (SpielDialog* dialog = client->GetLinks().spielDialog) dialog->Hide();
}

int TableScene::ComputerCardIndex(int seat) {
    DecisionTimer timer(decisionTimes);
    return ChooseComputerCard(seat);
}

std::string TableScene::ComputerTrumpf(int seat) {
    DecisionTimer timer(decisionTimes);
    return ChooseComputerTrumpf(seat, client->GetAITable());
}

std::string TableScene::ComputerTrumpf(int seat, std::span<const int> colorFactors) {
    DecisionTimer timer(decisionTimes);
    ScoreBoardAITable view(*board, colorFactors);
    return ChooseComputerTrumpf(seat, view);
}

int TableScene::ComputerAnsage(int seat) {
    DecisionTimer timer(decisionTimes);
    return ChooseComputerAnsage(seat);
}

int TableScene::ChooseComputerCard(int seat) {
    PlayerController& player = client->Seat(seat);
    if (player.cardStack.empty() || !board->CurrentSpiel() || !board->CurrentSpiel()->CurrentStich())
        return -1;
    const int index = preferences.Get(Keys::COMPUTER_LEVELS[seat & 3]) == "strong" ? StrongCardIndex(seat)
                      : IsDifferenzler(board->gameType)
                          ? AIDifferenzler::GetBestCardIndex(client->GetAITable(), seat)
                          : AI::GetBestCardIndex(client->GetAITable(), seat);
    if (index >= 0 && index < static_cast<int>(player.cardStack.size()) &&
        player.IsCardPlayable(player.cardStack[index]->id))
        return index;
    Debug::LogError("TableScene: no usable computer card for seat " + std::to_string(seat));
    for (int k = 0; k < static_cast<int>(player.cardStack.size()); ++k)
        if (player.IsCardPlayable(player.cardStack[k]->id)) return k;
    return 0;
}

int TableScene::StrongCardIndex(int seat) {
    const Spiel& spiel = *board->CurrentSpiel();
    SeatKnowledge k = SeatKnowledge::FromSpiel(spiel, board->gameType, seat, seat);
    AITable& view = client->GetAITable();
    for (int s = 0; s < 4; ++s) k.ansage[s] = view.SpielAnsagePoints(s);
    k.colorFactors.assign(view.ColorFactors().begin(), view.ColorFactors().end());
    k.weisSetting = view.WeisSetting();
    std::string error;
    const auto card = StrongPlayer::ChooseCard(k, StrongOptions{}, &error);
    if (!card) Debug::LogError("TableScene: the strong level found no card: " + error);
    return card ? client->Seat(seat).IndexOf(*card) : -1;
}

std::string TableScene::ChooseComputerTrumpf(int seat, AITable& view) {
    return AITrumpf::SetTrumpfColor(client->Seat(seat), view);
}

int TableScene::ChooseComputerAnsage(int seat) {
    const Spiel* spiel = board->CurrentSpiel();
    if (!spiel) return OfflineGameTable::ComputerAnsage(seat);
    return AIDifferenzler::GetAnsagePoints(client->Seat(seat).handMask, seat, *spiel, "-");
}

}  // namespace varnok
