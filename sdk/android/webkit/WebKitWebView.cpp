#include "sdk/android/webkit/WebKitWebView.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/web/Address.h"
#include "sdk/android/HtmlPage.h"
#include "sdk/android/webkit/WebKitThread.h"

// The GTK side lives outside namespace sdk::android: there the name WebKitWebView is WebKit's own
// C type (its cast macros spell it), not the backend class.
namespace {

using Backend = sdk::android::WebKitWebView;
using Clock = std::chrono::steady_clock;

/// How long a follow waits, once the page's click has run, for a navigation to reach the decision
/// before it counts as done (a link whose page script stops it never navigates).
constexpr auto kFollowWindow = std::chrono::seconds(2);
/// How long a navigation let through to another document may take to start loading: a backstop
/// only, since its load's start ends the wait (a loaded machine may take seconds).
constexpr auto kLoadStartWindow = std::chrono::seconds(60);
constexpr int kWindowWidth = 432, kWindowHeight = 768;

/// The links of the page as JSON text: [{text, href, url}], at most as many as HtmlPage keeps.
constexpr const char* kLinksScript =
    "JSON.stringify(Array.from(document.querySelectorAll('a[href]')).slice(0, 100).map(a => "
    "({text: a.textContent.replace(/\\s+/g, ' ').trim(), href: a.getAttribute('href'), url: a.href})))";

}  // namespace

struct sdk::android::WebKitWebView::Shared {
    mutable std::mutex mutex;
    // Set by the main thread with each load.
    sdk::android::RedirectDecision decide;
    unsigned generation = 0;
    // Written by the GTK thread for the load of `generation`.
    std::string url, title, error;
    bool loading = false;
    bool readingLinks = false;  // loaded, its links not read yet
    nlohmann::json links = nlohmann::json::array();
    // A follow's click posted to the GTK thread and not run yet.
    bool clickPending = false;
    // A navigation asked for (a follow) or let through whose load has not started yet.
    std::optional<Clock::time_point> expectUntil;

    std::atomic<int> asked{0};
    std::atomic<int> deciding{0};
    std::atomic<bool> closeRequested{false};
};

struct sdk::android::WebKitWebView::Page {
    std::shared_ptr<Shared> shared;
    unsigned generation = 0;
    std::string ownLoad;  // the address this side loads itself: not asked
    GtkWidget* window = nullptr;
    ::WebKitWebView* view = nullptr;
};

namespace {

using Page = Backend::Page;
using Shared = Backend::Shared;

bool current(const Page& page) {
    return page.shared->generation == page.generation;  // under the shared lock
}

/// The address without its fragment: two that differ only there are the same document.
std::string_view documentOf(std::string_view url) {
    return url.substr(0, url.find('#'));
}

/// A follow's click has run in the page: a navigation it starts now has kFollowWindow to reach the
/// decision, unless the decision came first.
void clickRan(GObject*, GAsyncResult*, gpointer data) {
    std::unique_ptr<std::shared_ptr<Page>> page(static_cast<std::shared_ptr<Page>*>(data));
    std::lock_guard lock((*page)->shared->mutex);
    if (!current(**page) || !(*page)->shared->clickPending) return;
    (*page)->shared->clickPending = false;
    if (!(*page)->shared->expectUntil) (*page)->shared->expectUntil = Clock::now() + kFollowWindow;
}

void readLinks(GObject* object, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<Page>> page(static_cast<std::shared_ptr<Page>*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
    nlohmann::json links;
    if (value) {
        char* text = jsc_value_to_string(value);
        links = nlohmann::json::parse(text ? text : "", nullptr, false);
        g_free(text);
        g_object_unref(value);
    }
    g_clear_error(&error);
    std::lock_guard lock((*page)->shared->mutex);
    if (!current(**page)) return;
    (*page)->shared->readingLinks = false;
    if (links.is_array()) (*page)->shared->links = std::move(links);
}

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto& page = *static_cast<std::shared_ptr<Page>*>(data);
    {
        std::lock_guard lock(page->shared->mutex);
        if (!current(*page)) return;
        const char* uri = webkit_web_view_get_uri(view);
        page->shared->url = uri ? uri : "";
        if (event == WEBKIT_LOAD_STARTED) {
            page->shared->loading = true;
            page->shared->readingLinks = true;
            page->shared->expectUntil.reset();
            page->shared->error.clear();
            page->shared->links = nlohmann::json::array();
        }
        if (event == WEBKIT_LOAD_FINISHED) page->shared->loading = false;
    }
    if (event == WEBKIT_LOAD_FINISHED)
        webkit_web_view_evaluate_javascript(view, kLinksScript, -1, nullptr, nullptr, nullptr, readLinks,
                                            new std::shared_ptr<Page>(page));
}

gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto& page = *static_cast<std::shared_ptr<Page>*>(data);
    std::lock_guard lock(page->shared->mutex);
    if (current(*page) && !g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        page->shared->error =
            std::string(error->message) + " (" + engine::addressForLog(uri ? uri : "") + ")";
    return FALSE;  // WebKit shows its own error page
}

void titleChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto& page = *static_cast<std::shared_ptr<Page>*>(data);
    const char* title = webkit_web_view_get_title(view);
    gtk_window_set_title(GTK_WINDOW(page->window), title && *title ? title : "Tessaro");
    std::lock_guard lock(page->shared->mutex);
    if (current(*page)) page->shared->title = title ? title : "";
}

/// Every navigation of the page, asked of the load's decision here on the GTK thread.
gboolean decidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;  // responses: WebKit's own handling
    auto& page = *static_cast<std::shared_ptr<Page>*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* requested = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = requested ? requested : "";
    const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    if (!newWindow && !page->ownLoad.empty() && url == page->ownLoad) {
        page->ownLoad.clear();
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    sdk::android::RedirectDecision decide;
    {
        std::lock_guard lock(page->shared->mutex);
        if (!current(*page)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        decide = page->shared->decide;
    }
    ++page->shared->asked;
    ++page->shared->deciding;
    const std::string where = decide ? decide(url) : url;
    --page->shared->deciding;
    bool stillCurrent;
    {
        std::lock_guard lock(page->shared->mutex);
        stillCurrent = current(*page) && !page->shared->closeRequested;
        // A click answered before its script's end is reported needs no window of its own.
        page->shared->clickPending = false;
        // Let through to another document, the navigation loads: the wait lasts until its load
        // starts. Within the page (a fragment) or stopped, nothing more comes.
        const bool loads = stillCurrent && !where.empty() &&
                           (where != url || newWindow || documentOf(url) != documentOf(page->shared->url));
        if (loads)
            page->shared->expectUntil = Clock::now() + kLoadStartWindow;
        else
            page->shared->expectUntil.reset();
    }
    if (!stillCurrent || where.empty()) {
        webkit_policy_decision_ignore(decision);
    } else if (where == url && !newWindow) {
        webkit_policy_decision_use(decision);
    } else {
        // Somewhere else, or a new window: the page itself goes there (there are no other windows).
        webkit_policy_decision_ignore(decision);
        page->ownLoad = where;
        webkit_web_view_load_uri(view, where.c_str());
    }
    return TRUE;
}

/// The person's close, on the GTK thread: the load's decision hears of it as of the page's "back"
/// link, then the main thread ends the web view in its next pump, whatever the answer.
void closeAsBack(const std::shared_ptr<Page>& page) {
    sdk::android::RedirectDecision decide;
    std::string url;
    {
        std::lock_guard lock(page->shared->mutex);
        if (current(*page)) {
            decide = page->shared->decide;
            url = page->shared->url;
        }
    }
    if (decide) {
        ++page->shared->asked;
        ++page->shared->deciding;
        decide(engine::resolveAddress(url, "back"));
        --page->shared->deciding;
    }
    page->shared->closeRequested = true;
}

gboolean windowClosing(GtkWidget* window, GdkEvent*, gpointer data) {
    auto& page = *static_cast<std::shared_ptr<Page>*>(data);
    gtk_widget_hide(window);
    closeAsBack(page);
    return TRUE;  // the window is destroyed when the main thread ends the web view
}

void dropPageRef(gpointer data, GClosure*) {
    delete static_cast<std::shared_ptr<Page>*>(data);
}

template <typename Handler>
void connect(gpointer instance, const char* signal, Handler handler, const std::shared_ptr<Page>& page) {
    g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler),
                          new std::shared_ptr<Page>(page), dropPageRef, GConnectFlags(0));
}

/// Where the window goes on the screen: over the game's picture when the game has a window.
struct Placement {
    bool overGame = false;
    int x = 0, y = 0, width = kWindowWidth, height = kWindowHeight;
};

/// Makes the page's window and web view, hidden (GTK thread).
void build(const std::shared_ptr<Page>& page, sdk::android::WebKitThread& thread, int pixelShift,
           const Placement& place) {
    page->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(page->window), "Tessaro");
    gtk_window_set_default_size(GTK_WINDOW(page->window), place.width, place.height);
    // The game keeps the keyboard focus (it pauses when its window loses it, and a phone's web view
    // does not pause the game): the page takes taps, scrolling and clicks, not keys.
    gtk_window_set_accept_focus(GTK_WINDOW(page->window), FALSE);
    gtk_window_set_focus_on_map(GTK_WINDOW(page->window), FALSE);
    if (place.overGame) {
        // As on a phone, the page covers the game's screen (the window manager may still move it).
        gtk_window_move(GTK_WINDOW(page->window), place.x, place.y);
    }
    GtkWidget* view = webkit_web_view_new_with_context(static_cast<WebKitWebContext*>(thread.webContext()));
    page->view = WEBKIT_WEB_VIEW(view);
    WebKitSettings* settings = webkit_web_view_get_settings(page->view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    gtk_widget_set_margin_top(view, std::clamp(pixelShift, 0, place.height / 2));
    gtk_container_add(GTK_CONTAINER(page->window), view);
    gtk_widget_show(view);  // the window itself stays hidden until displayed
    connect(view, "decide-policy", decidePolicy, page);
    connect(view, "load-changed", loadChanged, page);
    connect(view, "load-failed", loadFailed, page);
    connect(view, "notify::title", titleChanged, page);
    connect(page->window, "delete-event", windowClosing, page);
}

/// Destroys the page's window and with it the web view (GTK thread).
void destroy(Page& page) {
    if (page.window) gtk_widget_destroy(page.window);
    page.window = nullptr;
    page.view = nullptr;
}

}  // namespace

namespace sdk::android {

WebKitWebView::WebKitWebView(WebKitHost host, WebKitThread& thread)
    : host_(std::move(host)), thread_(thread), shared_(std::make_shared<Shared>()) {}

WebKitWebView::~WebKitWebView() {
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->generation;
        shared_->decide = nullptr;
    }
    if (page_ && !thread_.call([page = std::move(page_)] { destroy(*page); }))
        host_.warning("Web view: the GTK thread did not close the window in time");
}

void WebKitWebView::load(const std::string& url, int pixelShift, RedirectDecision decide) {
    applyClose();  // a load replaces the window, the page and the decision
    auto page = std::make_shared<Page>();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->decide = std::move(decide);
        shared_->url = url;
        shared_->loading = true;
        shared_->readingLinks = true;
        page->generation = shared_->generation;
    }
    page->shared = shared_;
    page_ = page;
    pixelShift_ = pixelShift;
    Placement place;
    if (int x = 0, y = 0, w = 0, h = 0; host_.gameScreen && host_.gameScreen(x, y, w, h) && w > 0 && h > 0)
        place = {true, x, y, w, h};
    thread_.post([page, url, pixelShift, place, &thread = thread_] {
        build(page, thread, pixelShift, place);
        page->ownLoad = url;
        webkit_web_view_load_uri(page->view, url.c_str());
    });
}

void WebKitWebView::display() {
    if (!page_) {
        host_.warning("Web view: nothing is loaded to display");
        return;
    }
    visible_ = true;
    thread_.post([page = page_] {
        if (!page->window) return;
        gtk_widget_show(page->window);
    });
}

void WebKitWebView::close() {
    shared_->closeRequested = true;  // acted on by the main thread in its next pump
}

void WebKitWebView::closeByUser() {
    if (!page_) return;
    thread_.post([page = page_] {
        if (page->window) gtk_widget_hide(page->window);
        closeAsBack(page);
    });
}

void WebKitWebView::applyClose() {
    shared_->closeRequested = false;
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->generation;  // the old page's events and decisions no longer count
        shared_->decide = nullptr;
        shared_->url.clear();
        shared_->title.clear();
        shared_->error.clear();
        shared_->loading = false;
        shared_->readingLinks = false;
        shared_->links = nlohmann::json::array();
        shared_->clickPending = false;
        shared_->expectUntil.reset();
    }
    visible_ = false;
    if (page_) thread_.post([page = std::move(page_)] { destroy(*page); });
    page_.reset();
}

void WebKitWebView::pump() {
    if (shared_->closeRequested.exchange(false)) applyClose();
}

bool WebKitWebView::busy() const {
    if (shared_->deciding > 0) return true;
    std::lock_guard lock(shared_->mutex);
    return page_ && (shared_->loading || shared_->readingLinks || shared_->clickPending ||
                     (shared_->expectUntil && Clock::now() < *shared_->expectUntil));
}

int WebKitWebView::decisionsAsked() const {
    return shared_->asked;
}

bool WebKitWebView::follow(const std::string& target, std::string& error) {
    if (!page_) {
        error = "no page is loaded in the web view";
        return false;
    }
    if (busy()) {
        error = "the web view is still loading";
        return false;
    }
    HtmlPage links;
    {
        std::lock_guard lock(shared_->mutex);
        links.url = shared_->url;
        for (const auto& l : shared_->links)
            if (l.is_object())
                links.links.push_back({l.value("text", ""), l.value("href", ""), l.value("url", "")});
    }
    std::string url;
    if (const HtmlLink* link = links.find(target)) {
        url = link->url;
    } else if (!engine::addressScheme(target).empty()) {
        url = target;
    } else {
        error = "no link \"" + target + "\" on " + engine::addressForLog(links.url) + " (its links:";
        for (auto& l : links.links) error += " \"" + l.text + "\"";
        error += ")";
        return false;
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->clickPending = true;  // the wait for a navigation starts once the click ran
        shared_->expectUntil.reset();
    }
    // The page's own script clicks the link (or sets the location for an address that is no
    // link), so the navigation starts inside the page like a player's tap.
    const std::string script =
        "(u => { const a = Array.from(document.querySelectorAll('a[href]')).find(x => x.href === u);"
        " if (a) a.click(); else location.href = u; })(" +
        nlohmann::json(url).dump() + ")";
    thread_.post([page = page_, script] {
        if (page->view)
            webkit_web_view_evaluate_javascript(page->view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                                clickRan, new std::shared_ptr<Page>(page));
    });
    return true;
}

std::thread::id WebKitWebView::gtkThread() const {
    return thread_.id();
}

bool WebKitWebView::savePicture(const std::string& path, std::string& error) {
    if (!page_) {
        error = "nothing is loaded in the web view";
        return false;
    }
    struct Outcome {
        bool saved = false;
        std::string why;
    };
    auto outcome = std::make_shared<Outcome>();
    const bool answered = thread_.call([outcome, path, page = page_] {
        GdkWindow* window = page->window ? gtk_widget_get_window(page->window) : nullptr;
        if (!window || !gtk_widget_get_visible(page->window)) {
            outcome->why = "the window is not on the screen";
            return;
        }
        GdkPixbuf* picture = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                        gdk_window_get_height(window));
        if (!picture) {
            outcome->why = "the window's pixels could not be read";
            return;
        }
        GError* e = nullptr;
        if (gdk_pixbuf_save(picture, path.c_str(), "png", &e, nullptr))
            outcome->saved = true;
        else
            outcome->why = e ? e->message : "the picture could not be written";
        g_clear_error(&e);
        g_object_unref(picture);
    });
    if (!answered) {
        error = "the GTK thread did not answer";  // a late run only touches the shared outcome
        return false;
    }
    if (!outcome->saved) error = outcome->why;
    return outcome->saved;
}

nlohmann::json WebKitWebView::state() const {
    nlohmann::json j;
    j["backend"] = name();
    j["state"] = !page_ ? "none" : visible_ ? "shown" : "hidden";
    std::lock_guard lock(shared_->mutex);
    j["url"] = shared_->url;
    j["loading"] = shared_->loading;
    j["title"] = shared_->title;
    j["links"] = shared_->links;
    if (!shared_->error.empty()) j["error"] = shared_->error;
    j["decisions"] = shared_->asked.load();
    j["pixelShift"] = pixelShift_;
    return j;
}

}  // namespace sdk::android
