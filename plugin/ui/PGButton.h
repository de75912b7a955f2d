#pragma once
// PGButton: a key of the parental gate. Its text is the name of its scene object (a key named 7
// types 7); Pressed, bound to the key's click, hands it to the gate found among its parents.

#include "engine/core/Engine.h"

namespace TobrelPlugin::UI::Parentalgate {

class ParentalGate;

class PGButton : public engine::ComponentOf<PGButton> {
  public:
    /// The gate above the key, found on start.
    engine::Ref<ParentalGate> parentalGate;

    void Pressed();
    void start() override;
    void visitRefs(engine::RefVisitor& v) override { v(parentalGate); }
};

}  // namespace TobrelPlugin::UI::Parentalgate
