// Templates by resource path: built once on first use, kept out of play, cloned into the scene.
#include <gtest/gtest.h>

#include "engine/core/Templates.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

class Woken : public ComponentOf<Woken> {
  public:
    int awakes = 0;
    Ref<GameObject> spark;  // points inside the template; a clone must point into itself
    void awake() override { ++awakes; }
    void visitRefs(RefVisitor& v) override { v(spark); }
};

class TemplatesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        t->scenes().add("PlayScene", 2, [](Engine&) {});
        t->loadSceneNow("PlayScene");
        templates.add("Effects/Burst", [this](Engine& e, GameObject& root) {
            ++builds;
            auto& w = root.addComponent<Woken>();
            w.spark = e.createObject("Spark", &root).ref();
        });
    }
    testing_support::TestEngine t;
    Templates& templates = t->require<Templates>();
    int builds = 0;
};

}  // namespace

TEST_F(TemplatesFixture, BuiltOnceAndClonedIntoTheScene) {
    EXPECT_TRUE(templates.has("Effects/Burst"));
    EXPECT_EQ(builds, 0) << "nothing is built before it is used";
    GameObject* a = templates.instantiate("Effects/Burst", Vec3{1, 2, 0});
    GameObject* b = templates.instantiate("Effects/Burst", Vec3{-3, 0, 0});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(a->name(), "Burst(Clone)");
    EXPECT_EQ(a->transform().position(), (Vec3{1, 2, 0}));
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->getComponent<Woken>()->awakes, 1);
    EXPECT_EQ(a->getComponent<Woken>()->spark.get(), a->findChild("Spark"));
    EXPECT_NE(a->getComponent<Woken>()->spark.get(), b->getComponent<Woken>()->spark.get());

    // The template itself never woke and stays out of the scene's searches.
    GameObject* tpl = templates.load("Effects/Burst");
    ASSERT_NE(tpl, nullptr);
    EXPECT_FALSE(tpl->activeInHierarchy());
    EXPECT_EQ(tpl->getComponent<Woken>()->awakes, 0);
    EXPECT_EQ(t->find("Burst"), nullptr);

    // A scene load ends the clones and keeps the template.
    t->loadSceneNow("PlayScene");
    EXPECT_EQ(t->find("Burst(Clone)"), nullptr);
    EXPECT_EQ(templates.load("Effects/Burst"), tpl);
    GameObject* under = templates.instantiate("Effects/Burst", &t->createObject("Parent"));
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->parent()->name(), "Parent");
    EXPECT_EQ(builds, 1);
}

TEST_F(TemplatesFixture, UnknownPathGivesNothingAndOneLogLine) {
    EXPECT_EQ(templates.instantiate("ShockWave", Vec3{}), nullptr);
    EXPECT_EQ(templates.instantiate("ShockWave"), nullptr);
    int lines = 0;
    for (auto& l : t->log().lines()) lines += l.text == "Template not found: ShockWave";
    EXPECT_EQ(lines, 1);
    // Registered later, it works from then on.
    templates.add("ShockWave", [](Engine&, GameObject&) {});
    EXPECT_NE(templates.instantiate("ShockWave"), nullptr);
}
