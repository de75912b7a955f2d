#include "sdk/android/webkit/WebKitThread.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace sdk::android {

struct WebKitThread::Loop {
    enum class Phase { Starting, Running, Failed, Ended };
    std::mutex mutex;
    std::condition_variable changed;
    Phase phase = Phase::Starting;
    std::string why;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    WebKitWebContext* web = nullptr;  // GTK thread only
};

namespace {

using Work = std::function<void()>;

gboolean runWork(gpointer data) {
    (*static_cast<Work*>(data))();
    return G_SOURCE_REMOVE;
}

void dropWork(gpointer data) {
    delete static_cast<Work*>(data);
}

}  // namespace

WebKitThread* WebKitThread::start(std::string& why) {
    // The process's only GTK thread (see the header for why it outlives engines).
    static WebKitThread instance;
    Loop& l = *instance.loop_;
    std::unique_lock lock(l.mutex);
    l.changed.wait_for(lock, std::chrono::seconds(10), [&] { return l.phase != Loop::Phase::Starting; });
    switch (l.phase) {
        case Loop::Phase::Running:
            return &instance;
        case Loop::Phase::Starting:
            why = "GTK did not start within 10 s";
            break;
        default:
            why = l.why;
            break;
    }
    return nullptr;
}

WebKitThread::WebKitThread() : loop_(std::make_unique<Loop>()) {
    thread_ = std::thread([this] { run(); });
}

WebKitThread::~WebKitThread() {
    {
        std::lock_guard lock(loop_->mutex);
        if (loop_->phase == Loop::Phase::Running) g_main_loop_quit(loop_->loop);  // thread-safe
    }
    if (thread_.joinable()) thread_.join();
}

void WebKitThread::run() {
    Loop& l = *loop_;
    auto fail = [&](std::string why) {
        std::lock_guard lock(l.mutex);
        l.why = std::move(why);
        l.phase = Loop::Phase::Failed;
        l.changed.notify_all();
    };
    // GDK attaches its X11 event source to the global default context, so that is the context this
    // thread owns and runs; nothing else in the game uses GLib's main loop.
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) {
        fail("GLib's main context belongs to another thread");
        return;
    }
    gtk_disable_setlocale();  // the game's number formats stay as they are
    if (!gtk_init_check(nullptr, nullptr)) {
        g_main_context_release(context);
        const char* display = std::getenv("DISPLAY");
        fail(std::string("GTK cannot open the display") +
             (display ? std::string(" \"") + display + "\"" : ""));
        return;
    }
    {
        std::lock_guard lock(l.mutex);
        l.context = context;
        l.loop = g_main_loop_new(context, FALSE);
        l.phase = Loop::Phase::Running;
        l.changed.notify_all();
    }
    g_main_loop_run(l.loop);

    // Process exit: windows are gone (their web views closed them); release WebKit's context and
    // let the work that this queued run before the thread lets go of the main context.
    if (l.web) g_object_unref(l.web);
    l.web = nullptr;
    while (g_main_context_iteration(context, FALSE)) {
    }
    {
        std::lock_guard lock(l.mutex);
        l.phase = Loop::Phase::Ended;
    }
    while (g_main_context_iteration(context, FALSE)) {  // posts that came in meanwhile are dropped
    }
    g_main_loop_unref(l.loop);
    g_main_context_release(context);
}

void WebKitThread::post(std::function<void()> fn) {
    std::lock_guard lock(loop_->mutex);
    if (loop_->phase != Loop::Phase::Running) return;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runWork, new Work(std::move(fn)), dropWork);
    g_source_attach(source, loop_->context);
    g_source_unref(source);
}

bool WebKitThread::call(std::function<void()> fn, double seconds) {
    if (onThread()) {
        fn();
        return true;
    }
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    post([fn = std::move(fn), done] {
        fn();
        std::lock_guard lock(done->mutex);
        done->done = true;
        done->cv.notify_all();
    });
    std::unique_lock lock(done->mutex);
    return done->cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done->done; });
}

void* WebKitThread::webContext() {
    Loop& l = *loop_;
    if (!l.web) {
        l.web = webkit_web_context_new_ephemeral();
        webkit_web_context_set_cache_model(l.web, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    }
    return l.web;
}

}  // namespace sdk::android
