// Reachability: how the machine's interfaces are judged, and the setting that forces the answer.
#include <gtest/gtest.h>

#include "engine/web/Web.h"
#include "support/TestEngine.h"

using namespace engine;

TEST(Reachability, JudgedFromTheInterfaces) {
    using R = NetworkReachability;
    const NetworkInterfaceInfo lo{"lo", true, true, true, false};
    const NetworkInterfaceInfo eth{"eth0", true, true, false, true};
    const NetworkInterfaceInfo ethDown{"eth0", false, false, false, true};
    const NetworkInterfaceInfo ethNoLink{"enp3s0", true, false, false, true};   // cable out
    const NetworkInterfaceInfo ethLinkLocal{"eth1", true, true, false, false};  // fe80:: or 169.254 only
    const NetworkInterfaceInfo wwan{"wwan0", true, true, false, true};
    const NetworkInterfaceInfo rmnet{"rmnet_data0", true, true, false, true};
    const NetworkInterfaceInfo wlan{"wlan0", true, true, false, true};
    struct Case {
        const char* what;
        std::vector<NetworkInterfaceInfo> interfaces;
        R expect;
    };
    const std::vector<Case> cases = {
        {"nothing listed", {}, R::NotReachable},
        {"loopback only", {lo}, R::NotReachable},
        {"wired network", {lo, eth}, R::ReachableViaLocalAreaNetwork},
        {"wifi", {lo, wlan}, R::ReachableViaLocalAreaNetwork},
        {"interface down", {lo, ethDown}, R::NotReachable},
        {"no link", {lo, ethNoLink}, R::NotReachable},
        {"link-local address only", {lo, ethLinkLocal}, R::NotReachable},
        {"mobile data", {lo, wwan}, R::ReachableViaCarrierDataNetwork},
        {"mobile data on a phone modem", {rmnet}, R::ReachableViaCarrierDataNetwork},
        {"wifi beats mobile data", {wwan, wlan}, R::ReachableViaLocalAreaNetwork},
    };
    for (const Case& c : cases) EXPECT_EQ(classifyInterfaces(c.interfaces), c.expect) << c.what;
}

TEST(Reachability, TheMachineAlwaysListsItsLoopback) {
    const auto list = listNetworkInterfaces();
    const auto lo =
        std::find_if(list.begin(), list.end(), [](const NetworkInterfaceInfo& i) { return i.loopback; });
    ASSERT_NE(lo, list.end());
    EXPECT_FALSE(lo->routableAddress) << "127.0.0.1 and ::1 do not reach the internet";
}

TEST(Reachability, TheNetworkSettingForcesTheAnswer) {
    testing_support::TestEngine t;
    Web& web = t->require<Web>();
    const NetworkReachability machine = classifyInterfaces(listNetworkInterfaces());
    struct Case {
        const char* setting;
        NetworkReachability expect;
        bool warns;
    };
    for (const Case& c : {Case{"off", NetworkReachability::NotReachable, false},
                          Case{"on", NetworkReachability::ReachableViaLocalAreaNetwork, false},
                          Case{"auto", machine, false}, Case{"sometimes", machine, true}}) {
        t->config().set("network", c.setting);
        t->log().clear();
        EXPECT_EQ(web.reachability(), c.expect) << c.setting;
        EXPECT_EQ(web.internetReachable(), c.expect != NetworkReachability::NotReachable) << c.setting;
        EXPECT_EQ(t->log().contains("Setting network must be auto, on or off"), c.warns) << c.setting;
    }
}
