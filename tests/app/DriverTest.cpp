// The automation driver: steps run in order and failures name the step (the command line itself is
// tried through the executable in CommandLineTest.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "app/ScriptDriver.h"
#include "engine/core/AtomicFile.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "support/TestEngine.h"

using namespace engine;
using nlohmann::json;
using tessaro::app::ScriptDriver;

namespace {

class Counter : public ComponentOf<Counter> {
  public:
    int updates = 0;
    void update() override { ++updates; }
};

class DriverFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        t->scenes().add("HomeScene", 0, [](Engine& e) { e.createObject("Home").addComponent<Counter>(); });
        t->scenes().add("PlayScene", 2, [](Engine& e) {
            auto& board = e.createObject("Board");
            auto& piece = e.createObject("Piece", &board);
            piece.setTag("Coin");
            piece.transform().setPosition({1.5f, -2, 0});
            piece.transform().setEulerAngles({0, 0, 90});
            auto& hidden = e.createObject("Hidden", &board);
            hidden.setActive(false);
            piece.addComponent<SpriteRenderer>().setSprite(
                Sprite::create(Texture::solid(4, 4, Color::white()), "Coin_Gold"));
            auto& body = piece.addComponent<Rigidbody2D>();
            body.setBodyType(RigidbodyType2D::Kinematic);
            body.setVelocity({0.5f, -0.25f});
            auto& popup = e.createObject("Popup");
            popup.addComponent<Canvas>().setSortingLayerName("Hidden");
            auto& title = e.createObject("Title", &popup);
            title.addComponent<Label>().setText("Level 7");
            auto& next = e.createObject("Next", &popup);
            next.addComponent<Button>().setInteractable(false);
        });
        t->exposed().add(
            "SELECTED_LEVEL", [this] { return json(level); },
            [this](const json& v) {
                if (!v.is_number_integer() || v.get<int>() < 1) return false;
                level = v.get<int>();
                return true;
            });
        t->loadSceneNow("HomeScene");
    }
    int run(const std::string& text, std::string& failure) { return driver.run(json::parse(text), failure); }
    testing_support::TestEngine t;
    ScriptDriver driver{*t};
    int level = 0;
};

}  // namespace

TEST_F(DriverFixture, StepsRunInOrderAndTheStateIsReported) {
    std::string failure;
    auto dump = t.dir.path() / "dump.json";
    std::string script = R"([{"prefs": {"Coins": 5, "Selected_Striker": "Striker2", "Volume": 0.5}},
                              {"level": 7}, {"load": "PlayScene"}, {"frames": 10}, {"seconds": 1.5},
                              {"memory": "after the load"}, {"dump": ")" +
                         dump.string() + R"("}])";
    ASSERT_EQ(run(script, failure), 0) << failure;
    json s = driver.state();
    EXPECT_EQ(s["scene"], "PlayScene");
    EXPECT_EQ(s["prefs"]["Coins"], 5);
    EXPECT_EQ(s["prefs"]["Selected_Striker"], "Striker2");
    EXPECT_DOUBLE_EQ(s["prefs"]["Volume"].get<double>(), 0.5);
    EXPECT_EQ(s["values"]["SELECTED_LEVEL"], 7);
    EXPECT_TRUE(s["events"].is_array());
    EXPECT_TRUE(s["log"].is_array());
    // Frames: the load took one frame plus one for the start hooks, then 10, then 90 for 1.5 s.
    EXPECT_EQ(s["frame"], 102);
    EXPECT_NEAR(s["time"].get<double>(), 102 / 60.0, 1e-6);
    EXPECT_EQ(t->prefs().saveCount(), 1) << "the prefs step saves";
    // The memory step's sample: its label, the frame it was taken at, a resident size.
    ASSERT_EQ(s["memory"].size(), 1u);
    EXPECT_EQ(s["memory"][0]["label"], "after the load");
    EXPECT_EQ(s["memory"][0]["frame"], 102);
    EXPECT_GT(s["memory"][0]["residentKiB"].get<long long>(), 1024)
        << "a running engine holds more than 1 MiB";

    std::string text;
    ASSERT_TRUE(readFile(dump, text));
    json d = json::parse(text);
    std::map<std::string, json> byPath;
    for (auto& o : d["objects"]) byPath[o["path"]] = o;
    ASSERT_TRUE(byPath.count("Board/Piece"));
    EXPECT_EQ(byPath["Board/Piece"]["tag"], "Coin");
    // The kinematic piece drifted on its velocity for 100 frames; the dump reports the velocity.
    EXPECT_GT(byPath["Board/Piece"]["position"][0].get<double>(), 1.5 + 0.5 * 1.6);
    EXPECT_LT(byPath["Board/Piece"]["position"][1].get<double>(), -2.0 - 0.25 * 1.6);
    EXPECT_EQ(byPath["Board/Piece"]["velocity"], json::array({0.5, -0.25}));
    // The body's own state, unrounded: the velocity it was given, the position it drifted to.
    const json& body = byPath["Board/Piece"]["body"];
    EXPECT_EQ(body["velocity"], json::array({0.5, -0.25}));
    EXPECT_EQ(body["angularVelocity"], 0.0);
    EXPECT_NEAR(body["position"][0].get<double>(), byPath["Board/Piece"]["position"][0].get<double>(), 1e-4);
    EXPECT_NE(body["position"][0].get<double>(), std::round(body["position"][0].get<double>() * 1e4) / 1e4)
        << "the body's position is the float itself, not rounded to the dump's 4 places";
    EXPECT_NEAR(body["rotation"].get<double>(), 90.0, 1e-4);
    EXPECT_FALSE(byPath["Board"].contains("velocity"));
    EXPECT_EQ(byPath["Board/Piece"]["rotation"], json::array({0.0, 0.0, 90.0}));
    EXPECT_EQ(byPath["Board/Hidden"]["active"], false);
    EXPECT_EQ(byPath["Board/Hidden"]["activeInHierarchy"], false);
    EXPECT_FALSE(byPath.count("Home")) << "the old scene is gone";
    EXPECT_EQ(byPath["Board/Piece"]["sprite"], "Coin_Gold");
    EXPECT_EQ(byPath["Popup/Title"]["text"], "Level 7");
    EXPECT_EQ(byPath["Popup/Title"]["sortingLayer"], "Hidden");
    EXPECT_EQ(byPath["Popup/Next"]["interactable"], false);
    EXPECT_FALSE(byPath["Board/Piece"].contains("text"));
}

TEST_F(DriverFixture, AFailedStepStopsTheScriptAndNamesItsIndex) {
    struct Case {
        const char* script;
        const char* expect;
    };
    for (const Case& c :
         {Case{R"([{"frames": 1}, {"load": "Nowhere"}, {"frames": 1}])", "step 1 (load)"},
          Case{R"([{"level": 0}])", "step 0 (level)"}, Case{R"([{"level": "seven"}])", "step 0 (level)"},
          Case{R"([{"prefs": {"Coins": [1]}}])", "step 0 (prefs)"},
          Case{R"([{"frames": -1}])", "step 0 (frames)"}, Case{R"([{"seconds": "x"}])", "step 0 (seconds)"},
          Case{R"([{"jump": 1}])", "step 0 (jump): unknown step"},
          Case{R"([{"frames": 1, "seconds": 1}])", "step 0: a step is an object with one key"},
          Case{R"([{"dump": ""}])", "step 0 (dump)"},
          Case{R"([{"memory": ""}])", "step 0 (memory): \"memory\" needs a label"},
          Case{R"([{"memory": 3}])", "step 0 (memory): \"memory\" needs a label"}}) {
        std::string failure;
        EXPECT_EQ(run(c.script, failure), 1) << c.script;
        EXPECT_NE(failure.find(c.expect), std::string::npos) << c.script << " -> " << failure;
    }
    std::string failure;
    long long frameBefore = t->time().frameCount;
    run(R"([{"frames": 3}, {"jump": 1}, {"frames": 100}])", failure);
    EXPECT_EQ(t->time().frameCount, frameBefore + 3) << "nothing after the failed step runs";
}

TEST_F(DriverFixture, PrefsStepRefusesValuesOfAnotherKindOrOutOfRange) {
    struct Case {
        const char* prefs;
        const char* failure;  // empty: the step runs
    };
    const Case cases[] = {
        {R"({"Coins": "lots"})",
         "step 0 (prefs): stored setting 'Coins' must be an integer, not the text \"lots\""},
        {R"({"Coins": 1e300})", "step 0 (prefs): stored setting 'Coins' must be an integer, not 1e+300"},
        {R"({"Coins": 2.5})", "step 0 (prefs): stored setting 'Coins' must be an integer, not 2.5"},
        {R"({"Coins": 4294967297})",
         "step 0 (prefs): stored setting 'Coins' is 4294967297, out of the integer range -2147483648 to "
         "2147483647"},
        {R"({"Volume": 1e300})",
         "step 0 (prefs): stored setting 'Volume' is 1e+300, out of the range of a stored number (about "
         "3.4e38)"},
        {R"({"Name": 5})", "step 0 (prefs): stored setting 'Name' must be a text, not 5"},
        {R"({"Fresh": null})",
         "step 0 (prefs): stored setting 'Fresh' must be an integer, a number or a text, not null"},
        {R"({"Fresh": -4294967297})",
         "step 0 (prefs): stored setting 'Fresh' is -4294967297, out of the integer range"},
        {R"({"Declared": 3})", "step 0 (prefs): stored setting 'Declared' must be a text, not 3"},
        {R"({"Volume": 2})", ""},  // a whole number where a number is stored
        {R"({"Coins": -3, "Fresh": 1e30, "Name": "Bo", "Declared": "x"})", ""},
    };
    for (const Case& c : cases) {
        auto& prefs = t->prefs();
        prefs.deleteAll();
        prefs.setInt("Coins", 7);
        prefs.setFloat("Volume", 0.5f);
        prefs.setString("Name", "Ann");
        prefs.declareKind("Declared", engine::Prefs::Kind::Text);
        auto before = prefs.values();
        std::string failure;
        // The first member also holds a good value: a refused step stores none of its values.
        const std::string script = std::string(R"([{"prefs": {"AAA": 1, )") + (c.prefs + 1) + "}]";
        EXPECT_EQ(run(script, failure), *c.failure ? 1 : 0) << c.prefs << " -> " << failure;
        EXPECT_EQ(failure.substr(0, std::strlen(c.failure)), c.failure) << c.prefs;
        if (*c.failure) {
            EXPECT_EQ(prefs.values(), before) << c.prefs;
        }
    }
    EXPECT_EQ(t->prefs().getInt("Coins"), -3);
    EXPECT_FLOAT_EQ(t->prefs().getFloat("Fresh"), 1e30f);
    EXPECT_EQ(t->prefs().getString("Declared"), "x");
}
