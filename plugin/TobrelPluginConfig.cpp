#include "plugin/TobrelPluginConfig.h"

#include "engine/core/Config.h"
#include "engine/platform/Platform.h"

namespace TobrelPlugin {

std::string TobrelPluginConfig::joinUrl(std::string host, const char* path) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + path;
}

std::string TobrelPluginConfig::FLURRY_ANDROID(const engine::Config& config) {
    return config.getString(kFlurryAndroidKeySetting);
}

std::string TobrelPluginConfig::FLURRY_IOS(const engine::Config& config) {
    return config.getString(kFlurryIosKeySetting);
}

std::string TobrelPluginConfig::SERVER_URL(const engine::Config& config) {
    return config.getString(kWebServerSetting);
}

std::string TobrelPluginConfig::XML_URL(const engine::Config& config) {
    return joinUrl(config.getString(kStorageServerSetting), kXmlPath);
}

std::string TobrelPluginConfig::VERSION_URL(const engine::Config& config) {
    return joinUrl(config.getString(kStorageServerSetting), kVersionPath);
}

std::string TobrelPluginConfig::APP_STORE_URL(const engine::Config& config) {
    return joinUrl(config.getString(kStoreSetting), kStorePath) +
           "?id=" + engine::Platform::kPackageIdentifier;
}

std::string TobrelPluginConfig::VIDEO_XML_URL(const engine::Config& config) {
    return joinUrl(config.getString(kStorageServerSetting), kVideoXmlPath);
}

std::string TobrelPluginConfig::PRIVACY_POLICY_URL(const engine::Config& config) {
    return joinUrl(config.getString(kWebServerSetting), kPrivacyPolicyPath);
}

std::string TobrelPluginConfig::TERMS_OF_SERVICE_URL(const engine::Config& config) {
    return joinUrl(config.getString(kWebServerSetting), kTermsOfServicePath);
}

std::string TobrelPluginConfig::FEEDBACK_URL(const engine::Config& config) {
    // Without a web server there is no endpoint (and the form sends nothing).
    const std::string host = config.getString(kWebServerSetting);
    return host.empty() ? std::string() : joinUrl(host, kFeedbackPath);
}

std::string TobrelPluginConfig::FEEDBACK_MAIL(const engine::Config& config) {
    return config.getString(kFeedbackMailSetting);
}

}  // namespace TobrelPlugin
