#include "plugin/PlayerInfo.h"

#include "engine/core/Engine.h"
#include "engine/core/RandomId.h"
#include "engine/platform/Platform.h"

namespace TobrelPlugin::Analytics {

namespace {

/// Holds the engine's single launch record.
struct PlayerInfoHolder : engine::Module {
    explicit PlayerInfoHolder(engine::Engine&) {}
    std::unique_ptr<PlayerInfo> instance;
};

}  // namespace

struct PlayerInfo::Read {
    std::string bundle, user;
    DateTime first, last, current, now;
    std::string firstVersion, lastVersion, currentVersion, version;
};

std::string PlayerInfo::timeText(DateTime t) {
    return engine::formatIso8601Local(t);
}

PlayerInfo& PlayerInfo::GetPlayerInfo(engine::Engine& engine) {
    auto& holder = engine.require<PlayerInfoHolder>();
    if (!holder.instance) holder.instance = std::make_unique<PlayerInfo>(engine);
    return *holder.instance;
}

PlayerInfo::Read PlayerInfo::read(engine::Engine& engine) {
    auto& prefs = engine.prefs();
    auto& platform = engine.require<engine::Platform>();
    Read r;
    // "Now" goes through the text form, as every stored time does, so the fields and the store agree.
    r.now = *engine::parseIso8601(timeText(engine::WallClock::now()));
    auto storedTime = [&](const char* key) {
        if (!prefs.hasKey(key)) return r.now;
        const std::string text = prefs.getString(key);
        if (auto t = engine::parseIso8601(text)) return *t;
        engine.log().warning(std::string("Launch record: the stored ") + key + " \"" + engine::logSafe(text) +
                             "\" is not a time; this launch's time is used instead");
        return r.now;
    };
    r.bundle = platform.packageIdentifier();
    r.version = platform.version();
    r.user = prefs.hasKey(kUserId) ? prefs.getString(kUserId) : engine::randomUuid();
    r.first = storedTime(kFirstLaunchTime);
    r.last = storedTime(kLastLaunchTime);
    r.current = storedTime(kCurrentLaunchTime);
    r.firstVersion = prefs.getString(kFirstLaunchVersion, r.version);
    r.lastVersion = prefs.getString(kLastLaunchVersion, r.version);
    r.currentVersion = prefs.getString(kCurrentLaunchVersion, r.version);
    return r;
}

PlayerInfo::PlayerInfo(engine::Engine& engine) : PlayerInfo(engine, read(engine)) {}

PlayerInfo::PlayerInfo(engine::Engine& engine, const Read& r)
    : bundleIdentifier(r.bundle),
      userID(r.user),
      firstLaunchTime(r.first),
      lastLaunchTime(r.last),
      currentLaunchTime(r.now),
      firstLaunchVersion(r.firstVersion),
      lastLaunchVersion(r.lastVersion),
      currentLaunchVersion(r.version),
      engine_(engine) {
    auto& prefs = engine.prefs();
    prefs.setString(kUserId, userID);
    prefs.setString(kFirstLaunchTime, timeText(firstLaunchTime));
    prefs.setString(kFirstLaunchVersion, firstLaunchVersion);
    // The launch that was current until now becomes the last one ...
    prefs.setString(kLastLaunchTime, timeText(r.current));
    prefs.setString(kLastLaunchVersion, r.currentVersion);
    // ... and this one the current.
    prefs.setString(kCurrentLaunchTime, timeText(currentLaunchTime));
    prefs.setString(kCurrentLaunchVersion, currentLaunchVersion);
    prefs.save();
}

engine::WebForm PlayerInfo::GetPlayerData() const {
    auto& platform = engine_.require<engine::Platform>();
    engine::WebForm form;
    form.addField("userID", userID);
    form.addField("bundleIdentifier", bundleIdentifier);
    form.addField("appVersion", currentLaunchVersion);
    form.addField("localization", engine::languageName(platform.systemLanguage()));
    form.addField("deviceModel", platform.deviceModel());
    form.addField("deviceUniqueIdentifier", platform.deviceUniqueIdentifier());
    form.addField("operatingSystem", platform.operatingSystem());
    form.addField("orientation", engine::orientationName(platform.orientation()));
    form.addField("screenWidthInPixels", std::to_string(platform.screenWidth()));
    form.addField("screenHeightInPixels", std::to_string(platform.screenHeight()));
    form.addField("os", "android");
    return form;
}

}  // namespace TobrelPlugin::Analytics
