// studio-server --content DIR [--inbox DIR] [--port N]
// Serves DIR on http://127.0.0.1:N and stores feedback posts and analytics batches under the inbox.
// Stops on SIGINT or SIGTERM.

#include <pthread.h>
#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <thread>

#include "StudioServer.h"

int main(int argc, char** argv) {
    CLI::App app{"The studio dev server: content, feedback and analytics on 127.0.0.1"};
    studio::StudioServerOptions options;
    std::string content = "assets/dev-server";
    std::string inbox = "studio-inbox";
    bool quiet = false;
    app.add_option("--content", content, "folder served as the site's root")->capture_default_str();
    app.add_option("--inbox", inbox, "folder where feedback posts and analytics batches are stored")
        ->capture_default_str();
    app.add_option("--port", options.port, "port on 127.0.0.1 (0: any free port)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_flag("--quiet", quiet, "no line per request");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "studio-server: " << e.what() << "\n";
        return 2;
    }
    options.content = content;
    options.inbox = inbox;
    options.logRequests = !quiet;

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
