// The console page in a real browser (headless Chromium) after a simulated load: the level funnel
// shows the API's numbers, a feedback text with markup shows as text, and a screenshot is saved.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "StudioProcess.h"
#include "engine/core/AtomicFile.h"
#include "support/ProgramRun.h"
#include "support/TestEngine.h"

namespace {

using nlohmann::json;

// Tries the paths in their listed order and returns the first that this process may execute. An
// empty string means none was found, and the test then skips instead of failing.
std::string findChromium() {
    for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"})
        if (::access(p, X_OK) == 0) return p;
    return {};
}

/// The value of attribute `name` in the tag text `tag`, or nothing.
std::optional<std::string> attribute(const std::string& tag, const std::string& name) {
    // The leading space makes the match start at a whole attribute name. Without it, asking for
    // `level` would also hit the end of `data-level="`.
    const std::string key = " " + name + "=\"";
    const auto at = tag.find(key);
    if (at == std::string::npos) return std::nullopt;
    const auto from = at + key.size();
    // The second argument is a length, not an end position: for ` data-level="12"` it is 2. With
    // no closing quote the length is huge and substr stops at the end of the tag.
    return tag.substr(from, tag.find('"', from) - from);
}

TEST(ConsoleBrowserTest, TheFunnelShowsTheApisNumbersAndFeedbackStaysText) {
    const std::string chromium = findChromium();
    if (chromium.empty()) GTEST_SKIP() << "no Chromium installed (scripts/setup installs Debian's chromium)";
    testing_support::TempDir dir;
    const std::string token = "browser-token-42";
    // The token is set on the command line so that the test can build both the API header and the
    // page address without reading it from the server's output.
    studio_tests::StudioProcess server(dir.path(),
                                       {"--data", (dir.path() / "data").string(), "--console-token", token});
    ASSERT_NE(server.port(), 0) << server.output();
    const auto sim = testing_support::runProgram(
        studio_tests::StudioProcess::program(),
        {"simulate", "--url", server.origin(), "--players", "25", "--days", "4", "--seed", "11"});
    ASSERT_EQ(sim.code, 0) << sim.out;
    httplib::Client c(server.origin());
    // The text carries two probes: a script that would change the document's title, and an image
    // whose failed load would run a handler. The checks at the end look for traces of both.
    const std::string hostile = "Level 9 <script>document.title='owned'</script><img src=x onerror=alert(1)>";
    // The text holds spaces, quotes and '=' signs, so it is percent-encoded to stay within the
    // single `message` field of the form body.
    ASSERT_EQ(c.Post("/vexel/pp_feedback.php",
                     "message=" + httplib::detail::encode_query_param(hostile) + "&mail=x",
                     "application/x-www-form-urlencoded")
                  ->status,
              200);
    // These numbers are read after the last post and before the browser starts. Nothing is stored
    // in between, so the page must show exactly the same figures.
    auto api = c.Get("/console/api/levels", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(api);
    const json levels = json::parse(api->body);
    ASSERT_EQ(levels.size(), 60u);

    const std::string url = server.origin() + "/console?token=" + token;
    // Both browser runs share these switches. The profile lives in the test's own folder, away
    // from any user's profile, and the virtual time budget lets the page's requests and timers
    // finish before the browser writes its result and exits.
    const std::vector<std::string> common = {"--headless",
                                             "--no-sandbox",  // the tests may run as root
                                             "--disable-gpu",
                                             "--no-first-run",
                                             "--hide-scrollbars",
                                             "--user-data-dir=" + (dir.path() / "chromium").string(),
                                             "--window-size=1280,2200",
                                             "--virtual-time-budget=15000"};
    auto args = common;
    args.insert(args.end(), {"--dump-dom", url});
    // The output is searched as a document, so the browser's own log lines on standard error are
    // left out of it.
    const auto dom = testing_support::runProgram(chromium, args, testing_support::Stderr::Dropped);
    ASSERT_EQ(dom.code, 0) << dom.out;
    // The bars are drawn by script, so this is checked first. Otherwise an unfinished page would
    // show up below as a wrong number of bars.
    ASSERT_NE(dom.out.find("data-loaded=\"true\""), std::string::npos) << "the page's script did not finish";

    // Every bar of the funnel, in order, with the API's numbers.
    std::vector<std::string> bars;
    for (auto at = dom.out.find("<g class=\"level-bar\""); at != std::string::npos;
         at = dom.out.find("<g class=\"level-bar\"", at + 1))
        bars.push_back(dom.out.substr(at, dom.out.find('>', at) - at));
    ASSERT_EQ(bars.size(), 60u);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // `attribute` returns an optional, so a bar that lacks the attribute compares unequal and
        // is reported, rather than ending the test with an exception.
        EXPECT_EQ(attribute(bars[i], "data-level"), std::to_string(levels[i]["level"].get<int>()));
        EXPECT_EQ(attribute(bars[i], "data-started"), std::to_string(levels[i]["started"].get<int>()));
        EXPECT_EQ(attribute(bars[i], "data-completed"), std::to_string(levels[i]["completed"].get<int>()));
    }
    // The feedback is text: escaped in the document, never a tag, and its script never ran.
    EXPECT_NE(dom.out.find("Level 9 &lt;script&gt;document.title='owned'&lt;/script&gt;&lt;img src=x"),
              std::string::npos);
    EXPECT_EQ(dom.out.find("<script>document.title"), std::string::npos);
    // The dump is written from the parsed document, where attribute values get double quotes. An
    // image made from the posted `src=x` would therefore appear as `src="x"`.
    EXPECT_EQ(dom.out.find("<img src=\"x\""), std::string::npos);
    EXPECT_EQ(dom.out.find("<title>owned"), std::string::npos);

    // Starting again from `common` drops the `--dump-dom` switch. The page is loaded a second
    // time, now for the picture.
    args = common;
    const auto shot = dir.path() / "console.png";
    args.insert(args.end(), {"--screenshot=" + shot.string(), url});
    const auto run = testing_support::runProgram(chromium, args);
    ASSERT_EQ(run.code, 0) << run.out;
    std::string png;
    ASSERT_TRUE(engine::readFile(shot, png));
    ASSERT_GT(png.size(), 20000u) << "a page with charts, not a blank one";
    // A PNG file starts with one non-text byte followed by these three letters, hence the offset
    // of 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Kept where the build's other pictures go, for a look at the page.
    const auto kept = std::filesystem::path(TESSARO_BINARY_DIR) / "screenshots";
    // The calls that take an error code do not throw. A picture that cannot be kept leaves the
    // result of the test unchanged.
    std::error_code ec;
    std::filesystem::create_directories(kept, ec);
    std::filesystem::copy_file(shot, kept / "console.png", std::filesystem::copy_options::overwrite_existing,
                               ec);
}

}  // namespace
