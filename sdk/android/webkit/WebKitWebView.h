#pragma once
// WebKitWebView: the web view backend of windowed runs built with WebKitGTK. The page is a real
// web view in a window of its own, made and driven on the process's GTK thread (WebKitThread), so
// the game's frame never waits for it. A load makes the window hidden and loads the page, display
// shows the window, close destroys it. Every navigation the page starts (a tap on a link, a script
// setting the location, a new window) is caught by WebKit's decide-policy signal and asked of the
// load's redirect decision right there on the GTK thread: an empty answer cancels it, the same
// address lets it go, another address is loaded instead. The first address of a load is not asked
// (as Android's web view does). Closing the window counts as a close.
//
// Built into the web view module (tessaro-webkit.so), never into the layers: see WebKitBackend.
//
// Hand-over: what the page does (address, title, links, loading) is copied under a lock into a
// snapshot that the main thread reads; a close asked from any thread (a decision, the window's
// close button) is an atomic flag that the main thread acts on in its next pump.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "sdk/android/WebKitBackend.h"

namespace sdk::android {

class WebKitThread;

class WebKitWebView : public WebKitBackend {
  public:
    /// The page's state shared with the GTK thread (defined in the .cpp).
    struct Shared;
    /// The GTK side of one load: its window and web view (defined in the .cpp).
    struct Page;

    WebKitWebView(WebKitHost host, WebKitThread& thread);
    ~WebKitWebView() override;
    WebKitWebView(const WebKitWebView&) = delete;
    WebKitWebView& operator=(const WebKitWebView&) = delete;

    const char* name() const override { return "webkit"; }
    void load(const std::string& url, int pixelShift, RedirectDecision decide) override;
    void display() override;
    void close() override;
    void closeByUser() override;
    void pump() override;
    nlohmann::json state() const override;

    bool follow(const std::string& target, std::string& error) override;
    bool busy() const override;
    int decisionsAsked() const override;
    bool savePicture(const std::string& path, std::string& error) override;
    std::thread::id gtkThread() const override;

  private:
    void applyClose();

    WebKitHost host_;
    WebKitThread& thread_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Page> page_;  // handed to the GTK thread; null when nothing is loaded
    bool visible_ = false;
    int pixelShift_ = 0;
};

}  // namespace sdk::android
