#include "web/Service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "web/Readers.h"

namespace varnok::web {
namespace {

using Json = nlohmann::ordered_json;
constexpr std::int64_t MAX_PID = 9007199254740991;  // what a JSON number holds exactly

Response Text(int status, std::string body) { return {status, "text/plain; charset=utf-8", std::move(body)}; }
Response JsonAnswer(int status, const Json& value) {
    return {status, "application/json", value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}
Response Refuse(int status, const std::string& why) { return JsonAnswer(status, Json{{"error", why}}); }

std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }
std::string QueryOf(const std::string& target) {
    const auto q = target.find('?');
    return q == std::string::npos ? "" : target.substr(q + 1);
}

bool IsPrintable(const std::string& text) {
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}
bool IsKey(const std::string& text, std::size_t maxBytes) {
    if (text.empty() || text.size() > maxBytes) return false;
    for (const unsigned char c : text)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.' && c != ':') return false;
    return true;
}

// Reads the form and its whitelisted integer fields; the first problem is the answer.
struct FormReader {
    Form form;
    std::optional<Response> problem;

    explicit FormReader(const Request& request) {
        const ReadResult read = ReadForm(request.body, form);
        if (!read.ok) problem = Refuse(400, read.error);
    }
    std::optional<long long> Int(const char* name, long long low, long long high) {
        if (problem) return std::nullopt;
        const auto text = form.Get(name);
        if (!text) {
            problem = Refuse(400, std::string("missing field \"") + name + "\"");
            return std::nullopt;
        }
        const auto value = IntegerField(*text, low, high);
        if (!value)
            problem = Refuse(400, std::string("field \"") + name + "\" must be a whole number from " +
                                      std::to_string(low) + " to " + std::to_string(high));
        return value;
    }
    std::optional<long long> GameType(const char* name) {
        const auto value = Int(name, 0, 6);
        if (value && *value != 0 && *value != 5 && *value != 6) {
            problem = Refuse(400, std::string("field \"") + name + "\" must be 0, 5 or 6");
            return std::nullopt;
        }
        return value;
    }
    std::optional<std::string> Str(const char* name, std::size_t maxBytes, bool required = true) {
        if (problem) return std::nullopt;
        const auto text = form.Get(name);
        if (!text) {
            if (required) problem = Refuse(400, std::string("missing field \"") + name + "\"");
            return required ? std::nullopt : std::optional<std::string>("");
        }
        if (text->size() > maxBytes || !IsPrintable(*text)) {
            problem = Refuse(400, std::string("field \"") + name + "\" is over " + std::to_string(maxBytes) +
                                      " bytes or holds control characters");
            return std::nullopt;
        }
        return text;
    }
};

std::string BearerOf(const std::string& authorization) {
    static constexpr std::string_view PREFIX = "Bearer ";
    if (authorization.size() > PREFIX.size() && authorization.compare(0, PREFIX.size(), PREFIX) == 0)
        return authorization.substr(PREFIX.size());
    return {};
}

bool IsPng(const std::string& data) {
    static const std::string SIGNATURE("\x89PNG\r\n\x1a\n", 8);
    if (data.size() < 33 || data.compare(0, 8, SIGNATURE) != 0 || data.compare(12, 4, "IHDR") != 0) return false;
    const auto be32 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) << 24) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3]));
    };
    const std::uint32_t width = be32(16), height = be32(20);
    return width > 0 && height > 0 && width <= 1024 && height <= 1024;
}

// Writes through a temporary file that is renamed (or linked, when the name must be new) into
// place, so a killed service leaves a whole file or none.
bool WriteWhole(const std::filesystem::path& path, const std::string& data, bool mustBeNew) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    const std::filesystem::path temporary = path.string() + ".part" + std::to_string(::getpid()) + "-" +
                                            std::to_string(std::hash<std::string>{}(path.string()) ^
                                                           static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(&data)));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == data.size() && ::fsync(fd) == 0;
    ::close(fd);
    bool placed = false;
    if (ok) placed = mustBeNew ? ::link(temporary.c_str(), path.c_str()) == 0 : ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!placed || mustBeNew) ::unlink(temporary.c_str());
    return placed;
}

}  // namespace

bool RateLimiter::Allow(const std::string& key, double nowSeconds) {
    if (perSecond <= 0) return true;
    std::lock_guard lock(mutex);
    if (buckets.size() > 100000) buckets.clear();  // a flood of addresses costs memory, not the limit
    const double burst = std::max(1.0, 2 * perSecond);
    auto [it, fresh] = buckets.try_emplace(key, Bucket{burst, nowSeconds});
    Bucket& b = it->second;
    b.tokens = std::min(burst, b.tokens + (nowSeconds - b.last) * perSecond);
    b.last = nowSeconds;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

Service::Service(Storage& storage, ServiceOptions options)
    : storage(storage),
      options(std::move(options)),
      addressLimiter(this->options.addressRate),
      accountLimiter(this->options.accountWriteRate),
      signInLimiter(this->options.signInRate),
      uploadLimiter(this->options.uploadRate),
      dummyHash(HashPassword(RandomToken(), this->options.passwordCost).value_or("")) {}

std::int64_t Service::Now() const {
    if (options.now) return options.now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

namespace {
double MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

std::optional<std::int64_t> Service::SessionOf(const Request& request, const std::string& formToken) {
    std::string token = BearerOf(request.authorization);
    if (token.empty()) token = formToken;
    if (token.empty() || token.size() > 128) return std::nullopt;
    return storage.SessionAccount(TokenDigest(token), Now());
}

Response Service::Handle(const Request& request) {
    try {
        if (!addressLimiter.Allow(request.address, MonotonicSeconds())) return Refuse(429, "too many requests");
        const std::string path = PathOf(request.target);
        const bool get = request.method == "GET" || request.method == "HEAD";
        const bool post = request.method == "POST";
        if (get && path == "/android/" + options.propertiesName) return Properties();
        if (get && path == "/health") return Text(200, "OK");
        if (get && path.rfind("/photos/", 0) == 0) return Photo(path);
        if (get && path == "/api/user") return UserRecord(request);
        if (get && path == "/api/achievements") return AchievementList(request);
        if (get && path == "/api/leaderboards") return LeaderboardList(request);
        if (get && path == "/api/server/trust") return TrustRead(request);
        if (post) {
            if (path == "/android/getuserinfo.php") return UserInfo(request);
            if (path == "/android/rating.php") return RatingPost(request);
            if (path == "/android/gcmServer.php") return PushRegistration(request);
            if (path == "/android/gcmServerPlus.php") return Invite(request);
            if (path == "/api/register") return Register(request);
            if (path == "/api/login") return SignIn(request);
            if (path == "/api/logout") return SignOut(request);
            if (path == "/api/user") return UserRecord(request);
            if (path == "/api/photo") return PhotoUpload(request);
            if (path == "/api/game-token") return GameToken(request);
            if (path == "/api/invitations") return Invitations(request);
            if (path == "/api/achievements") return AchievementPost(request);
            if (path == "/api/leaderboards") return ScorePost(request);
            if (path == "/api/log") return LogUpload(request);
            if (path == "/api/server/results") return GameResultPost(request);
            if (path == "/api/server/rooms") return RoomPost(request);
        }
        return Refuse(404, "no such path or method");
    } catch (const DbError& error) {
        std::cerr << "varnok-web: storage: " << error.what() << "\n";
        return Refuse(503, "storage unavailable");
    } catch (const std::exception& error) {
        // Said without the request: it may hold a password or a token.
        std::cerr << "varnok-web: internal error on " << PathOf(request.target) << ": " << error.what() << "\n";
        return Refuse(500, "internal error");
    }
}

Response Service::Properties() {
    // Only a regular file is read: a FIFO put there would hold the thread.
    std::error_code error;
    const auto path = options.dataDir / options.propertiesName;
    if (!std::filesystem::is_regular_file(path, error)) return Refuse(404, "no properties document");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Refuse(404, "no properties document");
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json value;
    const ReadResult read = ReadJson(text.str(), value);
    if (!read.ok || !value.is_object()) {
        std::cerr << "varnok-web: " << options.propertiesName << " is not one JSON object: " << read.error << "\n";
        return Refuse(500, "the properties document is broken");
    }
    return {200, "application/json", text.str()};
}

Response Service::UserInfo(const Request& request) {
    FormReader f(request);
    const auto pid = f.Int("pid", 1, MAX_PID);
    const auto year = f.Int("year", 0, 9999);
    const auto month = f.Int("month", 0, 12);
    const auto gameType = f.GameType("gameType");
    const auto mpType = f.Int("mpType", 0, 3);
    if (f.problem) return *f.problem;
    if (*mpType != 0 && *mpType != 3) return Refuse(400, "field \"mpType\" must be 0 or 3");
    if ((*year == 0) != (*month == 0)) return Refuse(400, "\"year\" and \"month\" are both 0 or both a month");
    const auto caller = SessionOf(request, f.form.Get("token").value_or(""));
    if (!caller) return Refuse(401, "sign in first");
    if (*caller != *pid) return Refuse(403, "not your pid");
    const auto row = storage.ReadStatistics(*pid, static_cast<int>(*gameType), static_cast<int>(*mpType),
                                            static_cast<int>(*year), static_cast<int>(*month));
    if (!row) return JsonAnswer(200, Json::array());
    Json record;
    record["pid"] = std::to_string(row->pid);
    record["year"] = row->year;
    record["month"] = row->month;
    record["gameType"] = row->gameType;
    record["mpType"] = row->mpType;
    record["rating"] = row->rating;
    record["games"] = row->games;
    record["won"] = row->won;
    record["lost"] = row->lost;
    record["aborted"] = row->aborted;
    record["updateDate"] = row->updateDate;
    return JsonAnswer(200, Json::array({record}));
}

Response Service::RatingPost(const Request& request) {
    FormReader f(request);
    const auto pid = f.Int("pid", 1, MAX_PID);
    const auto won = f.Int("won", 0, 10000);
    const auto lost = f.Int("lost", 0, 10000);
    const auto gameType = f.GameType("gametype");
    const auto year = f.Int("year", 2000, 9999);
    const auto month = f.Int("month", 1, 12);
    const auto key = f.Str("key", 64);
    if (f.problem) return *f.problem;
    if (!IsKey(*key, 64)) return Refuse(400, "field \"key\" must be 1 to 64 letters, digits or -_.:");
    const auto caller = SessionOf(request, f.form.Get("token").value_or(""));
    if (!caller) return Refuse(401, "sign in first");
    if (*caller != *pid) return Refuse(403, "not your pid");
    if (!accountLimiter.Allow(std::to_string(*caller), MonotonicSeconds())) return Refuse(429, "too many posts");
    const bool fresh = storage.AddOfflineResult(*pid, static_cast<int>(*gameType), static_cast<int>(*year),
                                                static_cast<int>(*month), *won, *lost, *key, Now());
    return Text(200, fresh ? "OK" : "OK (already counted)");
}

Response Service::PushRegistration(const Request& request) {
    FormReader f(request);
    const auto action = f.Str("action", 16);
    const auto regid = f.Str("regid", 256);
    const auto verCode = f.Str("verCode", 32, false);
    const auto package = f.Str("package", 128, false);
    const auto osRelease = f.Str("osRelease", 256, false);
    const auto send = f.Int("sendInvitation", 0, 1);
    const auto type = f.Str("type", 16, false);
    if (f.problem) return *f.problem;
    if (*action != "insert" && *action != "update") return Refuse(400, "field \"action\" must be insert or update");
    if (!IsKey(*regid, 256)) return Refuse(400, "field \"regid\" must be 1 to 256 letters, digits or -_.:");
    if (!type->empty() && *type != "FCM") return Refuse(400, "field \"type\" must be FCM");
    const auto caller = SessionOf(request, f.form.Get("token").value_or(""));
    if (!caller) return Refuse(401, "sign in first");
    if (!accountLimiter.Allow(std::to_string(*caller), MonotonicSeconds())) return Refuse(429, "too many posts");
    storage.RegisterDevice(*regid, *caller, *send == 1, *package, *osRelease, *verCode, Now());
    return Text(200, "OK");
}

Response Service::Invite(const Request& request) {
    FormReader f(request);
    const auto action = f.Str("action", 16);
    const auto regid = f.Str("regid", 256, false);
    // The text the client sends is not forwarded: the service writes its own from the room.
    const auto message = f.Str("message", 1024, false);
    if (f.problem) return *f.problem;
    if (*action != "invite") return Refuse(400, "field \"action\" must be invite");
    const auto caller = SessionOf(request, f.form.Get("token").value_or(""));
    if (!caller) return Refuse(401, "sign in first");
    const std::int64_t now = Now();
    const auto room = storage.LatestRoom(*caller, now - options.invitationSeconds);
    if (!room) return Refuse(409, "no room of yours to invite to");
    const auto account = storage.GetAccount(*caller);
    if (!account) return Refuse(401, "sign in first");
    const std::string text = account->name + " invites you to the room " + room->name;
    if (!storage.CreateInvitation(*caller, room->name, text, options.invitationsPerHour, now, room->gameType))
        return Refuse(429, "this room was announced already or too many invitations this hour");
    return Text(200, "OK");
}

namespace {

struct SessionAnswer {
    std::string token;
    std::int64_t expires;
};

}  // namespace

Response Service::Register(const Request& request) {
    FormReader f(request);
    const auto name = f.Str("name", 32);
    const auto email = f.Str("email", 254);
    const auto password = f.Str("password", 256);
    if (f.problem) return *f.problem;
    if (name->size() < 2 || name->find_first_not_of(' ') == std::string::npos)
        return Refuse(400, "field \"name\" must be 2 to 32 bytes");
    const auto at = email->find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= email->size() || email->find(' ') != std::string::npos)
        return Refuse(400, "field \"email\" is not a mail address");
    if (password->size() < 8) return Refuse(400, "field \"password\" must be at least 8 bytes");
    if (!signInLimiter.Allow(request.address, MonotonicSeconds())) return Refuse(429, "too many sign-ins");
    const auto hash = HashPassword(*password, options.passwordCost);
    if (!hash) return Refuse(503, "busy, try again");
    const std::int64_t now = Now();
    const auto id = storage.CreateAccount(*name, *email, *hash, now);
    if (!id) return Refuse(409, "name or mail taken");
    const std::string token = RandomToken();
    storage.CreateSession(TokenDigest(token), *id, now + options.sessionSeconds, now);
    return JsonAnswer(201, Json{{"pid", *id}, {"name", *name}, {"token", token}, {"expires", now + options.sessionSeconds}});
}

Response Service::SignIn(const Request& request) {
    FormReader f(request);
    const auto login = f.Str("login", 254);
    const auto password = f.Str("password", 256);
    if (f.problem) return *f.problem;
    if (!signInLimiter.Allow(request.address, MonotonicSeconds())) return Refuse(429, "too many sign-ins");
    const auto account = storage.FindAccountByLogin(*login);
    // A missing account costs the same hash as a wrong password, so timing tells nothing.
    const bool ok = account ? VerifyPassword(account->passwordHash, *password)
                            : (VerifyPassword(dummyHash, *password), false);
    if (!ok) return Refuse(401, "wrong name or password");
    const std::int64_t now = Now();
    const std::string token = RandomToken();
    storage.CreateSession(TokenDigest(token), account->id, now + options.sessionSeconds, now);
    return JsonAnswer(200, Json{{"pid", account->id}, {"name", account->name}, {"token", token},
                                {"expires", now + options.sessionSeconds}});
}

Response Service::SignOut(const Request& request) {
    Form form;
    ReadForm(request.body, form);
    std::string token = BearerOf(request.authorization);
    if (token.empty()) token = form.Get("token").value_or("");
    if (token.empty()) return Refuse(401, "no session");
    storage.DeleteSession(TokenDigest(token));
    return Text(200, "OK");
}

Response Service::UserRecord(const Request& request) {
    FormReader f(request);
    if (request.method == "GET") f.problem.reset();
    if (f.problem) return *f.problem;
    const auto caller = SessionOf(request, f.form.Get("token").value_or(""));
    if (!caller) return Refuse(401, "sign in first");
    auto account = storage.GetAccount(*caller);
    if (!account) return Refuse(401, "sign in first");
    if (request.method == "POST") {
        const auto provider = f.Str("providerId", 16, false);
        const auto fcm = f.Str("fcmToken", 256, false);
        const auto tracking = f.Str("trackingAuthorizationStatus", 32, false);
        if (f.problem) return *f.problem;
        if (!accountLimiter.Allow(std::to_string(*caller), MonotonicSeconds())) return Refuse(429, "too many posts");
        if (f.form.Has("providerId")) account->providerId = *provider;
        if (f.form.Has("fcmToken")) account->fcmToken = *fcm;
        if (f.form.Has("trackingAuthorizationStatus")) account->trackingStatus = *tracking;
        storage.UpdateUserRecord(*account);
    }
    Json record;
    record["username"] = account->name;
    record["email"] = account->email;
    record["photoUrl"] = account->photoUrl;
    record["providerId"] = account->providerId;
    record["fcmToken"] = account->fcmToken;
    record["trackingAuthorizationStatus"] = account->trackingStatus;
    return JsonAnswer(200, record);
}

Response Service::PhotoUpload(const Request& request) {
    const auto caller = SessionOf(request, "");
    if (!caller) return Refuse(401, "sign in first");
    if (request.body.size() > options.maxPhotoBytes)
        return Refuse(413, "the picture is over " + std::to_string(options.maxPhotoBytes) + " bytes");
    if (!IsPng(request.body)) return Refuse(400, "not a PNG picture of at most 1024 x 1024");
    if (!uploadLimiter.Allow(request.address, MonotonicSeconds())) return Refuse(429, "too many uploads");
    if (!accountLimiter.Allow(std::to_string(*caller), MonotonicSeconds())) return Refuse(429, "too many posts");
    const std::string name = std::to_string(*caller) + ".png";
    if (!WriteWhole(options.dataDir / "photos" / name, request.body, false)) return Refuse(503, "cannot store the picture");
    auto account = storage.GetAccount(*caller);
    if (!account) return Refuse(401, "sign in first");
    account->photoUrl = "/photos/" + name;
    storage.UpdateUserRecord(*account);
    return JsonAnswer(200, Json{{"photoUrl", account->photoUrl}});
}

Response Service::Photo(const std::string& path) {
    const std::string name = path.substr(8);
    const auto dot = name.find('.');
    if (dot == std::string::npos || name.substr(dot) != ".png" || !IntegerField(name.substr(0, dot), 1, MAX_PID))
        return Refuse(404, "no such picture");
    std::ifstream in(options.dataDir / "photos" / name, std::ios::binary);
    if (!in) return Refuse(404, "no such picture");
    std::ostringstream data;
    data << in.rdbuf();
    return {200, "image/png", data.str()};
}

Response Service::GameToken(const Request& request) {
    Form form;
    ReadForm(request.body, form);
    const auto caller = SessionOf(request, form.Get("token").value_or(""));
    if (!caller) return Refuse(401, "sign in first");
    if (!options.tokenKey) return Refuse(503, "game tokens are not configured");
    const auto account = storage.GetAccount(*caller);
    if (!account) return Refuse(401, "sign in first");
    const std::int64_t expires = Now() + options.gameTokenSeconds;
    return JsonAnswer(200, Json{{"token", IssueGameToken(*options.tokenKey, account->id, account->name, expires)},
                                {"exp", expires}});
}

Response Service::Invitations(const Request& request) {
    FormReader f(request);
    const auto regid = f.Str("regid", 256);
    if (f.problem) return *f.problem;
    const auto caller = SessionOf(request, f.form.Get("token").value_or(""));
    if (!caller) return Refuse(401, "sign in first");
    Json list = Json::array();
    for (const Invitation& i : storage.TakeInvitations(*regid, *caller, Now() - options.invitationSeconds))
        list.push_back(
            Json{{"id", i.id}, {"text", i.text}, {"room", i.room}, {"game_type", i.gameType}, {"created", i.created}});
    return JsonAnswer(200, list);
}

Response Service::AchievementPost(const Request& request) {
    FormReader f(request);
    const auto chain = f.Int("chain", 0, ACHIEVEMENT_CHAINS - 1);
    const auto index = f.Int("index", 0, 2);
    const auto steps = f.Int("steps", 1, 100000);
    const auto key = f.Str("key", 64);
    if (f.problem) return *f.problem;
    if (!IsKey(*key, 64)) return Refuse(400, "field \"key\" must be 1 to 64 letters, digits or -_.:");
    const auto caller = SessionOf(request, f.form.Get("token").value_or(""));
    if (!caller) return Refuse(401, "sign in first");
    if (!accountLimiter.Allow(std::to_string(*caller), MonotonicSeconds())) return Refuse(429, "too many posts");
    storage.IncrementAchievement(*caller, static_cast<int>(*chain), static_cast<int>(*index), *steps, *key, Now());
    return AchievementList(request);
}

Response Service::AchievementList(const Request& request) {
    Form form;
    ReadForm(request.body, form);
    const auto caller = SessionOf(request, form.Get("token").value_or(""));
    if (!caller) return Refuse(401, "sign in first");
    std::int64_t steps[ACHIEVEMENT_CHAINS][3] = {};
    for (const AchievementState& s : storage.Achievements(*caller))
        if (s.chain >= 0 && s.chain < ACHIEVEMENT_CHAINS && s.index >= 0 && s.index < 3) steps[s.chain][s.index] = s.steps;
    Json list = Json::array();
    for (int chain = 0; chain < ACHIEVEMENT_CHAINS; ++chain)
        for (int index = 0; index < 3; ++index) {
            const std::int64_t target = ACHIEVEMENT_TARGETS[index];
            list.push_back(Json{{"chain", chain}, {"index", index}, {"steps", std::min(steps[chain][index], target)},
                                {"target", target}, {"unlocked", steps[chain][index] >= target}});
        }
    return JsonAnswer(200, list);
}

Response Service::ScorePost(const Request& request) {
    FormReader f(request);
    const auto board = f.Int("board", 0, LEADERBOARDS - 1);
    const auto score = f.Int("score", 0, 1000000);
    if (f.problem) return *f.problem;
    const auto caller = SessionOf(request, f.form.Get("token").value_or(""));
    if (!caller) return Refuse(401, "sign in first");
    if (!accountLimiter.Allow(std::to_string(*caller), MonotonicSeconds())) return Refuse(429, "too many posts");
    const int b = static_cast<int>(*board);
    storage.ReportScore(*caller, b, *score, LEADERBOARD_HIGHER_IS_BETTER[b], Now());
    return Text(200, "OK");
}

Response Service::LeaderboardList(const Request& request) {
    Form query;
    const ReadResult read = ReadForm(QueryOf(request.target), query);
    if (!read.ok) return Refuse(400, read.error);
    const auto board = IntegerField(query.Get("board").value_or(""), 0, LEADERBOARDS - 1);
    if (!board) return Refuse(400, "\"board\" must be 0 to 3");
    const int b = static_cast<int>(*board);
    const bool higher = LEADERBOARD_HIGHER_IS_BETTER[b];
    Json top = Json::array();
    for (const LeaderboardEntry& e : storage.Leaderboard(b, higher, 20))
        top.push_back(Json{{"rank", e.rank}, {"pid", e.pid}, {"name", e.name}, {"score", e.score}});
    Json answer{{"board", b}, {"name", LEADERBOARD_NAMES[b]}, {"higherIsBetter", higher}, {"top", top}};
    if (const auto caller = SessionOf(request, "")) {
        if (const auto own = storage.OwnRank(*caller, b, higher))
            answer["own"] = Json{{"rank", own->rank}, {"pid", own->pid}, {"name", own->name}, {"score", own->score}};
    }
    return JsonAnswer(200, answer);
}

Response Service::LogUpload(const Request& request) {
    if (request.body.size() > options.maxLogBytes)
        return Refuse(413, "the log is over " + std::to_string(options.maxLogBytes) + " bytes");
    if (request.body.empty()) return Refuse(400, "an empty log");
    if (request.body.find('\0') != std::string::npos) return Refuse(400, "the log is not text");
    if (!uploadLimiter.Allow(request.address, MonotonicSeconds())) return Refuse(429, "too many uploads");
    const auto wall = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char day[16], stamp[32];
    std::strftime(day, sizeof day, "%Y%m%d", &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
    long fraction = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(wall.time_since_epoch()).count() % 1000000 / 100);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04ld", (fraction + attempt) % 10000);
        const std::string relative = std::string("logs/") + day + "/Log" + stamp + digits + ".txt";
        if (WriteWhole(options.dataDir / relative, request.body, true)) return JsonAnswer(201, Json{{"path", relative}});
        if (!std::filesystem::exists(options.dataDir / relative)) break;
    }
    return Refuse(503, "cannot store the log");
}

namespace {

// The game server's report of one game; see docs/web-service.md.
std::optional<std::string> ReadGameResult(const nlohmann::json& j, GameResult& game) {
    if (!j.is_object()) return "not a JSON object";
    const auto integer = [&](const nlohmann::json& o, const char* name, long long low, long long high,
                             long long& out) -> bool {
        if (!o.contains(name) || !o[name].is_number_integer()) return false;
        out = o[name].get<long long>();
        return out >= low && out <= high;
    };
    if (!j.contains("gameId") || !j["gameId"].is_string() || !IsKey(j["gameId"].get<std::string>(), 64))
        return "\"gameId\" must be 1 to 64 letters, digits or -_.:";
    game.gameId = j["gameId"].get<std::string>();
    long long value = 0;
    if (!integer(j, "variant", 0, 6, value) || (value != 0 && value != 5 && value != 6)) return "\"variant\" must be 0, 5 or 6";
    game.variant = static_cast<int>(value);
    if (!integer(j, "gameType", 0, 6, value)) return "\"gameType\" must be 0 to 6";
    game.gameType = static_cast<int>(value);
    if (!integer(j, "rounds", 0, 1000, value)) return "\"rounds\" must be 0 to 1000";
    game.rounds = static_cast<int>(value);
    if (!j.contains("seats") || !j["seats"].is_array() || j["seats"].size() != 4) return "\"seats\" must list four seats";
    std::vector<int> left;
    if (j.contains("left")) {
        if (!j["left"].is_array() || j["left"].size() > 4) return "\"left\" must be a list of seats";
        for (const auto& s : j["left"]) {
            if (!s.is_number_integer() || s.get<long long>() < 0 || s.get<long long>() > 3) return "\"left\" must be a list of seats";
            left.push_back(s.get<int>());
        }
    }
    std::vector<std::int64_t> pids;
    bool seen[4] = {};
    for (const auto& s : j["seats"]) {
        if (!s.is_object()) return "a seat must be an object";
        GameSeat seat;
        if (!integer(s, "seat", 0, 3, value) || seen[value]) return "every seat 0 to 3 once";
        seen[value] = true;
        seat.seat = static_cast<int>(value);
        if (!integer(s, "pid", 0, MAX_PID, value)) return "a seat's \"pid\" must be 0 (computer) or a player id";
        seat.pid = value;
        if (seat.pid > 0) {
            for (const auto p : pids)
                if (p == seat.pid) return "a player sits once";
            pids.push_back(seat.pid);
        }
        if (!s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().size() > 64)
            return "a seat's \"name\" must be a text of at most 64 bytes";
        seat.name = s["name"].get<std::string>();
        if (!integer(s, "points", -1000000, 1000000, value)) return "a seat's \"points\" must be a whole number";
        seat.points = value;
        if (!s.contains("winner") || !s["winner"].is_boolean()) return "a seat's \"winner\" must be true or false";
        seat.winner = s["winner"].get<bool>();
        seat.team = game.variant == 6 ? -1 : seat.seat % 2;
        seat.left = std::find(left.begin(), left.end(), seat.seat) != left.end();
        game.seats.push_back(seat);
    }
    return std::nullopt;
}

}  // namespace

Response Service::GameResultPost(const Request& request) {
    if (!options.serviceKey) return Refuse(503, "the game server's key is not configured");
    if (!SameSecret(BearerOf(request.authorization), *options.serviceKey)) return Refuse(401, "wrong service key");
    nlohmann::json body;
    const ReadResult read = ReadJson(request.body, body);
    if (!read.ok) return Refuse(400, read.error);
    GameResult game;
    if (const auto problem = ReadGameResult(body, game)) return Refuse(400, *problem);
    game.body = request.body;
    const bool fresh = storage.RecordGame(game, Now());
    return JsonAnswer(200, Json{{"recorded", fresh}});
}

Response Service::TrustRead(const Request& request) {
    if (!options.serviceKey) return Refuse(503, "the game server's key is not configured");
    if (!SameSecret(BearerOf(request.authorization), *options.serviceKey)) return Refuse(401, "wrong service key");
    Form query;
    const ReadResult read = ReadForm(QueryOf(request.target), query);
    if (!read.ok) return Refuse(400, read.error);
    const auto pid = IntegerField(query.Get("pid").value_or(""), 1, MAX_PID);
    if (!pid) return Refuse(400, "\"pid\" must be a player id");
    const auto gameType = IntegerField(query.Get("gameType").value_or(""), 0, 6);
    if (!gameType || (*gameType != 0 && *gameType != 5 && *gameType != 6))
        return Refuse(400, "\"gameType\" must be 0, 5 or 6");
    // The online whole-time row; nobody without games is distrusted.
    const auto row = storage.ReadStatistics(*pid, static_cast<int>(*gameType), 3, 0, 0);
    std::int64_t trust = 100;
    if (row && row->games > 0) trust = 100 - row->aborted * 100 / row->games;
    return JsonAnswer(200, Json{{"pid", *pid}, {"gameType", *gameType}, {"trust", trust}});
}

Response Service::RoomPost(const Request& request) {
    if (!options.serviceKey) return Refuse(503, "the game server's key is not configured");
    if (!SameSecret(BearerOf(request.authorization), *options.serviceKey)) return Refuse(401, "wrong service key");
    FormReader f(request);
    const auto pid = f.Int("pid", 1, MAX_PID);
    const auto room = f.Str("room", 64);
    // Older game servers send no game_type: their rooms are Schieber rooms.
    const auto gameType = f.form.Get("game_type") ? f.Int("game_type", 0, 6) : std::optional<long long>{0};
    if (f.problem) return *f.problem;
    if (room->empty()) return Refuse(400, "field \"room\" is empty");
    storage.RecordRoom(*pid, *room, Now(), static_cast<int>(*gameType));
    return Text(200, "OK");
}

}  // namespace varnok::web
