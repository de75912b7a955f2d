// studio-server --content DIR [--content DIR ...] [--inbox DIR] [--port N] [limits]
// Serves DIR on http://127.0.0.1:N (further --content folders are searched after the first) and
// stores feedback posts and analytics batches under the inbox.
// Stops on SIGINT or SIGTERM.

#include <pthread.h>
#include <CLI/CLI.hpp>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <thread>
#include <vector>

#include "StudioServer.h"

int main(int argc, char** argv) {
    CLI::App app{"The studio dev server: content, feedback and analytics on 127.0.0.1"};
    studio::StudioServerOptions options;
    std::vector<std::string> content{"assets/dev-server"};
    std::string inbox = "studio-inbox";
    bool quiet = false;
    app.add_option("--content", content,
                   "folder served as the site's root; given again, further folders searched in order")
        ->capture_default_str();
    app.add_option("--inbox", inbox, "folder where feedback posts and analytics batches are stored")
        ->capture_default_str();
    app.add_option("--port", options.port, "port on 127.0.0.1 (0: any free port)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_flag("--quiet", quiet, "no line per request");
    app.add_option("--max-body", options.maxBodyBytes, "largest request body in bytes (chunked or not)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 34))
        ->capture_default_str();
    app.add_option("--max-form-fields", options.maxFormFields,
                   "fields a feedback form may hold; more get 413")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20))
        ->capture_default_str();
    app.add_option("--inbox-quota", options.inboxQuotaBytes,
                   "bytes the inbox may hold; past it posts get 507")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 50))
        ->capture_default_str();
    double headerSeconds = 10, requestSeconds = 60, idleSeconds = 5;
    app.add_option("--header-timeout", headerSeconds, "seconds a request's head may take to arrive")
        ->check(CLI::Range(0.05, 3600.0))
        ->capture_default_str();
    app.add_option("--request-timeout", requestSeconds, "seconds a whole request may take to arrive")
        ->check(CLI::Range(0.05, 86400.0))
        ->capture_default_str();
    app.add_option("--idle-timeout", idleSeconds, "seconds any one read or write may wait")
        ->check(CLI::Range(0.05, 3600.0))
        ->capture_default_str();
    app.add_option("--workers", options.guard.workers, "connections served at once")
        ->check(CLI::Range(1u, 1024u))
        ->capture_default_str();
    app.add_option("--queue", options.guard.queued,
                   "arrived requests that may wait for a worker; more get 503")
        ->check(CLI::Range(0u, 65536u))
        ->capture_default_str();
    app.add_option("--arriving", options.guard.arriving,
                   "connections whose request may be arriving at once; more get 503")
        ->check(CLI::Range(1u, 65536u))
        ->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "studio-server: " << e.what() << "\n";
        return 2;
    }
    options.content = content.front();
    options.moreContent.assign(content.begin() + 1, content.end());
    options.inbox = inbox;
    options.logRequests = !quiet;
    auto ms = [](double seconds) {
        return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    };
    options.guard.headerTimeout = ms(headerSeconds);
    options.guard.requestTimeout = ms(requestSeconds);
    options.guard.idleTimeout = ms(idleSeconds);

    // SIGINT and SIGTERM are taken by a thread of their own, which stops the server cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    studio::StudioServer server(options);
    std::string error;
    const int port = server.bind(&error);
    if (port < 0) {
        std::cerr << "studio-server: " << error << "\n";
        return 2;
    }
    std::cout << "studio-server listening on http://127.0.0.1:" << port << " (content "
              << options.content.string() << ", inbox " << options.inbox.string() << ")" << std::endl;

    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    const bool ok = server.run();
    // The server may also have ended on its own: wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return ok ? 0 : 1;
}
