#include "sdk/ads/AdNetwork.h"

#include <cctype>

namespace sdk::ads {

namespace {
std::string folded(std::string_view s) {
    std::string out;
    for (unsigned char c : s)
        if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    return out;
}
}  // namespace

const char* adNetworkName(AdNetwork network) {
    switch (network) {
        case AdNetwork::AdMob:
            return "AdMob";
        case AdNetwork::IronSource:
            return "ironSource";
        case AdNetwork::UnityAds:
            return "Unity Ads";
        case AdNetwork::AppLovin:
            return "AppLovin";
        case AdNetwork::Meta:
            return "Meta Audience Network";
    }
    return "AdMob";
}

std::optional<AdNetwork> adNetworkFromName(std::string_view name) {
    const std::string want = folded(name);
    if (want.empty()) return std::nullopt;
    for (AdNetwork n : allAdNetworks())
        if (folded(adNetworkName(n)) == want) return n;
    if (want == "meta" || want == "facebook") return AdNetwork::Meta;
    return std::nullopt;
}

const std::vector<AdNetwork>& allAdNetworks() {
    static const std::vector<AdNetwork> all = {AdNetwork::AdMob, AdNetwork::IronSource, AdNetwork::UnityAds,
                                               AdNetwork::AppLovin, AdNetwork::Meta};
    return all;
}

}  // namespace sdk::ads
