#include "menu/FirebaseAuthController.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <random>
#include <sstream>

#include "dialogs/DialogContext.h"
#include "platform/AtomicFile.h"
#include "platform/Localisation.h"
#include "platform/PlayerName.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

namespace varnok {

namespace {

std::string Text(const nlohmann::json& json, const char* key) {
    if (!json.is_object() || !json.contains(key)) return {};
    const auto& value = json[key];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    return {};
}

std::string OsRelease() {
    utsname name{};
    if (uname(&name) != 0) return "unknown";
    return std::string(name.sysname) + " " + name.release;
}

// The first word of a display name as a typed name must be: clean, no comma, not too long.
std::string FirstWord(const std::string& displayName) {
    std::string word = CleanName(displayName.substr(0, displayName.find(' ')));
    std::erase(word, ',');
    return std::string(CutToCharacters(word, Keys::NAME_LENGTH));
}

}  // namespace

FirebaseAuthController::FirebaseAuthController(Preferences& preferences, const Localisation& texts,
                                               WebService& service, std::filesystem::path dataDir)
    : preferences(preferences), texts(texts), service(service), dataDir(std::move(dataDir)) {}

std::string FirebaseAuthController::KeptSession(const std::filesystem::path& dataDir, const Preferences& preferences) {
    std::ifstream in(dataDir / TOKEN_FILE, std::ios::binary);
    std::string token;
    if (in && std::getline(in, token) && !token.empty() && !preferences.Get(Keys::LOGIN_USER_ID).empty()) return token;
    return {};
}

void FirebaseAuthController::Start() {
    if (std::string token = KeptSession(dataDir, preferences); !token.empty()) service.SetToken(std::move(token));
    const std::string stored = preferences.Get(Keys::FCM_TOKEN);
    OnTokenReceived(stored.empty() ? NewDeviceToken() : stored);
}

std::string FirebaseAuthController::NewDeviceToken() {
    std::random_device random;
    static constexpr char HEX[] = "0123456789abcdef";
    std::string token = "dev-";
    for (int i = 0; i < 32; ++i) token += HEX[random() & 15];
    return token;
}

bool FirebaseAuthController::KeepToken(const std::string& token) {
    std::error_code ignored;
    std::filesystem::create_directories(dataDir, ignored);
    // Written as a fresh file readable by the user only.
    if (!WriteFileAtomically(TokenFile(), token + "\n")) return false;
    ::chmod(TokenFile().c_str(), 0600);
    return true;
}

void FirebaseAuthController::Register(const std::string& name, const std::string& mail, const std::string& password,
                                      Done done) {
    service.PostForm("/api/register", {{"name", name}, {"email", mail}, {"password", password}},
                     Guarded(life, [this, done](const WebResult& result) { Signed(result, done); }));
}

void FirebaseAuthController::SignIn(const std::string& login, const std::string& password, Done done) {
    service.PostForm("/api/login", {{"login", login}, {"password", password}},
                     Guarded(life, [this, done](const WebResult& result) { Signed(result, done); }));
}

void FirebaseAuthController::Signed(const WebResult& result, Done done) {
    lastStatus = result.status;
    const std::string token = Text(result.json, "token");
    const std::string pid = Text(result.json, "pid");
    if (!result.ok || token.empty() || pid.empty()) {
        // A failed sign-in leaves every stored key as it was.
        if (done) done(false, result.ok ? "the service's answer is incomplete" : result.error);
        return;
    }
    service.SetToken(token);
    if (!KeepToken(token)) {
        service.SetToken({});
        if (done) done(false, "the session could not be kept in " + TokenFile().string());
        return;
    }
    preferences.Set(Keys::LOGIN_PROVIDER, PROVIDER);
    AuthUser user{pid, Text(result.json, "name"), {}, {}};
    // The record adds mail and picture; the name is known already.
    service.Get("/api/user", Guarded(life, [this, user, done](const WebResult& record) mutable {
        if (record.ok) {
            user.email = Text(record.json, "email");
            user.photoUrl = Text(record.json, "photoUrl");
            if (!Text(record.json, "username").empty()) user.name = Text(record.json, "username");
        }
        SaveUserData(user);
        WriteUserRecord();
        UpdateFCM();
        if (done) done(true, {});
        if (onChanged) onChanged();
    }));
}

void FirebaseAuthController::SaveUserData(const AuthUser& user) {
    if (preferences.Get(Keys::LOGIN_USER_ID).empty() || preferences.Get(Keys::LOGIN_USER_ID) != user.pid)
        preferences.Set(Keys::LOGIN_USER_ID, user.pid);
    preferences.Set(Keys::FIREBASE_USER_ID, user.pid);
    const std::string defaultName = texts.Get("defaultPlayerName");
    const std::string myName = preferences.Get(Keys::MY_NAME, defaultName);
    if (myName == defaultName && !user.name.empty()) {
        const std::string word = FirstWord(user.name);
        if (!word.empty()) preferences.Set(Keys::MY_NAME, word);
    }
    preferences.Set(Keys::LOGIN_NAME, user.name);
    if (!user.email.empty()) preferences.Set(Keys::LOGIN_MAIL, user.email);
    if (!user.photoUrl.empty()) {
        preferences.Set(Keys::LOGIN_PHOTO_URL, service.Url(user.photoUrl));
        const std::filesystem::path file = PhotoFile();
        service.Fetch(user.photoUrl, MAX_PHOTO, [file](const WebResult& picture) {
            // The service keeps only PNG pictures; anything else is not saved as one.
            if (!picture.ok || picture.body.rfind("\x89PNG", 0) != 0) return;
            std::error_code ignored;
            std::filesystem::create_directories(file.parent_path(), ignored);
            WriteFileAtomically(file, picture.body);
        });
    }
    preferences.Save();
}

std::string FirebaseAuthController::PhotoProblem(const std::string& bytes, const Localisation& texts) {
    if (bytes.size() > MAX_PHOTO) return DialogContext::Fill(texts.Get("photoTooLarge"), std::to_string(MAX_PHOTO / 1024));
    // The signature, then the header chunk with the width and height, big-endian.
    static const std::string SIGNATURE("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 33 || bytes.compare(0, 8, SIGNATURE) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return texts.Get("photoNotPng");
    const auto side = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    const std::uint32_t width = side(16), height = side(20);
    if (width == 0 || height == 0) return texts.Get("photoNotPng");
    if (width > MAX_PHOTO_SIDE || height > MAX_PHOTO_SIDE)
        return DialogContext::Fill(texts.Get("photoTooWide"), std::to_string(MAX_PHOTO_SIDE));
    return {};
}

void FirebaseAuthController::UploadPhoto(const std::filesystem::path& file, Done done) {
    if (!service.SignedIn()) {
        if (done) done(false, texts.Get("SignInHint"));
        return;
    }
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        if (!in || error) {
            if (done) done(false, DialogContext::Fill(texts.Get("photoUnreadable"), file.string()));
            return;
        }
        // Read one byte past the limit at most: a huge file is refused without loading it.
        bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(size, MAX_PHOTO + 1)));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        if (size > MAX_PHOTO) bytes.resize(MAX_PHOTO + 1);
    }
    if (const std::string problem = PhotoProblem(bytes, texts); !problem.empty()) {
        if (done) done(false, problem);
        return;
    }
    const std::string picture = bytes;
    service.PostBody("/api/photo", std::move(bytes), "image/png",
                     Guarded(life, [this, picture, done](const WebResult& result) {
                         std::string url;
                         if (result.ok && result.json.is_object()) url = Text(result.json, "photoUrl");
                         if (url.empty()) {
                             if (done) done(false, result.error.empty() ? texts.Get("photoRefused") : result.error);
                             return;
                         }
                         preferences.Set(Keys::LOGIN_PHOTO_URL, service.Url(url));
                         std::error_code ignored;
                         std::filesystem::create_directories(PhotoFile().parent_path(), ignored);
                         WriteFileAtomically(PhotoFile(), picture);
                         preferences.Save();
                         if (onChanged) onChanged();
                         if (done) done(true, {});
                     }));
}

void FirebaseAuthController::Logout() {
    if (service.SignedIn()) service.PostForm("/api/logout", {}, {});
    service.SetToken({});
    std::error_code ignored;
    std::filesystem::remove(TokenFile(), ignored);
    for (const TextKey* key : {&Keys::LOGIN_USER_ID, &Keys::FIREBASE_USER_ID, &Keys::LOGIN_NAME, &Keys::LOGIN_MAIL,
                               &Keys::LOGIN_PHOTO_URL, &Keys::LOGIN_PROVIDER})
        preferences.Set(*key, "");
    preferences.Set(Keys::SHOW_AVATAR, false);
    std::filesystem::remove(PhotoFile(), ignored);
    preferences.Save();
    if (onChanged) onChanged();
}

void FirebaseAuthController::OnTokenReceived(const std::string& token) {
    if (token == preferences.Get(Keys::FCM_TOKEN)) {
        UpdateFCM();
        return;
    }
    preferences.Set(Keys::FCM_TOKEN, token);
    preferences.Save();
    PostDevice("insert");
    WriteUserRecord();
}

void FirebaseAuthController::UpdateFCM() {
    if (!preferences.Get(Keys::FCM_TOKEN).empty()) PostDevice("update");
}

void FirebaseAuthController::PostDevice(const std::string& action) {
    // A device belongs to an account: without a session there is nobody to register it for.
    if (!service.SignedIn()) return;
    const std::string token = preferences.Get(Keys::FCM_TOKEN);
    service.PostForm("/android/gcmServer.php",
                     {{"action", action},
                      {"regid", token},
                      {"email", ""},
                      {"verName", ""},
                      {"verCode", VER_CODE},
                      {"package", PACKAGE},
                      {"osRelease", OsRelease()},
                      {"sendInvitation", preferences.Get(Keys::RECEIVE_INVITATION) ? "1" : "0"},
                      {"type", "FCM"}},
                     {});
}

void FirebaseAuthController::WriteUserRecord() {
    if (!service.SignedIn()) return;
    service.PostForm("/api/user",
                     {{"fcmToken", preferences.Get(Keys::FCM_TOKEN)},
                      {"providerId", preferences.Get(Keys::LOGIN_PROVIDER)},
                      {"trackingAuthorizationStatus", ""}},
                     {});
}

void FirebaseAuthController::Tick(std::chrono::steady_clock::time_point now) {
    if (polling || !service.SignedIn() || !preferences.Get(Keys::RECEIVE_INVITATION)) return;
    if (lastPoll && now - *lastPoll < INVITATION_POLL) return;
    lastPoll = now;
    polling = true;
    service.PostForm("/api/invitations", {{"regid", preferences.Get(Keys::FCM_TOKEN)}}, Guarded(life, [this](const WebResult& result) {
        polling = false;
        if (!result.ok || !result.json.is_array()) return;
        for (const auto& item : result.json) {
            Invitation invitation;
            if (item.contains("id") && item["id"].is_number_integer()) invitation.id = item["id"].get<long long>();
            invitation.text = CleanName(Text(item, "text"));
            invitation.room = CleanName(Text(item, "room"));
            if (item.contains("game_type") && item["game_type"].is_number_integer()) {
                const long long type = item["game_type"].get<long long>();
                if (type >= 0 && type <= 6) invitation.gameType = static_cast<int>(type);
            }
            if (onInvitation) onInvitation(invitation);
        }
    }));
}

}  // namespace varnok
