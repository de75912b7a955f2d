#pragma once
// TobrelPluginConfig: the plugin's configuration. Fixed values are constants; the hosts, keys and
// addresses left to the installation come from the settings (engine.config(): assets/settings.json,
// the user's settings file, TESSARO_<KEY> variables), read when asked for.
//
//   const std::string url = TobrelPluginConfig::XML_URL(engine.config());
//
// The analytics keys are secrets: they are never logged or shown.

#include <string>

namespace engine {
class Config;
}

namespace TobrelPlugin {

class TobrelPluginConfig {
  public:
    // Setting keys ---------------------------------------------------------------------------
    static constexpr const char* kFlurryAndroidKeySetting = "flurry_android_api_key";
    static constexpr const char* kFlurryIosKeySetting = "flurry_ios_api_key";
    static constexpr const char* kWebServerSetting = "web_server_url";
    static constexpr const char* kStorageServerSetting = "storage_server_url";
    static constexpr const char* kStoreSetting = "store_url";
    static constexpr const char* kFeedbackMailSetting = "feedback_mail";

    // Paths on the servers -------------------------------------------------------------------
    static constexpr const char* kXmlPath = "/xmlForThumbs/Tessaro_Android.xml";
    static constexpr const char* kVersionPath = "/versionInfo/Tessaro_Android.txt";
    static constexpr const char* kVideoXmlPath = "/VideoMoreapps/xmlForVideos/TessaroVideo.xml";
    static constexpr const char* kStorePath = "/store/apps/details";
    static constexpr const char* kPrivacyPolicyPath = "/privacypolicy.php";
    static constexpr const char* kTermsOfServicePath = "/terms_of_service.php";
    static constexpr const char* kFeedbackPath = "/vexel/pp_feedback.php";

    // Fixed values ---------------------------------------------------------------------------
    /// The referrer name of the bottom more-apps strip.
    static constexpr const char* REFERRER_NAME = "Wendimar";
    static constexpr const char* LOCALIZATION_FILE = "localization";

    // Settings -------------------------------------------------------------------------------
    /// The analytics service's API key for Android (20 upper-case letters and digits).
    static std::string FLURRY_ANDROID(const engine::Config& config);
    /// The same for iOS.
    static std::string FLURRY_IOS(const engine::Config& config);
    /// Base address of the studio's web server.
    static std::string SERVER_URL(const engine::Config& config);
    /// The more-apps thumbnail catalogue on the studio's storage server.
    static std::string XML_URL(const engine::Config& config);
    /// The catalogue's version file on the storage server.
    static std::string VERSION_URL(const engine::Config& config);
    /// This app's store page: the store's host, "/store/apps/details?id=" and the package id.
    static std::string APP_STORE_URL(const engine::Config& config);
    /// The promo video catalogue on the storage server.
    static std::string VIDEO_XML_URL(const engine::Config& config);
    static std::string PRIVACY_POLICY_URL(const engine::Config& config);
    static std::string TERMS_OF_SERVICE_URL(const engine::Config& config);
    /// The feedback form's endpoint on the web server; empty when the web server setting is.
    static std::string FEEDBACK_URL(const engine::Config& config);
    /// The studio's support e-mail address.
    static std::string FEEDBACK_MAIL(const engine::Config& config);

    /// A host setting joined with a path ("http://host:8765" + "/a" = "http://host:8765/a"); a
    /// trailing "/" of the host is dropped.
    static std::string joinUrl(std::string host, const char* path);
};

}  // namespace TobrelPlugin
