#include "plugin/ui/AnswerText.h"

#include "engine/ui/Label.h"
#include "plugin/ui/ParentalGate.h"

namespace TobrelPlugin::UI::Parentalgate {

void AnswerText::start() {
    if (auto* gate = gameObject().getComponentInParent<ParentalGate>())
        gate->SetAnswerText(gameObject().getComponent<engine::Label>());
}

}  // namespace TobrelPlugin::UI::Parentalgate
