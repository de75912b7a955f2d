// The launch record: what the first, a later and a third launch store and read, the user id kept
// for good, an unreadable stored time, the single instance, and the player data form.
#include <gtest/gtest.h>

#include "engine/core/RandomId.h"
#include "engine/platform/Platform.h"
#include "plugin/PlayerInfo.h"
#include "support/TestEngine.h"

using TobrelPlugin::Analytics::PlayerInfo;
using namespace std::chrono_literals;

namespace {

PlayerInfo::DateTime at(const char* iso) {
    return *engine::parseIso8601(iso);
}

std::string stored(engine::Engine& e, const char* key) {
    return e.prefs().getString(key);
}

}  // namespace

TEST(PlayerInfo, FirstLaunchStartsEveryTimeAndVersionFromNow) {
    testing_support::TestEngine t;
    const auto before = engine::WallClock::now() - 1s;
    PlayerInfo info(*t);
    const auto after = engine::WallClock::now() + 1s;
    const std::string version = t->require<engine::Platform>().version();
    for (auto when : {info.firstLaunchTime, info.lastLaunchTime, info.currentLaunchTime}) {
        EXPECT_GE(when, before);
        EXPECT_LE(when, after);
    }
    EXPECT_EQ(info.firstLaunchTime, info.currentLaunchTime);
    for (auto& v : {info.firstLaunchVersion, info.lastLaunchVersion, info.currentLaunchVersion})
        EXPECT_EQ(v, version);
    EXPECT_TRUE(engine::isUuidText(info.userID)) << info.userID;
    EXPECT_EQ(info.bundleIdentifier, "com.tobrel.tessaro");
    const std::string now = PlayerInfo::timeText(info.currentLaunchTime);
    for (const char* key :
         {PlayerInfo::kFirstLaunchTime, PlayerInfo::kLastLaunchTime, PlayerInfo::kCurrentLaunchTime})
        EXPECT_EQ(stored(*t, key), now) << key;
    EXPECT_EQ(stored(*t, PlayerInfo::kUserId), info.userID);

    // The stored record was saved: once on the disk, a new engine on the same folder reads it.
    t->prefs().flush();
    engine::Engine again(testing_support::testOptions(t.dir.path()));
    EXPECT_EQ(again.prefs().getString(PlayerInfo::kUserId), info.userID);
}

TEST(PlayerInfo, LaterLaunchesMoveCurrentToLastWhileTheFieldsKeepWhatWasStored) {
    // The store as two earlier launches left it (first at 08:00, second, the current, at 09:00).
    struct Case {
        const char* storedFirst;
        const char* storedLast;
        const char* storedCurrent;
        const char* storedCurrentVersion;
    } cases[] = {
        {"2024-01-01T08:00:00+00:00", "2024-01-01T08:00:00+00:00", "2024-01-01T09:00:00+00:00", "0.9.0"},
        {"2023-06-30T23:59:59Z", "2024-02-29T12:00:00-05:00", "2024-03-01T00:00:01+01:00", "1.0.0"},
    };
    for (const auto& c : cases) {
        testing_support::TestEngine t;
        auto& p = t->prefs();
        p.setString(PlayerInfo::kUserId, "11111111-2222-4333-8444-555555555555");
        p.setString(PlayerInfo::kFirstLaunchTime, c.storedFirst);
        p.setString(PlayerInfo::kLastLaunchTime, c.storedLast);
        p.setString(PlayerInfo::kCurrentLaunchTime, c.storedCurrent);
        p.setString(PlayerInfo::kFirstLaunchVersion, "0.8.0");
        p.setString(PlayerInfo::kLastLaunchVersion, "0.8.5");
        p.setString(PlayerInfo::kCurrentLaunchVersion, c.storedCurrentVersion);
        PlayerInfo info(*t);
        EXPECT_EQ(info.userID, "11111111-2222-4333-8444-555555555555") << "never changes once stored";
        EXPECT_EQ(info.firstLaunchTime, at(c.storedFirst));
        EXPECT_EQ(info.lastLaunchTime, at(c.storedLast)) << "the field holds what the store held";
        EXPECT_GT(info.currentLaunchTime, at(c.storedCurrent));
        EXPECT_EQ(info.firstLaunchVersion, "0.8.0");
        EXPECT_EQ(info.lastLaunchVersion, "0.8.5");
        EXPECT_EQ(info.currentLaunchVersion, t->require<engine::Platform>().version());
        // The store now names the launch before this one as last, and this one as current.
        EXPECT_EQ(at(stored(*t, PlayerInfo::kLastLaunchTime).c_str()), at(c.storedCurrent));
        EXPECT_EQ(stored(*t, PlayerInfo::kLastLaunchVersion), c.storedCurrentVersion);
        EXPECT_EQ(at(stored(*t, PlayerInfo::kFirstLaunchTime).c_str()), at(c.storedFirst));
        EXPECT_EQ(stored(*t, PlayerInfo::kCurrentLaunchTime), PlayerInfo::timeText(info.currentLaunchTime));
    }
}

TEST(PlayerInfo, ThreeLaunchesInARow) {
    testing_support::TempDir dir;
    std::string user;
    PlayerInfo::DateTime second{};
    for (int launch = 1; launch <= 3; ++launch) {
        engine::Engine e(testing_support::testOptions(dir.path()));
        if (launch == 3) {
            // Make the second launch's time unmistakable before the third one reads it.
            e.prefs().setString(PlayerInfo::kCurrentLaunchTime, "2024-05-05T05:05:05+00:00");
            e.prefs().setString(PlayerInfo::kLastLaunchTime, "2024-04-04T04:04:04+00:00");
        }
        PlayerInfo info(e);
        if (launch == 1) user = info.userID;
        EXPECT_EQ(info.userID, user);
        if (launch == 2) second = info.currentLaunchTime;
        if (launch == 3) {
            EXPECT_EQ(at(stored(e, PlayerInfo::kLastLaunchTime).c_str()), at("2024-05-05T05:05:05+00:00"))
                << "the second launch's time";
            EXPECT_EQ(info.lastLaunchTime, at("2024-04-04T04:04:04+00:00"))
                << "what the second launch stored as last";
        }
    }
    EXPECT_NE(second, PlayerInfo::DateTime{});
}

TEST(PlayerInfo, AnUnreadableStoredTimeIsReplacedByNowWithALine) {
    testing_support::TestEngine t;
    t->prefs().setString(PlayerInfo::kFirstLaunchTime, "31/12/2023 23:59:59");
    PlayerInfo info(*t);
    EXPECT_TRUE(
        t->log().contains("Launch record: the stored firstLaunchTime \"31/12/2023 23:59:59\" is not a time"));
    EXPECT_EQ(info.firstLaunchTime, info.currentLaunchTime);
    EXPECT_TRUE(engine::parseIso8601(stored(*t, PlayerInfo::kFirstLaunchTime)).has_value());
}

TEST(PlayerInfo, TheSingleInstanceUpdatesTheStoreOnceAndGivesThePlayerData) {
    testing_support::TestEngine t;
    PlayerInfo& a = PlayerInfo::GetPlayerInfo(*t);
    t->prefs().setString(PlayerInfo::kLastLaunchTime, "marker");
    PlayerInfo& b = PlayerInfo::GetPlayerInfo(*t);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(stored(*t, PlayerInfo::kLastLaunchTime), "marker") << "the store is updated once per run";

    auto& platform = t->require<engine::Platform>();
    const engine::WebForm form = a.GetPlayerData();
    const auto& f = form.fields();
    std::vector<std::string> names;
    for (auto& [k, v] : f) names.push_back(k);
    EXPECT_EQ(names,
              (std::vector<std::string>{"userID", "bundleIdentifier", "appVersion", "localization",
                                        "deviceModel", "deviceUniqueIdentifier", "operatingSystem",
                                        "orientation", "screenWidthInPixels", "screenHeightInPixels", "os"}));
    EXPECT_EQ(f[0].second, a.userID);
    EXPECT_EQ(f[2].second, platform.version());
    EXPECT_EQ(f[3].second, engine::languageName(platform.systemLanguage()));
    EXPECT_EQ(f[5].second, platform.deviceUniqueIdentifier());
    EXPECT_EQ(f[7].second, "Portrait");
    EXPECT_EQ(f[8].second, "1080");
    EXPECT_EQ(f[9].second, "1920");
    EXPECT_EQ(f[10].second, "android");
}

TEST(TimeText, Iso8601ReadsBackAndRefusesOtherForms) {
    const auto t = engine::WallClock::from_time_t(1709251509);  // 2024-03-01T00:05:09Z
    EXPECT_EQ(engine::formatIso8601Utc(t), "2024-03-01T00:05:09Z");
    EXPECT_EQ(engine::formatIso8601Utc(t + 250ms, true), "2024-03-01T00:05:09.250Z");
    EXPECT_EQ(engine::parseIso8601(engine::formatIso8601Local(t)), t);
    EXPECT_EQ(engine::parseIso8601("2024-03-01T01:05:09+01:00"), t);
    EXPECT_EQ(engine::parseIso8601("2024-02-29T19:05:09-05:00"), t);
    EXPECT_EQ(engine::parseIso8601("2024-03-01T00:05:09.250Z"), t + 250ms);
    for (const char* bad : {"", "2024-03-01", "2024-03-01T00:05:09", "2023-02-29T00:00:00Z",
                            "2024-13-01T00:00:00Z", "2024-03-01T24:00:00Z", "01/03/2024 00:05:09",
                            "2024-03-01T00:05:09Zjunk", "2024-03-01T00:05:09+0100", "2024-03-01T00:05:09."})
        EXPECT_FALSE(engine::parseIso8601(bad).has_value()) << bad;
}
