// Runs every automation script in tests/e2e/scripts through the real executable, headless, each in
// a fresh data folder, and compares the reported state with the script's expectations.
//
// A case is NAME.json (the steps) with NAME.expect.json beside it (and, when the run needs settings
// of its own, NAME.settings.json, passed as --settings):
//   {"exit": 0, "levels": "rooms.json", "state": {...}}
// ("levels", optional, names the level file of tests/e2e/levels that the run plays; "stderr",
// optional, lists texts the run's error output must contain; "relaunch", optional, lists later
// runs on the same data folder, each {"steps": [...], "exit", "stderr", "state"} as above;
// "studioServer": true runs them against a studio dev server of the test's own on a free port)
// where "state" is matched as a subset of the printed state: objects member by member, arrays
// element by element, except {"$contains": [...]} which asks that every listed item appears
// somewhere in the array (each item itself a subset).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "support/StudioServerRun.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

fs::path scriptsDir() {
    return fs::path(TESSARO_SOURCE_DIR) / "tests/e2e/scripts";
}

bool matches(const json& expected, const json& actual, std::string& where) {
    if (expected.is_object() && expected.size() == 1 && expected.contains("$contains")) {
        if (!actual.is_array()) {
            where += ": not an array";
            return false;
        }
        for (auto& want : expected["$contains"]) {
            bool found = false;
            for (auto& have : actual) {
                std::string ignored;
                if (matches(want, have, ignored)) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                where += ": missing " + want.dump();
                return false;
            }
        }
        return true;
    }
    if (expected.is_object()) {
        if (!actual.is_object()) {
            where += ": not an object";
            return false;
        }
        for (auto& [k, v] : expected.items()) {
            if (!actual.contains(k)) {
                where += "." + k + ": missing";
                return false;
            }
            std::string sub = where + "." + k;
            if (!matches(v, actual[k], sub)) {
                where = sub;
                return false;
            }
        }
        return true;
    }
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size()) {
            where += ": expected " + expected.dump() + ", got " + actual.dump();
            return false;
        }
        for (size_t i = 0; i < expected.size(); ++i) {
            std::string sub = where + "[" + std::to_string(i) + "]";
            if (!matches(expected[i], actual[i], sub)) {
                where = sub;
                return false;
            }
        }
        return true;
    }
    if (expected.is_number() && actual.is_number()) {
        if (std::fabs(expected.get<double>() - actual.get<double>()) <= 1e-4) return true;
    } else if (expected == actual) {
        return true;
    }
    where += ": expected " + expected.dump() + ", got " + actual.dump();
    return false;
}

struct ScriptRun {
    int exit = -1;
    std::string out;
};

ScriptRun runScript(const fs::path& script, const fs::path& dataDir, const fs::path& settings,
                    const fs::path& assetsDir) {
    std::string cmd = std::string(TESSARO_BINARY_DIR) + "/app/tessaro --headless --data-dir '" +
                      dataDir.string() + "' --script '" + script.string() + "'" +
                      (settings.empty() ? std::string() : " --settings '" + settings.string() + "'") +
                      " 2>'" + (dataDir / "stderr.txt").string() + "'";
    if (!assetsDir.empty()) cmd += " --assets-dir '" + assetsDir.string() + "'";
    ScriptRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(EndToEnd, MatcherCatchesDifferences) {
    std::string w;
    json actual = json::parse(R"({"scene":"PlayScene","log":[{"kind":"info","text":"a"}],"n":[1,2]})");
    EXPECT_TRUE(
        matches(json::parse(R"({"scene":"PlayScene","log":{"$contains":[{"text":"a"}]}})"), actual, w));
    EXPECT_FALSE(matches(json::parse(R"({"scene":"HomeScene"})"), actual, w));
    EXPECT_FALSE(matches(json::parse(R"({"log":{"$contains":[{"text":"b"}]}})"), actual, w));
    EXPECT_FALSE(matches(json::parse(R"({"n":[1]})"), actual, w));
    EXPECT_FALSE(matches(json::parse(R"({"missing":1})"), actual, w));
}

namespace {

/// Every script of the folder (NAME.json, not its expectations or settings), in name order.
std::vector<std::string> allScripts() {
    std::vector<std::string> scripts;
    if (!fs::exists(scriptsDir())) return scripts;
    for (auto& e : fs::directory_iterator(scriptsDir())) {
        auto name = e.path().filename().string();
        if (e.path().extension() == ".json" && name.find(".expect.") == std::string::npos &&
            name.find(".settings.") == std::string::npos)
            scripts.push_back(e.path().string());
    }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// One case a script: the 75 runs in one case took two and a half minutes of its five on a loaded
// machine. The cases are listed when the test program is built; a script added later is run once
// the program is built again.
class EndToEndScript : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST(EndToEnd, ThereAreScripts) {
    EXPECT_FALSE(allScripts().empty()) << "no scripts in " << scriptsDir();
}

TEST_P(EndToEndScript, Runs) {
    const fs::path script = GetParam();
    // The expectations name the picks of a fixed launch seed (the more-apps rotation, the promo
    // video): the runs get it even when this program is started by hand rather than by ctest.
    ::setenv("TESSARO_LAUNCH_RANDOM_SEED", "12345", 0);
    fs::path expectFile = script;
    expectFile.replace_extension(".expect.json");
    std::string text;
    ASSERT_TRUE(engine::readFile(expectFile, text)) << "missing " << expectFile;
    json expect = json::parse(text);
    testing_support::TempDir data;
    // NAME.settings.json beside the script, when there is one, is the run's --settings file.
    fs::path settings = script;
    settings.replace_extension(".settings.json");
    // A script may play levels of its own: "levels" in its expectations names a level file of
    // tests/e2e/levels, which the run takes as its built-in level file.
    fs::path assets;
    if (expect.contains("levels")) {
        assets = testing_support::assetsWithOwnLevelFile(data.path() / "fixture");
        fs::copy_file(scriptsDir().parent_path() / "levels" / expect["levels"].get<std::string>(),
                      assets / "Resources" / "Json" / "save.json");
    }
    fs::create_directories(data.path() / "data");
    fs::path runSettings = fs::exists(settings) ? settings : fs::path();
    // "studioServer": the runs talk to a studio dev server of their own, on a port of the test's.
    std::unique_ptr<testing_support::StudioServerRun> server;
    if (expect.value("studioServer", false)) {
        server = std::make_unique<testing_support::StudioServerRun>(
            fs::path(TESSARO_SOURCE_DIR) / "assets/dev-server", data.path() / "studio");
        ASSERT_GT(server->port(), 0) << "the studio server did not start";
        json merged = json::object();
        if (!runSettings.empty() && engine::readFile(runSettings, text)) merged = json::parse(text);
        merged["storage_server_url"] = server->origin();
        merged["web_server_url"] = server->origin();
        merged["storage_host_prefix"] = server->origin() + "/";
        runSettings = data.path() / "settings.json";
        ASSERT_TRUE(engine::writeFileAtomically(runSettings, merged.dump()));
    }
    auto check = [&](const fs::path& steps, const json& want) {
        ScriptRun r = runScript(steps, data.path() / "data", runSettings, assets);
        std::string err;
        engine::readFile(data.path() / "data" / "stderr.txt", err);
        EXPECT_EQ(r.exit, want.value("exit", 0)) << err.substr(err.size() > 4000 ? err.size() - 4000 : 0);
        for (auto& needed : want.value("stderr", json::array()))
            EXPECT_NE(err.find(needed.get<std::string>()), std::string::npos) << "stderr lacks " << needed;
        json state = json::parse(r.out, nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << "no state printed: " << r.out;
        std::string where = "state";
        EXPECT_TRUE(matches(want.value("state", json::object()), state, where))
            << where << "\nthe run's stderr ends with:\n"
            << err.substr(err.size() > 4000 ? err.size() - 4000 : 0);
    };
    check(script, expect);
    // "relaunch": later runs on the same data folder, each {"steps": [...], "exit", "stderr", "state"}.
    int launch = 0;
    for (auto& again : expect.value("relaunch", json::array())) {
        SCOPED_TRACE("relaunch " + std::to_string(++launch));
        fs::path steps = data.path() / ("relaunch" + std::to_string(launch) + ".json");
        ASSERT_TRUE(engine::writeFileAtomically(steps, again.value("steps", json::array()).dump()));
        check(steps, again);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, EndToEndScript, ::testing::ValuesIn(allScripts()),
                         [](const ::testing::TestParamInfo<std::string>& script) {
                             std::string name = fs::path(script.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
