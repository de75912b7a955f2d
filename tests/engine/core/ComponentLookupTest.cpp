// Finding components by class: the class itself, the classes it derives from (made with
// ComponentOf or not), interfaces beside the component base, classes derived without ComponentOf,
// handles, and destroyed components left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestEngine.h"

using namespace engine;

namespace {

// Root of the test's family: Ring is a Circle, and Circle and Box are Shapes. It derives from
// Component directly, so lookups by Shape cover a base made without ComponentOf.
class Shape : public Component {
  public:
    std::string label;
};
class Circle : public ComponentOf<Circle, Shape> {};
class Ring : public ComponentOf<Ring, Circle> {};
class Box : public ComponentOf<Box, Shape> {};
// Not a component. The virtual destructor makes it polymorphic, which the dynamic_cast from
// Touchable to Pad needs.
struct Touchable {
    virtual ~Touchable() = default;
};
class Pad : public ComponentOf<Pad>, public Touchable {
  public:
    // Its own field, unrelated to Shape's, which is why labels() has a second branch.
    std::string label = "pad";
};
class Marked : public Circle {};  // derived without ComponentOf

// Collects the labels in the order getComponents() returns them. T must derive from Component, and
// each component found must be a Shape or a Pad, because the result of the second cast is used
// unchecked.
template <class T>
std::vector<std::string> labels(const GameObject& g) {
    std::vector<std::string> out;
    for (T* c : g.getComponents<T>()) {
        if (auto* s = dynamic_cast<Shape*>(static_cast<Component*>(c)))
            out.push_back(s->label);
        else
            out.push_back(dynamic_cast<Pad*>(static_cast<Component*>(c))->label);
    }
    return out;
}

}  // namespace

TEST(ComponentLookup, FindsEachClassItsBasesAndInterfacesInOrder) {
    testing_support::TestEngine t;
    auto& g = t->createObject("Holder");
    g.addComponent<Box>().label = "box";
    g.addComponent<Ring>().label = "ring";
    g.addComponent<Pad>();
    g.addComponent<Marked>().label = "marked";
    g.addComponent<Circle>().label = "circle";

    using Labels = std::vector<std::string>;
    // The pad is left out, and the rest follow the order of adding, not the class.
    EXPECT_EQ(labels<Shape>(g), (Labels{"box", "ring", "marked", "circle"}));
    EXPECT_EQ(labels<Circle>(g), (Labels{"ring", "marked", "circle"}));
    EXPECT_EQ(labels<Ring>(g), (Labels{"ring"}));
    EXPECT_EQ(labels<Box>(g), (Labels{"box"}));
    EXPECT_EQ(labels<Marked>(g), (Labels{"marked"}));
    EXPECT_EQ(labels<Pad>(g), (Labels{"pad"}));
    EXPECT_EQ(g.getComponents<Component>().size(), 5u);

    ASSERT_NE(g.getComponent<Touchable>(), nullptr);
    // Cast back to Pad first, since the Touchable part may lie at another address than the
    // component.
    EXPECT_EQ(dynamic_cast<Pad*>(g.getComponent<Touchable>()), g.getComponent<Pad>());
    EXPECT_EQ(g.getComponent<Circle>()->label, "ring") << "the first one that is a circle";
    EXPECT_EQ(t->createObject("Bare").getComponent<Shape>(), nullptr);
    EXPECT_EQ(t->createObject("Other").addComponent<Box>().gameObject().getComponent<Circle>(), nullptr);
}

TEST(ComponentLookup, HandlesPointAtTheComponentAndDestroyedOnesAreLeftOut) {
    testing_support::TestEngine t;
    auto& g = t->createObject("Holder");
    auto& ring = g.addComponent<Ring>();
    ring.label = "ring";
    g.addComponent<Marked>().label = "marked";
    Ref<Circle> handle = g.getRef<Circle>();
    ASSERT_TRUE(handle.alive());
    EXPECT_EQ(handle.get(), &ring);
    // A lookup that finds nothing still gives a handle, just not a live one.
    EXPECT_FALSE(g.getRef<Box>().alive());

    t->destroy(ring);
    // The destruction is carried out by the frame, so the checks come after it.
    t->frame();
    EXPECT_FALSE(handle.alive());
    ASSERT_NE(g.getComponent<Circle>(), nullptr);
    // The search now reaches the next circle in order.
    EXPECT_EQ(g.getComponent<Circle>()->label, "marked");
    EXPECT_EQ(g.getComponent<Ring>(), nullptr);
    EXPECT_EQ(g.getComponents<Shape>().size(), 1u);
}
