// The sign-in dialog of the menu and the settings: register or sign in with a name or mail and
// a password on our own account service, or sign out.
#pragma once

#include <memory>
#include <string>

#include "dialogs/DialogPanel.h"
#include "ui/UiTextField.h"

namespace varnok {

class FirebaseAuthController;
class Localisation;
class Preferences;

// Shows a dot for each character typed; what was typed is Secret(), never drawn.
class PasswordField : public UiTextField {
public:
    using UiTextField::UiTextField;
    const std::string& Secret() const { return secret; }
    void Clear();
    bool OnText(std::string_view utf8) override;
    bool OnKey(UiKey key) override;

private:
    std::string secret;
};

class SignInDialog : public DialogPanel {
public:
    static constexpr float WIDTH = 760.0f;
    static constexpr float HEIGHT = 560.0f;
    static constexpr std::size_t FIELD_LENGTH = 64;
    static constexpr std::size_t PASSWORD_LENGTH = 256;
    static constexpr std::size_t PATH_LENGTH = 1024;

    // All must outlive the dialog.
    SignInDialog(UiLayer& layer, FirebaseAuthController& auth, Preferences& preferences, const Localisation& texts);
    ~SignInDialog() override;

    // The fields while signed out, the account and the sign-out button while signed in.
    void Show();
    void Hide();
    void OnSignInClicked();
    void OnRegisterClicked();
    void OnSignOutClicked();
    // Sends the PNG file named in the picture field as the account's picture.
    void OnUploadPhotoClicked();
    bool Busy() const { return busy; }

    UiTextField& LoginField() const { return *loginField; }
    UiTextField& MailField() const { return *mailField; }
    PasswordField& Password() const { return *passwordField; }
    UiButton& SignInButton() const { return *signInButton; }
    UiButton& RegisterButton() const { return *registerButton; }
    UiButton& SignOutButton() const { return *signOutButton; }
    UiTextField& PhotoField() const { return *photoField; }
    UiButton& UploadPhotoButton() const { return *uploadPhotoButton; }
    UiButton& CloseButton() const { return *closeButton; }
    TextElement& StatusLine() const { return *statusLine; }
    TextElement& Account() const { return *account; }

private:
    void Fill();
    void Working();
    void Answered(bool ok, const std::string& error);

    FirebaseAuthController& auth;
    Preferences& preferences;
    const Localisation& texts;
    std::unique_ptr<UiTextField> loginField, mailField, photoField;
    std::unique_ptr<PasswordField> passwordField;
    std::array<TextElement*, 3> fieldLabels{};
    TextElement* note = nullptr;
    TextElement* photoLabel = nullptr;
    TextElement* account = nullptr;
    TextElement* statusLine = nullptr;
    UiButton* signInButton = nullptr;
    UiButton* registerButton = nullptr;
    UiButton* signOutButton = nullptr;
    UiButton* uploadPhotoButton = nullptr;
    UiButton* closeButton = nullptr;
    bool busy = false;
    std::shared_ptr<int> life = std::make_shared<int>(0);
};

}  // namespace varnok
