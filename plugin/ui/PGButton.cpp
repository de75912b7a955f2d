#include "plugin/ui/PGButton.h"

#include "plugin/ui/ParentalGate.h"

namespace TobrelPlugin::UI::Parentalgate {

void PGButton::start() {
    if (auto* gate = gameObject().getComponentInParent<ParentalGate>())
        parentalGate = gate->refAs<ParentalGate>();
}

void PGButton::Pressed() {
    if (!parentalGate.alive()) start();  // pressed before its first frame
    if (ParentalGate* gate = parentalGate.get()) gate->ButtonPressed(gameObject().name());
}

}  // namespace TobrelPlugin::UI::Parentalgate
