#include "plugin/PluginSample.h"

#include <algorithm>

#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextCatalogue.h"
#include "engine/web/Web.h"
#include "plugin/AdManager.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/LocalizationData.h"
#include "plugin/LocalizationManager.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginResources.h"
#include "plugin/TobrelPluginConfig.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "plugin/ui/UIManager.h"
#include "plugin/webview/WebViewManager.h"
#include "sdk/ads/AdRuntime.h"

namespace TobrelPlugin {

namespace {
constexpr size_t kHistoryLines = 4;

/// The line as it fits on one line of the label, else its longest beginning that fits with an
/// ellipsis. Measured in the label's font: a count of characters misjudges wide scripts (a
/// Japanese line of 46 characters runs far past the card).
std::string shortened(engine::Label& label, const std::string& line) {
    const float width = label.rectTransform().rect().width;
    auto fits = [&](const std::string& text) {
        label.setText(text);
        return label.preferredSize().x <= width;
    };
    if (fits(line)) return line;
    std::size_t good = 0, bad = engine::utf8Length(line);
    while (good + 1 < bad) {
        const std::size_t mid = (good + bad) / 2;
        (fits(std::string(engine::utf8Prefix(line, mid)) + "\u2026") ? good : bad) = mid;
    }
    return std::string(engine::utf8Prefix(line, good)) + "\u2026";
}
/// The text with "{0}", "{1}" ... replaced by the values, in one pass (a value's own braces stay).
std::string filled(const std::string& text, const std::vector<std::string>& values) {
    if (values.empty()) return text;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '0' &&
            text[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text[i + 1] - '0');
            if (n < values.size()) {
                out += values[n];
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
/// Reports the banner's state once a frame has passed.
engine::Routine reportBannerNextFrame(engine::Ref<PluginSample> self) {
    co_await engine::NextFrame{};
    if (PluginSample* s = self.get()) {
        auto* runtime = s->engine().find<sdk::ads::AdRuntime>();
        s->Report("Banner Ad", runtime && runtime->bannerShown() ? "shown" : "loading");
    }
}
}  // namespace

void PluginSample::start() {
    PluginManager* root = PluginManager::Instance();
    PluginResources* res = root ? root->Resources.get() : nullptr;
    // The languages are the header's names after the identifier column's title.
    if (res && res->Localization) {
        const std::string header = res->Localization->substr(0, res->Localization->find('\n'));
        bool title = true;
        for (const std::string& cell : Localization::CSV::splitCells(header, ';')) {
            if (cell.empty()) continue;
            if (title) {
                title = false;
                continue;
            }
            languages_.push_back(cell);
        }
    }
    if (root && root->localization()) showLocalized(*root->localization());
    if (root)
        Report("Plugin", "ready, version {0}, device language {1}",
               {std::to_string(PluginManager::version).substr(0, 3), shownLanguage_});
    else
        Report("Plugin", "no plugin root in this scene");
}

void PluginSample::showLocalized(const Localization::CSV::LocalizationManager& texts) {
    shownLanguage_ = texts.language();
    if (engine::Label* l = localizedLabel.get())
        l->setText(texts.GetText("hello", "Hello, and thanks for playing!"));
    if (engine::Label* l = languageCaption.get()) l->setText(texts.GetText("language", shownLanguage_));
}

void PluginSample::NextLanguage() {
    PluginManager* root = PluginManager::Instance();
    if (!root || languages_.empty()) {
        Report("Language", "no localisation table");
        return;
    }
    auto at = std::find(languages_.begin(), languages_.end(), shownLanguage_);
    const std::string next =
        at == languages_.end() || at + 1 == languages_.end() ? languages_.front() : *(at + 1);
    // A preview of the table as a device set to that language reads it.
    preview_ = std::make_shared<Localization::CSV::LocalizationManager>(*root, next);
    showLocalized(*preview_);
    Report("Language", preview_->isReady() ? "{0}" : "{0} (table not loaded: defaults)", {next});
}

void PluginSample::Report(const std::string& service, const std::string& result,
                          std::vector<std::string> values) {
    engine().log().info("PluginSample: " + service + ": " + filled(result, values));
    reports_.insert(reports_.begin(), {service, result, std::move(values)});
    if (reports_.size() > kHistoryLines + 1) reports_.resize(kHistoryLines + 1);
    showReports();
}

void PluginSample::showReports() {
    auto& catalogue = engine().require<engine::TextCatalogue>();
    generation_ = catalogue.generation();
    // A value the table knows (the label of a tapped button) reads as the player saw it.
    auto line = [&](const Outcome& o) {
        std::vector<std::string> values;
        for (const std::string& v : o.values) values.push_back(catalogue.translate(v));
        return catalogue.translate(o.service) + " \u2192 " + filled(catalogue.translate(o.result), values);
    };
    if (engine::Label* l = outcome.get()) {
        l->setTranslated(false);  // put together from translated parts
        l->setText(reports_.empty() ? std::string() : line(reports_.front()));
    }
    if (engine::Label* h = history.get()) {
        h->setTranslated(false);
        std::string text;
        for (std::size_t i = 1; i < reports_.size(); ++i)
            text += (text.empty() ? "" : "\n") + shortened(*h, line(reports_[i]));
        h->setText(text);
    }
}

void PluginSample::update() {
    auto* catalogue = engine().find<engine::TextCatalogue>();
    if (catalogue && catalogue->generation() != generation_ && !reports_.empty()) showReports();
}

void PluginSample::SetProgress(std::optional<float> fraction) {
    engine::GameObject* bar = progressBar.get();
    if (!bar) return;
    bar->setActive(fraction.has_value());
    if (!fraction) return;
    if (engine::Image* fill = progressFill.get()) {
        const float f = std::clamp(*fraction, 0.0f, 1.0f);
        auto& rt = fill->rectTransform();
        rt.setSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal,
                                     std::max(1.0f, f * progressWidth));
    }
}

std::function<void(bool)> PluginSample::boolReporter(const std::string& service) {
    auto self = refAs<PluginSample>();
    return [self, service](bool value) {
        if (PluginSample* s = self.get()) s->Report(service, value ? "handler(true)" : "handler(false)");
    };
}

std::function<void(std::string)> PluginSample::nativeReporter(const std::string& service) {
    engine::Engine* e = &engine();
    auto self = refAs<PluginSample>();
    return [e, self, service](std::string label) {
        e->post([self, service, label] {
            if (PluginSample* s = self.get()) s->Report(service, "tapped \"{0}\"", {label});
        });
    };
}

void PluginSample::RateUs() {
    if (PluginManager* root = PluginManager::Instance())
        root->ui()->ShowRateUsDialog(boolReporter("Rate Us"), false);
}

void PluginSample::RateWithStars() {
    if (PluginManager* root = PluginManager::Instance())
        root->ui()->ShowRateUsWithFeedback(boolReporter("Rate With Stars"));
}

void PluginSample::FeedbackForm() {
    PluginManager* root = PluginManager::Instance();
    if (!root) return;
    root->ui()->ShowFeedbackDialog();
    Report("Feedback", engine().require<engine::Web>().internetReachable() ? "form opened"
                                                                           : "nothing shown: no internet");
}

void PluginSample::ParentalGate() {
    if (PluginManager* root = PluginManager::Instance())
        root->ui()->ShowParentalGate(kQuestion, kAnswer, boolReporter("Parental Gate"));
}

void PluginSample::ParentalCheck() {
    if (PluginManager* root = PluginManager::Instance())
        root->ui()->showParentalDialog(3, 4, boolReporter("Parental Check"));
}

void PluginSample::NativeAlert() {
    if (PluginManager* root = PluginManager::Instance())
        root->ui()->showDialog("Tessaro", "Do you like what you see in the plugin sample?", {"No", "Yes"},
                               nativeReporter("Native Alert"));
}

void PluginSample::Consent() {
    PluginManager* root = PluginManager::Instance();
    if (!root) return;
    const auto& c = engine().config();
    root->ui()->showConsentDialog(TobrelPluginConfig::TERMS_OF_SERVICE_URL(c),
                                  TobrelPluginConfig::PRIVACY_POLICY_URL(c), nativeReporter("Consent"));
}

void PluginSample::ConsentUpdate() {
    PluginManager* root = PluginManager::Instance();
    if (!root) return;
    root->ui()->showConsentUpdateDialog(TobrelPluginConfig::PRIVACY_POLICY_URL(engine().config()),
                                        "personalised ads", nativeReporter("Consent Update"));
}

void PluginSample::Email() {
    PluginManager* root = PluginManager::Instance();
    if (!root) return;
    const std::string to = TobrelPluginConfig::FEEDBACK_MAIL(engine().config());
    root->ui()->SendEmail("Hello from the plugin sample.", "Tessaro plugin sample", to);
    Report("E-mail", "handed to the mail app for {0}", {to});
}

void PluginSample::AnalyticsEvent() {
    PluginManager* root = PluginManager::Instance();
    if (!root || !root->analytics()) return;
    root->analytics()->LogEvent("Plugin Sample", {"Action", "Analytics Event"});
    Report("Analytics",
           PluginManager::IsDebugBuild ? "dropped: development build" : "LogEvent(\"Plugin Sample\") sent");
}

void PluginSample::MoreApps() {
    PluginManager* root = PluginManager::Instance();
    if (!root || !root->moreAppsThumb()) return;
    auto* canvas = gameObject().getComponent<engine::Canvas>();
    root->moreAppsThumb()->DisplayMoreAppsThumb(canvas, engine().activeSceneIndex());
    Report("More Apps",
           root->moreAppsThumb()->readyToDisplay ? "corner thumbnail asked for" : "catalogue not ready yet");
}

void PluginSample::WebView() {
    PluginManager* root = PluginManager::Instance();
    if (!root || !root->webView()) return;
    const std::string page = TobrelPluginConfig::joinUrl(
        engine().config().getString(TobrelPluginConfig::kStorageServerSetting), "/moreapps/pages/index.html");
    engine::Engine* e = &engine();
    auto self = refAs<PluginSample>();
    // Runs on the web view's thread: it only makes the native close call and posts the report.
    auto redirect = [root, e, self](const std::string& url) -> std::string {
        if (url.find("back") == std::string::npos) return url;
        root->webView()->closeWebView();
        e->post([self] {
            if (PluginSample* s = self.get()) s->Report("Web View", "closed by the page's back link");
        });
        return {};
    };
    root->webView()->loadWebView(page, redirect, [](std::string) {});
    root->webView()->displayWebView();
    Report("Web View", "showing {0}", {page});
}

void PluginSample::visitRefs(engine::RefVisitor& v) {
    v(outcome);
    v(history);
    v(localizedLabel);
    v(languageCaption);
    v(progressBar);
    v(progressFill);
}

void PluginSample::BannerAd() {
    PluginManager* root = PluginManager::Instance();
    auto* runtime = engine().find<sdk::ads::AdRuntime>();
    if (!root || !root->adManager() || !runtime) {
        Report("Banner Ad", "no ads service");
        return;
    }
    if (runtime->bannerShown()) {
        root->adManager()->HideBannerAd();
        Report("Banner Ad", "hidden");
        return;
    }
    root->adManager()->ShowBannerAd();
    // A loaded banner comes on at the end of this frame.
    startRoutine(reportBannerNextFrame(refAs<PluginSample>()), "BannerOutcome");
}

void PluginSample::InterstitialAd() {
    PluginManager* root = PluginManager::Instance();
    if (!root || !root->adManager()) {
        Report("Interstitial Ad", "no ads service");
        return;
    }
    if (!root->adManager()->ShowInterstitialAd(boolReporter("Interstitial Ad")))
        Report("Interstitial Ad", "none ready");
}

void PluginSample::RewardedAd() {
    PluginManager* root = PluginManager::Instance();
    if (!root || !root->adManager()) {
        Report("Rewarded Ad", "no ads service");
        return;
    }
    if (!root->adManager()->ShowRewardAd(boolReporter("Rewarded Ad"), false))
        Report("Rewarded Ad", "none ready");
}

void PluginSample::Back() {
    engine().loadScene("HomeScene");
}

}  // namespace TobrelPlugin
