// Every card on the table shows the face its name says, at every table and in every deck.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GameTestSupport.h"
#include "render/CardPictures.h"
#include "table/CardController.h"

namespace varnok {
namespace {

// The deck element a card's name stands for, written out here rather than derived from the
// code under test: colours a-d are the French and German decks' spade, heart, club and diamond
// elements, and the Swiss deck's rose, shield, acorn and bell.
std::string ElementOfName(const std::string& name, int cardType) {
    static const std::map<char, std::string> suits = {{'a', "spade"}, {'b', "heart"}, {'c', "club"}, {'d', "diamond"}};
    static const std::map<char, std::string> swiss = {{'a', "rose"}, {'b', "shield"}, {'c', "acorn"}, {'d', "bell"}};
    static const std::map<std::string, std::string> ranks = {
        {"06", "6"},     {"07", "7"},      {"08", "8"},     {"09", "9"}, {"10", "10"},
        {"20", "jack"},  {"30", "queen"},  {"40", "king"},  {"50", "1"},
    };
    return ranks.at(name.substr(1)) + "_" + (cardType == 1 ? swiss : suits).at(name[0]);
}

TEST(CardFacesTest, EveryCardsPictureIsTheFaceOfItsNameInEveryVariantAndCardType) {
    for (const char* scene : {"SchieberScene", "CoiffeurScene", "DifferenzlerScene"})
        for (int cardType : {0, 1, 2}) {
            SCOPED_TRACE(std::string(scene) + ", card type " + std::to_string(cardType));
            GameSessionOptions options;
            options.seed = 5;
            options.sceneName = scene;
            options.dialogs = true;
            test::HeadlessGame game(options, {{"CardType", cardType}});
            // The own hand as dealt, face up where a person sees it.
            game.Frames(200);
            const auto& hand = game.Own().cardStack;
            ASSERT_EQ(hand.size(), 9u);
            for (const Card* card : hand) {
                EXPECT_TRUE(game.session->Table().TableCard(card->id).IsFaceUp()) << card->name();
                const Picture& picture = game.Object(card->id).GetPicture();
                const auto source = CardPictures::SourceForSet(picture.set);
                ASSERT_TRUE(source) << picture.set;
                EXPECT_EQ(picture.set, "carddesk_" + std::to_string(cardType));
                EXPECT_EQ(CardPictures::ElementId(*source, picture.index), ElementOfName(card->name(), cardType)) << card->name();
            }
            // Every other card once it is turned up (played to a trick, shown in a meld).
            for (int id = 0; id < CARD_COUNT; ++id) {
                CardController& card = game.session->Table().TableCard(static_cast<CardId>(id));
                card.SetFaceUp(true);
                const Picture& picture = card.Object().GetPicture();
                const auto source = CardPictures::SourceForSet(picture.set);
                ASSERT_TRUE(source) << picture.set;
                EXPECT_EQ(CardPictures::ElementId(*source, picture.index), ElementOfName(card.name(), cardType)) << card.name();
            }
        }
}

}  // namespace
}  // namespace varnok
