// Runs every automation script in tests/e2e/scripts through the real executable, headless, each in
// a fresh data folder, and compares the reported state with the script's expectations.
//
// A case is NAME.json (the steps) with NAME.expect.json beside it (and, when the run needs settings
// of its own, NAME.settings.json, passed as --settings):
//   {"exit": 0, "levels": "rooms.json", "state": {...}}
// ("levels", optional, names the level file of tests/e2e/levels that the run plays)
// where "state" is matched as a subset of the printed state: objects member by member, arrays
// element by element, except {"$contains": [...]} which asks that every listed item appears
// somewhere in the array (each item itself a subset).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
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

TEST(EndToEnd, Scripts) {
    if (!fs::exists(scriptsDir())) GTEST_SKIP() << "no scripts";
    int ran = 0;
    std::vector<fs::path> scripts;
    for (auto& e : fs::directory_iterator(scriptsDir())) {
        auto name = e.path().filename().string();
        if (e.path().extension() == ".json" && name.find(".expect.") == std::string::npos &&
            name.find(".settings.") == std::string::npos)
            scripts.push_back(e.path());
    }
    std::sort(scripts.begin(), scripts.end());
    for (auto& script : scripts) {
        SCOPED_TRACE(script.filename().string());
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
        ScriptRun r =
            runScript(script, data.path() / "data", fs::exists(settings) ? settings : fs::path(), assets);
        std::string err;
        engine::readFile(data.path() / "data" / "stderr.txt", err);
        EXPECT_EQ(r.exit, expect.value("exit", 0)) << err.substr(err.size() > 4000 ? err.size() - 4000 : 0);
        json state = json::parse(r.out, nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << "no state printed: " << r.out;
        std::string where = "state";
        EXPECT_TRUE(matches(expect.value("state", json::object()), state, where)) << where;
        ++ran;
    }
    EXPECT_GT(ran, 0);
}
