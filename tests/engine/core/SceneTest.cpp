// Scenes: loaded by name at the end of the frame; creation hooks of the whole scene before its start
// hooks; survivors kept; a second copy of a surviving single instance removes itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestEngine.h"

using namespace engine;

namespace {

class Noted : public ComponentOf<Noted> {
  public:
    Noted(std::vector<std::string>& journal, std::string id) : journal_(&journal), id_(std::move(id)) {}
    void awake() override { journal_->push_back(id_ + ":awake"); }
    void start() override { journal_->push_back(id_ + ":start"); }
    void onDestroy() override { journal_->push_back(id_ + ":destroy"); }

  private:
    std::vector<std::string>* journal_;
    std::string id_;
};

/// A single instance that survives scene loads, as the plugin root and audio player do.
class Single : public ComponentOf<Single> {
  public:
    static inline Ref<Single> Instance;
    int starts = 0;
    void awake() override {
        if (Instance && Instance.get() != this) {
            engine().destroy(gameObject());
            return;
        }
        Instance = refAs<Single>();
        engine().dontDestroyOnLoad(gameObject());
    }
    void start() override { ++starts; }
};

class SceneFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Single::Instance.reset();
        t->scenes().add("HomeScene", 0, [this](Engine& e) {
            e.createObject("Root").addComponent<Single>();
            e.createObject("HomeA").addComponent<Noted>(journal, "homeA");
            e.createObject("HomeB").addComponent<Noted>(journal, "homeB");
        });
        t->scenes().add("PlayScene", 2, [this](Engine& e) {
            e.createObject("Root").addComponent<Single>();
            e.createObject("PlayA").addComponent<Noted>(journal, "playA");
        });
    }
    void TearDown() override { Single::Instance.reset(); }
    std::vector<std::string> journal;  // declared first: the engine's shutdown still reports to it
    testing_support::TestEngine t;
};

}  // namespace

TEST_F(SceneFixture, CreationHooksOfTheWholeSceneRunBeforeStartHooks) {
    ASSERT_TRUE(t->loadSceneNow("HomeScene"));
    EXPECT_EQ(t->activeSceneName(), "HomeScene");
    EXPECT_EQ(t->activeSceneIndex(), 0);
    t->frame();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"homeA:awake", "homeB:awake", "homeA:start", "homeB:start"}));
}

TEST_F(SceneFixture, LoadHappensAtTheEndOfTheFrameAndKeepsSurvivors) {
    ASSERT_TRUE(t->loadSceneNow("HomeScene"));
    t->frame();
    Ref<Single> root = Single::Instance;
    ASSERT_TRUE(root);
    journal.clear();

    struct Loader : ComponentOf<Loader> {
        explicit Loader(bool& saw) : sawOldScene(&saw) {}
        bool* sawOldScene;
        void update() override {
            engine().loadScene("PlayScene");
            *sawOldScene = engine().find("HomeA") != nullptr;  // not yet: the load waits for the frame's end
        }
    };
    bool sawOldScene = false;
    Ref<Loader> loader = t->createObject("Loader").addComponent<Loader>(sawOldScene).refAs<Loader>();
    t->frame();
    EXPECT_TRUE(sawOldScene);
    EXPECT_FALSE(loader) << "the loader belonged to the old scene";
    EXPECT_EQ(t->activeSceneName(), "PlayScene");
    EXPECT_EQ(t->find("HomeA"), nullptr);
    EXPECT_EQ(t->find("Loader"), nullptr);
    EXPECT_NE(t->find("PlayA"), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"homeA:destroy", "homeB:destroy", "playA:awake"}));

    t->frame();
    EXPECT_TRUE(root) << "the single instance survived";
    EXPECT_EQ(Single::Instance.get(), root.get());
    EXPECT_EQ(root->starts, 1) << "a survivor starts only once";
    int roots = 0;
    for (auto* o : t->allObjects())
        if (o->name() == "Root") ++roots;
    EXPECT_EQ(roots, 1) << "the scene's second copy removed itself";
    EXPECT_EQ(root->gameObject().sceneId(), Engine::kSurvivorScene);
}

TEST_F(SceneFixture, UnknownSceneIsRefusedWithALogLine) {
    EXPECT_FALSE(t->loadScene("NoSuchScene"));
    EXPECT_TRUE(t->log().contains("NoSuchScene"));
    EXPECT_FALSE(t->loadScene(42));
    EXPECT_TRUE(t->loadScene(2));
    t->frame();
    EXPECT_EQ(t->activeSceneName(), "PlayScene");
}

TEST_F(SceneFixture, SurvivorKeepsItsRoutinesAcrossLoads) {
    ASSERT_TRUE(t->loadSceneNow("HomeScene"));
    t->frame();
    int ticks = 0;
    auto counter = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    Single::Instance->startRoutine(counter(ticks));
    int sceneTicks = 0;
    auto& scenePiece = t->find("HomeA")->addComponent<Noted>(journal, "x");
    scenePiece.startRoutine(counter(sceneTicks));
    t->loadScene("PlayScene");
    t->runFrames(5);
    EXPECT_GE(ticks, 6) << "the survivor's routine went on";
    EXPECT_LE(sceneTicks, 2) << "the scene component's routine ended with its scene";
}
