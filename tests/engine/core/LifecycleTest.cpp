// Lifecycle order of components: creation, enable, start before the first update, fixed update,
// update, after-updates, deferred destroy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestEngine.h"

using namespace engine;

namespace {

struct Journal {
    std::vector<std::string> lines;
};

class Recorder : public ComponentOf<Recorder> {
  public:
    Recorder(Journal& j, std::string id) : journal_(&j), id_(std::move(id)) {}
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

  private:
    void note(const char* what) { journal_->lines.push_back(id_ + ":" + what); }
    Journal* journal_;
    std::string id_;
};

size_t indexOf(const std::vector<std::string>& v, const std::string& s) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == s) return i;
    return v.size();
}

}  // namespace

TEST(Lifecycle, HooksRunInEngineOrderAcrossFrames) {
    Journal j;  // outlives the engine, whose shutdown still reports to it
    testing_support::TestEngine t;
    auto& a = t->createObject("A");
    a.addComponent<Recorder>(j, "a");
    auto& b = t->createObject("B");
    b.addComponent<Recorder>(j, "b");
    // Created outside a scene load: awake and enable at once, start waits for the next frame.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable"}));
    j.lines.clear();

    t->frame(0.02);  // exactly one fixed step
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:start", "b:start", "a:fixed", "b:fixed", "a:update",
                                                 "b:update", "a:late", "b:late"}));
}

TEST(Lifecycle, FixedStepsFollowTheAccumulator) {
    Journal j;  // outlives the engine, whose shutdown still reports to it
    testing_support::TestEngine t;
    t->createObject("A").addComponent<Recorder>(j, "a");
    t->runFrames(60);  // one second at 1/60 s per frame
    auto fixed = std::count(j.lines.begin(), j.lines.end(), "a:fixed");
    auto updates = std::count(j.lines.begin(), j.lines.end(), "a:update");
    EXPECT_EQ(updates, 60);
    EXPECT_EQ(fixed, 50);  // 1 s / 0.02 s
    EXPECT_NEAR(t->time().time, 1.0, 1e-9);
}

TEST(Lifecycle, ASceneCountsItsFixedStepsFromItsLoad) {
    // However many frames ran before the load (leaving part of a step over), the loaded scene gets
    // its fixed steps at the same frames after it: its physics plays the same.
    struct FixedCounter : ComponentOf<FixedCounter> {
        int steps = 0;
        void fixedUpdate() override { ++steps; }
    };
    for (int leadIn : {0, 1, 2, 3, 4, 5, 7, 11}) {
        SCOPED_TRACE("frames before the load: " + std::to_string(leadIn));
        testing_support::TestEngine t;
        t->scenes().add("Board", 1, [](Engine& e) { e.createObject("Piece").addComponent<FixedCounter>(); });
        t->runFrames(leadIn);
        ASSERT_TRUE(t->loadScene("Board"));
        t->frame();  // the load happens at the end of this frame
        auto* counter = t->findObjectOfType<FixedCounter>();
        ASSERT_NE(counter, nullptr);
        std::vector<int> perFrame;
        for (int f = 0; f < 6; ++f) {
            int before = counter->steps;
            t->frame();
            perFrame.push_back(counter->steps - before);
        }
        // Six frames of 1/60 s hold five steps of 0.02 s, the first due at the second frame.
        EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 1, 1, 1, 1}));
    }
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    Journal j;  // outlives the engine, whose shutdown still reports to it
    testing_support::TestEngine t;
    struct Killer : ComponentOf<Killer> {
        Ref<GameObject> victim;
        bool sawVictimAfterDestroy = false;
        void update() override {
            if (auto* v = victim.get()) {
                engine().destroy(*v);
                sawVictimAfterDestroy = static_cast<bool>(victim);  // still there until the frame ends
            }
        }
    };
    auto& victim = t->createObject("Victim");
    victim.addComponent<Recorder>(j, "v");
    auto& child = t->createObject("Child", &victim);
    child.addComponent<Recorder>(j, "c");
    auto& killer = t->createObject("Killer").addComponent<Killer>();
    killer.victim = victim.ref();
    Ref<GameObject> childRef = child.ref();

    t->frame();
    EXPECT_TRUE(killer.sawVictimAfterDestroy);
    EXPECT_FALSE(killer.victim);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_EQ(t->find("Victim"), nullptr);
    // The victim still had its update and late update in the frame it was destroyed.
    size_t late = indexOf(j.lines, "v:late"), disable = indexOf(j.lines, "v:disable"),
           destroy = indexOf(j.lines, "v:destroy");
    ASSERT_LT(late, j.lines.size());
    EXPECT_LT(late, disable);
    EXPECT_LT(disable, destroy);
    EXPECT_LT(indexOf(j.lines, "c:destroy"), j.lines.size());
}

TEST(Lifecycle, InactiveObjectsWakeWhenFirstActivated) {
    Journal j;  // outlives the engine, whose shutdown still reports to it
    testing_support::TestEngine t;
    auto& parent = t->createObject("Parent");
    parent.setActive(false);
    auto& child = t->createObject("Child", &parent);
    child.addComponent<Recorder>(j, "c");
    t->runFrames(2);
    EXPECT_TRUE(j.lines.empty()) << "nothing runs under an inactive parent";
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());

    parent.setActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c:awake", "c:enable"}));
    t->frame();
    EXPECT_EQ(j.lines.at(2), "c:start");
    parent.setActive(false);
    EXPECT_EQ(j.lines.back(), "c:disable");
    parent.setActive(true);
    EXPECT_EQ(j.lines.back(), "c:enable") << "awake and start are never repeated";
    t->frame();
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "c:start"), 1);
}

TEST(Lifecycle, DisabledComponentStartsWhenEnabled) {
    Journal j;  // outlives the engine, whose shutdown still reports to it
    testing_support::TestEngine t;
    auto& o = t->createObject("O");
    auto& r = o.addComponent<Recorder>(j, "r");
    r.setEnabled(false);
    t->runFrames(2);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "r:start"), 0);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "r:update"), 0);
    r.setEnabled(true);
    t->frame();
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "r:start"), 1);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "r:update"), 1);
}

TEST(Lifecycle, FindByTagNamePathAndType) {
    Journal j;  // outlives the engine, whose shutdown still reports to it
    testing_support::TestEngine t;
    auto& canvas = t->createObject("Canvas");
    auto& panel = t->createObject("Panel", &canvas);
    auto& button = t->createObject("Button", &panel);
    button.setTag("Coins");
    button.addComponent<Recorder>(j, "b");
    auto& hidden = t->createObject("Hidden", &panel);
    hidden.setActive(false);
    hidden.setTag("Coins");

    EXPECT_EQ(t->find("Canvas/Panel/Button"), &button);
    EXPECT_EQ(t->find("Button"), &button);
    EXPECT_EQ(t->find("Canvas/Panel/Nope"), nullptr);
    EXPECT_EQ(t->find("Hidden"), nullptr) << "plain find skips inactive objects";
    EXPECT_EQ(t->findIncludingInactive("Canvas/Panel/Hidden"), &hidden);
    EXPECT_EQ(t->findAllWithTag("Coins").size(), 1u);
    EXPECT_EQ(t->findWithTag("Coins"), &button);
    EXPECT_EQ(canvas.findChild("Panel/Hidden"), &hidden);
    EXPECT_EQ(t->findObjectOfType<Recorder>(), button.getComponent<Recorder>());
    EXPECT_EQ(button.path(), "Canvas/Panel/Button");
    EXPECT_EQ(canvas.getComponentInChildren<Recorder>(), button.getComponent<Recorder>());
}

// The tag look-ups answer from an index; after every kind of change they must give exactly what a
// scan of every object in creation order gives.
TEST(Lifecycle, TagLookupsMatchAScanAfterEveryChange) {
    testing_support::TestEngine t;
    auto scan = [&](std::string_view tag) {
        std::vector<GameObject*> out;
        for (GameObject* o : t->allObjects())
            if (o->tag() == tag && o->activeInHierarchy()) out.push_back(o);
        return out;
    };
    auto& a = t->createObject("A");
    auto& b = t->createObject("B");
    auto& c = t->createObject("C", &b);
    auto& d = t->createObject("D");
    auto check = [&](const char* step) {
        for (const char* tag : {"MainCamera", "Coins", "Untagged"}) {
            std::vector<GameObject*> want = scan(tag);
            EXPECT_EQ(t->findAllWithTag(tag), want) << step << " / " << tag;
            EXPECT_EQ(t->findWithTag(tag), want.empty() ? nullptr : want.front()) << step << " / " << tag;
        }
    };
    check("fresh");
    d.setTag("MainCamera");  // the later object first: order must follow creation, not tagging
    b.setTag("MainCamera");
    c.setTag("MainCamera");
    check("tagged out of order");
    b.setActive(false);
    check("parent off");
    b.setActive(true);
    b.setTag("Coins");
    check("retagged");
    GameObject& clone = t->instantiate(d);
    a.setTag("MainCamera");
    check("cloned");
    t->destroy(d);
    check("destroy requested");
    t->runFrames(1);
    check("destroyed");
    clone.setTag("Untagged");
    t->destroy(b);
    t->runFrames(1);
    check("untagged and subtree destroyed");
    EXPECT_EQ(t->findWithTag("MainCamera"), &a);
}
