#pragma once
// WebKitThread: the one thread of the process on which GTK and WebKitGTK run. gtk_init happens
// there, and the thread runs the GLib main context that GDK's X11 events and WebKit's own work are
// dispatched on; the game's main thread never touches GTK. Work reaches the thread as functions
// (post, or call to wait for one), and the web pages share one ephemeral WebKit context (no cookies
// or caches on disk) made and released on this thread.
//
// One per process, started on first use and ended when the process exits: GTK can be initialised
// only once per process, and WebKit binds itself to the first thread that used it, so a second
// thread could not take over after an engine ends. Engines ending in between close their windows
// (WebKitWebView does) and leave the idle thread to the next one.

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace sdk::android {

class WebKitThread {
  public:
    /// The running thread, starting it (and GTK on it) the first time: null, with the reason,
    /// when GTK cannot start (no display). Waits for gtk_init at most a few seconds.
    static WebKitThread* start(std::string& why);

    ~WebKitThread();
    WebKitThread(const WebKitThread&) = delete;
    WebKitThread& operator=(const WebKitThread&) = delete;

    /// Runs `fn` on the GTK thread soon; any thread.
    void post(std::function<void()> fn);
    /// Runs `fn` on the GTK thread and waits for it at most `seconds`; false when it did not run
    /// in time (it may still run later). Never call it from a redirect decision (the GTK thread
    /// would wait for itself): on the GTK thread `fn` simply runs at once.
    bool call(std::function<void()> fn, double seconds = 5.0);
    std::thread::id id() const { return thread_.get_id(); }
    bool onThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    /// The shared WebKitWebContext (a WebKitWebContext*, kept opaque so that this header needs no
    /// GTK). GTK thread only.
    void* webContext();

  private:
    struct Loop;
    WebKitThread();
    void run();

    std::unique_ptr<Loop> loop_;
    std::thread thread_;
};

}  // namespace sdk::android
