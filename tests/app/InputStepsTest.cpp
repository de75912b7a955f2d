// The driver's typing steps on a real text field: "type" puts text into the focused field (and
// fails without one), "key" presses a key by its name; bad arguments name the step. The
// --language flag sets the device language of a run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "app/GameSetup.h"
#include "app/ScriptDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "support/TestEngine.h"

using nlohmann::json;

namespace {

struct StepsFixture : ::testing::Test {
    testing_support::TestEngine t;
    tessaro::app::ScriptDriver driver{*t};
    void SetUp() override {
        tessaro::app::setUpGame(*t, driver, {});
        t->scenes().add("FieldScene", 50, [](engine::Engine& e) {
            auto& canvas = e.createObject("Canvas");
            canvas.addComponent<engine::Canvas>().rectTransform();
            auto& field = e.createObject("Field", &canvas);
            field.addComponent<engine::RectTransform>().placeInParent({100, 800, 880, 300});
            field.addComponent<engine::Image>();
            auto& input = field.addComponent<engine::InputField>();
            input.setMultiLine(true);
            auto& text = e.createObject("Text", &field);
            text.addComponent<engine::RectTransform>().placeInParent({0, 0, 880, 300});
            input.setTextComponent(&text.addComponent<engine::Label>());
        });
        t->loadSceneNow("FieldScene");
    }
    engine::InputField& field() { return *t->find("Canvas/Field")->getComponent<engine::InputField>(); }
    int run(const std::string& script, std::string& failure) {
        return driver.run(json::parse(script), failure);
    }
};

}  // namespace

TEST_F(StepsFixture, TypeAndKeyStepsEditTheFocusedField) {
    std::string failure;
    ASSERT_EQ(run(R"([{"tap": "Canvas/Field"}, {"type": "Grüße \"ok\" & 7"}, {"key": "Return"},
                      {"type": "zwei"}, {"key": "Backspace"}])",
                  failure),
              0)
        << failure;
    EXPECT_EQ(field().text(), "Grüße \"ok\" & 7\nzwe");
    EXPECT_TRUE(field().isFocused());
    ASSERT_EQ(run(R"([{"key": "Escape"}])", failure), 0) << failure;
    EXPECT_FALSE(field().isFocused());
}

TEST_F(StepsFixture, TypingNeedsAFocusedFieldAndKeysNeedAName) {
    struct Case {
        const char* script;
        const char* expect;
    } cases[] = {
        {R"([{"type": "hello"}])", "step 0 (type): no text field has the keyboard focus"},
        {R"([{"tap": "Canvas/Field"}, {"type": ""}])", "step 1 (type)"},
        {R"([{"type": 5}])", "step 0 (type)"},
        {R"([{"key": "NoSuchKey"}])", "step 0 (key): \"key\" needs a key name such as"},
        {R"([{"key": 13}])", "step 0 (key)"},
    };
    for (const auto& c : cases) {
        std::string failure;
        EXPECT_EQ(run(c.script, failure), 1) << c.script;
        EXPECT_NE(failure.find(c.expect), std::string::npos) << c.script << " -> " << failure;
        run(R"([{"key": "Escape"}])", failure);
    }
    EXPECT_EQ(field().text(), "");
}

namespace {
struct ProgramRun {
    int exit = -1;
    std::string out;
};
ProgramRun runTessaro(const std::string& args) {
    const std::string cmd = std::string(TESSARO_BINARY_DIR) + "/app/tessaro " + args + " 2>/dev/null";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
}  // namespace

TEST(LanguageFlag, SetsTheDeviceLanguageOfTheRunInAnyCase) {
    testing_support::TempDir dir;
    const auto script = dir.path() / "steps.json";
    std::ofstream(script) << R"([{"frames": 2}])";
    const std::string base = "--headless --data-dir " + dir.path().string() +
                             " --scene PluginSampleScene --script " + script.string() + " ";
    struct Case {
        const char* flag;
        const char* language;
    } cases[] = {{"--language French", "French"}, {"--language german", "German"}, {"", nullptr}};
    for (const auto& c : cases) {
        const ProgramRun r = runTessaro(base + c.flag);
        ASSERT_EQ(r.exit, 0) << c.flag;
        const json state = json::parse(r.out);
        bool found = false;
        for (const auto& line : state["log"]) {
            const std::string text = line["text"];
            if (text.rfind("PluginSample: Plugin: ready", 0) != 0) continue;
            found = true;
            if (c.language) {
                EXPECT_NE(text.find(std::string("device language ") + c.language), std::string::npos) << text;
            }
        }
        EXPECT_TRUE(found) << c.flag;
    }
    EXPECT_EQ(runTessaro(base + "--language Klingon").exit, 2);
    EXPECT_EQ(runTessaro(base + "--language").exit, 2);
}
