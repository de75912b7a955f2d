#pragma once
// WebKitBackend: the WebKitGTK web view as the rest of the program sees it. Its implementation
// (WebKitWebView on the process's GTK thread) is the web view module tessaro-webkit.so, which
// WebViewHost opens with LoadableModule the first time a windowed run loads a web page: a run that
// never shows a web view never maps WebKitGTK and GTK. The module links WebKitGTK and nothing of
// the engine; what it needs of the game's side comes through WebKitHost.
//
// Threading as WebViewBackend; follow, busy, decisionsAsked and savePicture run on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "sdk/android/WebViewBackend.h"

namespace sdk::android {

/// What the module asks of the game's side. Main thread.
struct WebKitHost {
    /// Writes a warning line to the engine log.
    std::function<void(const std::string& line)> warning;
    /// Where the game's picture lies on the display (window position plus letterbox), so that the
    /// web view's window covers it; false when the game has no window.
    std::function<bool(int& x, int& y, int& width, int& height)> gameScreen;
};

class WebKitBackend : public WebViewBackend {
  public:
    /// Follows a link of the page (by its text or address, as the scripted web view finds it) or
    /// an absolute address, by a click the page's own script makes: the navigation goes through
    /// the decision like any other. False, with the reason, when nothing is loaded, the page is
    /// loading or no such link exists.
    virtual bool follow(const std::string& target, std::string& error) = 0;
    /// A page loading or a navigation being decided.
    virtual bool busy() const = 0;
    /// Redirect decisions asked since start-up.
    virtual int decisionsAsked() const = 0;
    /// Saves what the window shows, read back from the display, as a PNG (GTK thread; waits);
    /// false, with the reason, when the window is not on the screen.
    virtual bool savePicture(const std::string& path, std::string& error) = 0;
    /// The GTK thread, on which redirect decisions are asked.
    virtual std::thread::id gtkThread() const = 0;
};

/// The module's entry point: starts the GTK thread (the first time) and makes a web view backend
/// into `out`; leaves it null, with the reason in `why`, when GTK cannot start (no display).
using WebKitMakeFunction = void(const WebKitHost& host, std::unique_ptr<WebKitBackend>& out,
                                std::string& why);

/// The module file and its entry point's name.
inline constexpr const char* kWebKitModuleFile = "tessaro-webkit.so";
inline constexpr const char* kWebKitMakeSymbol = "tessaro_make_webkit_view";

}  // namespace sdk::android
