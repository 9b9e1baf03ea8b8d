// The remote properties record: server address, minimum versions, time limit, advertising.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnok {

// Fields a document leaves out keep these defaults; a document that cannot be read gives the
// whole default record.
struct Properties {
    // The game server used when the document names none.
    static constexpr const char* DEFAULT_SERVER_ADDRESS = "localhost";
    // This build's numbers, compared with the minimum versions.
    static constexpr int ANDROID_BUILD = 72;
    static constexpr int IOS_BUILD = 190;

    std::string ip = DEFAULT_SERVER_ADDRESS;
    int minver = 0;
    int miniosver = 0;
    int timelimit = 31;
    int pidlogin = 0;
    int useBlueBox = 0;
    int interstitialIntervall = 9999;
    int appOpenIntervall = 9999;
    int showAdaptivBanner = 1;
    int showAppStartAd = 1;
    // No advertising service is linked: the unit ids stay empty unless a document sets them.
    std::string iOSInterstitialAdID;
    std::string iOSBannerAdID;
    std::string androidInterstitialAdID;
    std::string androidBannerAdID;
    std::string iOSRewardetAdID;
    std::string androidRewardetAdID;

    // The game server's host: an empty `ip` means the default address.
    std::string ServerAddress() const { return ip.empty() ? DEFAULT_SERVER_ADDRESS : ip; }
    // Online play is refused when the document asks for a newer build than this one.
    bool OnlineAllowedOnAndroid() const { return minver <= ANDROID_BUILD; }
    bool OnlineAllowedOnIos() const { return miniosver <= IOS_BUILD; }

    // The document read over the defaults. Nothing, and *error filled, when the text is no JSON
    // object or a known field has the wrong type (a whole number for an int, a text for a text).
    static std::optional<Properties> FromJson(std::string_view text, std::string* error);

    friend bool operator==(const Properties&, const Properties&) = default;
};

}  // namespace varnok
