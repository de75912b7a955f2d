// Scenes as data: descriptions checked with the place of each problem, and a scene bundle's scene
// registered, built into real objects, drawn, and its buttons working.
#include <gtest/gtest.h>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/SceneDescription.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "support/BundleFixtures.h"
#include "support/TestEngine.h"

using namespace engine;
using namespace bundle_test;
using nlohmann::json;

namespace {

// A camera over a green sprite from the bundle, and a canvas with a blue panel holding a label and
// two buttons: one loads a scene, one switches the (inactive) pop-up on.
const char* kScene = R"({
  "name": "BundleTestScene",
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
     "camera": {"orthographicSize": 9.6, "background": "#000000"}},
    {"name": "Board", "transform": {"position": [-3, 6, 0], "rotation": 0, "scale": [2, 2, 1]},
     "sprite": {"picture": {"asset": "Green"}, "sortingOrder": 2}},
    {"name": "Canvas", "canvas": {"sortingOrder": 1}, "children": [
      {"name": "Panel", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                          "anchoredPosition": [0, 100], "sizeDelta": [-200, 400]},
       "image": {"color": "#0000FFFF"}, "children": [
         {"name": "Title", "rectTransform": {"sizeDelta": [800, 120], "anchoredPosition": [0, 100]},
          "label": {"text": "From a bundle", "fontSize": 64, "style": "Bold", "color": [1, 1, 0]}},
         {"name": "Go", "tag": "GoButton", "rectTransform": {"sizeDelta": [300, 100], "anchoredPosition": [-200, -100]},
          "image": {"color": "#FF0000"}, "button": {"loadScene": "Elsewhere"},
          "children": [{"name": "Text", "label": {"text": "Go"}}]},
         {"name": "Show", "rectTransform": {"sizeDelta": [300, 100], "anchoredPosition": [200, -100]},
          "image": {"color": "#00FF00"}, "button": {"toggle": "Canvas/PopUp"}}]},
      {"name": "PopUp", "active": false, "rectTransform": {"sizeDelta": [400, 400]}, "image": {"color": "#FFFFFF"}}
    ]}
  ]
})";

std::string sceneBundle(const std::string& sceneJson = kScene) {
    return zipOf({{"manifest.json",
                   manifest("scenes-demo", "scenes",
                            json::array({{{"name", "Green"}, {"type", "texture"}, {"path", "green.png"}}}),
                            json::array({"scenes/test.json"}))},
                  {"green.png", pngOf(100, 100, Color::green())},
                  {"scenes/test.json", sceneJson}});
}

Color pixel(Renderer& r, float x, float y) {
    return r.offscreenPixel(static_cast<int>(x), kLogicalHeight - 1 - static_cast<int>(y));
}

}  // namespace

TEST(SceneDescription, RefusesMistakesWithTheirPlace) {
    struct Case {
        std::string json;
        const char* reason;
    };
    auto one = [](const std::string& object) { return R"({"name": "S", "objects": [)" + object + "]}"; };
    // 34 generations: within the JSON reader's depth, past the description's own limit of 32.
    std::string deep = R"({"name": "d"})";
    for (int i = 0; i < 33; ++i) deep = R"({"name": "d", "children": [)" + deep + "]}";
    std::string deeper = deep;  // 200 generations: refused by the JSON reader before anything is built
    for (int i = 33; i < 199; ++i) deeper = R"({"name": "d", "children": [)" + deeper + "]}";
    const std::vector<Case> cases = {
        {"[]", "must be an object"},
        {R"({"objects": []})", "needs a \"name\""},
        {R"({"name": "S", "objects": {}})", "\"objects\" must be an array"},
        {R"({"name": "S", "camera": {}})", "unknown key \"camera\""},
        {one(R"({"tag": "x"})"), "objects[0]: an object needs a \"name\""},
        {one(R"({"name": "A", "sprite": {}})"), "objects[0].sprite: a sprite needs a \"picture\""},
        {one(R"({"name": "A", "sprite": {"picture": {"asset": "a", "resource": "b"}}})"),
         "objects[0].sprite.picture: names either an \"asset\""},
        {one(R"({"name": "A", "transform": {"position": [1, 2]}})"),
         "\"position\" must be an array of 3 numbers"},
        {one(R"({"name": "A", "transform": {"scale": [1, "2", 3]}})"),
         "\"scale\" must be an array of 3 numbers"},
        {one(R"({"name": "A", "active": "yes"})"), "\"active\" must be true or false"},
        {one(R"({"name": "A", "image": {"color": "#12345"}})"), "objects[0].image: \"color\" must be"},
        {one(R"({"name": "A", "image": {"color": [1, 2, 0]}})"), "\"color\" must be"},
        {one(R"({"name": "A", "image": {"type": "tiled"}})"), "\"type\" must be \"simple\" or \"sliced\""},
        {one(R"({"name": "A", "label": {"fontSize": 0}})"),
         "\"fontSize\" must be a whole number from 1 to 1000"},
        {one(R"({"name": "A", "label": {"alignment": "Centre"}})"), "\"alignment\" must be one of"},
        {one(R"({"name": "A", "label": {"style": "Heavy"}})"), "\"style\" must be"},
        {one(R"({"name": "A", "canvas": {"sortingLayer": "Top"}})"), "\"sortingLayer\" must be"},
        {one(R"({"name": "A", "camera": {"orthographicSize": -1}})"),
         "\"orthographicSize\" must be a number"},
        {one(R"({"name": "A", "button": {"loadScene": ""}})"), "\"loadScene\" must be a non-empty text"},
        {one(R"({"name": "A", "children": [{"name": "B", "label": {"txt": "x"}}]})"),
         "objects[0].children[0].label: unknown key \"txt\""},
        {R"({"name": "S", "objects": [)" + deep + "]}", "children nest deeper than 32"},
        {R"({"name": "S", "objects": [)" + deeper + "]}", "the description is nested deeper than 72 levels"},
        {one(R"({"name": "A", "image": {"picture": {"resource": "../../../etc/hosts"}}})"),
         "objects[0].image.picture: \"resource\" must be a plain path inside the built-in assets"},
        {one(R"({"name": "A", "sprite": {"picture": {"resource": "/etc/hosts"}}})"),
         "\"resource\" must be a plain path inside the built-in assets, not '/etc/hosts'"},
        {one(R"({"name": "A", "label": {"font": "Fonts/../../x.ttf"}})"),
         "objects[0].label: \"font\" must be a plain path inside the built-in assets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string why;
        EXPECT_FALSE(SceneDescription::parse(c.json, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    std::string why;
    auto good = SceneDescription::parse(kScene, &why);
    ASSERT_TRUE(good) << why;
    EXPECT_EQ(good->name, "BundleTestScene");
    EXPECT_EQ(good->objectCount(), 9);
    EXPECT_EQ(good->assetsUsed(), std::vector<std::string>{"Green"});
}

TEST(DataScene, SceneBundleBuildsDrawsAndReacts) {
    testing_support::TestEngine t;
    Engine& e = *t;
    e.scenes().add("Elsewhere", -1, [](Engine& en) { en.createObject("Arrived"); });
    std::string why;
    auto bundle = AssetBundle::openBytes(sceneBundle(), ArchiveLimits{}, &why);
    ASSERT_TRUE(bundle) << why;
    ASSERT_TRUE(bundle->isSceneBundle());
    EXPECT_EQ(bundle->sceneName("scenes/test.json"), "BundleTestScene");
    EXPECT_EQ(bundle->registerScenes(e), 1);
    const SceneInfo* info = e.scenes().find("BundleTestScene");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->source, "scenes-demo");
    ASSERT_TRUE(e.loadSceneNow("BundleTestScene"));
    EXPECT_EQ(e.activeSceneName(), "BundleTestScene");

    GameObject* board = e.find("Board");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->transform().localScale(), (Vec3{2, 2, 1}));
    auto* sprite = board->getComponent<SpriteRenderer>();
    ASSERT_TRUE(sprite && sprite->sprite());
    EXPECT_EQ(sprite->sortingOrder(), 2);
    EXPECT_EQ(sprite->sprite()->texture->getPixel(50, 50), Color::green());
    auto* title = e.find("Canvas/Panel/Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getComponent<Label>()->text(), "From a bundle");
    EXPECT_EQ(title->getComponent<Label>()->fontStyle(), Label::Style::Bold);
    EXPECT_EQ(e.findWithTag("GoButton"), e.find("Canvas/Panel/Go"));
    EXPECT_FALSE(e.find("Canvas/PopUp"));  // inactive
    ASSERT_TRUE(e.findIncludingInactive("Canvas/PopUp"));

    // Drawn: the sprite (2 units of 100 px at scale 2, centred 300 px left of and 600 px above the
    // centre), the blue panel along the bottom, the red button on it.
    e.frame();
    auto& r = e.require<Renderer>();
    ASSERT_TRUE(r.renderOffscreen());
    EXPECT_EQ(pixel(r, 540 - 300, 960 + 600), Color::green());
    EXPECT_EQ(pixel(r, 150, 150), Color::blue());
    EXPECT_EQ(pixel(r, 340, 200), Color::red());
    EXPECT_EQ(pixel(r, 740, 200), Color::green());
    EXPECT_EQ(pixel(r, 540, 960), Color::black());  // the camera's background

    // The switch button shows the pop-up; the other loads the next scene.
    auto& input = e.require<Input>();
    std::string error;
    ASSERT_TRUE(input.tapObject("Canvas/Panel/Show", error)) << error;
    e.runFrames(5);
    EXPECT_TRUE(e.find("Canvas/PopUp"));
    ASSERT_TRUE(input.tapObject("Canvas/Panel/Go", error)) << error;
    e.runFrames(5);
    EXPECT_EQ(e.activeSceneName(), "Elsewhere");
    EXPECT_TRUE(e.find("Arrived"));

    // Unloading forgets the scene.
    bundle->unload(e);
    EXPECT_FALSE(e.scenes().find("BundleTestScene"));
    EXPECT_FALSE(e.loadScene("BundleTestScene"));
}

TEST(DataScene, ABundleCannotReplaceTheGamesOwnScenes) {
    testing_support::TestEngine t;
    Engine& e = *t;
    e.scenes().add("HomeScene", 0, [](Engine& en) { en.createObject("Home"); });
    std::string scene = kScene;
    scene.replace(scene.find("BundleTestScene"), std::string("BundleTestScene").size(), "HomeScene");
    std::string why;
    auto bundle = AssetBundle::openBytes(sceneBundle(scene), ArchiveLimits{}, &why);
    ASSERT_TRUE(bundle) << why;
    EXPECT_EQ(bundle->registerScenes(e), 0);
    EXPECT_TRUE(e.log().contains("The bundle 'scenes-demo' cannot replace the game's scene 'HomeScene'"));
    ASSERT_TRUE(e.loadSceneNow("HomeScene"));
    EXPECT_TRUE(e.find("Home"));
    bundle->unload(e);
    EXPECT_TRUE(e.scenes().find("HomeScene"));  // still the game's

    // A second bundle with the same scene name replaces the first bundle's scene.
    auto first = AssetBundle::openBytes(sceneBundle(), ArchiveLimits{}, &why);
    auto second = AssetBundle::openBytes(sceneBundle(), ArchiveLimits{}, &why);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->registerScenes(e), 1);
    EXPECT_EQ(second->registerScenes(e), 1);
}
