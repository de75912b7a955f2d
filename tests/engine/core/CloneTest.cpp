// Cloning templates: the whole hierarchy and its components are copied, references that point
// inside the clone are remapped to the clone, references outside it are kept.
#include <gtest/gtest.h>

#include "support/TestEngine.h"

using namespace engine;

namespace {

// Carries one field of each sort that cloning must handle: plain data, a reference to an object,
// one to a component, and a list. The wake count is plain data too, so a clone starts from its
// template's count.
class Holder : public ComponentOf<Holder> {
  public:
    int value = 0;
    Ref<GameObject> target;
    Ref<Holder> peer;
    RefList<GameObject> list;
    int awakeCount = 0;
    void awake() override { ++awakeCount; }
    // Hands the reference fields to the visitor. A reference field added to this class needs its
    // own line here, or the visitor will not see it.
    void visitRefs(RefVisitor& v) override {
        v(target);
        v(peer);
        v(list);
    }
};

}  // namespace

TEST(Clone, CopiesHierarchyAndRemapsInnerReferences) {
    testing_support::TestEngine t;
    auto& outside = t->createObject("Outside");
    auto& tmpl = t->createObject("Template");
    tmpl.setTag("Obstacle_Left");
    tmpl.transform().setPosition({1, 2, 0});
    auto& arm = t->createObject("Arm", &tmpl);
    // A local offset of 0.5 under a parent at x = 1 puts the arm at world (1.5, 2, 0), the
    // position its copy must show below.
    arm.transform().setLocalPosition({0.5f, 0, 0});
    auto& rootHolder = tmpl.addComponent<Holder>();
    auto& armHolder = arm.addComponent<Holder>();
    rootHolder.value = 7;
    rootHolder.target = arm.ref();
    rootHolder.peer = armHolder.refAs<Holder>();
    // One list mixes an inner and an outer reference, so remapping has to be decided for each
    // element, not for the list as a whole.
    rootHolder.list = {arm.ref(), outside.ref()};
    armHolder.target = outside.ref();

    GameObject& clone = t->instantiate(tmpl);
    // The suffix goes to the root of the clone; the child below keeps the plain name "Arm".
    EXPECT_EQ(clone.name(), "Template(Clone)");
    EXPECT_EQ(clone.tag(), "Obstacle_Left");
    EXPECT_EQ(clone.transform().position(), (Vec3{1, 2, 0}));
    ASSERT_EQ(clone.childCount(), 1u);
    GameObject& cloneArm = clone.child(0);
    EXPECT_EQ(cloneArm.name(), "Arm");
    EXPECT_EQ(cloneArm.transform().position(), (Vec3{1.5f, 2, 0}));

    auto* h = clone.getComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, &rootHolder);
    EXPECT_EQ(h->value, 7);
    EXPECT_EQ(h->target.get(), &cloneArm) << "inner object reference remapped";
    EXPECT_EQ(h->peer.get(), cloneArm.getComponent<Holder>()) << "inner component reference remapped";
    EXPECT_EQ(h->list.at(0).get(), &cloneArm);
    EXPECT_EQ(h->list.at(1).get(), &outside) << "outer reference kept";
    EXPECT_EQ(cloneArm.getComponent<Holder>()->target.get(), &outside);
    // The template woke once, so the copied count is 1 and the clone's own awake() makes it 2. Had
    // awake() run before the fields were copied, the copy would have overwritten its increment and
    // left 1.
    EXPECT_EQ(h->awakeCount, rootHolder.awakeCount + 1) << "the clone wakes once (its fields are copies)";
    // The template is untouched.
    EXPECT_EQ(rootHolder.target.get(), &arm);
}

TEST(Clone, InactiveTemplateStaysInactiveUntilActivated) {
    testing_support::TestEngine t;
    auto& tmpl = t->createObject("Confetti");
    auto& holder = tmpl.addComponent<Holder>();
    // Switched off after the component was added: adding it to an active object woke it at once,
    // which gives the count of 1 that the clone later copies.
    tmpl.setActive(false);
    EXPECT_EQ(holder.awakeCount, 1) << "created active, so it woke before being switched off";

    auto& parent = t->createObject("Board");
    GameObject& clone = t->instantiate(tmpl, &parent);
    EXPECT_FALSE(clone.activeSelf());
    auto* h = clone.getComponent<Holder>();
    EXPECT_EQ(h->awakeCount, 1) << "copied field; no wake while inactive";
    t->runFrames(2);
    EXPECT_EQ(h->awakeCount, 1);
    // Activation wakes the component inside this call, as the next check runs without a frame in
    // between.
    clone.setActive(true);
    EXPECT_EQ(h->awakeCount, 2) << "woken once, on activation";
    EXPECT_EQ(clone.parent(), &parent);
}

TEST(Clone, PlacedCloneUsesGivenPositionAndRotation) {
    testing_support::TestEngine t;
    auto& tmpl = t->createObject("Block");
    tmpl.transform().setPosition({9, 9, 9});
    // The given position replaces the template's (9, 9, 9) instead of being added to it.
    GameObject& clone = t->instantiate(tmpl, Vec3{1.5f, -2, 0}, Quat::euler(0, 0, 90));
    Vec3 p = clone.transform().position();
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, -2);
    // The angle is compared with a tolerance because it goes through a quaternion and back, which
    // rounds.
    EXPECT_NEAR(clone.transform().eulerAngles().z, 90, 1e-3);
}

TEST(Handles, ReadAsMissingOnceDestroyedAlsoFromCallbacks) {
    testing_support::TestEngine t;
    auto& o = t->createObject("Gone");
    auto& h = o.addComponent<Holder>();
    Ref<Holder> ref = h.refAs<Holder>();
    Ref<GameObject> objRef = o.ref();
    bool ranWithMissing = false;
    // The handle is captured by value, so the callback owns its copy and can still ask it after
    // the component has gone. The flag is captured by reference so that the test sees the result.
    std::function<void()> callback = [ref, &ranWithMissing] { ranWithMissing = !ref; };
    t->destroy(o);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    // The end of this frame carries out the destruction. From here on the plain references o and h
    // dangle, and just the handles may be used.
    t->frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    EXPECT_EQ(ref.get(), nullptr);
    callback();
    EXPECT_TRUE(ranWithMissing);
}
