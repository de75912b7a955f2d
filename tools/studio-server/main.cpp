// studio-server --content DIR [--content DIR ...] [--inbox DIR | --data DIR [--database URL]]
//               [--console-token TOKEN] [--port N] [limits]
// Serves DIR on http://127.0.0.1:N (further --content folders are searched after the first) and
// stores feedback posts and analytics batches under the inbox, or, with --data or --database, in
// a database with the studio console at /console.
// studio-server import INBOX --data DIR [--database URL]: loads an inbox into the database.
// studio-server simulate --url URL --players P --days D [--seed S]: simulated players.
// Stops on SIGINT or SIGTERM.

#include <pthread.h>
#include <CLI/CLI.hpp>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "InboxImport.h"
#include "LoadRun.h"
#include "Simulator.h"
#include "StudioServer.h"

namespace {

/// The solver's figures: in the working folder's assets, else in the source tree's.
std::string defaultSolutions() {
    const std::filesystem::path here = "assets/Resources/Json/solutions.json";
    std::error_code ec;
    if (std::filesystem::exists(here, ec)) return here.string();
    return std::string(TESSARO_SOURCE_DIR) + "/assets/Resources/Json/solutions.json";
}

}  // namespace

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
    std::string data, database, consoleToken, solutions = defaultSolutions();
    app.add_option("--data", data, "folder of the database (studio.sqlite) and the console token");
    app.add_option("--database", database, "a postgresql:// address: store in PostgreSQL instead of SQLite");
    app.add_option("--console-token", consoleToken, "the console's token (else one made on first start)");
    app.add_option("--solutions", solutions, "the solver's solutions.json, for the console")
        ->capture_default_str();

    CLI::App* import = app.add_subcommand("import", "load an inbox folder into the database, once");
    std::string importInbox;
    import->add_option("INBOX", importInbox, "the inbox folder (analytics/, feedback/)")->required();
    import->add_option("--data", data, "folder of the database (studio.sqlite)");
    import->add_option("--database", database, "a postgresql:// address");

    CLI::App* simulate = app.add_subcommand("simulate", "post the events of simulated players to a server");
    studio::SimulatorOptions sim;
    sim.solutions = solutions;
    std::string simSolutions = solutions;
    simulate->add_option("--url", sim.url, "the server, http://127.0.0.1:N")->required();
    simulate->add_option("--players", sim.players, "players")
        ->check(CLI::Range(1, 10000000))
        ->capture_default_str();
    simulate->add_option("--days", sim.days, "days")->check(CLI::Range(1, 3650))->capture_default_str();
    simulate->add_option("--seed", sim.seed, "random seed (the same seed makes the same events)")
        ->capture_default_str();
    simulate->add_option("--first-day", sim.firstDay, "the first day, YYYY-MM-DD (default: ends today)");
    simulate->add_option("--clients", sim.clients, "batches posted at once")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    simulate->add_option("--solutions", simSolutions, "the solver's solutions.json")->capture_default_str();
    simulate->add_option("--api-key", sim.apiKey, "the analytics key sent with each batch")
        ->capture_default_str();
    CLI::App* load = app.add_subcommand("load", "many clients posting batches at once, for a measure");
    studio::LoadOptions loadOptions;
    std::string acknowledgedIds;
    load->add_option("--url", loadOptions.url, "the server, http://127.0.0.1:N")->required();
    load->add_option("--clients", loadOptions.clients, "clients posting at once")
        ->check(CLI::Range(1, 4096))
        ->capture_default_str();
    load->add_option("--seconds", loadOptions.seconds, "how long")
        ->check(CLI::Range(0.1, 86400.0))
        ->capture_default_str();
    load->add_option("--acknowledged-ids", acknowledgedIds,
                     "file the ids of acknowledged events are appended to");

    CLI::App* verify = app.add_subcommand("verify", "count how many ids of a file the database holds");
    std::string verifyIds;
    verify->add_option("IDS", verifyIds, "a file of event ids, one a line")->required();
    verify->add_option("--data", data, "folder of the database (studio.sqlite)");
    verify->add_option("--database", database, "a postgresql:// address");
    app.require_subcommand(0, 1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "studio-server: " << e.what() << "\n";
        return 2;
    }
    if (*simulate) {
        sim.solutions = simSolutions;
        const auto result = studio::Simulator(sim).run();
        if (!result.error.empty()) std::cerr << "studio-server simulate: " << result.error << "\n";
        std::cout << "posted " << result.batches << " batches of " << result.generated << " events and "
                  << result.feedback << " feedback posts\n";
        std::cout << "acknowledged " << result.acknowledged << " events" << std::endl;
        return result.ok ? 0 : 1;
    }
    if (*load) {
        loadOptions.acknowledgedIds = acknowledgedIds;
        const auto r = studio::LoadRun::run(loadOptions);
        std::cout << "posted " << r.batches << " batches, " << r.failedBatches << " not acknowledged; p50 "
                  << r.p50Ms << " ms, p99 " << r.p99Ms << " ms, max " << r.maxMs << " ms\n";
        std::cout << "acknowledged " << r.acknowledged << " events" << std::endl;
        return 0;
    }
    if (*verify) {
        std::string error;
        auto store = studio::EventStore::open(database, data, &error);
        if (!store) {
            std::cerr << "studio-server verify: " << error << "\n";
            return 2;
        }
        const auto [found, wanted] = studio::LoadRun::verify(*store, verifyIds, &error);
        if (found < 0) {
            std::cerr << "studio-server verify: " << error << "\n";
            return 2;
        }
        std::cout << "stored " << found << " of " << wanted << " acknowledged events; "
                  << store->countEvents() << " events in all" << std::endl;
        return found == wanted ? 0 : 1;
    }
    if (*import) {
        if (data.empty() && database.empty()) {
            std::cerr << "studio-server import: give --data DIR (or --database URL)\n";
            return 2;
        }
        std::string error;
        auto store = studio::EventStore::open(database, data, &error);
        if (!store) {
            std::cerr << "studio-server import: " << error << "\n";
            return 2;
        }
        const auto r = studio::InboxImport::run(*store, importInbox, std::cerr);
        if (!r.ok) {
            std::cerr << "studio-server import: " << r.error << "\n";
            return 1;
        }
        std::cout << "imported " << r.files << " files: " << r.events << " events (" << r.newEvents
                  << " new), " << r.feedback << " feedback posts (" << r.newFeedback << " new), " << r.skipped
                  << " skipped" << std::endl;
        return 0;
    }

    if (!data.empty() || !database.empty()) {
        std::string error;
        options.store = studio::EventStore::open(database, data, &error);
        if (!options.store) {
            std::cerr << "studio-server: " << error << "\n";
            return 2;
        }
        options.solutions = solutions;
        options.consoleToken = consoleToken;
        if (options.consoleToken.empty()) {
            // Made once and kept in the data folder; printed only when it is made.
            bool made = false;
            if (!data.empty())
                options.consoleToken = studio::Console::loadOrMakeToken(
                    std::filesystem::path(data) / "console-token", &made, &error);
            if (options.consoleToken.empty()) {
                if (!error.empty()) std::cerr << "studio-server: " << error << "\n";
                options.consoleToken = studio::Console::makeToken();
                made = true;
            }
            if (made) std::cout << "console token: " << options.consoleToken << std::endl;
        }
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
    if (options.store)
        std::cout << "studio-server listening on http://127.0.0.1:" << port << " (content "
                  << options.content.string() << ", database " << options.store->backend()
                  << ", console /console)" << std::endl;
    else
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
