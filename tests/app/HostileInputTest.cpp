// Hostile and careless input through the real executable: damaged, deeply nested, oversized and
// wrongly typed settings, scripts and level files each end with one clear line and the right exit
// code, and whatever the run prints stays valid JSON.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonSafe.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string deep(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

struct Outcome {
    int exit = -1;
    std::string out, err;
};

class Hostile : public ::testing::Test {
  protected:
    testing_support::TempDir dir;

    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir.path() / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // The shipped assets with a level file of the test's own.
    fs::path assetsWithLevelFile(const std::string& levels) {
        fs::path assets = dir.path() / "assets";
        fs::create_directories(assets / "Resources" / "Json");
        const fs::path shipped = fs::path(TESSARO_SOURCE_DIR) / "assets";
        for (auto& e : fs::directory_iterator(shipped))
            if (e.path().filename() != "Resources")
                fs::create_symlink(e.path(), assets / e.path().filename());
        for (auto& e : fs::directory_iterator(shipped / "Resources"))
            if (e.path().filename() != "Json")
                fs::create_symlink(e.path(), assets / "Resources" / e.path().filename());
        std::ofstream(assets / "Resources" / "Json" / "save.json", std::ios::binary) << levels;
        return assets;
    }

    Outcome run(const std::string& args) {
        const fs::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
        std::string cmd = "XDG_CONFIG_HOME='" + dir.path().string() + "' " + std::string(TESSARO_BINARY_DIR) +
                          "/app/tessaro --headless --data-dir '" + (dir.path() / "data").string() + "' " +
                          args + " >'" + out.string() + "' 2>'" + err.string() + "'";
        int status = std::system(cmd.c_str());
        Outcome r;
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        engine::readFile(out, r.out);
        engine::readFile(err, r.err);
        return r;
    }
};

}  // namespace

TEST_F(Hostile, EachBadInputGetsOneClearLineAndItsExitCode) {
    struct Case {
        const char* what;
        std::function<std::string()> args;
        int exit;
        std::string says;  // a line of stderr starts with it ("tessaro: ..." or the step's failure)
    };
    const std::string settingsPath = (dir.path() / "settings.json").string();
    const std::string scriptPath = (dir.path() / "script.json").string();
    auto settings = [&](const std::string& text) {
        return
            [this, text] { return "--settings '" + write("settings.json", text).string() + "' --frames 1"; };
    };
    auto script = [&](const std::string& text) {
        return [this, text] { return "--script '" + write("script.json", text).string() + "'"; };
    };
    const Case cases[] = {
        {"settings cut short", settings(R"({"web_timeout": 5, "web_ma)"), 2,
         "tessaro: settings file " + settingsPath +
             " is not valid JSON at byte 27 (line 1, column 27): syntax error while parsing object key"},
        {"settings nested 100000 deep", settings("{\"a\":" + deep(100000) + "}"), 2,
         "tessaro: settings file " + settingsPath + " is nested deeper than 16 levels (at byte 21"},
        {"settings not an object", settings("[1]"), 2,
         "tessaro: settings file " + settingsPath + " holds a JSON array, not an object"},
        {"script cut short", script(R"([{"frames": 1})"), 2,
         "tessaro: script " + scriptPath + " is not valid JSON at byte 15 (line 1, column 15)"},
        {"drag argument nested 100000 deep", script(R"([{"drag": {"from": )" + deep(100000) + "}}]"), 2,
         "tessaro: script " + scriptPath +
             " is nested deeper than 16 levels (at byte 33, line 1, column 33)"},
        {"stored integer given a huge number", script(R"([{"prefs": {"Coins": 1e300}}])"), 1,
         "tessaro: step 0 (prefs): stored setting 'Coins' must be an integer, not 1e+300"},
        {"stored integer given a text", script(R"([{"prefs": {"Coins": "lots"}}])"), 1,
         "tessaro: step 0 (prefs): stored setting 'Coins' must be an integer, not the text \"lots\""},
        {"drag frames past 32 bits",
         script(R"([{"drag": {"from": [540, 600], "to": [540, 300], "frames": 4294967297}}])"), 1,
         "tessaro: step 0 (drag): \"drag\" needs a whole number of frames from 1 to 100000"},
        {"drag point out of range", script(R"([{"drag": {"from": [1e300, 600], "to": [540, 300]}}])"), 1,
         "tessaro: step 0 (drag): \"drag\" needs {\"from\": [x, y], \"to\": [x, y], \"frames\": N} with x "
         "and y "
         "from -100000 to 100000"},
        {"screenshot into a missing folder",
         [] { return std::string("--frames 1 --screenshot /nonexistent/x.png"); }, 1,
         "tessaro: Cannot save the screenshot /nonexistent/x.png: "},
    };
    for (const Case& c : cases) {
        const std::string args = c.args();
        Outcome r = run(args);
        EXPECT_EQ(r.exit, c.exit) << c.what << "\n" << r.err.substr(0, 2000);
        bool said = false;
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(c.says, 0) == 0) {
                said = true;
                EXPECT_LT(line.size(), 400u) << c.what << ": " << line;
                // Said once: the line does not repeat what it reports.
                EXPECT_EQ(line.find(c.says.substr(9, 20), 9 + 20), std::string::npos)
                    << c.what << ": " << line;
            }
        EXPECT_TRUE(said) << c.what << ": no line starting with\n"
                          << c.says << "\nin\n"
                          << r.err.substr(0, 2000);
        if (args.find("--script") != std::string::npos && r.exit == 1) {
            EXPECT_FALSE(json::parse(r.out, nullptr, false).is_discarded())
                << c.what << ": the state is printed";
        }
    }
}

TEST_F(Hostile, SettingsOfTheWrongKindOrRangeAreRefusedAndTheRunGoesOn) {
    const fs::path file = write("settings.json", R"({"web_timeout": "soon", "web_low_speed_limit": 1e300,
        "web_max_redirects": 1e300, "web_connect_timeout": 1e300})");
    const fs::path steps = write("script.json", R"([{"frames": 1}])");
    Outcome r = run("--settings '" + file.string() + "' --script '" + steps.string() + "'");
    ASSERT_EQ(r.exit, 0) << r.err;
    json state = json::parse(r.out);
    std::vector<std::string> lines;
    for (auto& l : state["log"]) lines.push_back(l["text"]);
    const std::string in = " in " + file.string() + " must be ";
    for (const std::string& want :
         {"Setting \"web_timeout\"" + in + "a number, not the text \"soon\"; keeping 60.0",
          "Setting \"web_low_speed_limit\"" + in + "a whole number, not 1e+300; keeping 100",
          "Setting \"web_max_redirects\"" + in + "a whole number, not 1e+300; keeping 5"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want << "\n"
                                                                            << r.out.substr(0, 3000);
}

TEST_F(Hostile, DamagedLevelFilesLeaveThePrintedStateValidJson) {
    struct Case {
        const char* what;
        std::string levels;
        std::string says;
    };
    const Case cases[] = {
        {"invalid UTF-8", "{\"Level1\":{\"a\":\"caf\xC3\x28\"}}",
         "Level \"Level1\" cannot be loaded: the level file is not valid JSON at byte 21 (line 1, column "
         "21): "
         "syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: "
         "'\"caf\xEF\xBF\xBD('"},
        {"nested 100000 deep", "{\"Level1\":" + deep(100000) + "}",
         "Level \"Level1\" cannot be loaded: the level file is nested deeper than 16 levels (at byte 26"},
    };
    for (const Case& c : cases) {
        fs::path assets = assetsWithLevelFile(c.levels);
        const fs::path dump = dir.path() / "dump.json";
        const fs::path steps = write("script.json", R"([{"level": 1}, {"load": "PlayScene"}, {"frames": 2},
            {"dump": ")" + dump.string() + R"("}])");
        Outcome r = run("--assets-dir '" + assets.string() + "' --script '" + steps.string() + "'");
        EXPECT_EQ(r.exit, 0) << c.what << "\n" << r.err.substr(0, 2000);
        json state = json::parse(r.out, nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << c.what << ": " << r.out.substr(0, 500);
        bool found = false;
        for (auto& l : state["log"]) found = found || l["text"].get<std::string>().rfind(c.says, 0) == 0;
        EXPECT_TRUE(found) << c.what << "\n" << state["log"].dump(1).substr(0, 3000);
        std::string dumped;
        ASSERT_TRUE(engine::readFile(dump, dumped)) << c.what;
        EXPECT_FALSE(json::parse(dumped, nullptr, false).is_discarded()) << c.what;
        fs::remove_all(assets);
    }
}
