#include "engine/ui/InputField.h"

#include <SDL.h>

#include <cmath>

#include "engine/input/Input.h"

namespace engine {

namespace {
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

size_t utf8Length(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if (!continuation(c)) ++n;
    return n;
}

std::string_view utf8Prefix(std::string_view text, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (continuation(text[i])) continue;
        if (count == n) return text.substr(0, i);
        ++count;
    }
    return text;
}

std::string InputField::limited(std::string_view text) const {
    std::string out;
    for (char c : text)
        if (multiLine_ || (c != '\n' && c != '\r')) out += c;
    if (limit_ > 0) out = std::string(utf8Prefix(out, static_cast<size_t>(limit_)));
    return out;
}

void InputField::setText(std::string_view text) {
    std::string t = limited(text);
    if (t == text_) return;
    text_ = std::move(t);
    changed(true);
}

void InputField::setTextWithoutNotify(std::string_view text) {
    text_ = limited(text);
    changed(false);
}

void InputField::setCharacterLimit(int n) {
    limit_ = n < 0 ? 0 : n;
    if (limit_ > 0 && utf8Length(text_) > static_cast<size_t>(limit_)) {
        text_ = std::string(utf8Prefix(text_, static_cast<size_t>(limit_)));
        changed(true);
    }
}

void InputField::setTextComponent(Label* label) {
    label_ = label ? label->refAs<Label>() : Ref<Label>();
    // What the player types is shown as typed, never as a translation.
    if (label) label->setTranslated(false);
    refresh();
}

void InputField::setPlaceholder(Graphic* g) {
    placeholder_ = g ? g->refAs<Graphic>() : Ref<Graphic>();
    refresh();
}

void InputField::changed(bool notify) {
    refresh();
    if (notify) onValueChanged_.invoke(text_);
}

void InputField::refresh() {
    if (Label* l = label_.get()) l->setText(*focused_ && *caretShown_ ? text_ + "|" : text_);
    if (Graphic* p = placeholder_.get()) p->setEnabled(text_.empty() && !*focused_);
}

void InputField::activate() {
    if (!canReact()) return;
    engine().require<Input>().setSelected(&gameObject());
}

void InputField::deactivate() {
    if (auto* input = engine().find<Input>(); input && input->selected() == &gameObject())
        input->setSelected(nullptr);
}

void InputField::onPointerDown(const PointerEvent& e) {
    Selectable::onPointerDown(e);
    activate();
}

void InputField::onSelect() {
    if (*focused_) return;
    *focused_ = true;
    *caretShown_ = true;
    if (!engine().headless() && SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    refresh();
}

void InputField::onDeselect() {
    if (!*focused_) return;
    *focused_ = false;
    if (!engine().headless() && SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    refresh();
    onEndEdit_.invoke(text_);
}

void InputField::onTextInput(std::string_view utf8) {
    if (!*focused_ || !canReact()) return;
    setText(text_ + std::string(utf8));
}

void InputField::onKeyDown(int key) {
    if (!*focused_ || !canReact()) return;
    if (key == SDLK_BACKSPACE) {
        size_t n = utf8Length(text_);
        if (n > 0) setText(utf8Prefix(text_, n - 1));
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        if (multiLine_)
            setText(text_ + "\n");
        else
            deactivate();
    } else if (key == SDLK_ESCAPE) {
        deactivate();
    }
}

void InputField::update() {
    if (!*focused_) return;
    // The caret blinks twice a second of game time.
    bool shown = std::fmod(engine().time().time, 1.0) < 0.5;
    if (shown != *caretShown_) {
        *caretShown_ = shown;
        refresh();
    }
}

void InputField::onEnable() {
    Selectable::onEnable();
    refresh();
}

void InputField::onDisable() {
    deactivate();
    Selectable::onDisable();
}

void InputField::visitRefs(RefVisitor& v) {
    Selectable::visitRefs(v);
    v(label_);
    v(placeholder_);
    onValueChanged_.visitRefs(v);
    onEndEdit_.visitRefs(v);
}

}  // namespace engine
