#pragma once
// PluginSample: the studio's showcase of its plugin (scene "PluginSampleScene"): one button per
// service, those this game never opens among them, each showing its outcome (the handler's value,
// the button tapped) on screen and in the engine log as "PluginSample: <service>: <outcome>", and
// a localised label with a language switch. The scene binds its buttons to the operations below;
// further services add a button to the scene and report through Report (and SetProgress for
// long-running work). Main thread only; handlers of native dialogs hand their answer over with
// Engine::post.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace TobrelPlugin {

namespace Localization::CSV {
class LocalizationManager;
}

class PluginSample : public engine::ComponentOf<PluginSample> {
  public:
    static constexpr const char* kQuestion = "What is 3 + 4?";
    static constexpr const char* kAnswer = "7";

    /// The latest outcome, and the ones before it (newest first).
    engine::Ref<engine::Label> outcome;
    engine::Ref<engine::Label> history;
    /// The localised label and the language switch's caption.
    engine::Ref<engine::Label> localizedLabel;
    engine::Ref<engine::Label> languageCaption;
    /// A progress bar (hidden until SetProgress shows it) and its fill, which spans `progressWidth`
    /// pixels at 1.
    engine::Ref<engine::GameObject> progressBar;
    engine::Ref<engine::Image> progressFill;
    float progressWidth = 0;

    // Bound to the scene's buttons --------------------------------------------------------------
    void RateUs();
    void RateWithStars();
    void FeedbackForm();
    void ParentalGate();
    void ParentalCheck();
    void NativeAlert();
    void Consent();
    void ConsentUpdate();
    void Email();
    void AnalyticsEvent();
    /// The cross-promotion corner thumbnail on the sample's canvas.
    void MoreApps();
    /// A page of the studio's storage server in the native web view; its "back" link closes it.
    void WebView();
    /// Shows the localised label in the table's next language (after the last, the first again).
    void NextLanguage();
    /// Hides the bottom banner when it shows, else asks for it ("hidden"; a frame later "shown",
    /// or "loading" while none is loaded yet).
    void BannerAd();
    /// The loaded interstitial, its close reported as "handler(true)"; "none ready" without one.
    void InterstitialAd();
    /// A rewarded ad: "handler(true)" when watched to the end, "handler(false)" when skipped, "none
    /// ready" without one.
    void RewardedAd();
    /// Back to the home screen ("HomeScene").
    void Back();

    /// Shows "<service> → <outcome>" on screen in the player's language (again in a language
    /// chosen later) and writes it to the engine log in English. "{0}", "{1}" ... in the outcome
    /// stand for `values` (addresses, names, counts, a button's label), shown as they are unless
    /// the table has them (a tapped button's label then reads as the player saw it).
    void Report(const std::string& service, const std::string& result, std::vector<std::string> values = {});
    /// Shows the progress bar at a fraction 0..1; nothing hides it.
    void SetProgress(std::optional<float> fraction);
    /// A handler for a bool outcome that reports "handler(true)" or "handler(false)".
    std::function<void(bool)> boolReporter(const std::string& service);
    /// A handler for a native dialog's answer: it may run on the native plugin's thread, so it
    /// hands the tapped label to the main thread first.
    std::function<void(std::string)> nativeReporter(const std::string& service);

    /// The languages the table names, in its order.
    const std::vector<std::string>& languages() const { return languages_; }
    /// The language the label shows.
    const std::string& shownLanguage() const { return shownLanguage_; }

    void start() override;
    void update() override;
    void visitRefs(engine::RefVisitor& v) override;

  private:
    void showLocalized(const Localization::CSV::LocalizationManager& texts);

    std::vector<std::string> languages_;
    std::string shownLanguage_;
    std::shared_ptr<Localization::CSV::LocalizationManager> preview_;
    struct Outcome {
        std::string service;
        std::string result;
        std::vector<std::string> values;
    };
    /// The outcome label and the history from `reports_`, in the catalogue's language.
    void showReports();
    /// The latest outcome first.
    std::vector<Outcome> reports_;
    int generation_ = -1;
};

}  // namespace TobrelPlugin
