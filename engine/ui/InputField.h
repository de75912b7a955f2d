#pragma once
// InputField: a text field. A press gives it the keyboard focus (SDL text input starts in a
// window); typed text is appended up to the character limit (counted in characters, not bytes),
// backspace removes the last character, return ends the edit (or starts a new line in a multi-line
// field), and a press elsewhere ends it too. Its label shows the text, with a caret while focused;
// the placeholder shows while the text is empty. Main thread only.

#include <string>
#include <string_view>

#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class InputField : public ComponentOf<InputField, Selectable>, public SelectHandler, public TextInputHandler {
  public:
    const std::string& text() const { return text_; }
    /// Sets the text (cut to the limit) and runs the value-changed listeners when it changed.
    void setText(std::string_view text);
    void setTextWithoutNotify(std::string_view text);
    /// 0 for no limit.
    int characterLimit() const { return limit_; }
    void setCharacterLimit(int n);
    bool multiLine() const { return multiLine_; }
    void setMultiLine(bool on) { multiLine_ = on; }
    /// The label that shows the text.
    Label* textComponent() const { return label_.get(); }
    void setTextComponent(Label* label);
    /// Shown while the text is empty.
    Graphic* placeholder() const { return placeholder_.get(); }
    void setPlaceholder(Graphic* g);
    bool isFocused() const { return *focused_; }

    /// The text after every change.
    UiEvent<std::string>& onValueChanged() { return onValueChanged_; }
    /// The text when the edit ends (return, a press elsewhere, focus taken away).
    UiEvent<std::string>& onEndEdit() { return onEndEdit_; }

    /// Takes the keyboard focus.
    void activate();
    /// Gives the focus up (the edit ends).
    void deactivate();

    void onPointerDown(const PointerEvent& e) override;
    void onSelect() override;
    void onDeselect() override;
    void onTextInput(std::string_view utf8) override;
    void onKeyDown(int key) override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void visitRefs(RefVisitor& v) override;

  private:
    std::string limited(std::string_view text) const;
    void changed(bool notify);
    void refresh();

    std::string text_;
    int limit_ = 0;
    bool multiLine_ = false;
    Ref<Label> label_;
    Ref<Graphic> placeholder_;
    UiEvent<std::string> onValueChanged_;
    UiEvent<std::string> onEndEdit_;
    Transient<bool> focused_;
    Transient<bool> caretShown_;
};

/// Number of characters (code points) in UTF-8 text.
size_t utf8Length(std::string_view text);
/// The first `n` characters of UTF-8 text.
std::string_view utf8Prefix(std::string_view text, size_t n);

}  // namespace engine
