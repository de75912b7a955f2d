#pragma once
// The simulated ad networks of the mediation package; every ad and every event names the network
// that served it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::ads {

enum class AdNetwork { AdMob, IronSource, UnityAds, AppLovin, Meta };

/// "AdMob", "ironSource", "Unity Ads", "AppLovin", "Meta Audience Network".
const char* adNetworkName(AdNetwork network);
/// The network with that name (letters and digits compared without case, so "ironsource",
/// "UnityAds" and "unity ads" all count); nothing for another name.
std::optional<AdNetwork> adNetworkFromName(std::string_view name);
/// Every network, in the order above.
const std::vector<AdNetwork>& allAdNetworks();

}  // namespace sdk::ads
