// The tessaro executable's command line and automation scripts, run for real: each case gives the
// arguments (and a script), and checks the exit code and the one line the program prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "engine/core/AtomicFile.h"
#include "engine/core/RandomId.h"
#include "engine/render/Texture.h"
#include "support/TestEngine.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Outcome {
    int exit = -1;  // -1: killed after the time limit, or did not start
    std::string out, err;
};

/// Runs build/app/tessaro with `args` (no shell), `unset` removed from the environment; the
/// program is killed when it has not ended after `limitSeconds`.
Outcome tessaro(const std::vector<std::string>& args, const fs::path& dir,
                const std::vector<std::string>& unset = {}, int limitSeconds = 60) {
    const std::string bin = std::string(TESSARO_BINARY_DIR) + "/app/tessaro";
    const fs::path outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> argStore = {bin};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        bool drop = false;
        for (const auto& name : unset)
            if (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=') drop = true;
        if (!drop) envp.push_back(*e);
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    Outcome r;
    const int spawned = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return r;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status)) r.exit = WEXITSTATUS(status);
    engine::readFile(outFile, r.out);
    engine::readFile(errFile, r.err);
    return r;
}

/// The lines of the program's own messages ("tessaro: ..."), without the engine's log lines.
std::vector<std::string> ownLines(const std::string& err) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < err.size()) {
        size_t end = err.find('\n', at);
        if (end == std::string::npos) end = err.size();
        std::string line = err.substr(at, end - at);
        if (line.rfind("tessaro: ", 0) == 0) out.push_back(line);
        at = end + 1;
    }
    return out;
}

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

struct Case {
    const char* name;
    std::vector<std::string> args;  // "DIR" stands for the case's folder, "SCRIPT" for its script
    const char* script;             // written to DIR/script.json when given
    int exit;
    const char* line;  // the program's one message line (stderr), or "" for none
    const char* out;   // a text stdout must hold, or ""
    std::vector<std::string> unset = {};
};

const Case kCases[] = {
    {"Version", {"--version"}, nullptr, 0, "", "Tessaro 1.0.0\n"},
    {"Help", {"--help"}, nullptr, 0, "", "--version"},
    {"UnknownFlag",
     {"--no-such-flag"},
     nullptr,
     2,
     "tessaro: The following argument was not expected: --no-such-flag",
     ""},
    {"LevelPastTheLast",
     {"--headless", "--frames", "1", "--level", "61"},
     nullptr,
     2,
     "tessaro: --level: there is no level 61; the levels are 1 to 60",
     ""},
    {"LevelFarPastTheLast",
     {"--headless", "--frames", "1", "--level", "999"},
     nullptr,
     2,
     "tessaro: --level: there is no level 999; the levels are 1 to 60",
     ""},
    {"LevelZero",
     {"--headless", "--frames", "1", "--level", "0"},
     nullptr,
     2,
     "tessaro: --level: there is no level 0; the levels are 1 to 60",
     ""},
    {"LevelNegative",
     {"--headless", "--frames", "1", "--level=-5"},
     nullptr,
     2,
     "tessaro: --level: there is no level -5; the levels are 1 to 60",
     ""},
    {"LevelPast32Bits",
     {"--headless", "--frames", "1", "--level", "4294967297"},
     nullptr,
     2,
     "tessaro: --level: there is no level 4294967297; the levels are 1 to 60",
     ""},
    {"LevelNotANumber",
     {"--headless", "--level", "abc"},
     nullptr,
     2,
     "tessaro: --level needs a level number, not 'abc'",
     ""},
    {"LastLevel", {"--headless", "--frames", "1", "--level", "60"}, nullptr, 0, "", ""},
    {"SceneEmpty",
     {"--headless", "--frames", "1", "--scene", ""},
     nullptr,
     2,
     "tessaro: --scene needs a scene name; the scenes are ",
     ""},
    {"SceneUnknown",
     {"--headless", "--frames", "1", "--scene", "NoSuchScene"},
     nullptr,
     2,
     "tessaro: --scene: unknown scene 'NoSuchScene'; the scenes are ",
     ""},
    {"FramesNotANumber", {"--headless", "--frames", "abc"}, nullptr, 2, "tessaro: ", ""},
    {"SizeWithoutX",
     {"--headless", "--size", "12"},
     nullptr,
     2,
     "tessaro: --size: expected WxH, for example 540x960, not '12'",
     ""},
    {"SizeWithoutHeight",
     {"--headless", "--size", "100x"},
     nullptr,
     2,
     "tessaro: --size: expected WxH, for example 540x960, not '100x'",
     ""},
    {"SizeTooSmall",
     {"--headless", "--size", "12x12"},
     nullptr,
     2,
     "tessaro: --size: the window must be at least 100x100",
     ""},
    {"ScreenshotNotPng",
     {"--headless", "--screenshot", "DIR/out.jpg"},
     nullptr,
     2,
     "tessaro: --screenshot: the file name must end in .png",
     ""},
    {"SettingsMissing",
     {"--headless", "--settings", "/nonexistent/settings.json"},
     nullptr,
     2,
     "tessaro: --settings: File does not exist",
     ""},
    {"ScriptMissing",
     {"--headless", "--script", "DIR/missing.json"},
     nullptr,
     2,
     "tessaro: cannot read script ",
     ""},
    {"ScriptNotJson", {"--headless", "--script", "SCRIPT"}, R"([{"frames": 1})", 2, "tessaro: script ", ""},
    {"ScriptNotArray", {"--headless", "--script", "SCRIPT"}, R"({"frames": 1})", 2, "tessaro: script ", ""},
    {"ScriptAndEditor",
     {"--headless", "--edit", "3", "--script", "SCRIPT"},
     "[]",
     2,
     "tessaro: --script and --edit cannot be used together",
     ""},
    {"SceneAndEditor",
     {"--headless", "--edit", "3", "--scene", "PlayScene"},
     nullptr,
     2,
     "tessaro: --scene and --edit cannot be used together (the editor has its own scene)",
     ""},
    // Without a display, the game and the editor say so at once instead of running unseen.
    {"GameWithoutDisplay",
     {"--frames", "5"},
     nullptr,
     2,
     "tessaro: no display to show the game window on (use --headless to run without a display)",
     "",
     kNoDisplay},
    {"EditorWithoutDisplay",
     {"--edit", "3"},
     nullptr,
     2,
     "tessaro: no display to show the game window on (use --headless to run without a display)",
     "",
     kNoDisplay},
    // Script steps: a refused level fails its step (exit 1) with the reason and stores nothing.
    {"StepLevelZero",
     {"--headless", "--script", "SCRIPT"},
     R"([{"level": 0}, {"load": "PlayScene"}])",
     1,
     "tessaro: step 0 (level): there is no level 0; the levels are 1 to 60",
     ""},
    {"StepLevelNegative",
     {"--headless", "--script", "SCRIPT"},
     R"([{"level": -5}, {"load": "PlayScene"}])",
     1,
     "tessaro: step 0 (level): there is no level -5; the levels are 1 to 60",
     ""},
    {"StepLevelMax32",
     {"--headless", "--script", "SCRIPT"},
     R"([{"level": 2147483647}, {"load": "PlayScene"}])",
     1,
     "tessaro: step 0 (level): there is no level 2147483647; the levels are 1 to 60",
     ""},
    {"StepLevelPastTheLast",
     {"--headless", "--script", "SCRIPT"},
     R"([{"frames": 1}, {"level": 61}])",
     1,
     "tessaro: step 1 (level): there is no level 61; the levels are 1 to 60",
     ""},
    {"StepLevelText",
     {"--headless", "--script", "SCRIPT"},
     R"([{"level": "7"}])",
     1,
     "tessaro: step 0 (level): \"level\" needs an integer",
     ""},
    {"StepLoadUnknown",
     {"--headless", "--script", "SCRIPT"},
     R"([{"load": "Nowhere"}])",
     1,
     "tessaro: step 0 (load): unknown scene 'Nowhere'; the scenes are ",
     ""},
    {"StepLevelInRange",
     {"--headless", "--script", "SCRIPT"},
     R"([{"level": 60}, {"load": "PlayScene"}])",
     0,
     "",
     "\"LastLevel\":60"},
};

class CommandLine : public ::testing::TestWithParam<Case> {};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace

TEST_P(CommandLine, ExitCodeAndMessage) {
    const Case& c = GetParam();
    testing_support::TempDir dir;
    std::vector<std::string> args = {"--data-dir", (dir.path() / "data").string()};
    for (std::string a : c.args) {
        if (a == "SCRIPT") a = (dir.path() / "script.json").string();
        if (a.rfind("DIR/", 0) == 0) a = (dir.path() / a.substr(4)).string();
        args.push_back(a);
    }
    if (c.script) {
        ASSERT_TRUE(engine::writeFileAtomically(dir.path() / "script.json", c.script));
    }
    Outcome r = tessaro(args, dir.path(), c.unset);
    EXPECT_EQ(r.exit, c.exit) << r.err;
    const auto lines = ownLines(r.err);
    if (*c.line) {
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
        EXPECT_LE(lines[0].size(), 200u) << "one short line";
    } else {
        EXPECT_TRUE(lines.empty()) << r.err;
    }
    if (*c.out) {
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
    // Nothing refused is remembered: a refused level never becomes the stored "LastLevel".
    std::string prefs;
    engine::readFile(dir.path() / "data" / "prefs.json", prefs);
    for (const char* stored : {"999", "61", "2147483647", "-5", "4294967297"})
        EXPECT_EQ(prefs.find(std::string("\"LastLevel\": ") + stored), std::string::npos) << prefs;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A stored "LastLevel" that names no level (written by hand or by an older build) opens level 1.
TEST(CommandLineRuns, StoredLastLevelOutsideTheGameOpensLevelOne) {
    testing_support::TempDir dir;
    const std::string data = (dir.path() / "data").string();
    ASSERT_TRUE(engine::writeFileAtomically(dir.path() / "store.json", R"([{"prefs": {"LastLevel": 999}}])"));
    ASSERT_TRUE(engine::writeFileAtomically(dir.path() / "run.json", R"([{"frames": 2}])"));
    Outcome stored = tessaro(
        {"--headless", "--data-dir", data, "--script", (dir.path() / "store.json").string()}, dir.path());
    ASSERT_EQ(stored.exit, 0) << stored.err;
    // Straight to the board, as the home screen's Play would go.
    Outcome next = tessaro({"--headless", "--data-dir", data, "--scene", "PlayScene", "--script",
                            (dir.path() / "run.json").string()},
                           dir.path());
    ASSERT_EQ(next.exit, 0) << next.err;
    json state = json::parse(next.out, nullptr, false);
    ASSERT_FALSE(state.is_discarded()) << next.out;
    EXPECT_EQ(state["values"]["SELECTED_LEVEL"], 1);
    EXPECT_EQ(state["prefs"]["LastLevel"], 1) << "the board that opened stores its own level";
}

// What a first run leaves in its data folder once it has ended: the settings' defaults and the
// analytics install id, both handed to the writer thread and on the disk by the end; a second run
// keeps the id.
TEST(CommandLineRuns, AFirstRunLeavesItsSettingsAndInstallIdOnTheDisk) {
    testing_support::TempDir dir;
    const fs::path data = dir.path() / "data";
    std::string firstId;
    for (int run = 0; run < 2; ++run) {
        Outcome r = tessaro({"--headless", "--data-dir", data.string(), "--frames", "1"}, dir.path());
        ASSERT_EQ(r.exit, 0) << r.err;
        std::string text, id;
        ASSERT_TRUE(engine::readFile(data / "prefs.json", text));
        EXPECT_EQ(json::parse(text, nullptr, false),
                  json::parse(R"({"LastLevel": 1, "MusicPref": "On", "SfxPref": "On"})"))
            << text;
        ASSERT_TRUE(engine::readFile(data / "analytics" / "install-id", id));
        id = id.substr(0, id.find('\n'));
        EXPECT_TRUE(engine::isUuidText(id)) << id;
        if (run == 0) firstId = id;
        EXPECT_EQ(id, firstId) << "the second run keeps the id";
    }
}

// --level N alone opens level N on the board; with --scene the named scene opens on that level.
TEST(CommandLineRuns, LevelOpensTheBoardOnThatLevel) {
    struct LevelCase {
        std::vector<std::string> args;
        const char* scene;
    };
    const LevelCase cases[] = {
        {{"--level", "4"}, "PlayScene"},
        {{"--level", "12", "--scene", "LevelScene"}, "LevelScene"},
    };
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        ASSERT_TRUE(engine::writeFileAtomically(dir.path() / "run.json", R"([{"frames": 2}])"));
        std::vector<std::string> args = {"--headless", "--data-dir", (dir.path() / "data").string(),
                                         "--script", (dir.path() / "run.json").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = tessaro(args, dir.path());
        ASSERT_EQ(r.exit, 0) << r.err;
        json state = json::parse(r.out, nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << r.out;
        EXPECT_EQ(state["scene"], c.scene) << c.args[1];
        EXPECT_EQ(state["values"]["SELECTED_LEVEL"], std::stoi(c.args[1]));
    }
}

// The terminal shows warnings and errors; the log file keeps every line; --verbose shows them all.
TEST(CommandLineRuns, TheTerminalShowsWarningsUnlessVerboseAndTheLogFileKeepsEveryLine) {
    for (bool verbose : {false, true}) {
        testing_support::TempDir dir;
        std::vector<std::string> args = {"--headless", "--data-dir", (dir.path() / "data").string(),
                                         "--frames", "3"};
        if (verbose) args.push_back("--verbose");
        Outcome r = tessaro(args, dir.path());
        ASSERT_EQ(r.exit, 0) << r.err;
        std::string log;
        ASSERT_TRUE(engine::readFile(dir.path() / "data" / "tessaro.log", log));
        ASSERT_NE(log.find("[info] "), std::string::npos) << "the file keeps the info lines";
        EXPECT_EQ(r.err.find("[info] ") != std::string::npos, verbose) << r.err.substr(0, 2000);
    }
}

// The editor runs headless for a given number of frames and saves its picture.
TEST(CommandLineRuns, EditorRunsHeadlessAndSavesAScreenshot) {
    testing_support::TempDir dir;
    const fs::path shot = dir.path() / "editor.png";
    Outcome r = tessaro({"--headless", "--data-dir", (dir.path() / "data").string(), "--edit", "3",
                         "--frames", "3", "--screenshot", shot.string()},
                        dir.path());
    ASSERT_EQ(r.exit, 0) << r.err;
    std::string log;
    ASSERT_TRUE(engine::readFile(dir.path() / "data" / "tessaro.log", log));
    EXPECT_NE(log.find("Level editor: Editing Level3"), std::string::npos) << log;
    std::string error;
    auto picture = engine::Texture::fromFile(shot, &error);
    ASSERT_NE(picture, nullptr) << error;
    ASSERT_EQ(picture->width(), 1080);
    ASSERT_EQ(picture->height(), 1920);
    // The status line is light text at the top left; the board's walls are light tiles below it.
    auto brightIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) {
                SDL_Color p = picture->getPixel(x, y).toSdl();
                n += p.r > 180 && p.g > 180 && p.b > 180;
            }
        return n;
    };
    EXPECT_GT(brightIn(20, 20, 600, 110), 50) << "the editor's status line";
    EXPECT_GT(brightIn(0, 200, 1080, 1800), 1000) << "the level's tiles";
}
