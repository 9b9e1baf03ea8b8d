#include "menu/SignInDialog.h"

#include "dialogs/MessageBoxController.h"
#include "dialogs/QuestionDialogController.h"
#include "menu/FirebaseAuthController.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "scene/TextElement.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiPopup.h"
#include "ui/UiTextField.h"

namespace varnok {

namespace {

constexpr float ROOM = SignInDialog::WIDTH - 2 * UiLook::PADDING;
constexpr float LABEL_ROOM = 230.0f;
constexpr float FIELD_WIDTH = ROOM - LABEL_ROOM - 20.0f;
constexpr float FIELD_HEIGHT = 48.0f;
constexpr float BUTTON_WIDTH = 215.0f;

void Visible(UiWidget& widget, bool on) {
    if (on) widget.Show();
    else widget.Hide();
}

constexpr const char* DOT = "\xE2\x80\xA2";  // •

}  // namespace

void PasswordField::Clear() {
    secret.clear();
    SetText("");
}

bool PasswordField::OnText(std::string_view utf8) {
    if (!TakesInput()) return false;
    const std::string typed = Clean(utf8);
    const std::size_t before = Length();
    std::string dots;
    for (std::size_t i = 0; i < CountCharacters(typed); ++i) dots += DOT;
    const bool taken = UiTextField::OnText(dots);
    if (Length() > before) secret += typed;
    return taken;
}

bool PasswordField::OnKey(UiKey key) {
    if (key == UiKey::Backspace && !secret.empty() && TakesInput()) {
        std::size_t cut = secret.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(secret[cut]) & 0xC0) == 0x80) --cut;
        secret.erase(cut);
    }
    return UiTextField::OnKey(key);
}

SignInDialog::SignInDialog(UiLayer& uiLayer, FirebaseAuthController& controller, Preferences& prefs,
                           const Localisation& localisation)
    : DialogPanel(uiLayer, "SignInDialog", {WIDTH, HEIGHT}, {0.0f, 0.0f}, true),
      auth(controller),
      preferences(prefs),
      texts(localisation) {
    const float top = HEIGHT / 2 - UiLook::PADDING - UiLook::TITLE_FONT;
    note = &AddLabel("Note", {0.0f, top - 50.0f}, ROOM, UiLook::SMALL_FONT);
    note->SetColor(UiLook::TEXT_DIM);
    const float labelX = -ROOM / 2;
    const float fieldX = -ROOM / 2 + LABEL_ROOM + 20.0f + FIELD_WIDTH / 2;
    const char* names[] = {"LoginField", "MailField", "PasswordField"};
    for (int i = 0; i < 3; ++i) {
        const float y = top - 130.0f - 70.0f * i;
        fieldLabels[i] = &AddLabel("FieldLabel", {labelX, y}, LABEL_ROOM, UiLook::BODY_FONT, TextAlignment::Left);
        UiTextField* field = nullptr;
        if (i == 2) {
            passwordField = std::make_unique<PasswordField>(layer, &popup->Content(), names[i],
                                                            Vec2{FIELD_WIDTH, FIELD_HEIGHT}, PASSWORD_LENGTH);
            field = passwordField.get();
        } else {
            auto& slot = i == 0 ? loginField : mailField;
            slot = std::make_unique<UiTextField>(layer, &popup->Content(), names[i], Vec2{FIELD_WIDTH, FIELD_HEIGHT},
                                                 FIELD_LENGTH);
            field = slot.get();
        }
        field->SetPosition({fieldX, y});
    }
    passwordField->onSubmit = [this](const std::string&) { OnSignInClicked(); };
    account = &AddLabel("Account", {0.0f, top - 160.0f}, ROOM, UiLook::BODY_FONT);
    // A path is long: the field takes the dialog's whole width, under its label.
    photoLabel = &AddLabel("PhotoLabel", {labelX, top - 225.0f}, LABEL_ROOM, UiLook::BODY_FONT, TextAlignment::Left);
    photoField = std::make_unique<UiTextField>(layer, &popup->Content(), "PhotoField", Vec2{ROOM, FIELD_HEIGHT},
                                               PATH_LENGTH);
    photoField->SetPosition({0.0f, top - 270.0f});
    photoField->onSubmit = [this](const std::string&) { OnUploadPhotoClicked(); };
    statusLine = &AddLabel("StatusLine", {0.0f, top - 340.0f}, ROOM, UiLook::SMALL_FONT);
    statusLine->SetColor(UiLook::HIGHLIGHT);
    const float y = -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2;
    signInButton = &AddButton("SignInButton", {-(BUTTON_WIDTH + 20.0f), y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
    registerButton = &AddButton("RegisterButton", {0.0f, y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
    signOutButton = &AddButton("SignOutButton", {-(BUTTON_WIDTH + 20.0f), y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
    uploadPhotoButton = &AddButton("UploadPhotoButton", {0.0f, y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
    uploadPhotoButton->onClick = [this](UiButton&) { OnUploadPhotoClicked(); };
    closeButton = &AddButton("CloseButton", {BUTTON_WIDTH + 20.0f, y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
    signInButton->onClick = [this](UiButton&) { OnSignInClicked(); };
    registerButton->onClick = [this](UiButton&) { OnRegisterClicked(); };
    signOutButton->onClick = [this](UiButton&) { OnSignOutClicked(); };
    closeButton->onClick = [this](UiButton&) { Hide(); };
    popup->onCancel = [this] { Hide(); };
    popup->HideNow();
}

SignInDialog::~SignInDialog() {
    photoField.reset();
    passwordField.reset();
    mailField.reset();
    loginField.reset();
}

void SignInDialog::Show() {
    header->SetText(QuestionDialogController::Upper(texts.Get("signInTitle")));
    loginField->SetText("");
    mailField->SetText("");
    passwordField->Clear();
    photoField->SetText("");
    statusLine->SetText("");
    Fill();
    if (!popup->IsShown()) popup->Open();
    if (!auth.SignedIn()) layer.Focus(loginField.get());
}

void SignInDialog::Fill() {
    const bool in = auth.SignedIn();
    note->SetText(MessageBoxController::Wrap(texts.Get(in ? "signInSignedInNote" : "signInNote"), UiLook::SMALL_FONT, ROOM));
    const char* labelKeys[] = {"signInLogin", "signInMail", "signInPassword"};
    for (int i = 0; i < 3; ++i) {
        fieldLabels[i]->SetText(texts.Get(labelKeys[i]));
        fieldLabels[i]->SetActive(!in);
    }
    for (UiWidget* w : {static_cast<UiWidget*>(loginField.get()), static_cast<UiWidget*>(mailField.get()),
                        static_cast<UiWidget*>(passwordField.get())})
        Visible(*w, !in);
    std::string who = preferences.Get(Keys::LOGIN_NAME);
    const std::string mail = preferences.Get(Keys::LOGIN_MAIL);
    if (!mail.empty()) who += " (" + mail + ")";
    account->SetText(in ? QuestionDialogController::Upper(texts.Get("signedInAs")) + "\n" + who : "");
    account->SetActive(in);
    signInButton->SetText(texts.Get("signInButtonText"));
    registerButton->SetText(texts.Get("registerButton"));
    signOutButton->SetText(texts.Get("signOutButton"));
    closeButton->SetText(texts.Get("closeButton"));
    Visible(*signInButton, !in);
    Visible(*registerButton, !in);
    Visible(*signOutButton, in);
    photoLabel->SetText(texts.Get("photoLabel"));
    photoLabel->SetActive(in);
    Visible(*photoField, in);
    uploadPhotoButton->SetText(texts.Get("photoUploadButton"));
    Visible(*uploadPhotoButton, in);
    for (UiButton* b : {signInButton, registerButton, signOutButton, uploadPhotoButton}) b->SetEnabled(!busy);
    FitLabels();
}

void SignInDialog::Hide() {
    if (popup->IsShown()) popup->Close();
}

void SignInDialog::Working() {
    busy = true;
    statusLine->SetText(texts.Get("signInWorking"));
    Fill();
}

void SignInDialog::Answered(bool ok, const std::string& error) {
    busy = false;
    passwordField->Clear();
    Fill();
    // The reasons a person can act on in his language; any other as the service gave it.
    std::string why = error;
    switch (auth.LastStatus()) {
        case 0: why = texts.Get("signInNoService") + "\n" + error; break;
        case 401: why = texts.Get("signInWrong"); break;
        case 409: why = texts.Get("signInTaken"); break;
        case 429: why = texts.Get("signInTooOften"); break;
        case 400: why = texts.Get("registerMissing") + "\n" + error; break;
        default: break;
    }
    statusLine->SetText(ok ? std::string() : MessageBoxController::Wrap(why, UiLook::SMALL_FONT, ROOM));
    if (ok) Hide();
}

void SignInDialog::OnSignInClicked() {
    if (busy || auth.SignedIn()) return;
    if (loginField->Text().empty() || passwordField->Secret().empty()) {
        statusLine->SetText(texts.Get("signInMissing"));
        return;
    }
    Working();
    const std::weak_ptr<int> alive = life;
    auth.SignIn(loginField->Text(), passwordField->Secret(), [this, alive](bool ok, const std::string& error) {
        if (alive.lock()) Answered(ok, error);
    });
}

void SignInDialog::OnRegisterClicked() {
    if (busy || auth.SignedIn()) return;
    if (loginField->Text().empty() || mailField->Text().empty() || passwordField->Secret().empty()) {
        statusLine->SetText(texts.Get("registerMissing"));
        return;
    }
    Working();
    const std::weak_ptr<int> alive = life;
    auth.Register(loginField->Text(), mailField->Text(), passwordField->Secret(),
                  [this, alive](bool ok, const std::string& error) {
                      if (alive.lock()) Answered(ok, error);
                  });
}

void SignInDialog::OnSignOutClicked() {
    if (busy) return;
    auth.Logout();
    statusLine->SetText("");
    Fill();
}

void SignInDialog::OnUploadPhotoClicked() {
    if (busy || !auth.SignedIn()) return;
    const std::string path = photoField->Text();
    if (path.empty()) {
        statusLine->SetText(texts.Get("photoLabel"));
        return;
    }
    Working();
    std::weak_ptr<int> alive = life;
    auth.UploadPhoto(path, [this, alive](bool ok, const std::string& error) {
        if (alive.expired()) return;
        busy = false;
        Fill();
        statusLine->SetText(MessageBoxController::Wrap(ok ? texts.Get("photoUploaded") : error, UiLook::SMALL_FONT, ROOM));
    });
}

}  // namespace varnok
