// The web view module (tessaro-webkit.so): WebKitGTK's web view and the GTK thread it runs on.
// WebViewHost opens it the first time a windowed run loads a web page (see WebKitBackend).
#include "sdk/android/WebKitBackend.h"
#include "sdk/android/webkit/WebKitThread.h"
#include "sdk/android/webkit/WebKitWebView.h"

/// The module's entry point (WebKitMakeFunction).
extern "C" __attribute__((visibility("default"))) void tessaro_make_webkit_view(
    const sdk::android::WebKitHost& host, std::unique_ptr<sdk::android::WebKitBackend>& out,
    std::string& why) {
    if (sdk::android::WebKitThread* thread = sdk::android::WebKitThread::start(why))
        out = std::make_unique<sdk::android::WebKitWebView>(host, *thread);
}
