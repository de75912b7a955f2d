#include "sdk/android/DesktopTobrelPlugin.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "sdk/android/JavaBridge.h"
#include "sdk/android/JavaProxy.h"

namespace sdk::android {

namespace {

const std::string* stringArg(const JavaArgs& args, std::size_t i) {
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}

std::shared_ptr<JavaProxy> proxyArg(const JavaArgs& args, std::size_t i) {
    if (i >= args.size()) return nullptr;
    auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&args[i]);
    return p ? *p : nullptr;
}

/// Percent-encoding for the parts of a mailto: address (the recipient keeps its "@").
std::string mailEncode(const std::string& s, bool address = false) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~' || (address && c == '@'))
            out += static_cast<char>(c);
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace

DesktopTobrelPlugin::DesktopTobrelPlugin(JavaBridge& bridge)
    : bridge_(bridge), class_(bridge.defineClass(kClassName)) {
    class_.declareStaticField("mainActivity", JavaType::Object(JavaBridge::kActivityClass));
    class_.addStaticMethod("getInstance", {{}, [this](const JavaArgs&) {
                                               if (!instance_) instance_ = class_.newObject();
                                               return JavaResult::success(instance_);
                                           }});
    const auto callback = JavaType::Interface(kCallbackInterface);
    class_.addMethod("showDialog", {{JavaType::StringArray(), callback},
                                    [this](const JavaArgs& a) { return showDialog("alert", a); }});
    class_.addMethod("showParentalDialog", {{JavaType::StringArray(), callback},
                                            [this](const JavaArgs& a) { return showDialog("parental", a); }});
    class_.addMethod("showConsentDialog", {{JavaType::String(), JavaType::String(), callback},
                                           [this](const JavaArgs& a) { return showConsent("consent", a); }});
    class_.addMethod("showConsentUpdateDialog",
                     {{JavaType::String(), JavaType::String(), callback},
                      [this](const JavaArgs& a) { return showConsent("consentUpdate", a); }});
    class_.addMethod("sendEmail", {{JavaType::String(), JavaType::String(), JavaType::String()},
                                   [this](const JavaArgs& a) { return sendEmail(a); }});
    thread_ = std::jthread([this](std::stop_token stop) { threadMain(stop); });
}

DesktopTobrelPlugin::~DesktopTobrelPlugin() {
    thread_.request_stop();
    work_.push([] {});  // wakes the thread so that it sees the stop
    thread_.join();
}

void DesktopTobrelPlugin::threadMain(std::stop_token stop) {
    while (!stop.stop_requested()) {
        work_.waitForWork();
        work_.runAll();
    }
}

void DesktopTobrelPlugin::addMethod(const std::string& name, JavaMethod method) {
    class_.addMethod(name, std::move(method));
}

void DesktopTobrelPlugin::runOnPluginThread(std::function<void()> fn) {
    work_.push(std::move(fn));
}

JavaResult DesktopTobrelPlugin::showDialog(const std::string& kind, const JavaArgs& args) {
    const auto* strings = std::get_if<JavaStringArray>(&args[0]);
    if (!strings) return JavaResult::failure("java.lang.NullPointerException: the dialog's strings are null");
    if (strings->size() < 3)
        return JavaResult::failure(
            "java.lang.IllegalArgumentException: a dialog needs a title, a message and a button");
    DialogContent c;
    c.kind = kind;
    c.title = (*strings)[0];
    c.message = (*strings)[1];
    c.buttons.assign(strings->begin() + 2, strings->end());
    return open(std::move(c), proxyArg(args, 1));
}

JavaResult DesktopTobrelPlugin::showConsent(const std::string& kind, const JavaArgs& args) {
    const std::string* first = stringArg(args, 0);
    const std::string* second = stringArg(args, 1);
    if (!first || !second)
        return JavaResult::failure("java.lang.NullPointerException: a consent address is null");
    DialogContent c;
    c.kind = kind;
    if (kind == "consent") {
        c.title = "Your privacy";
        c.message =
            "We and our partners use data from this device to show ads that suit you and to improve the "
            "game. "
            "You can change your choice at any time in the settings.";
        c.links = {{"Terms of Service", *first}, {"Privacy Policy", *second}};
    } else {
        c.title = "Privacy policy updated";
        c.message = "We have updated how we use your data. Your current choice: " + *second + ".";
        c.links = {{"Read what changed", *first}};
    }
    c.buttons = {kConsentDecline, kConsentAccept};
    return open(std::move(c), proxyArg(args, 2));
}

JavaResult DesktopTobrelPlugin::open(DialogContent content, std::shared_ptr<JavaProxy> callback) {
    const std::size_t index = dialogs_.size();
    DialogRecord record;
    record.content = content;
    auto& view = NativeDialogView::open(
        bridge_.engine(), content, opened_++,
        [this, index, callback](const std::string& label) { tapped(index, label, callback); });
    record.view = view.gameObject().ref();
    dialogs_.push_back(std::move(record));
    return JavaResult::success();
}

void DesktopTobrelPlugin::tapped(std::size_t index, const std::string& label,
                                 const std::shared_ptr<JavaProxy>& callback) {
    DialogRecord& r = dialogs_.at(index);
    if (!r.open) return;
    r.open = false;
    r.tapped = label;
    if (engine::GameObject* v = r.view.get()) bridge_.engine().destroy(*v);
    // The answer goes back from the plugin's own thread, as on the phone.
    runOnPluginThread([this, callback, label] {
        if (callback) {
            JavaResult res = callback->invoke("onButtonTapped", {label});
            if (!res.ok()) bridge_.reportError(res.error);
        }
        ++delivered_;
    });
}

JavaResult DesktopTobrelPlugin::sendEmail(const JavaArgs& args) {
    const std::string* body = stringArg(args, 0);
    const std::string* subject = stringArg(args, 1);
    const std::string* to = stringArg(args, 2);
    if (!to || to->empty()) return JavaResult::failure("java.lang.IllegalArgumentException: no recipient");
    std::string address = "mailto:" + mailEncode(*to, true);
    std::string query;
    if (subject && !subject->empty()) query += "subject=" + mailEncode(*subject);
    if (body && !body->empty())
        query += (query.empty() ? "" : "&") + std::string("body=") + mailEncode(*body);
    if (!query.empty()) address += "?" + query;
    bridge_.engine().require<engine::Platform>().openURL(address);
    return JavaResult::success();
}

nlohmann::json DesktopTobrelPlugin::dialogsAsJson() const {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : dialogs_) {
        out.push_back({{"kind", r.content.kind},
                       {"title", r.content.title},
                       {"message", r.content.message},
                       {"buttons", r.content.buttons},
                       {"open", r.open},
                       {"tapped", r.tapped ? nlohmann::json(*r.tapped) : nlohmann::json()}});
    }
    return out;
}

NativeDialogView* DesktopTobrelPlugin::topDialog() const {
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it)
        if (it->open)
            if (engine::GameObject* v = it->view.get()) return v->getComponent<NativeDialogView>();
    return nullptr;
}

}  // namespace sdk::android
