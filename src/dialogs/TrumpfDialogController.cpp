// The trump dialog: one sign per open mode in two lines, the pass sign; in Differenzler the
// announcement slider with its OK button.
#include "dialogs/TrumpfDialogController.h"

#include <cmath>

#include "platform/Debug.h"
#include "scene/FrameLoop.h"
#include "scene/Scene.h"
#include "rules/Spiel.h"
#include "rules/Types.h"
#include "scoring/ScoreBoardModel.h"
#include "table/CardController.h"
#include "table/GameController.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
// Our sign set is in the Schieber order (a b c d u o us os 7 8 s); the Coiffeur list has o
// before u and its two free rows where Slalom stands.
constexpr std::array<int, 11> COIFFEUR_PICTURES = {0, 1, 2, 3, 5, 4, 8, 9, 6, 7, 10};
constexpr float PASS_SIZE = 76.0f;
}  // namespace

// A position outside 0 to 10 gives picture 0 instead of reading past the table. In Coiffeur
// position 4 gives picture 5 and position 6 gives picture 8; elsewhere position and picture are
// the same number.
int TrumpfDialogController::PictureOf(const std::string& sceneName, int position) {
    if (position < 0 || position >= SIGN_COUNT) return 0;
    return sceneName == "CoiffeurScene" ? COIFFEUR_PICTURES[position] : position;
}

TrumpfDialogController::TrumpfDialogController(const DialogContext& dialogContext)
    : DialogPanel(dialogContext.layer, "TrumpfDialog",
                  {WIDTH, dialogContext.client.SceneName() == "CoiffeurScene" ? HEIGHT + PASSES_ROOM : HEIGHT},
                  {CENTRE_X, CENTRE_Y}, true),
      context(dialogContext),
      differenzler(context.client.SceneName() == "DifferenzlerScene"),
      coiffeur(context.client.SceneName() == "CoiffeurScene") {
    if (differenzler) {
        slider = std::make_unique<UiSlider>(layer, &popup->Content(), "AnsageSlider", Vec2{560.0f, 44.0f}, 0.0f,
                                            static_cast<float>(ANSAGE_MAX), 1.0f, static_cast<float>(ANSAGE_START));
        slider->SetPosition({0.0f, -25.0f});
        sliderPoints = &AddLabel("SliderPoints", {0.0f, 50.0f}, 200.0f, UiLook::TITLE_FONT + 12);
        sliderPoints->SetBold(true);
        sliderPoints->SetText(std::to_string(ANSAGE_START));
        slider->onChange = [this](float value) {
            sliderPoints->SetText(std::to_string(static_cast<int>(value)));
        };
        okButton = &AddButton("OKButton", {0.0f, -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2},
                              {240.0f, UiLook::BUTTON_HEIGHT}, context.Text("OKButton"));
        okButton->onClick = [this](UiButton&) { OnOKButtonClicked(); };
    } else {
        const std::string set = "trumpfcolors_" + std::to_string(context.board.cardType);
        for (int i = 0; i < SIGN_COUNT; ++i) {
            UiButton& sign = AddButton("Sign", {0.0f, 0.0f}, {SIGN_WIDTH, SIGN_HEIGHT});
            sign.Object().SetName(std::to_string(i));
            sign.SetPicture(set, PictureOf(context.client.SceneName(), i), {SIGN_PICTURE, SIGN_PICTURE});
            sign.Hide();
            sign.onClick = [this](UiButton& button) { OnTrumpfSignClicked(button); };
            signs[i] = &sign;
        }
        // The pass sign sits in the lower right corner, a picture without a text.
        UiButton& pass = *signs[PASS_POSITION];
        pass.SetSize({PASS_SIZE, PASS_SIZE});
        pass.SetPicture(set, PictureOf(context.client.SceneName(), PASS_POSITION), {54.0f, 54.0f});
        const float height = coiffeur ? HEIGHT + PASSES_ROOM : HEIGHT;
        pass.SetPosition({WIDTH / 2 - UiLook::PADDING - PASS_SIZE / 2, -height / 2 + UiLook::PADDING + PASS_SIZE / 2});
        pass.SetText("");
        if (coiffeur) {
            noRows = &AddLabel("NoRows", {0.0f, (FIRST_LINE_Y + SECOND_LINE_Y) / 2}, WIDTH - 2 * UiLook::PADDING,
                               UiLook::BODY_FONT);
            noRows->SetText(context.Text("coiffeurNoRowsLeft"));
            noRows->SetActive(false);
            // Between the header, which the taller dialog lifts, and the first line of signs.
            passes = &AddLabel("Passes", {0.0f, FIRST_LINE_Y + SIGN_HEIGHT / 2 + UiLook::BODY_FONT},
                               WIDTH - 2 * UiLook::PADDING, UiLook::BODY_FONT);
            passes->SetActive(false);
        }
    }
    popup->HideNow();
}

TrumpfDialogController::~TrumpfDialogController() = default;

void TrumpfDialogController::Show() {
    if (quitDialog) quitDialog->Hide();
    const GameController::Links& links = context.client.GetLinks();
    if (links.endDialog) links.endDialog->Hide();
    if (links.spielDialog) links.spielDialog->Hide();
    std::string prefix;
    if (differenzler) {
        slider->Show();
        sliderPoints->SetText(std::to_string(static_cast<int>(slider->Value())));
    } else {
        SetTrumpfSign();
        const Spiel* spiel = context.board.CurrentSpiel();
        UiButton& pass = SchiebeArrow();
        if (coiffeur) {
            const int chooser = context.board.nextPlayer & 3;
            if (spiel && spiel->coiffeurHasGeschoben[chooser] && activeTrumpfSigns > 0) {
                pass.Hide();
                prefix = context.Text("Fass") + " - ";
            } else {
                // The same pass sign as at the Schieber table: one sign means one thing.
                pass.Show();
            }
            noRows->SetActive(activeTrumpfSigns == 0);
        } else if (!spiel || spiel->schiebePlayer == -1) {
            pass.Show();
        } else {
            pass.Hide();
            prefix = context.Text("Shoves") + " - ";
        }
        pass.SetChosen(false);
    }
    header->SetText(prefix + context.Text(differenzler ? "ansageDialogHeader" : "trumpfDialogHeader"));
    if (passes) {
        // The seats before may have passed without a sign on the table: say who.
        const std::string passed = context.client.CoiffeurPassesText();
        passes->SetText(passed);
        passes->SetActive(!passed.empty());
    }
    choosing = false;
    FitLabels();
    popup->Open();
}

void TrumpfDialogController::Hide() {
    choosing = false;
    popup->HideNow();
}

// Spreads the k open modes over two lines, the first taking the odd one. With k = 7, c is 4 and a
// is 860 / 5 = 172, so the first line stands at -258, -86, 86 and 258; the second has b = 860 / 4
// = 215 and stands at -215, 0 and 215. With k = 0 both divisors are 1 and no sign is placed.
void TrumpfDialogController::SetTrumpfSign() {
    const std::vector<int>& factors = context.board.colorFactors;
    int k = 0;
    for (int factor : factors)
        if (factor > 0) ++k;
    const int c = (k + 1) / 2;
    const float a = WIDTH / static_cast<float>(c + 1);
    const float b = WIDTH / static_cast<float>(k - c + 1);
    activeTrumpfSigns = 0;
    const int positions = std::min(static_cast<int>(factors.size()), PASS_POSITION);
    for (int i = 0; i < positions; ++i) {
        UiButton& sign = *signs[i];
        sign.SetChosen(false);
        if (factors[i] <= 0) {
            sign.Hide();
            continue;
        }
        // Counts shown signs only, so a closed mode leaves no gap; the sign's index i remains its
        // mode position.
        const int place = activeTrumpfSigns++;
        if (place < c)
            sign.SetPosition({-a * (c - 1) / 2 + a * place, FIRST_LINE_Y});
        else
            sign.SetPosition({-b * (k - c - 1) / 2 + b * (place - c), SECOND_LINE_Y});
        sign.SetText(std::to_string(factors[i]) + "x");
        sign.Show();
        if (context.Animated())
            context.loop.GetTweens().PunchScale(sign.Object(), {0.2f, 0.2f, 0.0f}, 0.5f, 1, 1.0f);
    }
}

bool TrumpfDialogController::OwnHandLaidOut() const {
    // In Differenzler the question comes while the hand is still being dealt; an answer before
    // the last card has landed would let its arrival count as another card's.
    GameController& client = context.client;
    // Cards that are not a CardController have no movement to wait for and count as landed, as
    // does an empty hand.
    for (const Card* card : client.Seat(client.myPlayerNumber).cardStack)
        if (const auto* table = dynamic_cast<const CardController*>(card); table && table->isMoving) return false;
    return true;
}

// The gate for every sign click. The range test comes before signs[position] is read, and a hidden
// sign is refused, which also covers a hidden pass. The pass needs no factor; other positions need
// one above 0.
bool TrumpfDialogController::Choosable(int position) const {
    if (!popup->IsSettledOpen() || choosing || !OwnHandLaidOut()) return false;
    if (position < 0 || position >= SIGN_COUNT || !signs[position]->IsShown()) return false;
    if (position == PASS_POSITION) return true;
    const std::vector<int>& factors = context.board.colorFactors;
    return position < static_cast<int>(factors.size()) && factors[position] > 0;
}

void TrumpfDialogController::OnTrumpfSignClicked(UiButton& sign) {
    if (differenzler) return;
    // A button that is not among the signs leaves -1, which Choosable refuses.
    int position = -1;
    for (int i = 0; i < SIGN_COUNT; ++i)
        if (signs[i] == &sign) position = i;
    if (!Choosable(position)) {
        Debug::Log("TrumpfDialog: sign " + std::to_string(position) + " cannot be chosen now");
        return;
    }
    // Set before the animation starts, so a second click during the punch or the closing is
    // refused and one question gets one answer.
    choosing = true;
    HoldAutoPlay();
    sign.SetChosen(true);
    if (context.Animated()) {
        // When animated, the dialog begins to close only after the punch has ended; otherwise it
        // closes at once.
        context.loop.GetTweens()
            .PunchScale(sign.Object(), {0.5f, 0.5f, 0.0f}, 0.5f, 1, 1.0f)
            .OnComplete([this, position] { MakeChoice(position); });
    } else {
        MakeChoice(position);
    }
}

void TrumpfDialogController::HoldAutoPlay() {
    // The click is the player's act, in time: were the allowance to run out while the dialog
    // closes, the timer would hide it and send the computer's choice in place of his.
    if (AutoPlayControl* timer = context.client.GetLinks().autoPlayTimer) timer->Pause();
}

void TrumpfDialogController::MakeChoice(int position) {
    // The chosen sign stays lit while the dialog closes; the choice goes out once it is shut.
    popup->Close([this, position] {
        // Released before the client is told, so the lock is already off if the client's reaction
        // opens the dialog again.
        choosing = false;
        context.client.OnTrumpfChoose(std::to_string(position));
    });
}

// Follows the same guards and order as a sign click: lock, pause the timer, close, then report.
void TrumpfDialogController::OnOKButtonClicked() {
    if (!differenzler || !popup->IsSettledOpen() || choosing || !OwnHandLaidOut()) return;
    choosing = true;
    HoldAutoPlay();
    // Read before closing and captured by value, so the number sent is the one at the click,
    // whatever happens to the slider while the dialog shuts.
    const int points = static_cast<int>(std::trunc(slider->Value()));
    popup->Close([this, points] {
        choosing = false;
        context.client.OnAnsagePointsChoose(points);
    });
}

}  // namespace varnok
