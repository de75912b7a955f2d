/*
 * Builds four plugin dialogs as inactive templates under one root and records each in the plugin's
 * resources. The builders share a pattern: a pop-up canvas with the dialog's component on it, a
 * dim, a card, then the contents, whose buttons call methods of that component. A box is placed by
 * its centre, counted from the lower left corner of its parent, so the numbers inside a card
 * depend on the card's width and height. Labels that wait for the localisation table carry an
 * English fallback.
 */
#include "scenes/PluginDialogs.h"

#include <string>

#include "engine/render/SpriteAssets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "plugin/PluginResources.h"
#include "plugin/ui/AnswerText.h"
#include "plugin/ui/Feedback.h"
#include "plugin/ui/LocalizedLabel.h"
#include "plugin/ui/PGButton.h"
#include "plugin/ui/ParentalGate.h"
#include "plugin/ui/QuestionText.h"
#include "plugin/ui/RateUs.h"
#include "plugin/ui/RateUsDialog.h"
#include "scenes/PluginUiKit.h"

namespace tessaro {

namespace ui = pluginui;
using engine::Color;
using engine::GameObject;
using engine::TextAnchor;

namespace {

// The feedback text box: the labels' inner margin, its border and fill; the gate's answer box.
constexpr float kFieldPadding = 30;
// The border is a larger shape in this colour behind the fill, not an outline drawn by the field
// itself.
constexpr Color kFieldBorder = Color::bytes(196, 210, 232);
constexpr Color kFieldFill = Color::bytes(255, 255, 255);
constexpr Color kAnswerFill = Color::bytes(27, 45, 92);

/// A dialog's full-screen canvas under the root, inactive.
GameObject& dialogCanvas(engine::Engine& e, GameObject& root, const char* name) {
    // Switched off before any component is added, so that the template's own components do not
    // wake; those of a clone do so once the clone is made active.
    auto& o = e.createObject(name, &root);
    o.setActive(false);
    auto& canvas = o.addComponent<engine::Canvas>();
    // The dialogs share one layer and one order, which places them relative to other canvases but
    // not to one another.
    canvas.setSortingLayerName(engine::Canvas::kPopUpLayer);
    canvas.setSortingOrder(kPluginDialogOrder);
    canvas.rectTransform();
    return o;
}

/// Gives the label its text from the localisation table's `id` when a clone of the template wakes;
/// the template's own text stays the fallback.
engine::Label& localized(engine::Label& label, const char* id) {
    // Returns the label it was given, so that a call can wrap the label's creation and the result
    // can still be stored or passed on.
    label.gameObject().addComponent<TobrelPlugin::UI::LocalizedLabel>().id = id;
    return label;
}

/// The pop-up card, centred at (cx, cy) on the screen.
GameObject& card(GameObject& dialog, float cx, float cy, float w, float h) {
    auto& rt = ui::box(dialog, "Panel", cx, cy, w, h);
    ui::picture(rt.gameObject(), ui::popupCard(dialog.engine()));
    return rt.gameObject();
}

/// The title ribbon across the card's top edge, with its label "Title".
engine::Label& ribbonTitle(GameObject& panel, float panelW, float panelH, float w, std::string_view title) {
    // The band's centre lies 10 below the card's top edge. On a card 1000 high it runs from 915 to
    // 1065, so 65 of it stands above the card. The title's box is 260 narrower than the band,
    // which keeps the text off the ribbon's ends: 460 for a band of 720.
    auto& band = ui::box(panel, "Ribbon", panelW / 2, panelH - 10, w, 150);
    ui::picture(band.gameObject(), ui::ribbon(panel.engine())).setRaycastTarget(false);
    auto& text = ui::box(band.gameObject(), "Title", w / 2, 83, w - 260, 110);
    return ui::label(text.gameObject(), title, 58, Color::white(), true, TextAnchor::MiddleCenter, false);
}

/// The round close button at the card's top-right corner.
engine::Button& cornerClose(GameObject& panel, float panelW, float panelH) {
    // The centre is 36 in from both edges and half the button is 64, so it sticks out 28 beyond
    // the corner. The button comes back without a handler; what closing means is up to each
    // dialog.
    return ui::pictureButton(panel, "CloseButton", panelW - 36, panelH - 36, 128, 128,
                             engine::loadSprite(panel.engine(), "Sprites/UI/Button_Close"));
}

// Builds the plain rating question. Its dim has no tap handler and the card has no close button,
// so the two buttons are the ways out of it.
void buildRateUsDialog(engine::Engine& e, GameObject& root, TobrelPlugin::PluginResources& res) {
    using TobrelPlugin::UI::RateUs::RateUsDialog;
    auto& dialog = dialogCanvas(e, root, "RateUsDialog");
    auto& component = dialog.addComponent<RateUsDialog>();
    ui::dim(dialog);
    constexpr float W = 860, H = 1000;
    auto& panel = card(dialog, 540, 960, W, H);
    // The component sits on the canvas object but refers to the card, so it can handle the card
    // apart from the dim.
    component.rateUsDialog = panel.ref();

    // The rate button's label comes first below the dialog: SetButtonText fills the first two.
    auto dialogRef = component.refAs<RateUsDialog>();
    ui::pictureButton(panel, "RateNowButton", W / 2, 330, 600, 150, ui::greenButton(e), "Ok", 60)
        .onClick()
        .addListener(dialogRef, [](RateUsDialog& d) { d.RateNow(); });
    ui::pictureButton(panel, "LaterButton", W / 2, 160, 600, 130, ui::blueButton(e), "Later", 52)
        .onClick()
        .addListener(dialogRef, [](RateUsDialog& d) { d.Later(); });

    // The title and the message are labels too, so they are created after the two buttons. Placed
    // earlier, they would be the ones that SetButtonText fills.
    localized(ribbonTitle(panel, W, H, 720, "Rate Us"), "rate_title");
    auto& stars = ui::box(panel, "Stars", W / 2, H - 230, 700, 150);
    auto filled = engine::loadSprite(e, "Sprites/UI/Star_Filled");
    for (int i = 0; i < 5; ++i) {
        // These stars are decoration and take no presses. The middle one is larger and set higher
        // so that all five stand on nearly one line: its lower edge is at 80 - 75 = 5, the others'
        // at 66 - 62 = 4.
        const float size = i == 2 ? 150.0f : 124.0f;
        auto& star = ui::box(stars.gameObject(), "Star" + std::to_string(i + 1), 350 + (i - 2) * 140.0f,
                             i == 2 ? 80.0f : 66.0f, size, size);
        ui::picture(star.gameObject(), filled).setRaycastTarget(false);
    }
    auto& message = ui::box(panel, "Message", W / 2, H - 460, 720, 240);
    localized(ui::label(message.gameObject(),
                        "If you enjoy playing, please take a moment to rate the game. It will not take "
                        "more than a minute. Thank you for your support!",
                        42, ui::kBodyText, false),
              "rate_message");
    res.RateUsDialog = dialog.ref();
}

// Builds the dialog in which the player taps one to five stars. The component gets references to
// the texts, stars and buttons that change with the choice, along with both star pictures.
void buildRateUsStar(engine::Engine& e, GameObject& root, TobrelPlugin::PluginResources& res) {
    using TobrelPlugin::UI::Feedback::RateUs;
    auto& dialog = dialogCanvas(e, root, "RateUsStar");
    auto& component = dialog.addComponent<RateUs>();
    auto ref = component.refAs<RateUs>();

    // A tap beside the card closes the dialog without an answer.
    auto& background = ui::dim(dialog, "Background");
    background.gameObject().addComponent<engine::Button>().onClick().addListener(
        ref, [](RateUs& r) { r.Background(); });

    constexpr float W = 900, H = 940;
    auto& panel = card(dialog, 540, 960, W, H);
    auto& icon = ui::box(panel, "Icon", W / 2, H - 10, 230, 230);
    ui::picture(icon.gameObject(), engine::loadSprite(e, "Sprites/Icon/AppIcon_256")).setRaycastTarget(false);

    auto& title = ui::box(panel, "Title", W / 2, H - 225, 800, 150);
    // The title and the text below it start empty and have no localisation entry here; the
    // component holds both labels.
    component.title = ui::label(title.gameObject(), "", 62, ui::kInk, true).refAs<engine::Label>();
    auto& tap = ui::box(panel, "TapText", W / 2, H - 370, 780, 120);
    component.tapText = ui::label(tap.gameObject(), "", 42, ui::kBodyText, false).refAs<engine::Label>();

    // Set before the loop, which uses the empty star as each button's first picture.
    component.hollowStar = engine::loadSprite(e, "Sprites/UI/Star_Empty");
    component.ratedStar = engine::loadSprite(e, "Sprites/UI/Star_Filled");
    auto& row = ui::box(panel, "Stars", W / 2, H - 530, 800, 170);
    for (int i = 0; i < 5; ++i) {
        // The row is 800 wide, so its middle is 400, and the stars stand 158 apart: the first at
        // 400 - 2 * 158 = 84, the last at 716.
        auto& star = ui::pictureButton(row.gameObject(), "Star" + std::to_string(i + 1),
                                       400 + (i - 2) * 158.0f, 85, 150, 150, component.hollowStar);
        // The index counts from 0 while the object names count from 1, so "Star1" calls Star(0).
        // It is captured by value, since the loop variable is gone by the time of a tap.
        star.onClick().addListener(ref, [i](RateUs& r) { r.Star(i); });
        // Pushed in the same order, so that stars[i] is the image whose tap calls Star(i).
        component.stars.push_back(star.gameObject().getRef<engine::Image>());
    }

    // Both buttons wait, dimmed, for the first star.
    auto makeButton = [&](const char* name, float cx, const char* caption) -> engine::Button& {
        auto& b = ui::pictureButton(panel, name, cx, 150, 370, 140, ui::slot(e), caption, 46, ui::kMutedText);
        // Not pressable at first, so neither answer can be given before a star is chosen. The
        // component needs the references to both buttons and captions below to change that.
        b.setInteractable(false);
        return b;
    };
    auto& feedback = makeButton("FeedbackButton", W / 2 - 200, "FEEDBACK");
    feedback.onClick().addListener(ref, [](RateUs& r) { r.Feedback(); });
    auto& submit = makeButton("SubmitButton", W / 2 + 200, "OK");
    submit.onClick().addListener(ref, [](RateUs& r) { r.Submit(); });
    component.feedback = feedback.refAs<engine::Button>();
    component.submit = submit.refAs<engine::Button>();
    // The argument true includes inactive objects in the search. The whole dialog is inactive
    // here, so without it no label would be found and the result could not be dereferenced.
    component.feedbackText =
        feedback.gameObject().getComponentInChildren<engine::Label>(true)->refAs<engine::Label>();
    component.submitText =
        submit.gameObject().getComponentInChildren<engine::Label>(true)->refAs<engine::Label>();

    // Closing by the corner button takes the same path as a tap beside the card.
    cornerClose(panel, W, H).onClick().addListener(ref, [](RateUs& r) { r.Background(); });
    res.RateUsStar = dialog.ref();
}

// Builds the message form. The component keeps the input field and the send button; the remaining
// parts are fixed once they are built.
void buildFeedback(engine::Engine& e, GameObject& root, TobrelPlugin::PluginResources& res) {
    using TobrelPlugin::UI::Feedback::Feedback;
    auto& dialog = dialogCanvas(e, root, "Feedback");
    auto& component = dialog.addComponent<Feedback>();
    auto ref = component.refAs<Feedback>();
    // No tap handler on this dim, unlike the star dialog's, so a stray tap beside the card does
    // not close the form while someone is typing.
    ui::dim(dialog);

    // High on the screen: a phone's keyboard comes up from below.
    constexpr float W = 940, H = 1160;
    // Centred at 1160 and equally high, the card runs from 580 to 1740, which leaves the lowest
    // 580 units free.
    auto& panel = card(dialog, 540, 1160, W, H);
    localized(ribbonTitle(panel, W, H, 680, "Feedback"), "feedback_title");
    auto& message = ui::box(panel, "Message", W / 2, H - 195, 820, 130);
    localized(
        ui::label(message.gameObject(), "Tell us what you like, or what went wrong. We read every message.",
                  40, ui::kBodyText, false),
        "feedback_message");

    // The field's centre is at 1160 - 580 = 580, so it fills 280 to 880. The send button below
    // ends at 225 and the message above starts at 900; a taller field has to fit between them.
    constexpr float fieldW = 840, fieldH = 600, fieldY = H - 580;
    // The frame is 8 larger both ways, which shows as a border 4 wide around the field. Its corner
    // radius is larger by the same 4, so the border keeps its width round the corners. It is made
    // before the field in order to lie behind it.
    auto& frame = ui::box(panel, "FieldFrame", W / 2, fieldY, fieldW + 8, fieldH + 8);
    auto& frameImage = frame.gameObject().addComponent<engine::Image>();
    frameImage.setSprite(e.require<engine::SpriteAssets>().roundedRect(34));
    frameImage.setType(engine::Image::Type::Sliced);
    frameImage.setColor(kFieldBorder);
    frameImage.setRaycastTarget(false);

    auto& fieldRect = ui::box(panel, "InputField", W / 2, fieldY, fieldW, fieldH);
    auto& fieldImage = fieldRect.gameObject().addComponent<engine::Image>();
    fieldImage.setSprite(e.require<engine::SpriteAssets>().roundedRect(30));
    fieldImage.setType(engine::Image::Type::Sliced);
    fieldImage.setColor(kFieldFill);
    // Clips the text to the field when a message grows longer than the box. The frame is a sibling
    // and not a child, so it is not cut off.
    fieldRect.gameObject().addComponent<engine::RectMask2D>();
    auto& field = fieldRect.gameObject().addComponent<engine::InputField>();
    field.setMultiLine(true);
    field.setColors({Color::white(), Color::white(), Color::bytes(200, 200, 200, 255)});
    // The hint and the typed text have equal boxes, 780 by 540 after the margins, with the same
    // size and alignment, so the first typed letter appears where the hint began.
    auto& placeholder = ui::box(fieldRect.gameObject(), "Placeholder", fieldW / 2, fieldH / 2,
                                fieldW - 2 * kFieldPadding, fieldH - 2 * kFieldPadding);
    field.setPlaceholder(&localized(ui::label(placeholder.gameObject(), "Type your message here", 42,
                                              ui::kMutedText, false, TextAnchor::UpperLeft),
                                    "feedback_hint"));
    auto& text = ui::box(fieldRect.gameObject(), "Text", fieldW / 2, fieldH / 2, fieldW - 2 * kFieldPadding,
                         fieldH - 2 * kFieldPadding);
    field.setTextComponent(&ui::label(text.gameObject(), "", 42, ui::kInk, false, TextAnchor::UpperLeft));
    component.feedback = field.refAs<engine::InputField>();

    auto& send = ui::pictureButton(panel, "SendButton", W / 2, 150, 540, 150, ui::greenButton(e), "Send", 60);
    // The button's label was created inside the helper, so it is looked up among the children,
    // inactive ones included, as the dialog is still switched off.
    localized(*send.gameObject().getComponentInChildren<engine::Label>(true), "send");
    send.onClick().addListener(ref, [](Feedback& f) { f.Send(); });
    component.send = send.refAs<engine::Button>();
    cornerClose(panel, W, H).onClick().addListener(ref, [](Feedback& f) { f.Close(); });
    res.Feedback = dialog.ref();
}

// Builds the gate that asks a question and takes the answer from a keypad. The question and the
// answer are run by components on their own labels; the gate itself is given just the message
// label.
void buildParentalGate(engine::Engine& e, GameObject& root, TobrelPlugin::PluginResources& res) {
    using namespace TobrelPlugin::UI::Parentalgate;
    auto& dialog = dialogCanvas(e, root, "ParentalGate");
    auto& gate = dialog.addComponent<ParentalGate>();
    auto ref = gate.refAs<ParentalGate>();
    ui::dim(dialog);

    constexpr float W = 860, H = 1320;
    auto& panel = card(dialog, 540, 960, W, H);
    localized(ribbonTitle(panel, W, H, 700, "Parents Only"), "gate_title");
    auto& message = ui::box(panel, "Message", W / 2, H - 180, 760, 80);
    // Localised when the clone wakes, so that an opener's SetMessageText, which comes later, wins.
    gate.message =
        localized(ui::label(message.gameObject(), "Ask a grown-up to answer", 42, ui::kBodyText, false),
                  "gate_message")
            .refAs<engine::Label>();
    auto& question = ui::box(panel, "Question", W / 2, H - 290, 780, 120);
    // Left empty, as the text comes from the component added to the same object on the next line.
    ui::label(question.gameObject(), "", 74, ui::kInk, true);
    question.gameObject().addComponent<QuestionText>();

    auto& answerBox = ui::box(panel, "AnswerBox", W / 2, H - 445, 440, 130);
    auto& answerFace = answerBox.gameObject().addComponent<engine::Image>();
    answerFace.setSprite(e.require<engine::SpriteAssets>().roundedRect(64));
    answerFace.setType(engine::Image::Type::Sliced);
    answerFace.setColor(kAnswerFill);
    answerFace.setRaycastTarget(false);
    // Placed inside the answer box, whose centre is (220, 65). The text is 40 narrower than the
    // box, which leaves 20 free at each rounded end.
    auto& answer = ui::box(answerBox.gameObject(), "Answer", 220, 65, 400, 130);
    ui::label(answer.gameObject(), "", 78, ui::kGold, true, TextAnchor::MiddleCenter, false);
    answer.gameObject().addComponent<AnswerText>();

    // Digit keys 1-9 in three rows and 0 below them; each key types its own object's name.
    auto& keypad = ui::box(panel, "Keypad", W / 2, 395, 660, 640);
    const char* keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int i = 0; i < 10; ++i) {
        // The last key is placed by hand under the middle column. "8" has index 7, which gives
        // column 1 and row 2, so x = 330 and y = 246; "0" has index 9 and goes to column 1 and row
        // 3, at x = 330 and y = 84.
        const int col = i == 9 ? 1 : i % 3, row = i == 9 ? 3 : i / 3;
        // The same string serves as object name and caption. The name is what gets typed, so it
        // must remain the bare digit even if the caption is changed.
        auto& key = ui::pictureButton(keypad.gameObject(), keys[i], 100 + col * 230.0f, 570 - row * 162.0f,
                                      200, 140, ui::blueButton(e), keys[i], 72);
        auto& pg = key.gameObject().addComponent<PGButton>();
        // The handler's target is the key's own PGButton, so one function without captures serves
        // all ten keys.
        key.onClick().addListener(pg.refAs<PGButton>(), [](PGButton& b) { b.Pressed(); });
    }
    cornerClose(panel, W, H).onClick().addListener(ref, [](ParentalGate& g) { g.Exit(); });
    res.ParentalGate = dialog.ref();
}

}  // namespace

// Adds all four templates and fills their entries in the resources. The entries refer to objects
// under the given root, so the root has to stay alive for as long as dialogs are opened from them.
// The builders do not depend on one another's results.
void AddPluginDialogTemplates(engine::Engine& engine, engine::GameObject& root,
                              TobrelPlugin::PluginResources& resources) {
    buildRateUsDialog(engine, root, resources);
    buildRateUsStar(engine, root, resources);
    buildFeedback(engine, root, resources);
    buildParentalGate(engine, root, resources);
}

}  // namespace tessaro
