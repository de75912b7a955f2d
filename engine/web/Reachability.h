#pragma once
// Whether the internet can be reached, and how, judged from the machine's network interfaces.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork".
const char* reachabilityName(NetworkReachability r);

/// One network interface as the system lists it (getifaddrs), folded over its addresses.
struct NetworkInterfaceInfo {
    std::string name;
    bool up = false;       // administratively up
    bool running = false;  // has a link
    bool loopback = false;
    bool routableAddress = false;  // an IPv4 or IPv6 address that is neither link-local nor loopback
};

/// The machine's interfaces now; empty when the system cannot list them.
std::vector<NetworkInterfaceInfo> listNetworkInterfaces();

/// Mobile data interfaces are named wwan*, wwp*, rmnet*, ccmni* or ppp*.
bool isCarrierInterface(std::string_view name);

/// Local network when a non-loopback, non-carrier interface is up and running with a routable
/// address; carrier data when only carrier interfaces are; otherwise not reachable.
NetworkReachability classifyInterfaces(const std::vector<NetworkInterfaceInfo>& interfaces);

}  // namespace engine
