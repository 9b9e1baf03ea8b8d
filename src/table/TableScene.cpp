// One table wired together: score board, deck, four seats, client, authority and display parts.
#include "table/TableScene.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/Debug.h"
#include "scene/FrameLoop.h"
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
        if (messageType == MessageNumber(msg::NewStich::TYPE)) table.hintButton->RecordRoundStart();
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
    const int mode = preferences.Get(Keys::GAME_MODE);
    const bool localAuthority = mode == GAME_MODE_OFFLINE || mode == GAME_MODE_HOST;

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

    if (localAuthority) {
        GameTableSettings settings = GameTableSettings::FromPreferences(options.sceneName, preferences, texts);
        settings.entropy = !options.seed;
        if (options.seed) settings.seed = *options.seed;
        GameTableParts tableParts;
        tableParts.cardFactory = cards->CardFactory(settings.board.cardType);
        tableParts.seatFactory = cards->SeatFactory();
        tableParts.client = messageRelay.get();
        tableParts.decisions = this;
        game = std::make_unique<GameTable>(std::move(settings), std::move(tableParts));
        game->AddOutcomeListener([this](const GameOutcome& outcome) { WriteOfflineStatistics(outcome, preferences); });
        board = &game->Board();
        authority = &game->Authority();
    } else {
        ownBoard = ScoreBoardModel::ForScene(options.sceneName, preferences, texts);
        board = ownBoard.get();
        // The board draws the dealer before the first deal from seats 0 to 2.
        if (options.seed) board->SetGeberPlayer(static_cast<int>(SplitMix64::Spread(*options.seed) % 3));
    }
    boardView = ScoreBoardController::ForModel(scene, *board, preferences, texts);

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
    links.durations = &loop.GetDurations();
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
    choices.isBockCard = [this](const Card& card, CardMask gone) {
        const Spiel* spiel = board->CurrentSpiel();
        return spiel && spiel->IsHighestColorCard(card.id, gone);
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

    if (game)
        client->UseTable(game->Desk(), {&game->Player(0), &game->Player(1), &game->Player(2), &game->Player(3)});
    client->Start(cards->CardFactory(board->cardType), cards->SeatFactory(), options.seed);
    if (options.computerSeat0) client->Seat(0).playerType = PlayerController::offlineAI;
    if (options.strongInBackground) searchPoll = loop.OnFrame([this](float) { PollStrongSearch(); });
}

TableScene::~TableScene() {
    searchPoll.Reset();
    // The search holds only copies; its end is awaited so no thread outlives the table.
    if (pendingSearch.valid()) pendingSearch.wait();
    if (pendingTrumpf.valid()) pendingTrumpf.wait();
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
                          ? aiDifferenzler.ChooseCardIndex(client->GetAITable(), seat)
                          : ai.ChooseCardIndex(client->GetAITable(), seat);
    if (index >= 0 && index < static_cast<int>(player.cardStack.size()) &&
        player.IsCardPlayable(player.cardStack[index]->id))
        return index;
    Debug::LogError("TableScene: no usable computer card for seat " + std::to_string(seat));
    for (int k = 0; k < static_cast<int>(player.cardStack.size()); ++k)
        if (player.IsCardPlayable(player.cardStack[k]->id)) return k;
    return 0;
}

bool TableScene::IsStrongSeat(int seat) const {
    return preferences.Get(Keys::COMPUTER_LEVELS[seat & 3]) == "strong";
}

std::optional<SeatKnowledge> TableScene::KnowledgeOf(int seat) {
    const Spiel* spiel = board->CurrentSpiel();
    if (!spiel || !spiel->CurrentStich() || client->Seat(seat).cardStack.empty()) return std::nullopt;
    SeatKnowledge k = SeatKnowledge::FromSpiel(*spiel, board->gameType, seat, seat);
    AITable& view = client->GetAITable();
    for (int s = 0; s < 4; ++s) k.ansage[s] = view.SpielAnsagePoints(s);
    k.colorFactors.assign(view.ColorFactors().begin(), view.ColorFactors().end());
    k.weisSetting = view.WeisSetting();
    return k;
}

int TableScene::StrongCardIndex(int seat) {
    const auto k = KnowledgeOf(seat);
    if (!k) return -1;
    std::optional<CardId> card;
    if (lastSearch && lastSearch->first == *k) {
        card = lastSearch->second;
    } else {
        std::string error;
        card = StrongPlayer::ChooseCard(*k, StrongOptions{}, &error);
        if (!card) Debug::LogError("TableScene: the strong level found no card: " + error);
    }
    return card ? client->Seat(seat).IndexOf(*card) : -1;
}

bool TableScene::ComputerCardReady(int seat) {
    if (!options.strongInBackground || !IsStrongSeat(seat)) return true;
    const auto k = KnowledgeOf(seat);
    if (!k || (lastSearch && lastSearch->first == *k)) return true;
    seatAwaitingSearch = seat;
    // A search of an earlier position (undone meanwhile) ends first; the poll starts this one.
    if (!pendingSearch.valid()) StartStrongSearch(*k);
    return false;
}

void TableScene::StartStrongSearch(const SeatKnowledge& knowledge) {
    searchedPosition = knowledge;
    pendingSearch = std::async(std::launch::async, [knowledge] {
#ifdef __linux__
        // Below the frame thread, so a busy core goes to drawing first.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
        std::string error;
        const auto card = StrongPlayer::ChooseCard(knowledge, StrongOptions{}, &error);
        if (!card) Debug::LogError("TableScene: the strong level found no card: " + error);
        return card;
    });
}

void TableScene::PollStrongSearch() {
    if (trumpfAwaited && pendingTrumpf.valid() &&
        pendingTrumpf.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        trumpfAwaited = false;
        if (authority && board->CurrentSpiel() && board->CurrentSpiel()->trumpfPlayer < 0) authority->CheckNextStep();
    }
    if (!pendingSearch.valid() || pendingSearch.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    lastSearch.emplace(searchedPosition, pendingSearch.get());
    const int seat = seatAwaitingSearch;
    if (seat < 0) return;
    const auto k = board->nextPlayer == seat ? KnowledgeOf(seat) : std::nullopt;
    if (!k) {
        seatAwaitingSearch = -1;
        return;
    }
    if (!(*k == lastSearch->first)) {
        StartStrongSearch(*k);
        return;
    }
    seatAwaitingSearch = -1;
    if (authority) authority->CheckNextStep();
}

std::string TableScene::ChooseComputerTrumpf(int seat, AITable& view) {
    if (IsStrongSeat(seat) && IsCoiffeur(board->gameType) && StrongOptions{}.searchCoiffeurTrumpf) {
        // Tens of milliseconds, once a round: asked on the frame thread.
        const Spiel* spiel = board->CurrentSpiel();
        const bool passedBefore = spiel && spiel->coiffeurHasGeschoben[seat & 3];
        const std::span<const int> factors = view.ColorFactors();
        return StrongPlayer::ChooseCoiffeurTrumpf(client->Seat(seat).handMask, seat,
                                                  std::vector<int>(factors.begin(), factors.end()), view.WeisSetting(),
                                                  !passedBefore, StrongOptions{});
    }
    if (StrongTrumpfSeat(seat)) {
        const Spiel* spiel = board->CurrentSpiel();
        return StrongTrumpf(TrumpfQuestionOf(seat, view.ColorFactors(), spiel && spiel->schiebePlayer < 0));
    }
    return AITrumpf::SetTrumpfColor(client->Seat(seat), view);
}

bool TableScene::StrongTrumpfSeat(int seat) const {
    return IsStrongSeat(seat) && IsSchieber(board->gameType) && StrongOptions{}.searchTrumpf;
}

TableScene::TrumpfQuestion TableScene::TrumpfQuestionOf(int seat, std::span<const int> colorFactors, bool mayPass) {
    TrumpfQuestion q;
    q.hand = client->Seat(seat).handMask;
    q.seat = seat;
    q.leader = NextSeat(board->geberPlayer);
    q.colorFactors.assign(colorFactors.begin(), colorFactors.end());
    q.weisSetting = client->GetAITable().WeisSetting();
    q.mayPass = mayPass;
    return q;
}

namespace {
std::string AnswerTrumpfQuestion(CardMask hand, int seat, int leader, const std::vector<int>& factors, int weisSetting,
                                 bool mayPass) {
    return StrongPlayer::ChooseTrumpf(hand, seat, leader, factors, weisSetting, mayPass, StrongOptions{});
}
}  // namespace

const std::string* TableScene::TrumpfAnswerTo(const TrumpfQuestion& question) {
    if (pendingTrumpf.valid() && pendingTrumpf.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        for (auto& answer : pendingTrumpf.get()) trumpfAnswers.push_back(std::move(answer));
    for (const auto& [q, answer] : trumpfAnswers)
        if (q == question) return &answer;
    return nullptr;
}

std::string TableScene::StrongTrumpf(const TrumpfQuestion& q) {
    if (const std::string* answer = TrumpfAnswerTo(q)) return *answer;
    if (pendingTrumpf.valid()) {
        // Asked while still being thought out (the person passed quickly): the rest is awaited.
        pendingTrumpf.wait();
        if (const std::string* answer = TrumpfAnswerTo(q)) return *answer;
    }
    std::string answer = AnswerTrumpfQuestion(q.hand, q.seat, q.leader, q.colorFactors, q.weisSetting, q.mayPass);
    // Only the last rounds' choices can be asked again.
    if (trumpfAnswers.size() > 16) trumpfAnswers.erase(trumpfAnswers.begin(), trumpfAnswers.begin() + 8);
    trumpfAnswers.emplace_back(q, answer);
    return answer;
}

bool TableScene::ComputerTrumpfReady(int seat) {
    if (!options.strongInBackground || !IsSchieber(board->gameType) || !board->CurrentSpiel() ||
        board->CurrentSpiel()->schiebePlayer >= 0)
        return true;
    const int partner = PartnerOf(seat);
    auto computer = [&](int s) { return client->Seat(s).playerType == PlayerController::offlineAI; };
    const bool own = computer(seat) && StrongTrumpfSeat(seat);
    const bool partnerToo = computer(partner) && StrongTrumpfSeat(partner);
    if (!own && !partnerToo) return true;
    std::optional<TrumpfQuestion> first, second;
    if (own) first = TrumpfQuestionOf(seat, board->colorFactors, true);
    if (partnerToo) second = TrumpfQuestionOf(partner, board->colorFactors, false);
    const std::string* firstAnswer = first ? TrumpfAnswerTo(*first) : nullptr;
    if (first && !firstAnswer) {
    } else if (second && (!first || *firstAnswer == AI_PASS) && !TrumpfAnswerTo(*second)) {
        first.reset();
    } else {
        return true;
    }
    if (!pendingTrumpf.valid()) {
        // The partner's choice is thought out only when the first seat passes to it.
        pendingTrumpf = std::async(std::launch::async, [first, second] {
#ifdef __linux__
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
            TrumpfAnswers answers;
            if (first)
                answers.emplace_back(*first, AnswerTrumpfQuestion(first->hand, first->seat, first->leader,
                                                                  first->colorFactors, first->weisSetting, true));
            if (second && (!first || answers.back().second == AI_PASS))
                answers.emplace_back(*second, AnswerTrumpfQuestion(second->hand, second->seat, second->leader,
                                                                   second->colorFactors, second->weisSetting, false));
            return answers;
        });
    }
    // A person choosing first decides meanwhile; a computer seat waits for the answer.
    if (!computer(seat)) return true;
    trumpfAwaited = true;
    return false;
}

int TableScene::ChooseComputerAnsage(int seat) {
    const Spiel* spiel = board->CurrentSpiel();
    if (!spiel) return OfflineGameTable::ComputerAnsage(seat);
    if (IsStrongSeat(seat) && StrongOptions{}.ansageIterations > 0)
        return StrongPlayer::ChooseAnsage(client->Seat(seat).handMask, seat, NextSeat(board->geberPlayer),
                                          spiel->originalTrumpfColor.Text(), StrongOptions{});
    return AIDifferenzler::GetAnsagePoints(client->Seat(seat).handMask, seat, *spiel, "-");
}

}  // namespace varnok
