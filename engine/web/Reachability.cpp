#include "engine/web/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace engine {

const char* reachabilityName(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::NotReachable:
            return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

namespace {

bool routable(const sockaddr* sa) {
    if (!sa) return false;
    if (sa->sa_family == AF_INET) {
        in_addr a{};
        std::memcpy(&a, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, sizeof a);
        const std::uint32_t ip = ntohl(a.s_addr);
        const bool loop = (ip >> 24) == 127;
        const bool linkLocal = (ip >> 16) == 0xA9FE;  // 169.254/16
        return !loop && !linkLocal && ip != 0;
    }
    if (sa->sa_family == AF_INET6) {
        in6_addr a{};
        std::memcpy(&a, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, sizeof a);
        const bool linkLocal = a.s6_addr[0] == 0xFE && (a.s6_addr[1] & 0xC0) == 0x80;  // fe80::/10
        const bool loop = IN6_IS_ADDR_LOOPBACK(&a);
        const bool unspecified = IN6_IS_ADDR_UNSPECIFIED(&a);
        return !linkLocal && !loop && !unspecified;
    }
    return false;
}

}  // namespace

std::vector<NetworkInterfaceInfo> listNetworkInterfaces() {
    ifaddrs* raw = nullptr;
    if (::getifaddrs(&raw) != 0) return {};
    std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> list(raw, &::freeifaddrs);

    std::map<std::string, NetworkInterfaceInfo> byName;
    std::vector<std::string> order;
    for (const ifaddrs* i = list.get(); i; i = i->ifa_next) {
        if (!i->ifa_name) continue;
        auto [it, fresh] = byName.try_emplace(i->ifa_name);
        if (fresh) order.emplace_back(i->ifa_name);
        NetworkInterfaceInfo& info = it->second;
        info.name = i->ifa_name;
        info.up = info.up || (i->ifa_flags & IFF_UP) != 0;
        info.running = info.running || (i->ifa_flags & IFF_RUNNING) != 0;
        info.loopback = info.loopback || (i->ifa_flags & IFF_LOOPBACK) != 0;
        info.routableAddress = info.routableAddress || routable(i->ifa_addr);
    }
    std::vector<NetworkInterfaceInfo> out;
    out.reserve(order.size());
    for (const auto& n : order) out.push_back(byName[n]);
    return out;
}

bool isCarrierInterface(std::string_view name) {
    for (std::string_view prefix : {"wwan", "wwp", "rmnet", "ccmni", "ppp"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

NetworkReachability classifyInterfaces(const std::vector<NetworkInterfaceInfo>& interfaces) {
    bool carrier = false;
    for (const auto& i : interfaces) {
        if (i.loopback || !i.up || !i.running || !i.routableAddress) continue;
        if (!isCarrierInterface(i.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

}  // namespace engine
