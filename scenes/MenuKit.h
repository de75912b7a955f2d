#pragma once
// The menu screens' common parts, on top of UiBuild: the backdrop, the top bar (a back button and
// a title ribbon), the coin balance pill (its label tagged "Coins"), wide labelled buttons, and
// pop-up cards on a canvas of their own above a dimmed screen. Titles and button texts are white
// with a dark outline, as the art's mock-ups show them.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "scenes/UiBuild.h"

namespace tessaro::menu {

/// The outline colour of the menus' white texts.
inline constexpr engine::Color kInk = engine::Color::bytes(15, 42, 92);

/// A full-screen canvas named `canvasName` holding one full-screen panel `screenName` with the
/// menu backdrop (unless the scene draws its backdrop in the world); returns the panel (its parent
/// is the canvas object).
engine::GameObject& ScreenCanvas(engine::Engine& e, const std::string& canvasName,
                                 const std::string& screenName, bool backdrop = true);
/// A white bold label with the dark outline.
engine::Label& Title(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                     std::string_view text, int size, ui::Place p,
                     engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
/// A dark label for texts on light cards, wrapped at its width.
engine::Label& Body(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                    std::string_view text, int size, ui::Place p,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
/// The top bar: the back button "Back Button" at the top left (calling `back`) and the title
/// ribbon in the middle.
void TopBar(engine::Engine& e, engine::GameObject& canvas, std::string_view title, std::function<void()> back,
            float ribbonWidth = 500);
/// The balance pill with the coin icon; its label "Coins" carries the tag "Coins".
engine::Label& CoinPill(engine::Engine& e, engine::GameObject& parent, ui::Place p);
/// A wide button picture (Button_Green, _Orange, _Blue, _Red) with a text on it.
engine::Button& WideButton(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                           const std::string& sprite, std::string_view text, ui::Place p,
                           std::function<void()> press);

/// A root canvas object for pop-ups on `layer` ("Hidden" until shown, or "Default").
engine::GameObject& PopUpCanvas(engine::Engine& e, const std::string& name, std::string_view layer,
                                int order = 10);
/// A pop-up panel under `parent` (a canvas or a full-screen panel): a full-screen panel `name` with
/// a dim backdrop that takes every press and a card of `size` centred on the screen with a title in
/// its header band. Returns the card.
engine::GameObject& PopUpPanel(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                               std::string_view title, engine::Vec2 size);

/// Calls `op` on the component behind `ref` when it still exists (a button's handler).
template <class T, class Op>
std::function<void()> Call(engine::Ref<T> ref, Op op) {
    return [ref, op] {
        if (T* t = ref.get()) (t->*op)();
    };
}

}  // namespace tessaro::menu
