// The remote properties record: server address, minimum versions, time limit, advertising.
#include "menu/Properties.h"

#include <climits>

#include <nlohmann/json.hpp>

#include "platform/JsonRead.h"

namespace varnok {

namespace {

using Json = nlohmann::json;

bool ReadInt(const Json& document, const char* name, int& field, std::string* error) {
    const auto it = document.find(name);
    if (it == document.end()) return true;
    if (!it->is_number_integer() || it->get<long long>() < INT_MIN || it->get<long long>() > INT_MAX) {
        if (error) *error = std::string("field \"") + name + "\" is not a whole number: " + it->dump();
        return false;
    }
    field = it->get<int>();
    return true;
}

bool ReadText(const Json& document, const char* name, std::string& field, std::string* error) {
    const auto it = document.find(name);
    if (it == document.end()) return true;
    if (!it->is_string()) {
        if (error) *error = std::string("field \"") + name + "\" is not a text: " + it->dump();
        return false;
    }
    field = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<Properties> Properties::FromJson(std::string_view text, std::string* error) {
    Json document;
    if (const JsonFault fault = ReadJson(text, document); fault != JsonFault::None) {
        if (error) *error = fault == JsonFault::TooDeep ? "the document is " + JsonDepthText() : "the document is not JSON";
        return std::nullopt;
    }
    if (!document.is_object()) {
        if (error) *error = "the document is not a JSON object";
        return std::nullopt;
    }
    Properties p;
    const bool ok = ReadText(document, "ip", p.ip, error) && ReadInt(document, "minver", p.minver, error) &&
                    ReadInt(document, "miniosver", p.miniosver, error) &&
                    ReadInt(document, "timelimit", p.timelimit, error) &&
                    ReadInt(document, "pidlogin", p.pidlogin, error) &&
                    ReadInt(document, "useBlueBox", p.useBlueBox, error) &&
                    ReadInt(document, "interstitialIntervall", p.interstitialIntervall, error) &&
                    ReadInt(document, "appOpenIntervall", p.appOpenIntervall, error) &&
                    ReadInt(document, "showAdaptivBanner", p.showAdaptivBanner, error) &&
                    ReadInt(document, "showAppStartAd", p.showAppStartAd, error) &&
                    ReadText(document, "iOSInterstitialAdID", p.iOSInterstitialAdID, error) &&
                    ReadText(document, "iOSBannerAdID", p.iOSBannerAdID, error) &&
                    ReadText(document, "androidInterstitialAdID", p.androidInterstitialAdID, error) &&
                    ReadText(document, "androidBannerAdID", p.androidBannerAdID, error) &&
                    ReadText(document, "iOSRewardetAdID", p.iOSRewardetAdID, error) &&
                    ReadText(document, "androidRewardetAdID", p.androidRewardetAdID, error);
    if (!ok) return std::nullopt;
    return p;
}

}  // namespace varnok
