#include "plugin/ui/QuestionText.h"

#include "engine/ui/Label.h"
#include "plugin/ui/ParentalGate.h"

namespace TobrelPlugin::UI::Parentalgate {

void QuestionText::start() {
    if (auto* gate = gameObject().getComponentInParent<ParentalGate>())
        gate->SetQuestionText(gameObject().getComponent<engine::Label>());
}

}  // namespace TobrelPlugin::UI::Parentalgate
