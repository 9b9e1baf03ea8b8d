// The trump dialog: one sign per open mode in two lines, the pass sign; in Differenzler the
// announcement slider with its OK button.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "dialogs/DialogContext.h"
#include "dialogs/DialogPanel.h"
#include "table/TableSceneParts.h"
#include "ui/UiSlider.h"

namespace varnok {

class TrumpfDialogController : public TrumpfDialog, public DialogPanel {
public:
    static constexpr int SIGN_COUNT = 11;  // a b c d u o us os 7 8 s
    static constexpr int PASS_POSITION = 10;
    // Wide enough that four signs a line leave the pass sign in the corner room of its own.
    static constexpr float WIDTH = 860.0f;
    static constexpr float HEIGHT = 340.0f;
    // Coiffeur: the line under the header that names the seats that passed.
    static constexpr float PASSES_ROOM = 36.0f;
    // Above the own hand, clear of the score board and below the quit button.
    static constexpr float CENTRE_X = 110.0f;
    static constexpr float CENTRE_Y = 100.0f;
    static constexpr float FIRST_LINE_Y = 40.0f;
    static constexpr float SECOND_LINE_Y = -78.0f;
    static constexpr float SIGN_WIDTH = 100.0f;
    static constexpr float SIGN_HEIGHT = 108.0f;
    static constexpr float SIGN_PICTURE = 62.0f;
    static constexpr int ANSAGE_MAX = 157;
    static constexpr int ANSAGE_START = 40;  // about a quarter of a round's points

    explicit TrumpfDialogController(const DialogContext& context);
    ~TrumpfDialogController() override;

    void Show() override;
    void Hide() override;

    // The sign at a position of the mode list ("0".."10"); PASS_POSITION is the pass.
    UiButton& Sign(int position) const { return *signs.at(position); }
    UiButton& SchiebeArrow() const { return *signs[PASS_POSITION]; }
    int ActiveTrumpfSigns() const { return activeTrumpfSigns; }
    // Differenzler only (nullptr elsewhere).
    UiSlider* AnsageSlider() const { return slider.get(); }
    UiButton* OkButton() const { return okButton; }
    TextElement* SliderPoints() const { return sliderPoints; }
    // Coiffeur: says why only the pass sign is offered when the team has no row left.
    TextElement* NoRowsText() const { return noRows; }
    // Coiffeur: who passed before the choice came here; inactive when nobody did.
    TextElement* PassesText() const { return passes; }
    // The picture a sign shows for a mode-list position in this scene.
    static int PictureOf(const std::string& sceneName, int position);

    // A sign pressed: ignored unless it is shown and open to choose.
    void OnTrumpfSignClicked(UiButton& sign);
    void OnOKButtonClicked();
    // Who else closes when the dialog opens (the quit dialog is not part of the client's links).
    TableWidget* quitDialog = nullptr;

private:
    void SetTrumpfSign();
    bool Choosable(int position) const;
    bool OwnHandLaidOut() const;
    void MakeChoice(int position);
    void HoldAutoPlay();
    TextElement* noRows = nullptr;
    TextElement* passes = nullptr;

    DialogContext context;
    bool differenzler;
    bool coiffeur;
    std::array<UiButton*, SIGN_COUNT> signs{};
    int activeTrumpfSigns = 0;
    std::unique_ptr<UiSlider> slider;
    UiButton* okButton = nullptr;
    TextElement* sliderPoints = nullptr;
    bool choosing = false;
};

}  // namespace varnok
