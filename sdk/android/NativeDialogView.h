#pragma once
// NativeDialogView: a native dialog drawn the way the phone draws its own: the screen dimmed
// behind a rounded card with a bold title, the message, optional link lines and text buttons at
// the bottom right (stacked when they do not fit side by side). The dim takes every touch while
// the dialog is up. The view lives on a surviving overlay canvas above the game and the ads.
// Main thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace sdk::android {

struct DialogContent {
    std::string kind;  // "alert", "parental", "consent", "consentUpdate"
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    /// Lines shown as links under the message: caption and address (opened with the system).
    std::vector<std::pair<std::string, std::string>> links;
};

class NativeDialogView : public engine::ComponentOf<NativeDialogView> {
  public:
    /// Builds the dialog on a new overlay object; `onTap` gets the label of the tapped button.
    static NativeDialogView& open(engine::Engine& engine, const DialogContent& content, int stackIndex,
                                  std::function<void(const std::string&)> onTap);

    const DialogContent& content() const { return *content_; }
    /// The button object with this label, or null.
    engine::GameObject* button(const std::string& label) const;

  private:
    void build(const std::function<void(const std::string&)>& onTap);

    engine::Transient<DialogContent> content_;
    engine::Transient<std::vector<std::pair<std::string, engine::Ref<engine::GameObject>>>> buttons_;
};

}  // namespace sdk::android
