#pragma once
// PlayerInfo: the launch record. A user id made on the first launch, and the times and app
// versions of the first, the previous and the current launch, kept in the stored settings; plus a
// web form of player and device data. The single instance is made on the first GetPlayerInfo,
// which also updates the stored record once for this run. Times are stored as ISO 8601 local time
// with its offset ("2025-03-01T14:05:09+01:00"), so that a record always reads back. Main thread.

#include <memory>
#include <string>

#include "engine/core/TimeText.h"
#include "engine/web/WebForm.h"

namespace engine {
class Engine;
}

namespace TobrelPlugin::Analytics {

class PlayerInfo {
  public:
    using DateTime = engine::WallClock::time_point;

    /// The single instance, made (and the stored record updated) on the first call. It lives as
    /// long as the engine (the process, in the game).
    static PlayerInfo& GetPlayerInfo(engine::Engine& engine);

    /// Reads the stored record and updates it for this launch (see the class comment).
    explicit PlayerInfo(engine::Engine& engine);
    PlayerInfo(const PlayerInfo&) = delete;
    PlayerInfo& operator=(const PlayerInfo&) = delete;

    /// Fields of the web form, in order: userID, bundleIdentifier, appVersion, localization,
    /// deviceModel, deviceUniqueIdentifier, operatingSystem, orientation, screenWidthInPixels,
    /// screenHeightInPixels, os ("android").
    engine::WebForm GetPlayerData() const;

    const std::string bundleIdentifier;
    const std::string userID;
    const DateTime firstLaunchTime;
    /// The stored "lastLaunchTime" as read at creation.
    const DateTime lastLaunchTime;
    const DateTime currentLaunchTime;
    const std::string firstLaunchVersion;
    const std::string lastLaunchVersion;
    const std::string currentLaunchVersion;

    // Stored-setting keys.
    static constexpr const char* kUserId = "userID";
    static constexpr const char* kFirstLaunchTime = "firstLaunchTime";
    static constexpr const char* kLastLaunchTime = "lastLaunchTime";
    static constexpr const char* kCurrentLaunchTime = "currentLaunchTime";
    static constexpr const char* kFirstLaunchVersion = "firstLaunchVersion";
    static constexpr const char* kLastLaunchVersion = "lastLaunchVersion";
    static constexpr const char* kCurrentLaunchVersion = "currentLaunchVersion";

    /// The text form the record stores a time in.
    static std::string timeText(DateTime t);

  private:
    struct Read;
    PlayerInfo(engine::Engine& engine, const Read& read);
    static Read read(engine::Engine& engine);

    engine::Engine& engine_;
};

}  // namespace TobrelPlugin::Analytics
