#pragma once
// ContentSizeFitter: sizes its own rectangle to what its content asks for (a layout group's
// children, or a label's text), for instance the content of a scroll view that holds a grid.
// Runs in the UI module's layout pass, before the layout groups. Main thread only.

#include "engine/ui/LayoutGroup.h"

namespace engine {

class ContentSizeFitter : public ComponentOf<ContentSizeFitter> {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit() const { return horizontal_; }
    void setHorizontalFit(FitMode m) { horizontal_ = m; }
    FitMode verticalFit() const { return vertical_; }
    void setVerticalFit(FitMode m) { vertical_ = m; }

    /// Applies the fit now.
    void fit();

    void awake() override;

  private:
    FitMode horizontal_ = FitMode::Unconstrained;
    FitMode vertical_ = FitMode::Unconstrained;
};

}  // namespace engine
