#pragma once
// Platform: facts about the app and the device, and opening an address with the system.
// Read once when the module is made (engine.require<Platform>()); main thread only.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Module.h"
#include "engine/platform/StartedProgram.h"
#include "engine/platform/SystemLanguage.h"

namespace engine {

class Engine;

enum class DeviceType { Unknown, Handheld, Console, Desktop };
/// "Unknown", "Handheld", "Console", "Desktop".
const char* deviceTypeName(DeviceType type);

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
/// "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight", "AutoRotation".
const char* orientationName(ScreenOrientation orientation);

class Platform : public Module {
  public:
    static constexpr const char* kProductName = "Tessaro";
    static constexpr const char* kPackageIdentifier = "com.tobrel.tessaro";
    static constexpr int kLogicalWidth = 1080;
    static constexpr int kLogicalHeight = 1920;

    explicit Platform(Engine& engine);

    std::string productName() const { return kProductName; }
    /// The version the build declares ("1.0.0").
    std::string version() const { return buildVersion(); }
    /// The same, without a module (the command line's --version).
    static std::string buildVersion();
    std::string packageIdentifier() const { return kPackageIdentifier; }
    /// The setting development_build: "on" or "off" decide; "auto" (the default) gives the
    /// build's own answer (builtAsDevelopmentBuild). Read on every call, so a test or a settings
    /// file can switch it for a run.
    bool isDevelopmentBuild() const;
    /// True when the program was compiled as a development build (every build type but Release).
    static bool builtAsDevelopmentBuild();

    /// "<product> (<vendor>)" from the firmware tables, else "PC (<machine>)".
    const std::string& deviceModel() const { return deviceModel_; }
    /// "Linux <kernel release> <distribution> 64bit".
    const std::string& operatingSystem() const { return operatingSystem_; }
    int systemMemoryMB() const { return systemMemoryMB_; }
    /// The processor's model name, else its architecture.
    const std::string& processorType() const { return processorType_; }
    int processorCount() const { return processorCount_; }
    const std::string& graphicsDeviceName() const { return graphicsDeviceName_; }
    int graphicsMemoryMB() const { return graphicsMemoryMB_; }
    /// Told by the renderer once it knows the device it draws with.
    void setGraphicsDevice(std::string name, int memoryMB);

    /// The setting system_language when it names a language ("French"), else the language of
    /// the locale in LC_ALL, LC_MESSAGES or LANG (the first one set).
    SystemLanguage systemLanguage() const;

    /// The logical screen in pixels (1080x1920 unless told otherwise).
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height);
    /// Portrait when the screen is taller than wide, else LandscapeLeft.
    ScreenOrientation orientation() const;
    /// Handheld on hand-held and tablet machines (firmware chassis type), else Desktop.
    DeviceType deviceType() const { return deviceType_; }

    /// 32 lower-case hexadecimal digits, made at random on first use and kept in the data folder
    /// (file "device_id"), so every run on this installation gives the same text.
    const std::string& deviceUniqueIdentifier();

    /// Opens an http, https, market or mailto address with the system opener (setting url_opener,
    /// default "xdg-open"), passing it as one argument with no shell. Other addresses are refused
    /// with a log line. True when the opener was started. An opener that ends with a failure
    /// within kOpenerWatchSeconds (xdg-open finding no browser) is heard at a later frame.
    bool openURL(std::string_view address);
    /// How long a started opener's failure still counts as the address not opened; an opener
    /// running longer is a browser that opened it.
    static constexpr double kOpenerWatchSeconds = 10;
    /// Hears every address openURL could not open (refused, no opener started, or the opener
    /// ended with a failure), on the main thread, so that the game can tell the player. Returns an
    /// id for removeOpenFailedListener.
    int addOpenFailedListener(std::function<void(std::string_view address)> listener);
    void removeOpenFailedListener(int id);

    /// Reaps the openers that ended and reports those that failed.
    void beginFrame() override;
    /// Soon, while a started opener's failure would still count.
    double secondsUntilWork() const override;

  private:
    struct StartedOpener {
        StartedProgram program;
        std::string opener;
        std::string address;
        std::chrono::steady_clock::time_point watchUntil;
    };
    void openFailed(std::string_view address);
    std::vector<StartedOpener> openers_;
    std::vector<std::pair<int, std::function<void(std::string_view)>>> openFailedListeners_;
    int nextOpenFailedListener_ = 1;
    Engine& engine_;
    std::string deviceModel_;
    std::string operatingSystem_;
    int systemMemoryMB_ = 0;
    std::string processorType_;
    int processorCount_ = 1;
    std::string graphicsDeviceName_;
    int graphicsMemoryMB_ = 0;
    int screenWidth_ = kLogicalWidth;
    int screenHeight_ = kLogicalHeight;
    DeviceType deviceType_ = DeviceType::Desktop;
    std::string deviceId_;
    mutable bool warnedBuildMode_ = false;
};

}  // namespace engine
