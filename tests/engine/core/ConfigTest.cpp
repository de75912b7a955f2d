// The configuration layers: a later file or variable may change a value but not its kind, damaged
// files are refused with the place of the damage, and numbers are read only when they convert.
#include "engine/core/Config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "engine/core/JsonSafe.h"
#include "engine/core/Log.h"
#include "support/TestEngine.h"

using engine::Config;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as given, which the byte positions expected below depend on. The
// stream is a temporary, closed at the end of its statement, so the file is complete when its path
// is returned.
fs::path write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// One key for each kind a setting can have. 60.0 is written with a fraction to make it a number of
// the floating kind, while 5 makes its key a whole number.
const char* kBase =
    R"({"web_timeout": 60.0, "web_max_redirects": 5, "web_verify_tls": true, "network": "auto",
                        "analytics_api_key": "abc", "probe_sites": ["a"], "system_language": null})";

// Starts each test from the base layer, with the log captured. The log is declared before the
// config, which holds its address, so it is built first and destroyed last.
struct Layers : ::testing::Test {
    testing_support::TempDir dir;
    engine::Log log;
    Config config{&log};
    void SetUp() override {
        log.setEcho(false);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a config
        // without its base layer.
        ASSERT_TRUE(config.mergeFile(write(dir.path() / "base.json", kBase), false));
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (auto& l : log.lines()) out.push_back(l.text);
        return out;
    }
};

}  // namespace

TEST_F(Layers, ALaterFileChangesValuesButNotTheirKind) {
    fs::path over = write(dir.path() / "over.json", R"({"web_timeout": "soon", "web_max_redirects": 2.5,
        "web_verify_tls": "yes", "network": 3, "analytics_api_key": 7, "probe_sites": {},
        "system_language": "French", "new_key": [1]})");
    // Refusal works key by key: the merge succeeds although six of its values are turned down, and
    // the two acceptable ones still take effect.
    ASSERT_TRUE(config.mergeFile(over, false));
    const std::string in = " in " + over.string() + " must be ";
    // The messages come in alphabetical order of the keys, not in the order of the file, where
    // "web_timeout" stands first. For the secret key both the offered and the kept value are
    // masked.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "Setting \"analytics_api_key\"" + in + "a text, not ***; keeping ***",
                           "Setting \"network\"" + in + "a text, not 3; keeping the text \"auto\"",
                           "Setting \"probe_sites\"" + in + "a list, not {}; keeping [\"a\"]",
                           "Setting \"web_max_redirects\"" + in + "a whole number, not 2.5; keeping 5",
                           "Setting \"web_timeout\"" + in + "a number, not the text \"soon\"; keeping 60.0",
                           "Setting \"web_verify_tls\"" + in +
                               "a switch (true or false), not the text \"yes\"; keeping true",
                       }));
    EXPECT_EQ(config.getDouble("web_timeout"), 60);
    EXPECT_EQ(config.getInt("web_max_redirects"), 5);
    EXPECT_TRUE(config.getBool("web_verify_tls"));
    EXPECT_EQ(config.getString("network"), "auto");
    EXPECT_EQ(config.getString("analytics_api_key"), "abc");
    EXPECT_EQ(config.getString("system_language"), "French") << "a null default takes any kind";
    // getString on a value that is not a text gives its JSON form, here "[1]".
    EXPECT_EQ(config.getString("new_key"), "[1]") << "a key of no earlier layer takes any kind";

    // Right kinds are taken; a whole number serves where a number is needed.
    ASSERT_TRUE(config.mergeFile(
        write(dir.path() / "good.json", R"({"web_timeout": 5, "web_max_redirects": 0})"), false));
    EXPECT_EQ(config.getDouble("web_timeout"), 5);
    EXPECT_EQ(config.getInt("web_max_redirects"), 0);
}

// A variable is always text, so the kind of the value already stored under its key decides how it
// is read: as a number, a switch, a JSON list or the text itself.
TEST_F(Layers, VariablesAreReadAsTheKindOfTheirKey) {
    struct Case {
        const char* variable;
        const char* value;
        const char* key;
        // For a refused variable this is the value from the base file, since refusal leaves the
        // setting alone.
        json expected;  // the value afterwards
        bool refused;
    };
    // The twenty nines exceed even an unsigned 64-bit number, whose largest value is
    // 18446744073709551615, and 1e999 exceeds a double. "flase" is refused rather than read as
    // false, which would switch TLS checks off through a typing error. A bare b is not a JSON
    // list, but ["b"] is.
    const Case cases[] = {
        {"TESSARO_WEB_MAX_REDIRECTS", "7", "web_max_redirects", 7, false},
        {"TESSARO_WEB_MAX_REDIRECTS", "lots", "web_max_redirects", 5, true},
        {"TESSARO_WEB_MAX_REDIRECTS", "99999999999999999999", "web_max_redirects", 5, true},
        {"TESSARO_WEB_TIMEOUT", "2.5", "web_timeout", 2.5, false},
        {"TESSARO_WEB_TIMEOUT", "nan", "web_timeout", 60.0, true},
        {"TESSARO_WEB_TIMEOUT", "1e999", "web_timeout", 60.0, true},
        {"TESSARO_WEB_VERIFY_TLS", "off", "web_verify_tls", false, false},
        {"TESSARO_WEB_VERIFY_TLS", "flase", "web_verify_tls", true, true},
        {"TESSARO_PROBE_SITES", "[\"b\"]", "probe_sites", json::array({"b"}), false},
        {"TESSARO_PROBE_SITES", "b", "probe_sites", json::array({"a"}), true},
        {"TESSARO_ANALYTICS_API_KEY", "xyz", "analytics_api_key", "xyz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        // A new config for each case keeps an accepted value from becoming the next case's
        // starting point.
        Config fresh(&log);
        log.clear();
        ASSERT_TRUE(fresh.mergeFile(dir.path() / "base.json", false));
        ::setenv(c.variable, c.value, 1);
        // The environment is read during this call, so the variable is set just before it and
        // removed right after, out of reach of the next case.
        fresh.mergeEnvironment();
        ::unsetenv(c.variable);
        // For the secret key this can prove just the masking, because redacted() hides the value
        // itself.
        EXPECT_EQ(fresh.redacted()[c.key], Config::isSecret(c.key) ? json("***") : c.expected);
        EXPECT_EQ(log.contains(std::string("Setting \"") + c.key + "\" in " + c.variable + " must be"),
                  c.refused);
    }
    // The log is cleared at the start of each case, so this looks at the messages of the last one.
    // The case with the secret must therefore stay at the end of the table.
    EXPECT_FALSE(log.contains("xyz")) << "a secret is never shown";
}

TEST_F(Layers, DamagedFilesAreRefusedSayingWhere) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // after "settings file <path> "
    };
    // Positions count bytes from 1, and a text that ends too soon is reported one past its end:
    // the first case has 26 bytes and names byte 27. In the deep case the object is level 1 and
    // its brackets start at byte 6, so the sixteenth bracket, at byte 21, opens level 17. The
    // wrapping around the long text adds 8 bytes, hence kMaxFileBytes + 8.
    const Case cases[] = {
        {"cut short", R"({"web_timeout": 5, "web_ma)",
         "is not valid JSON at byte 27 (line 1, column 27): syntax error while parsing object key - invalid "
         "string: missing closing quote; last read: '\"web_ma'"},
        {"cut short on line 2", "{\"web_timeout\": 5,\n \"web_max_redirects\":",
         "is not valid JSON at byte 41 (line 2, column 22): syntax error while parsing value - unexpected "
         "end of "
         "input; expected '[', '{', or a literal"},
        {"not an object", "[1, 2]", "holds a JSON array, not an object"},
        {"nested 100000 deep", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "is nested deeper than 16 levels (at byte 21, line 1, column 21)"},
        {"too large", "{\"a\":\"" + std::string(Config::kMaxFileBytes, 'x') + "\"}",
         "is " + std::to_string(Config::kMaxFileBytes + 8) + " bytes, more than the limit of " +
             std::to_string(Config::kMaxFileBytes) + " bytes"},
        {"invalid UTF-8", "{\"network\": \"o\xFFn\"}", "is not valid JSON at byte 15 (line 1, column 15)"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, as opening it for output truncates it.
        fs::path file = write(dir.path() / "damaged.json", c.text);
        std::string error;
        EXPECT_FALSE(config.mergeFile(file, false, &error)) << c.what;
        const std::string expected = "settings file " + file.string() + " " + c.error;
        // Compared as a prefix, so a case may stop before the parser's own wording, as the one
        // with invalid UTF-8 does.
        EXPECT_EQ(error.substr(0, expected.size()), expected) << c.what;
        EXPECT_TRUE(engine::JsonSafe::IsValidUtf8(error)) << c.what;
    }
    std::string error;
    EXPECT_FALSE(config.mergeFile(dir.path() / "none.json", false, &error));
    EXPECT_EQ(error, "settings file " + (dir.path() / "none.json").string() + " does not exist");
    // The second argument makes a file optional: with true, its absence counts as success.
    EXPECT_TRUE(config.mergeFile(dir.path() / "none.json", true, &error));
}

TEST(Config, NumbersConvertOnlyWhenTheyFit) {
    struct Case {
        json value;
        long long asInt;  // with the default -1
        double asDouble;  // with the default -1
    };
    // 2^63 is one more than the largest long long, while -2^63 is exactly the smallest, so one
    // converts and the other does not. 2.5 is not truncated to 2. Text converts when it holds a
    // number that fits, and true does not count as 1.
    const Case cases[] = {
        {7, 7, 7},
        {1e300, -1, 1e300},
        {-1e300, -1, -1e300},
        {2.5, -1, 2.5},
        {9.2233720368547758e18, -1, 9.2233720368547758e18},  // 2^63: one past the range
        {-9.2233720368547758e18, INT64_MIN, -9.2233720368547758e18},
        {18446744073709551615ull, -1, 18446744073709551615.0},
        {"12", 12, 12},
        {"1e999", -1, -1},
        {"soon", -1, -1},
        {true, -1, -1},
    };
    for (const Case& c : cases) {
        Config config;
        config.set("n", c.value);
        EXPECT_EQ(config.getInt("n", -1), c.asInt) << c.value;
        EXPECT_EQ(config.getDouble("n", -1), c.asDouble) << c.value;
        // A value outside the range gives the default and is not clamped: INT64_MIN becomes -1,
        // not 0. The default itself need not lie in the range.
        EXPECT_EQ(config.getInt("n", -1, 0, 100), c.asInt >= 0 && c.asInt <= 100 ? c.asInt : -1) << c.value;
    }
}
