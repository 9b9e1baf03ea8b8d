// The service's routes, independent of the transport: a request in, an answer out.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "web/Crypto.h"
#include "web/Storage.h"

namespace varnok::web {

struct Request {
    std::string method;  // "GET", "POST"
    std::string target;  // path and query
    std::string body;
    std::string contentType;
    std::string authorization;  // the Authorization header as sent
    std::string address;        // the peer's address, for the rate limits
};

struct Response {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
};

struct ServiceOptions {
    std::filesystem::path dataDir;
    std::string propertiesName = "properties.json";  // served as /android/<name> from the data folder
    std::optional<std::string> tokenKey;             // game tokens; off without it
    std::optional<std::string> serviceKey;           // the game server's writes; off without it
    PasswordCost passwordCost = PasswordCost::Interactive();
    std::int64_t sessionSeconds = 30 * 24 * 3600;
    std::int64_t gameTokenSeconds = 3600;
    // Requests per second and address, and writes per second and account; 0 switches a limit off.
    double addressRate = 200;
    double accountWriteRate = 20;
    double signInRate = 2;  // registrations and sign-ins per second and address (Argon2id is dear)
    double uploadRate = 1;  // log and picture uploads per second and address
    int invitationsPerHour = 10;
    std::int64_t invitationSeconds = 600;  // how long an invitation waits for a device
    std::size_t maxLogBytes = 1024 * 1024;
    std::size_t maxPhotoBytes = 256 * 1024;
    std::function<std::int64_t()> now;  // unix seconds; the wall clock when empty
};

// Steps of the achievement chains, and which leaderboards count higher scores as better.
constexpr int ACHIEVEMENT_CHAINS = 6;
constexpr int ACHIEVEMENT_TARGETS[3] = {10, 100, 1000};
constexpr int LEADERBOARDS = 4;
constexpr bool LEADERBOARD_HIGHER_IS_BETTER[LEADERBOARDS] = {true, false, false, false};
constexpr const char* LEADERBOARD_NAMES[LEADERBOARDS] = {"coiffeur", "differenzler8", "differenzler12", "differenzler16"};

// Token buckets keyed by text; thread safe.
class RateLimiter {
public:
    explicit RateLimiter(double perSecond) : perSecond(perSecond) {}
    bool Allow(const std::string& key, double nowSeconds);

private:
    struct Bucket {
        double tokens;
        double last;
    };
    double perSecond;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
};

class Service {
public:
    Service(Storage& storage, ServiceOptions options);
    Response Handle(const Request& request);

private:
    struct Caller;
    std::int64_t Now() const;
    std::optional<std::int64_t> SessionOf(const Request& request, const std::string& formToken);

    Response Properties();
    Response UserInfo(const Request& request);
    Response RatingPost(const Request& request);
    Response PushRegistration(const Request& request);
    Response Invite(const Request& request);
    Response Register(const Request& request);
    Response SignIn(const Request& request);
    Response SignOut(const Request& request);
    Response UserRecord(const Request& request);
    Response PhotoUpload(const Request& request);
    Response Photo(const std::string& path);
    Response GameToken(const Request& request);
    Response Invitations(const Request& request);
    Response AchievementPost(const Request& request);
    Response AchievementList(const Request& request);
    Response ScorePost(const Request& request);
    Response LeaderboardList(const Request& request);
    Response LogUpload(const Request& request);
    Response GameResultPost(const Request& request);
    Response RoomPost(const Request& request);
    Response TrustRead(const Request& request);

    Storage& storage;
    ServiceOptions options;
    RateLimiter addressLimiter;
    RateLimiter accountLimiter;
    RateLimiter signInLimiter;
    RateLimiter uploadLimiter;
    std::string dummyHash;  // what a sign-in of an unknown name is checked against
    std::atomic<std::uint32_t> logSequence{0};
};

}  // namespace varnok::web
