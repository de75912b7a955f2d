#pragma once
// ScriptedWebView: the web view backend of headless runs and tests (and of windowed runs without
// WebKitGTK). Pages are fetched with the engine's web requests and read as HtmlPage: title, text
// and links. Navigation inside a page happens when automation (or a tap on a link of the drawn
// page) follows a link: the load's redirect decision is asked on the web view's own thread, its
// answer handed back to the main thread through atomics, and the answer loaded (an empty answer:
// the page stays). The first address of a load is fetched without asking, as Android's web view
// does. While shown, the page is drawn over the game as a plain mobile page (title, text, one
// button per link, a close key in its bar) on a canvas that survives scene loads.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/web/WebRequest.h"
#include "sdk/android/HtmlPage.h"
#include "sdk/android/WebViewBackend.h"

namespace sdk::android {

class ScriptedWebView : public WebViewBackend {
  public:
    explicit ScriptedWebView(engine::Engine& engine);
    ~ScriptedWebView() override;
    ScriptedWebView(const ScriptedWebView&) = delete;
    ScriptedWebView& operator=(const ScriptedWebView&) = delete;

    const char* name() const override { return "scripted"; }
    void load(const std::string& url, int pixelShift, RedirectDecision decide) override;
    void display() override;
    void close() override;
    void closeByUser() override;
    void pump() override;
    nlohmann::json state() const override;

    /// Follows the link of the current page whose text or address is `target` (see
    /// HtmlPage::find); a target that is no link of the page but an absolute address is followed as
    /// typed into the page. False, with the reason, when nothing is loaded, a navigation is under
    /// way or no such link exists.
    bool follow(const std::string& target, std::string& error);
    /// A decision asked and not yet answered, or a page loading.
    bool busy() const;
    bool visible() const { return visible_; }
    /// The page loaded last, or null.
    const HtmlPage* page() const { return phase_ == Phase::Ready ? &page_ : nullptr; }
    /// Redirect decisions asked since start-up.
    int decisionsAsked() const { return asked_; }

  private:
    enum class Phase { None, Loading, Ready };
    void decideLoop();
    void navigate(const std::string& url);
    /// Goes where a decision answered: a web page is loaded; anything else goes to the system.
    void leaveFor(const std::string& url);
    void applyClose();
    void showOverlay();
    void hideOverlay();

    engine::Engine& engine_;
    // Main thread.
    Phase phase_ = Phase::None;
    bool visible_ = false;
    bool overlayStale_ = true;
    bool asking_ = false;
    bool closeOnAnswer_ = false;  // the question asked is the person's close
    int asked_ = 0;
    int pixelShift_ = 0;
    std::string url_, error_;
    HtmlPage page_;
    engine::WebRequestPtr fetch_;
    engine::WebRequestPtr picture_;  // the page's first picture
    std::shared_ptr<engine::Texture> pictureTexture_;
    engine::Ref<engine::GameObject> overlay_;

    // Shared with the web view's thread.
    std::mutex mutex_;
    std::condition_variable wake_;
    RedirectDecision decide_;
    std::optional<std::string> question_;  // an address waiting for the decision
    std::string answer_;
    unsigned questionGeneration_ = 0, answerGeneration_ = 0;
    std::atomic<bool> answered_{false};
    std::atomic<bool> closeRequested_{false};
    std::atomic<bool> stop_{false};
    std::atomic<unsigned> generation_{0};  // grows with every load and close
    std::thread thread_;
};

}  // namespace sdk::android
