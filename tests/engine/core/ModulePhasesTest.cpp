// Modules take part in the phases they override, in the order of their `order`, whatever phases
// the others left; one made during a frame joins that frame from its render on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestEngine.h"

using namespace engine;

namespace {

/// Where the modules below note their calls; it overrides no phase.
class PhaseLog : public Module {
  public:
    explicit PhaseLog(Engine&) {}
    std::vector<std::string> lines;
};

class Early : public Module {
  public:
    explicit Early(Engine& e) : log_(e.require<PhaseLog>()) {}
    int order() const override { return -10; }
    void beginFrame() override { log_.lines.push_back("early:begin"); }
    void endFrame() override { log_.lines.push_back("early:end"); }

  private:
    PhaseLog& log_;
};

class Late : public Module {
  public:
    explicit Late(Engine& e) : log_(e.require<PhaseLog>()) {}
    int order() const override { return 10; }
    void fixedStep(float) override { log_.lines.push_back("late:fixed"); }
    void afterUpdate() override { log_.lines.push_back("late:after"); }

  private:
    PhaseLog& log_;
};

class Made : public Module {
  public:
    explicit Made(Engine& e) : log_(e.require<PhaseLog>()) {}
    void beginFrame() override { log_.lines.push_back("made:begin"); }
    void afterUpdate() override { log_.lines.push_back("made:after"); }
    void endFrame() override { log_.lines.push_back("made:end"); }

  private:
    PhaseLog& log_;
};

/// Makes the module Made in its first update.
class Maker : public ComponentOf<Maker> {
  public:
    void update() override {
        if (!made) engine().require<Made>();
        made = true;
    }
    bool made = false;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(ModulePhases, EachModuleRunsInThePhasesItOverridesInOrder) {
    testing_support::TestEngine t;
    auto& log = t->require<PhaseLog>();
    t->require<Late>();
    t->require<Early>();
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        log.lines.clear();
        t->frame(0.02);  // one fixed step
        EXPECT_EQ(log.lines, (Lines{"early:begin", "late:fixed", "late:after", "early:end"}));
    }
}

TEST(ModulePhases, AModuleMadeDuringAFrameJoinsItAtItsEnd) {
    testing_support::TestEngine t;
    auto& log = t->require<PhaseLog>();
    t->require<Early>();
    t->createObject("Maker").addComponent<Maker>();
    t->frame(0.02);
    EXPECT_EQ(log.lines, (Lines{"early:begin", "early:end", "made:end"}))
        << "made in update: none of the frame's earlier phases, its end";
    log.lines.clear();
    t->frame(0.02);
    EXPECT_EQ(log.lines, (Lines{"early:begin", "made:begin", "made:after", "early:end", "made:end"}));
}
