#pragma once
// QuestionText: on the parental gate's question label. On start it finds the gate among its
// parents and becomes the gate's question label, which then shows the gate's question.

#include "engine/core/Engine.h"

namespace TobrelPlugin::UI::Parentalgate {

class QuestionText : public engine::ComponentOf<QuestionText> {
  public:
    void start() override;
};

}  // namespace TobrelPlugin::UI::Parentalgate
