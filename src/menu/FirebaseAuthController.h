// The player's account on our own web service: register or sign in with a name or mail and a
// password, sign out; the account's id, name, mail and picture go into the stored preferences.
// It also registers this device for invitations and polls for them while the menu runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "menu/WebService.h"

namespace varnok {

class Localisation;
class Preferences;

struct AuthUser {
    std::string pid;
    std::string name;
    std::string email;
    std::string photoUrl;
};

struct Invitation {
    long long id = 0;
    std::string text;
    std::string room;
    int gameType = 0;  // the room's: 5 Coiffeur, 6 Differenzler, else Schieber
};

class FirebaseAuthController {
public:
    // Our provider's code in "LoginProvider".
    static constexpr const char* PROVIDER = "VK";
    static constexpr const char* TOKEN_FILE = "session.token";
    static constexpr const char* PHOTO_FOLDER = "SaveImages";
    static constexpr const char* PHOTO_FILE = "userphoto.png";
    static constexpr std::size_t MAX_PHOTO = 256 * 1024;
    static constexpr std::uint32_t MAX_PHOTO_SIDE = 1024;
    static constexpr std::chrono::seconds INVITATION_POLL{5};
    static constexpr const char* VER_CODE = "190/72";
    static constexpr const char* PACKAGE = "varnok-desktop";

    using Done = std::function<void(bool ok, const std::string& error)>;

    // Everything passed must outlive the controller; `dataDir` holds the token file and the picture.
    FirebaseAuthController(Preferences& preferences, const Localisation& texts, WebService& service,
                           std::filesystem::path dataDir);

    // Takes up a session kept from an earlier run and registers the device token.
    void Start();
    void Register(const std::string& name, const std::string& mail, const std::string& password, Done done);
    void SignIn(const std::string& login, const std::string& password, Done done);
    // Forgets the account on this device (and ends the session at the service).
    void Logout();
    bool SignedIn() const { return service.SignedIn(); }
    // The service's status for the last sign-in or registration (0: no answer).
    long LastStatus() const { return lastStatus; }

    // The device token of our service: a new one is posted as "insert", the stored one as "update".
    void OnTokenReceived(const std::string& token);
    void UpdateFCM();

    // Called each frame: asks for invitations every INVITATION_POLL while signed in and wanted.
    void Tick(std::chrono::steady_clock::time_point now);
    std::function<void(const Invitation&)> onInvitation;
    // Told after every sign-in, sign-out or change of the account's data.
    std::function<void()> onChanged;

    // Sends a PNG file as the account's picture (the service's limits are checked first, so a
    // wrong file is refused with its reason before anything is sent); on success it becomes
    // the saved picture and "LoginPhotoUrl". `done` gets the localised reason otherwise.
    void UploadPhoto(const std::filesystem::path& file, Done done);
    // Why these bytes are no picture the service takes; empty when they are one.
    static std::string PhotoProblem(const std::string& bytes, const Localisation& texts);

    // Stores what the account says (the rename rule, the keys, the picture).
    void SaveUserData(const AuthUser& user);

    std::filesystem::path TokenFile() const { return dataDir / TOKEN_FILE; }
    // The session an earlier run kept in `dataDir` for the stored account; empty when none.
    static std::string KeptSession(const std::filesystem::path& dataDir, const Preferences& preferences);
    std::filesystem::path PhotoFile() const { return dataDir / PHOTO_FOLDER / PHOTO_FILE; }
    // A device token for this installation, made once.
    static std::string NewDeviceToken();

private:
    void Signed(const WebResult& result, Done done);
    void PostDevice(const std::string& action);
    void WriteUserRecord();
    bool KeepToken(const std::string& token);

    Preferences& preferences;
    const Localisation& texts;
    WebService& service;
    std::filesystem::path dataDir;
    std::optional<std::chrono::steady_clock::time_point> lastPoll;
    bool polling = false;
    long lastStatus = 0;
    Life life = NewLife();
};

}  // namespace varnok
