// The message codecs: exact wire texts, round trips and refusal of malformed payloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <random>

#include "authority/MessageCodecs.h"

namespace varnok::msg {
namespace {

CardId C(std::string_view name) {
    std::optional<CardId> card = ParseCardName(name);
    EXPECT_TRUE(card.has_value()) << name;
    return card.value_or(0);
}

// Compose gives the text, and reading the text gives the value back.
template <typename Codec>
void ExpectWire(const Codec& value, const std::string& text) {
    EXPECT_EQ(value.Compose(), text);
    Result<Codec> read = Codec::Read(text);
    ASSERT_TRUE(read.IsOk()) << text << ": " << read.Error();
    EXPECT_TRUE(read.Value() == value) << text;
}

template <typename Codec>
std::string ReadFails(const std::string& payload) {
    Result<Codec> read = Codec::Read(payload);
    EXPECT_FALSE(read.IsOk()) << "accepted: \"" << payload << '"';
    EXPECT_FALSE(read.Error().empty());
    return read.Error();
}

const std::array<CardId, HAND_SIZE> HAND = {C("a06"), C("a20"), C("b07"), C("b30"), C("c09"),
                                            C("c50"), C("d08"), C("d10"), C("d40")};

TEST(MessageCodecsTest, WritesTheWireTextOfEveryMessageToClients) {
    ExpectWire(DealtHand{HAND, 2, 3}, "a06,a20,b07,b30,c09,c50,d08,d10,d40,2,3");
    ExpectWire(CardPlayed{C("c20"), 3}, "c20,3");
    ExpectWire(TrumpfSet{"us", 3, 4, 1, 3, std::optional<int>(1)}, "us,3,4,1,3,1");
    ExpectWire(TrumpfSet{"a", 0, 1, -1, 1, std::nullopt}, "a,0,1,-1,1");
    ExpectWire(TrumpfSetDifferenzler{"d", 0}, "d,0");
    ExpectWire(PartieStichPoints{{312, 0}}, "312,0");
    ExpectWire(ClearStich{2}, "2");
    ExpectWire(StichPoints{1, 125}, "1,125");
    ExpectWire(TargetPoints{2500}, "2500");
    ExpectWire(ColorFactors{{2, 1, 2, 1, 3, 3, 0, 0}}, "2,1,2,1,3,3,0,0");
    ExpectWire(ColorFactors{}, "");
    ExpectWire(GameType{6}, "6");
    ExpectWire(ShowWeis{{1, 20, 2, C("a30"), 2, {C("a30"), C("a40")}}}, "1,20,2,a30,2,a30,a40");
    ExpectWire(RemoveWeis{{3, 200, 4, C("a20"), 1, {C("a20"), C("b20"), C("c20"), C("d20")}}, 0},
               "3,200,4,a20,1,a20,b20,c20,d20,0");
    ExpectWire(SpielResult{{57, 100}, {50, 0}, {3, 6}, 2}, "57,100,50,0,3,6,2");
    ExpectWire(SpielResultDifferenzler{{3, 0, 12, 40}, 1}, "3,0,12,40,1");
    ExpectWire(NewSpiel{}, "");
    ExpectWire(CloseEndDialog{}, "");
    ExpectWire(PartieResult{{500, 300, 510, 290}, {20, 0, 50, 0}, {20, 16, 21, 15}, 1},
               "500,20,20,300,0,16,510,50,21,290,0,15,1");
    ExpectWire(PartieResultCoiffeur{2}, "2");
    ExpectWire(PartieResultDifferenzler{{10, 25, 3, 0}}, "10,25,3,0,");
    ExpectWire(AskCard{1}, "1");
    ExpectWire(AskTrumpf{-1, 1, 1}, "-1,1,1");
    ExpectWire(AskTrumpf{1, 3, 1}, "1,3,1");
    ExpectWire(NewStich{3}, "3");
    ExpectWire(WaitForTouch{0}, "0");
    ExpectWire(NewPartie{}, "");
    ExpectWire(AskAnsage{2}, "2");
    ExpectWire(Ansagen{{40, 35, 0, 82}, 1}, "40,35,0,82,1");
    ExpectWire(NewPartieOnline{}, "");
    ExpectWire(PlayerNames{{"Anna", "", "Computer 2", "Zoë"}}, "Anna,,Computer 2,Zoë");
    ExpectWire(ChooseSeat{}, "");
    ExpectWire(YourSeat{3}, "3");
}

TEST(MessageCodecsTest, WritesTheWireTextOfEveryRestoreForm) {
    RestoreScore schieber{
        {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}, {17, 18, 19, 20}};
    ExpectWire(schieber, "1,5,9,2,6,10,3,7,11,4,8,12,13,17,14,18,15,19,16,20");

    RestoreScoreCoiffeur coiffeur;
    for (int seat = 0; seat < 4; ++seat)
        for (int row = 0; row < 8; ++row) coiffeur.rowPoints[seat][row] = 8 * seat + row;
    std::string text;
    for (int i = 0; i < 32; ++i) text += (i ? "," : "") + std::to_string(i);
    ExpectWire(coiffeur, text);

    RestoreScoreDifferenzler differenzler;
    for (int seat = 0; seat < 4; ++seat)
        differenzler.seats[seat] = {10 * seat, 10 * seat + 1, 10 * seat + 2, 10 * seat + 3};
    differenzler.stichCount = 4;
    ExpectWire(differenzler, "0,1,2,3,10,11,12,13,20,21,22,23,30,31,32,33,4");
}

TEST(MessageCodecsTest, WritesTheWireTextOfEveryRequest) {
    ExpectWire(PlayOn{}, "");
    ExpectWire(Chat{"hello, table"}, "hello, table");
    ExpectWire(OnlineChat{"Anna", "hi,\nall"}, "Anna\nhi,\nall");
    ExpectWire(Start{}, "");
    ExpectWire(ClientCard{C("b50"), 0}, "b50,0");
    ExpectWire(ClientCardOnline{8, 1}, "8,1");
    ExpectWire(ClientTrumpf{5, ClientTrumpf::NO_ROW}, "5,-");
    ExpectWire(ClientTrumpf{0, 8}, "0,8");
    ExpectWire(Heartbeat{"1,2"}, "1,2");
    ExpectWire(ClientAnsage{0, 80}, "0,80");
    ExpectWire(MyName{"Hans, der Dritte"}, "Hans, der Dritte");
    ExpectWire(StopGame{}, "");
    ExpectWire(ContinueGame{}, "");
    ExpectWire(TakeSeat{}, "");
}

TEST(MessageCodecsTest, MakeMessageCarriesTheNumber) {
    EXPECT_EQ(MakeMessage(CardPlayed{C("a06"), 1}), (GameMessage{1, "a06,1"}));
    EXPECT_EQ(MakeMessage(MessageType::CardPlayedOnline, CardPlayed{C("a06"), 1}),
              (GameMessage{65, "a06,1"}));
    EXPECT_EQ(MakeMessage(YourSeat{2}), (GameMessage{999, "2"}));
    EXPECT_EQ(MakeMessage(PlayOn{}), (GameMessage{17, ""}));
    EXPECT_EQ(MakeMessage(TrumpfSetDifferenzler{"b", 0}), (GameMessage{4, "b,0"}));
}

// The examples the rules give, verbatim.
TEST(MessageCodecsTest, ReadsTheDocumentedExamples) {
    // A sequence of four from b07 held by seat 2.
    Result<WeisText> weis = WeisText::Read("2,50,4,b07,0,b07,b08,b09,b10");
    ASSERT_TRUE(weis.IsOk()) << weis.Error();
    EXPECT_EQ(weis->playerNo, 2);
    EXPECT_EQ(weis->value, 50);
    EXPECT_EQ(weis->quantity, 4);
    EXPECT_EQ(weis->bestCard, C("b07"));
    EXPECT_EQ(weis->type, 0);
    EXPECT_EQ(weis->cards, (std::vector<CardId>{C("b07"), C("b08"), C("b09"), C("b10")}));
    EXPECT_EQ(weis->Compose(), "2,50,4,b07,0,b07,b08,b09,b10");

    // Online, a card played from stack position 3 by seat 0 travels as "52,3,0".
    Result<ClientCardOnline> online = ClientCardOnline::Read("3,0");
    ASSERT_TRUE(online.IsOk()) << online.Error();
    EXPECT_EQ(online->stackPosition, 3);
    EXPECT_EQ(online->seat, 0);
    ReadFails<ClientCard>("3,0");

    // Trump requests: pass in Coiffeur, pass in Schieber, position 4, row 8 then "a".
    const struct {
        const char* text;
        int position;
        int row;
    } trumpf[] = {{"10,-", 10, ClientTrumpf::NO_ROW},
                  {"9,-", 9, ClientTrumpf::NO_ROW},
                  {"4,-", 4, ClientTrumpf::NO_ROW},
                  {"0,8", 0, 8}};
    for (const auto& t : trumpf) {
        Result<ClientTrumpf> read = ClientTrumpf::Read(t.text);
        ASSERT_TRUE(read.IsOk()) << t.text << ": " << read.Error();
        EXPECT_EQ(read->position, t.position);
        EXPECT_EQ(read->coiffeurRow, t.row);
    }

    // A Differenzler game result ends with an empty fifth field.
    Result<PartieResultDifferenzler> end = PartieResultDifferenzler::Read("12,30,7,41,");
    ASSERT_TRUE(end.IsOk()) << end.Error();
    EXPECT_EQ(end->partieDifferenzPoints, (std::array<int, 4>{12, 30, 7, 41}));
    ReadFails<PartieResultDifferenzler>("12,30,7,41");

    // "24 2": only seat 2 waits.
    Result<WaitForTouch> touch = WaitForTouch::Read("2");
    ASSERT_TRUE(touch.IsOk());
    EXPECT_EQ(touch->seat, 2);

    // Differenzler trump: exactly two fields, a colour letter and "0".
    Result<TrumpfSetDifferenzler> diff = TrumpfSetDifferenzler::Read("c,0");
    ASSERT_TRUE(diff.IsOk()) << diff.Error();
    EXPECT_EQ(diff->trumpfColor, "c");
    EXPECT_EQ(diff->trumpfPlayer, 0);
    ReadFails<TrumpfSet>("c,0");

    // Seat 1 passes, seat 3 chooses "u" with factor 3, seat 1 leads after dealer 0.
    Result<TrumpfSet> schieber = TrumpfSet::Read("u,3,3,1,1,1");
    ASSERT_TRUE(schieber.IsOk()) << schieber.Error();
    EXPECT_EQ(schieber->trumpfColor, "u");
    EXPECT_EQ(schieber->trumpfPlayer, 3);
    EXPECT_EQ(schieber->trumpfFactor, 3);
    EXPECT_EQ(schieber->schiebePlayer, 1);
    EXPECT_EQ(schieber->vorhandPlayer, 1);
    EXPECT_EQ(schieber->announcingPlayer, 1);
}

TEST(MessageCodecsTest, DealtHandToleratesAnUnreducedFirstPlayer) {
    Result<DealtHand> hand = DealtHand::Read("a06,a20,b07,b30,c09,c50,d08,d10,d40,1,4");
    ASSERT_TRUE(hand.IsOk()) << hand.Error();
    EXPECT_EQ(hand->firstPlayer, 4);
    EXPECT_EQ(hand->FirstSeat(), 0);
    EXPECT_EQ(hand->Compose(), "a06,a20,b07,b30,c09,c50,d08,d10,d40,1,4");
    ReadFails<DealtHand>("a06,a20,b07,b30,c09,c50,d08,d10,d40,1,5");
}

// A comma in a name would shift the seats behind it; the composer keeps the four fields apart.
TEST(MessageCodecsTest, PlayerNamesWithACommaKeepTheirSeats) {
    PlayerNames names{{"Anna", "Muster, Hans", ",", "Ueli"}};
    std::string text = names.Compose();
    EXPECT_EQ(text, "Anna,Muster  Hans, ,Ueli");
    Result<PlayerNames> read = PlayerNames::Read(text);
    ASSERT_TRUE(read.IsOk()) << read.Error();
    EXPECT_EQ(read->names[0], "Anna");
    EXPECT_EQ(read->names[1], "Muster  Hans");
    EXPECT_EQ(read->names[2], " ");
    EXPECT_EQ(read->names[3], "Ueli");
    // The shifted text of the old form is refused instead of misread.
    ReadFails<PlayerNames>("Anna,Muster, Hans,Beat,Ueli");
}

TEST(MessageCodecsTest, OnlineChatSplitsAtTheFirstLineFeed) {
    OnlineChat chat{"Multi\nLine", "a\nb"};
    EXPECT_EQ(chat.Compose(), "Multi Line\na\nb");
    Result<OnlineChat> read = OnlineChat::Read(chat.Compose());
    ASSERT_TRUE(read.IsOk());
    EXPECT_EQ(read->sender, "Multi Line");
    EXPECT_EQ(read->text, "a\nb");
    ReadFails<OnlineChat>("no sender here");
}

TEST(MessageCodecsTest, TouchAndReceiptIgnoreTheirPayload) {
    EXPECT_TRUE(Touch::Read("anything,at,all").IsOk());
    EXPECT_TRUE(Receipt::Read("0").IsOk());
    EXPECT_EQ(Receipt{}.Compose(), "");
}

// --- Random round trips -------------------------------------------------------------------

class RoundTrip : public ::testing::Test {
  protected:
    std::mt19937 random{20240611};

    int Any() {
        switch (random() % 4) {
            case 0:
                return INT_MIN + static_cast<int>(random() % 3);
            case 1:
                return INT_MAX - static_cast<int>(random() % 3);
            default:
                return static_cast<int>(random() % 2001) - 1000;
        }
    }
    int Range(int min, int max) {
        return min + static_cast<int>(random() % static_cast<unsigned>(max - min + 1));
    }
    std::vector<CardId> DistinctCards(std::size_t count) {
        std::vector<CardId> deck(CARD_COUNT);
        std::iota(deck.begin(), deck.end(), CardId{0});
        std::shuffle(deck.begin(), deck.end(), random);
        deck.resize(count);
        return deck;
    }
    template <std::size_t N>
    std::array<int, N> Ints(int min = INT_MIN, int max = INT_MAX) {
        std::array<int, N> values{};
        for (int& v : values) v = min == INT_MIN ? Any() : Range(min, max);
        return values;
    }
    std::string Name() {
        static const char alphabet[] = "abcXYZ 09-_.;\n\xc3\xa4";
        std::string name(random() % 8, ' ');
        for (char& c : name) c = alphabet[random() % (sizeof(alphabet) - 1)];
        return name;
    }
    WeisText Weis() {
        WeisText weis;
        weis.playerNo = Range(0, 3);
        weis.value = Any();
        weis.quantity = Range(2, 9);
        weis.cards = DistinctCards(static_cast<std::size_t>(weis.quantity));
        weis.bestCard = weis.cards[random() % weis.cards.size()];
        weis.type = Range(0, 2);
        return weis;
    }

    // Read(Compose(v)) == v, and composing what was read writes the same text.
    template <typename Codec, typename Make>
    void Check(Make make) {
        for (int i = 0; i < 200; ++i) {
            Codec value = make();
            std::string text = value.Compose();
            Result<Codec> read = Codec::Read(text);
            ASSERT_TRUE(read.IsOk()) << text << ": " << read.Error();
            ASSERT_TRUE(read.Value() == value) << text;
            ASSERT_EQ(read->Compose(), text);
        }
    }
};

TEST_F(RoundTrip, MessagesToClients) {
    Check<DealtHand>([&] {
        DealtHand hand;
        std::vector<CardId> cards = DistinctCards(HAND_SIZE);
        std::sort(cards.begin(), cards.end());
        std::copy(cards.begin(), cards.end(), hand.cards.begin());
        hand.seat = Range(0, 3);
        hand.firstPlayer = Range(0, 4);
        return hand;
    });
    Check<CardPlayed>([&] { return CardPlayed{DistinctCards(1)[0], Range(0, 3)}; });
    Check<TrumpfSet>([&] {
        static const char* codes[] = {"a", "b", "c", "d", "o", "u", "os", "us"};
        TrumpfSet t{codes[random() % 8], Range(0, 3), Any(), Range(-1, 3), Range(0, 3), {}};
        if (random() % 2) t.announcingPlayer = Range(0, 3);
        return t;
    });
    Check<TrumpfSetDifferenzler>([&] {
        return TrumpfSetDifferenzler{std::string(1, "abcd"[random() % 4]), Range(0, 3)};
    });
    Check<PartieStichPoints>([&] { return PartieStichPoints{Ints<2>()}; });
    Check<StichPoints>([&] { return StichPoints{Range(0, 3), Any()}; });
    Check<TargetPoints>([&] { return TargetPoints{Any()}; });
    Check<ColorFactors>([&] {
        ColorFactors f;
        f.colorFactors.resize(random() % 12);
        for (int& v : f.colorFactors) v = Any();
        return f;
    });
    Check<GameType>([&] { return GameType{Range(0, 6)}; });
    Check<ShowWeis>([&] { return ShowWeis{Weis()}; });
    Check<RemoveWeis>([&] { return RemoveWeis{Weis(), Range(0, 3)}; });
    Check<SpielResult>([&] {
        return SpielResult{Ints<2>(), Ints<2>(), Ints<2>(0, 9), Range(0, 3)};
    });
    Check<SpielResultDifferenzler>([&] { return SpielResultDifferenzler{Ints<4>(), Range(0, 3)}; });
    Check<PartieResult>([&] { return PartieResult{Ints<4>(), Ints<4>(), Ints<4>(), Range(1, 2)}; });
    Check<PartieResultCoiffeur>([&] { return PartieResultCoiffeur{Range(1, 2)}; });
    Check<PartieResultDifferenzler>([&] { return PartieResultDifferenzler{Ints<4>()}; });
    Check<AskTrumpf>([&] { return AskTrumpf{Range(-1, 3), Range(0, 3), Range(0, 3)}; });
    Check<Ansagen>([&] { return Ansagen{Ints<4>(), Range(0, 3)}; });
    Check<PlayerNames>([&] { return PlayerNames{{Name(), Name(), Name(), Name()}}; });
    Check<RestoreScore>([&] {
        return RestoreScore{Ints<4>(), Ints<4>(), Ints<4>(), Ints<4>(), Ints<4>()};
    });
    Check<RestoreScoreCoiffeur>([&] {
        return RestoreScoreCoiffeur{{Ints<8>(), Ints<8>(), Ints<8>(), Ints<8>()}};
    });
    Check<RestoreScoreDifferenzler>([&] {
        RestoreScoreDifferenzler r;
        for (auto& s : r.seats) s = {Any(), Any(), Any(), Any()};
        r.stichCount = Range(0, 9);
        return r;
    });
}

TEST_F(RoundTrip, Requests) {
    Check<ClientCard>([&] { return ClientCard{DistinctCards(1)[0], Range(0, 3)}; });
    Check<ClientCardOnline>([&] { return ClientCardOnline{Range(0, 8), Range(0, 3)}; });
    Check<ClientTrumpf>([&] {
        static const int rows[] = {ClientTrumpf::NO_ROW, 7, 8};
        return ClientTrumpf{Range(0, 10), rows[random() % 3]};
    });
    Check<ClientAnsage>([&] { return ClientAnsage{Range(0, 3), Any()}; });
    Check<Chat>([&] { return Chat{Name() + "," + Name()}; });
    Check<MyName>([&] { return MyName{Name()}; });
}

// --- Malformed payloads ---------------------------------------------------------------------

TEST(MessageCodecsTest, RefusesMalformedHands) {
    const char* NINE = "a06,a20,b07,b30,c09,c50,d08,d10,d40";
    const struct {
        std::string payload;
        const char* reason;
    } cases[] = {
        {std::string(NINE) + ",2", "expected 11 fields"},
        {std::string(NINE) + ",2,3,0", "expected 11 fields"},
        {"a06,a20,b07,b30,c09,c50,d08,d10,2,3", "expected 11 fields"},
        {"a06,a20,b07,b30,c09,c50,d08,d10,a06,2,3", "holds a06 twice"},
        {"a06,a20,b07,b30,c09,c50,d08,d10,e40,2,3", "(card) \"e40\" is not a card name"},
        {"a06,a20,b07,b30,c09,c50,d08,d10,d4,2,3", "is not a card name"},
        {"a06,a20,b07,b30,c09,c50,d08,d10,d400,2,3", "is not a card name"},
        {"a06,a20,b07,b30,c09,c50,d08,d10,D40,2,3", "is not a card name"},
        {"a06,a20,b07,b30,c09,c50,d08,d10,d11,2,3", "is not a card name"},
        {std::string(NINE) + ",4,0", "(seat) \"4\" is not in 0..3"},
        {std::string(NINE) + ",-1,0", "(seat) \"-1\" is not in 0..3"},
        {std::string(NINE) + ",x,0", "is not a number"},
        {std::string(NINE) + ",1,", "(firstPlayer) \"\" is not a number"},
        {"", "expected 11 fields"},
    };
    for (const auto& c : cases) {
        std::string error = ReadFails<DealtHand>(c.payload);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.payload << " -> " << error;
        EXPECT_EQ(error.rfind("DealtHand: ", 0), 0u) << error;
    }
}

TEST(MessageCodecsTest, RefusesMalformedMelds) {
    const struct {
        const char* payload;
        const char* reason;
    } cases[] = {
        {"2,50,4,b07,0,b07,b08,b09", "quantity 4 but 3 cards"},
        {"2,50,4,b07,0,b07,b08,b09,b10,b20", "quantity 4 but 5 cards"},
        {"2,50,4,b07,0,b07,b08,b08,b10", "holds b08 twice"},
        {"4,50,4,b07,0,b07,b08,b09,b10", "(playerNo) \"4\" is not in 0..3"},
        {"2,50,1,b07,0,b07", "(quantity) \"1\" is not in 2..9"},
        {"2,50,10,b07,0,b07,b08,b09,b10,b20,b30,b40,b50,a06,a07", "is not in 2..9"},
        {"2,50,4,b7,0,b07,b08,b09,b10", "(bestCard) \"b7\" is not a card name"},
        {"2,50,4,b07,3,b07,b08,b09,b10", "(type) \"3\" is not in 0..2"},
        {"2,fifty,4,b07,0,b07,b08,b09,b10", "(value) \"fifty\" is not a number"},
        {"2,50,4,b07,0,b07,b08,b09,xx", "(card) \"xx\" is not a card name"},
        {"2,50,4,b07", "a meld needs"},
        {"", "a meld needs"},
    };
    for (const auto& c : cases) {
        std::string error = ReadFails<ShowWeis>(c.payload);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.payload << " -> " << error;
    }
    // Message 14 is the meld followed by the trick winner.
    EXPECT_TRUE(RemoveWeis::Read("2,50,4,b07,0,b07,b08,b09,b10,1").IsOk());
    EXPECT_NE(ReadFails<RemoveWeis>("2,50,4,b07,0,b07,b08,b09,b10").find("quantity 4 but 3"),
              std::string::npos);
    EXPECT_NE(ReadFails<RemoveWeis>("2,50,4,b07,0,b07,b08,b09,b10,5").find("(stichWinner)"),
              std::string::npos);
    ReadFails<RemoveWeis>("2,50,4,b07,0,b07,b08,b09,b10,1,1");
    ReadFails<RemoveWeis>("2,50,4,b07,0");
    ReadFails<RemoveWeis>("");
    // The meld of 13 does not carry the winner: a trailing seat is an extra field.
    ReadFails<ShowWeis>("2,50,4,b07,0,b07,b08,b09,b10,1");
}

// Each row: a reader, a payload it must refuse, and a part of the reason.
template <typename Codec>
struct Bad {
    const char* payload;
    const char* reason;
};

template <typename Codec>
void ExpectRefused(std::initializer_list<Bad<Codec>> cases) {
    for (const auto& c : cases) {
        std::string error = ReadFails<Codec>(c.payload);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.payload << " -> " << error;
    }
}

TEST(MessageCodecsTest, RefusesMalformedFixedLayouts) {
    ExpectRefused<CardPlayed>({{"c20", "expected 2 fields, got 1"},
                               {"c20,1,2", "expected 2 fields, got 3"},
                               {"c2,1", "not a card name"},
                               {"c20,4", "not in 0..3"},
                               {",1", "not a card name"},
                               {"c20, 1", "not a number"}});
    ExpectRefused<TrumpfSet>({{"a,0,1,-1", "expected 5 or 6 fields, got 4"},
                              {"a,0,1,-1,1,1,0", "expected 5 or 6 fields, got 7"},
                              {"x,0,1,-1,1", "(trumpfColor) \"x\" is not allowed"},
                              {"s,0,1,-1,1", "is not allowed"},
                              {"8a,0,1,-1,1", "is not allowed"},
                              {"a,4,1,-1,1", "(trumpfPlayer)"},
                              {"a,0,one,-1,1", "(trumpfFactor)"},
                              {"a,0,1,-2,1", "(schiebePlayer) \"-2\" is not in -1..3"},
                              {"a,0,1,-1,-1", "(vorhandPlayer)"},
                              {"a,0,1,-1,1,4", "(announcingPlayer)"}});
    ExpectRefused<TrumpfSetDifferenzler>({{"o,0", "is not allowed"},
                                          {"a", "expected 2 fields"},
                                          {"a,0,1,-1,1,1", "expected 2 fields"},
                                          {"a,9", "not in 0..3"}});
    ExpectRefused<PartieStichPoints>(
        {{"1", "expected 2"}, {"1,2,3", "expected 2"}, {"1,z", "number"}});
    ExpectRefused<ClearStich>({{"", "not a number"}, {"4", "not in 0..3"}, {"1,1", "expected 1"}});
    ExpectRefused<StichPoints>({{"1", "expected 2"}, {"5,20", "not in 0..3"}, {"1,2.5", "number"}});
    ExpectRefused<TargetPoints>({{"", "not a number"}, {"1000,1", "expected 1"}});
    ExpectRefused<ColorFactors>({{"1,,2", "(factor) \"\" is not a number"},
                                 {"1,2,", "is not a number"},
                                 {",", "is not a number"},
                                 {"1,99999999999", "is too large"}});
    ExpectRefused<GameType>({{"7", "not in 0..6"}, {"-1", "not in 0..6"}, {"5,5", "expected 1"}});
    ExpectRefused<SpielResult>({{"1,2,3,4,5,6", "expected 7"},
                                {"1,2,3,4,10,0,1", "(teamStiche) \"10\" is not in 0..9"},
                                {"1,2,3,4,5,4,4", "(nextVorhandPlayer)"},
                                {"1,2,3,4,5", "expected 7"}});
    ExpectRefused<SpielResultDifferenzler>({{"1,2,3,4", "expected 5"},
                                            {"1,2,3,4,5,6,0", "expected 5"},
                                            {"1,2,3,4,4", "(nextVorhandPlayer)"}});
    ExpectRefused<PartieResult>(
        {{"1,2,3,4,5,6,7,8,9,10,11,12", "expected 13"},
         {"1,2,3,4,5,6,7,8,9,10,11,12,0", "(winnerTeam) \"0\" is not in 1..2"},
         {"1,2,3,4,5,6,7,8,9,10,11,12,3", "is not in 1..2"}});
    ExpectRefused<PartieResultCoiffeur>({{"0", "not in 1..2"}, {"1,", "expected 1"}});
    ExpectRefused<PartieResultDifferenzler>(
        {{"1,2,3,4,5", "must end with"}, {"1,2,3,4,,", "expected 5"}, {"1,2,3,,", "not a number"}});
    ExpectRefused<AskCard>({{"-1", "not in 0..3"}, {"", "not a number"}});
    ExpectRefused<AskTrumpf>({{"-1,1", "expected 3"},
                              {"-1,-1,1", "(seat) \"-1\" is not in 0..3"},
                              {"-1,1,4", "(stateLinePlayer)"}});
    ExpectRefused<NewStich>({{"4", "not in 0..3"}});
    ExpectRefused<WaitForTouch>({{"", "not a number"}, {"0,0", "expected 1"}});
    ExpectRefused<AskAnsage>({{"a", "not a number"}});
    ExpectRefused<Ansagen>({{"1,2,3,4", "expected 5"}, {"1,2,3,4,5", "(vorhandPlayer)"}});
    ExpectRefused<PlayerNames>(
        {{"a,b,c", "expected 4"}, {"", "expected 4"}, {"a,b,c,d,e", "expected 4"}});
    ExpectRefused<RestoreScore>({{"1,2,3", "expected 20"}});
    ExpectRefused<RestoreScoreCoiffeur>({{"1,2,3", "expected 32"}});
    ExpectRefused<RestoreScoreDifferenzler>(
        {{"0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", "expected 17"},
         {"0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,10", "(stichCount) \"10\" is not in 0..9"}});
    ExpectRefused<YourSeat>({{"4", "not in 0..3"}, {"", "not a number"}});
    ExpectRefused<NewSpiel>({{"0", "expected an empty payload"}, {",", "expected an empty"}});
    ExpectRefused<ChooseSeat>({{" ", "message 63: expected an empty payload"}});
}

TEST(MessageCodecsTest, RefusesMalformedRequests) {
    ExpectRefused<ClientCard>({{"b50", "expected 2"},
                               {"b50,0,0", "expected 2"},
                               {"b5,0", "not a card name"},
                               {"b50,4", "not in 0..3"}});
    ExpectRefused<ClientCardOnline>({{"9,0", "(stackPosition) \"9\" is not in 0..8"},
                                     {"-1,0", "not in 0..8"},
                                     {"b50,0", "not a number"}});
    ExpectRefused<ClientTrumpf>({{"11,-", "(position) \"11\" is not in 0..10"},
                                 {"-1,-", "not in 0..10"},
                                 {"4", "expected 2"},
                                 {"4,-,x", "expected 2"},
                                 {"4,", "(coiffeurRow) \"\" is not allowed"},
                                 {"4,6", "is not allowed"},
                                 {"a,-", "not a number"}});
    ExpectRefused<ClientAnsage>({{"0", "expected 2"}, {"5,80", "not in 0..3"}, {"0,8o", "number"}});
    ExpectRefused<Start>({{"x", "message 27: expected an empty payload"}});
    ExpectRefused<PlayOn>({{"1", "message 17"}});
    ExpectRefused<TakeSeat>({{"2", "expected an empty payload"}});
}

}  // namespace
}  // namespace varnok::msg
