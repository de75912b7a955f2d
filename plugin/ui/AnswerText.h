#pragma once
// AnswerText: on the parental gate's answer label. On start it finds the gate among its parents
// and becomes the gate's answer label, which then shows what has been typed.

#include "engine/core/Engine.h"

namespace TobrelPlugin::UI::Parentalgate {

class AnswerText : public engine::ComponentOf<AnswerText> {
  public:
    void start() override;
};

}  // namespace TobrelPlugin::UI::Parentalgate
