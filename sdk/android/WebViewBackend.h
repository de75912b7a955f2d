#pragma once
// WebViewBackend: what shows a web page for the native plugin's web view. Two implementations:
// ScriptedWebView (always built; headless runs and tests: pages fetched with the engine's web
// requests, navigation driven by automation) and WebKitWebView (windowed runs, when WebKitGTK was
// found at build time). The setting `webview` (auto | webkit | scripted) chooses; see WebViewHost.
//
// Every navigation inside a page asks the load's redirect decision first, on the web view's own
// thread (never the main thread): its answer is where to go; an empty answer means stay.
//
// load, display and pump run on the main thread; close may be called from any thread (a redirect
// decision closes the web view from the web view's thread): it only sets a flag that the main
// thread acts on in its next pump.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace sdk::android {

/// Where a navigation may go: the address, another one, or empty (do not navigate).
using RedirectDecision = std::function<std::string(const std::string& url)>;

class WebViewBackend {
  public:
    virtual ~WebViewBackend() = default;
    /// "scripted" or "webkit".
    virtual const char* name() const = 0;
    /// Loads the page into a web view that stays hidden; replaces the page and the decision.
    virtual void load(const std::string& url, int pixelShift, RedirectDecision decide) = 0;
    /// Shows the web view last loaded over the game.
    virtual void display() = 0;
    /// Hides and ends the web view. Any thread.
    virtual void close() = 0;
    /// The person closes the web view with its own control (a close key, the window's close, the
    /// phone's back key). The page's owner hears of it as of a "back" link: the load's decision is
    /// asked about the page's "back" address (resolveAddress(page, "back")) on the web view's
    /// thread, then the web view ends whatever the answer. Main thread.
    virtual void closeByUser() = 0;
    /// Applies what other threads asked for and moves loads on. Once per frame, main thread.
    virtual void pump() = 0;
    /// The printed state: "state" (none, hidden, shown), "url", "title", "links", ...
    virtual nlohmann::json state() const = 0;
};

}  // namespace sdk::android
