// The frame loop's lists of components with work for each hook: kept up to date as components and
// objects come, go, switch on and off, also while the loop is walking them, so that the calls
// come in the order of a walk over every object and component.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/TestEngine.h"

using namespace engine;

namespace {

/// What ran in one frame: the update calls, then the late update calls, by id.
struct Calls {
    std::string update, late;
    std::string str() const { return update + "|" + late; }
};

/// Notes its calls; the one given an action runs it in its update of the action's frame.
class Actor : public ComponentOf<Actor> {
  public:
    Actor(Calls& calls, char id) : calls_(&calls), id_(id) {}
    void update() override {
        calls_->update += id_;
        if (action) std::exchange(action, nullptr)();
    }
    void lateUpdate() override { calls_->late += id_; }
    std::function<void()> action;

  private:
    Calls* calls_;
    char id_;
};

/// Leaves every frame hook as the base has it.
class Idle : public ComponentOf<Idle> {};

/// Three objects A, B, C made in that order, each with an actor a, b, c, all started.
struct Board {
    Calls calls;  // outlives the engine, whose shutdown still reports to it
    testing_support::TestEngine t;
    GameObject& A = t->createObject("A");
    GameObject& B = t->createObject("B");
    GameObject& C = t->createObject("C");
    Actor& a = A.addComponent<Actor>(calls, 'a');
    Actor& b = B.addComponent<Actor>(calls, 'b');
    Actor& c = C.addComponent<Actor>(calls, 'c');
    Board() { frame(); }
    std::string frame() {
        calls = {};
        t->frame();
        return calls.str();
    }
};

struct MidWalkCase {
    const char* name;
    std::function<void(Board&)> before;  // between the first frame and the action's
    std::function<void(Board&)> action;  // run by b in its update
    const char* actionFrame;             // the calls of the frame b runs the action in
    const char* nextFrame;               // and of the frame after it
};

}  // namespace

TEST(FrameHooks, ChangesDuringTheWalkTakeEffectAsAWalkOverEveryComponentWould) {
    auto none = [](Board&) {};
    const std::vector<MidWalkCase> cases = {
        {"nothing changes", none, [](Board&) {}, "abc|abc", "abc|abc"},
        {"disables a later component", none, [](Board& s) { s.c.setEnabled(false); }, "ab|ab", "ab|ab"},
        {"disables and enables again a later component", none,
         [](Board& s) {
             s.c.setEnabled(false);
             s.c.setEnabled(true);
         },
         "abc|abc", "abc|abc"},
        {"disables an earlier component", none, [](Board& s) { s.a.setEnabled(false); }, "abc|bc", "bc|bc"},
        {"enables an earlier component", [](Board& s) { s.a.setEnabled(false); },
         [](Board& s) { s.a.setEnabled(true); }, "bc|abc", "abc|abc"},
        {"disables itself", none, [](Board& s) { s.b.setEnabled(false); }, "abc|ac", "ac|ac"},
        {"disables and enables itself", none,
         [](Board& s) {
             s.b.setEnabled(false);
             s.b.setEnabled(true);
         },
         "abc|abc", "abc|abc"},
        {"switches a later object off", none, [](Board& s) { s.C.setActive(false); }, "ab|ab", "ab|ab"},
        {"switches its own object off", none, [](Board& s) { s.B.setActive(false); }, "abc|ac", "ac|ac"},
        {"switches a later object on", [](Board& s) { s.C.setActive(false); },
         [](Board& s) { s.C.setActive(true); }, "abc|abc", "abc|abc"},
        {"switches an earlier object on", [](Board& s) { s.A.setActive(false); },
         [](Board& s) { s.A.setActive(true); }, "bc|abc", "abc|abc"},
        {"puts a later object under a switched-off parent", none,
         [](Board& s) {
             auto& off = s.t->createObject("Off");
             off.setActive(false);
             s.C.setParent(&off);
         },
         "ab|ab", "ab|ab"},
        {"destroys a later object (at the frame's end)", none, [](Board& s) { s.t->destroy(s.C); }, "abc|abc",
         "ab|ab"},
        {"destroys its own object", none, [](Board& s) { s.t->destroy(s.B); }, "abc|abc", "ac|ac"},
        {"destroys a later component", none, [](Board& s) { s.t->destroy(s.c); }, "abc|abc", "ab|ab"},
        {"destroys an earlier object", none, [](Board& s) { s.t->destroy(s.A); }, "abc|abc", "bc|bc"},
        // Components start at the next frame's beginning: they join the walks from then on, in
        // the order of their objects' creation, an object's components in the order added.
        {"adds a component to an earlier object", none,
         [](Board& s) { s.A.addComponent<Actor>(s.calls, 'A'); }, "abc|abc", "aAbc|aAbc"},
        {"adds a component to a later object", none, [](Board& s) { s.C.addComponent<Actor>(s.calls, 'C'); },
         "abc|abc", "abcC|abcC"},
        {"adds a component to its own object", none, [](Board& s) { s.B.addComponent<Actor>(s.calls, 'B'); },
         "abc|abc", "abBc|abBc"},
        {"creates an object under an earlier one", none,
         [](Board& s) { s.t->createObject("D", &s.A).addComponent<Actor>(s.calls, 'd'); }, "abc|abc",
         "abcd|abcd"},
        {"clones an earlier object", none, [](Board& s) { s.t->instantiate(s.A); }, "abc|abc", "abca|abca"},
        {"destroys a later object and adds its like", none,
         [](Board& s) {
             s.t->destroy(s.C);
             s.t->createObject("E").addComponent<Actor>(s.calls, 'e');
         },
         "abc|abc", "abe|abe"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Board s;
        k.before(s);
        s.b.action = [&] { k.action(s); };
        EXPECT_EQ(s.frame(), k.actionFrame);
        EXPECT_EQ(s.frame(), k.nextFrame);
    }
}

TEST(FrameHooks, OnlyComponentsWithWorkStayListed) {
    Calls calls;  // outlives the engine, whose shutdown still reports to it
    testing_support::TestEngine t;
    auto& o = t->createObject("O");
    o.addComponent<Idle>();
    auto& actor = o.addComponent<Actor>(calls, 'a');
    auto& other = t->createObject("P").addComponent<Actor>(calls, 'p');
    auto listed = [&] {
        const FrameHooks& h = t->frameHooks();
        return std::vector<size_t>{h.count(FrameHook::FixedUpdate), h.count(FrameHook::Update),
                                   h.count(FrameHook::LateUpdate)};
    };
    EXPECT_EQ(listed(), (std::vector<size_t>{0, 0, 0})) << "nothing is listed before it starts";
    t->frame(0.02);  // one fixed step
    // The idle one and the actors' fixed hook ran once as the base has them and left.
    EXPECT_EQ(listed(), (std::vector<size_t>{0, 2, 2}));
    EXPECT_EQ(calls.update, "ap");

    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<size_t> listed;
        const char* updates;  // in the frame after the change
    };
    const std::vector<Step> steps = {
        {"disabled", [&] { actor.setEnabled(false); }, {0, 1, 1}, "p"},
        {"enabled again", [&] { actor.setEnabled(true); }, {0, 2, 2}, "ap"},
        {"object off", [&] { o.setActive(false); }, {0, 1, 1}, "p"},
        {"object on", [&] { o.setActive(true); }, {0, 2, 2}, "ap"},
        {"object on, component disabled", [&] { actor.setEnabled(false); }, {0, 1, 1}, "p"},
        {"destroyed while disabled", [&] { t->destroy(actor); }, {0, 1, 1}, "p"},
        {"other object destroyed (at the frame's end)",
         [&] { t->destroy(other.gameObject()); },
         {0, 0, 0},
         "p"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        calls = {};
        t->frame();
        EXPECT_EQ(calls.update, s.updates);
        EXPECT_EQ(listed(), s.listed);
    }
}
