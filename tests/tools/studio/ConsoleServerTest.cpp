// The studio server with a database, as its users meet it over HTTP: the console's token, the
// ingest's key, batches posted twice, the simulator's count, an old inbox imported.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "Databases.h"
#include "StudioProcess.h"
#include "support/ProgramRun.h"
#include "support/TestEngine.h"

namespace {

using nlohmann::json;
using studio_tests::StudioProcess;

// The wrong tokens in the first test are near misses of this one: its last character changed, or
// its last character cut off. Change them together with it.
const std::string kToken = "console-secret-1234";
// Twenty capital letters and digits, which the ingest accepts. The same text in small letters is
// one of the keys that must be refused.
const std::string kKey = "ABCDEFGHIJ0123456789";

// Builds the JSON body of a batch with one event per id. Everything but the id is the same in each
// event, so the id alone decides whether the store takes an event as new.
std::string batch(const std::vector<std::string>& ids) {
    json events = json::array();
    for (const auto& id : ids)
        events.push_back({{"id", id},
                          {"time", "2027-01-02T10:00:00.000Z"},
                          {"session", "s"},
                          {"type", "event"},
                          {"name", "Level Started"},
                          {"parameters", {{"Action", "2"}}}});
    return json({{"sdk", "test"}, {"events", events}}).dump();
}

/// The text between `before` and the next `after` on the line that starts with `before`.
std::string lineValue(const std::string& out, const std::string& before, const std::string& after) {
    // The added line break lets the first line of the output match like the others, so `before` is
    // found at the start of a line and not in the middle of one.
    const std::string text = "\n" + out;
    const auto at = text.find("\n" + before);
    if (at == std::string::npos) return {};
    // The extra 1 steps over the line break that was part of the search. With `acknowledged ` and
    // ` events`, the line `acknowledged 512 events` gives `512`.
    const auto from = at + 1 + before.size();
    const auto to = text.find(after, from);
    return to == std::string::npos ? std::string() : text.substr(from, to - from);
}

// Counts what is stored through the console's own figures, by adding up the events of all days. It
// returns -1 when the request fails, so that a failure cannot pass for an empty store.
std::int64_t storedEvents(httplib::Client& c) {
    auto r = c.Get("/console/api/days", {{"Authorization", "Bearer " + kToken}});
    if (!r || r->status != 200) return -1;
    std::int64_t n = 0;
    for (const auto& d : json::parse(r->body)) n += d["events"].get<std::int64_t>();
    return n;
}

// Each test gets its own server process with an empty data folder, once per backend. For
// PostgreSQL a newly made database is passed as well.
class ConsoleServerTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::vector<std::string> args = {"--data", (dir_.path() / "data").string(), "--console-token",
                                         kToken};
        if (GetParam() == "postgresql") {
            std::string why;
            const std::string address = studio_tests::freshPostgresDatabase(&why);
            // A missing installation is the one reason to skip, and it is recognised by the words
            // that Databases.cpp puts into `why`. Other reasons fall through to the assertion and
            // fail the test.
            if (address.empty() && why.find("no PostgreSQL") != std::string::npos) GTEST_SKIP() << why;
            ASSERT_FALSE(address.empty()) << why;
            args.insert(args.end(), {"--database", address});
        }
        server_ = std::make_unique<StudioProcess>(dir_.path(), args);
        // A port of 0 means the server did not come up, and its output then tells why.
        ASSERT_NE(server_->port(), 0) << server_->output();
        client_ = std::make_unique<httplib::Client>(server_->origin());
    }
    // Members are destroyed in reverse order: the client first, then the server process, then the
    // folder it works in. Keep this order when adding members.
    testing_support::TempDir dir_;
    std::unique_ptr<StudioProcess> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_P(ConsoleServerTest, WithoutTheTokenThereIs401AndNothingElse) {
    // The list includes a path that has no route. Without the token it must answer 401 like the
    // real ones, and with the token it answers 404.
    const char* paths[] = {"/console",          "/console/",        "/console/api/levels",
                           "/console/api/days", "/console/api/ads", "/console/api/feedback?q=a",
                           "/console/api/other"};
    // Each row is one way of not having the token: absent, altered, shortened, sent without its
    // scheme, or wrong or empty in the query.
    const struct {
        const char* what;
        httplib::Headers headers;
        std::string query;
    } wrong[] = {
        {"nothing", {}, ""},
        {"another token", {{"Authorization", "Bearer console-secret-1235"}}, ""},
        {"the token cut short", {{"Authorization", "Bearer console-secret-123"}}, ""},
        {"the token without Bearer", {{"Authorization", kToken}}, ""},
        {"a wrong ?token", {}, "token=nope"},
        {"an empty ?token", {}, "token="},
    };
    for (const char* path : paths) {
        for (const auto& w : wrong) {
            std::string url = path;
            // The feedback path already has a query, so the token joins it with '&', giving
            // `?q=a&token=nope`. The other paths start their query with '?'.
            if (!w.query.empty()) url += (url.find('?') == std::string::npos ? "?" : "&") + w.query;
            auto r = client_->Get(url, w.headers);
            ASSERT_TRUE(r) << url;
            EXPECT_EQ(r->status, 401) << url << " with " << w.what;
            // The body must be empty, so that a refusal says nothing about the path or about the
            // reason.
            EXPECT_EQ(r->body, "") << url << " with " << w.what;
        }
        const int expected = std::string(path) == "/console/api/other" ? 404 : 200;
        auto bearer = client_->Get(path, {{"Authorization", "Bearer " + kToken}});
        ASSERT_TRUE(bearer);
        EXPECT_EQ(bearer->status, expected) << path;
        // The token is accepted in the query as well as in the header, and both ways must lead to
        // the same status.
        std::string url = path;
        url += (url.find('?') == std::string::npos ? "?token=" : "&token=") + kToken;
        auto query = client_->Get(url);
        ASSERT_TRUE(query);
        EXPECT_EQ(query->status, expected) << url;
    }
}

TEST_P(ConsoleServerTest, ABatchIsStoredOnceHoweverOftenItComes) {
    // The ingest keeps its key check.
    for (const httplib::Headers& h : {httplib::Headers{}, httplib::Headers{{"X-Api-Key", "short"}},
                                      httplib::Headers{{"X-Api-Key", "abcdefghij0123456789"}}}) {
        // The three cases are no key, a key that is too short, and the good key in small letters.
        auto r = client_->Post("/analytics/batch", h, batch({"x"}), "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 401);
    }
    // A refused batch must leave no trace: the event `x` was sent three times and none was stored.
    EXPECT_EQ(storedEvents(*client_), 0);
    for (int i = 0; i < 3; ++i) {
        auto r = client_->Post("/analytics/batch", {{"X-Api-Key", kKey}}, batch({"a", "b", "c"}),
                               "application/json");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        const json reply = json::parse(r->body);
        EXPECT_EQ(reply["acknowledged"], 3);
        // The first post stores three events and the two repeats store none, yet each reply
        // acknowledges all three. A client that missed an answer can thus send again and still be
        // told that its events have arrived.
        EXPECT_EQ(reply["new"], i == 0 ? 3 : 0);
    }
    auto bad = client_->Post("/analytics/batch", {{"X-Api-Key", kKey}}, "not a batch", "application/json");
    ASSERT_TRUE(bad);
    // A body that cannot be read as a batch is the client's error, and the count below must stay
    // at 3.
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(storedEvents(*client_), 3);
}

TEST_P(ConsoleServerTest, FeedbackComesBackAsItWasWrittenNewestFirst) {
    const std::string texts[] = {"first <b>bold</b>", "second <script>alert('x')</script> & more"};
    for (const auto& t : texts) {
        auto r = client_->Post(
            "/vexel/pp_feedback.php",
            "message=" + httplib::detail::encode_query_param(t) + "&mail=help%40studio.example&os=x",
            "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the received times differ
    }
    auto r = client_->Get("/console/api/feedback", {{"Authorization", "Bearer " + kToken}});
    ASSERT_TRUE(r);
    const json list = json::parse(r->body);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["message"], texts[1]);
    EXPECT_EQ(list[1]["message"], texts[0]);
    // The address was posted as `help%40studio.example`, so this checks that form fields are
    // decoded before they are stored.
    EXPECT_EQ(list[0]["mail"], "help@studio.example");
    // A form field other than the message and the mail is returned under `fields`.
    EXPECT_EQ(list[0]["fields"]["os"], "x");
    // The search ignores case: `SCRIPT` finds the `<script>` of the second text, and the first
    // text has no such word.
    auto found = client_->Get("/console/api/feedback?q=SCRIPT", {{"Authorization", "Bearer " + kToken}});
    ASSERT_TRUE(found);
    EXPECT_EQ(json::parse(found->body).size(), 1u);
}

TEST_P(ConsoleServerTest, TheSimulatorsAcknowledgedEventsAreWhatIsStored) {
    // A lambda, because the second run must have exactly the same arguments. The seed and the
    // first day are both fixed, so the result does not depend on the date of the run.
    auto simulate = [&] {
        return testing_support::runProgram(
            StudioProcess::program(), {"simulate", "--url", server_->origin(), "--players", "12", "--days",
                                       "3", "--seed", "7", "--first-day", "2026-12-01"});
    };
    const auto run = simulate();
    ASSERT_EQ(run.code, 0) << run.out;
    const std::string count = lineValue(run.out, "acknowledged ", " events\n");
    ASSERT_FALSE(count.empty()) << run.out;
    // std::stoll would throw on text that is no number and would quietly accept digits followed by
    // something else. This check fails with the program's output instead.
    ASSERT_EQ(count.find_first_not_of("0123456789"), std::string::npos) << run.out;
    const std::int64_t acknowledged = std::stoll(count);
    // A lower bound, so that the comparison below cannot succeed with two counts that are nearly
    // nothing.
    EXPECT_GT(acknowledged, 100);
    EXPECT_EQ(storedEvents(*client_), acknowledged);
    // The same seed makes the same events with the same ids: acknowledged again, stored once.
    const auto again = simulate();
    ASSERT_EQ(again.code, 0) << again.out;
    EXPECT_NE(again.out.find("acknowledged " + std::to_string(acknowledged) + " events\n"),
              std::string::npos);
    // The total is unchanged, so the second run added nothing although its events were
    // acknowledged in full.
    EXPECT_EQ(storedEvents(*client_), acknowledged);

    auto levels = client_->Get("/console/api/levels?token=" + kToken);
    ASSERT_TRUE(levels);
    const json l = json::parse(levels->body);
    ASSERT_EQ(l.size(), 60u);
    EXPECT_GT(l[0]["started"].get<int>(), 0);
    // The ten keys are level, started, completed, completionRate, medianShots, stars, skips,
    // rewarded, forgiveness and timingWindow. A new figure in the console has to be counted here.
    EXPECT_EQ(l[0].size(), 10u) << l[0].dump();
    auto days = client_->Get("/console/api/days?token=" + kToken);
    ASSERT_TRUE(days);
    const json d = json::parse(days->body);
    // `--days 3` from 2026-12-01 must fill exactly three calendar days, the earliest listed first.
    ASSERT_EQ(d.size(), 3u) << d.dump();
    EXPECT_EQ(d[0]["day"], "2026-12-01");
}

// Runs the fixture's tests once per backend. The backend's name becomes the end of the test's
// name, so it has to be made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ConsoleServerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(ConsoleTokenTest, AMadeTokenIsPrintedOnceAndKept) {
    testing_support::TempDir dir;
    // No token is given, so the server has to make one. Both servers below use this same data
    // folder, which is how the second can know the token of the first.
    const std::vector<std::string> args = {"--data", (dir.path() / "data").string()};
    std::string token;
    {
        // The inner block ends the first server before the second one opens the same data folder.
        StudioProcess first(dir.path() / "1", args);
        ASSERT_NE(first.port(), 0) << first.output();
        const std::string out = first.output();
        token = lineValue(out, "console token: ", "\n");
        // A made token is 32 lower-case hexadecimal digits. Checking its form also shows that
        // lineValue cut out the token and nothing more.
        ASSERT_EQ(token.size(), 32u) << out;
        ASSERT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << out;
        httplib::Client c(first.origin());
        auto r = c.Get("/console/api/ads", {{"Authorization", "Bearer " + token}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
    StudioProcess second(dir.path() / "2", args);
    ASSERT_NE(second.port(), 0) << second.output();
    // The token is printed in the run that makes it. The later run stays silent about it, but must
    // still accept it in the request below.
    EXPECT_EQ(second.output().find("console token"), std::string::npos) << second.output();
    httplib::Client c(second.origin());
    auto r = c.Get("/console/api/ads?token=" + token);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST(InboxImportTest, AnOldInboxIsLoadedOnce) {
    testing_support::TempDir dir;
    const auto inbox = dir.path() / "inbox";
    {
        // Started with an inbox and no data folder, this server leaves the posts as files for the
        // import that follows.
        StudioProcess old(dir.path() / "old", {"--inbox", inbox.string()});
        ASSERT_NE(old.port(), 0) << old.output();
        httplib::Client c(old.origin());
        ASSERT_EQ(c.Post("/analytics/batch", batch({"i1", "i2"}), "application/json")->status, 200);
        // The id `i2` is in both batches, so the inbox holds four events of which three are
        // different.
        ASSERT_EQ(c.Post("/analytics/batch", batch({"i2", "i3"}), "application/json")->status, 200);
        ASSERT_EQ(c.Post("/vexel/pp_feedback.php", "message=from+the+old+days&mail=m%40x",
                         "application/x-www-form-urlencoded")
                      ->status,
                  200);
    }
    const std::string data = (dir.path() / "data").string();
    // The import runs as a command of the same program once the old server has gone. Two batches
    // and one feedback post make the 3 files.
    const auto first =
        testing_support::runProgram(StudioProcess::program(), {"import", inbox.string(), "--data", data});
    EXPECT_EQ(first.code, 0) << first.out;
    EXPECT_NE(first.out.find("imported 3 files: 4 events (3 new), 1 feedback posts (1 new), 0 skipped"),
              std::string::npos)
        << first.out;
    // The inbox still holds its files, so the second import reads the same four events and the
    // post again and must find nothing new.
    const auto second =
        testing_support::runProgram(StudioProcess::program(), {"import", inbox.string(), "--data", data});
    EXPECT_NE(second.out.find("4 events (0 new), 1 feedback posts (0 new)"), std::string::npos) << second.out;

    StudioProcess now(dir.path() / "now", {"--data", data, "--console-token", kToken});
    ASSERT_NE(now.port(), 0) << now.output();
    httplib::Client c(now.origin());
    EXPECT_EQ(storedEvents(c), 3);
    auto fb = c.Get("/console/api/feedback?token=" + kToken);
    ASSERT_TRUE(fb);
    // The message was posted with '+' for each space, so it comes back with real spaces after
    // passing through the inbox file and the import.
    EXPECT_EQ(json::parse(fb->body).at(0)["message"], "from the old days");
}

}  // namespace
