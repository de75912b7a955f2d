#pragma once
// RateUs: the star-rating dialog (template PluginResources.RateUsStar): a row of stars, a feedback
// button and a submit button. The first star tap enables both buttons; Submit with four or more
// stars opens the app's store page and reports true, with fewer it reports false; Feedback opens
// the feedback form (when the internet is reachable) and reports false; a tap on the background
// closes without a report. Opened by UIManager::ShowRateUsWithFeedback. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace TobrelPlugin::UI::Feedback {

class RateUs : public engine::ComponentOf<RateUs> {
  public:
    /// The star pictures in rating order, first star first.
    std::vector<engine::Ref<engine::Image>> stars;
    std::shared_ptr<engine::Sprite> hollowStar;
    std::shared_ptr<engine::Sprite> ratedStar;
    engine::Ref<engine::Button> feedback;
    engine::Ref<engine::Button> submit;
    engine::Ref<engine::Label> title;
    engine::Ref<engine::Label> tapText;
    /// The label colour of an enabled button.
    engine::Color enabledColor{0.1137255f, 0.5176471f, 0.3254902f, 1};
    bool alreadyEnabled = false;
    /// Stars chosen; 0 until a star is tapped.
    int starsGiven = 0;
    engine::Ref<engine::Label> feedbackText;
    engine::Ref<engine::Label> submitText;
    /// The opener's handler; may be empty.
    std::function<void(bool)> handler;

    /// Bound to each star with its position (0 for the first).
    void Star(int index);
    /// Enables both buttons and colours their labels; only the first call does anything.
    void EnableButtons();
    /// Bound to the feedback button.
    void Feedback();
    /// Bound to the submit button.
    void Submit();
    /// Bound to the dialog's background: closes without a report.
    void Background();
    /// Opens the store page and reports true.
    void Rate();
    void SetButtonText(const std::string& title, const std::string& tapText, const std::string& feedbackText,
                       const std::string& submitText, std::function<void(bool)> handler);

    void visitRefs(engine::RefVisitor& v) override;

  private:
    void close();
};

}  // namespace TobrelPlugin::UI::Feedback
