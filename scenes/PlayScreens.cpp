/*
 * Adds the game to a finished board: components on the striker, coin, pocket and camera, then the
 * aiming aids, the hint and the canvas with its three screens. BuildPlayGame runs the steps in
 * order, because each builder writes handles into components that an earlier step made. The aim
 * component receives the arrow, gauge marks, hand and moves label, the pocket's CheckCollision
 * receives its effects and screens, and Hint receives its ghost, pulse and button picture. Button
 * presses travel back the other way, through handles to SceneSwitch, CheckCollision and Hint that
 * are looked up at the time of the press.
 */
#include "scenes/PlayScreens.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Templates.h"
#include "engine/input/InputSurface.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteAssets.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/BoardBackdrop.h"
#include "game/CameraShake.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/GameHandler.h"
#include "game/Hint.h"
#include "game/LevelTitle.h"
#include "game/Obstacle.h"
#include "game/ShockWaveHandler.h"
#include "game/StarsView.h"
#include "game/Zoom_Pan.h"
#include "game/speedController.h"
#include "progress/SceneSwitch.h"
#include "scenes/EffectTemplates.h"
#include "scenes/PlaySceneData.h"
#include "scenes/ShopScene.h"
#include "scenes/UiBuild.h"

namespace tessaro {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using ui::Place;
using ui::Rgb;

// Loads a picture at the board's own scale, so that its pixel size sets its size in world units.
// The pivot is a fraction of the picture: the default is its centre, while {0, 0.5} puts the
// object's origin at the middle of the left edge, which the arrow parts need in order to grow from
// their base.
std::shared_ptr<engine::Sprite> boardPicture(engine::Engine& e, const std::string& path,
                                             Vec2 pivot = {0.5f, 0.5f}) {
    return e.require<engine::SpriteAssets>().sprite(path, kBoardPixelsPerUnit, pivot);
}

// Gives the object a centred board sprite. The renderer is returned so that a caller can go on to
// tint it, as the hint's ghost marks do. An object that needs another pivot sets up its renderer
// by hand instead.
engine::SpriteRenderer& boardSprite(engine::Engine& e, GameObject& o, const std::string& path, int order) {
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.setSprite(boardPicture(e, path));
    r.setSortingOrder(order);
    return r;
}

// World ------------------------------------------------------------------------------------------

void addCameraControls(engine::Engine& e, const PlayBoard& b) {
    // The shake and the zoom and pan sit on two objects, the holder and the camera below it. A
    // shake therefore moves the parent, and the position that panning gives the camera inside it
    // is left alone.
    b.cameraHolder->addComponent<CameraShake>();
    b.camera->addComponent<Zoom_Pan>();
    auto& backdrop = e.createObject("Backdrop");
    backdrop.transform().setPosition({0, 0, 5});
    boardSprite(e, backdrop, "Sprites/Board/Background", BoardOrder::kBackground);
    backdrop.addComponent<BoardBackdrop>();
}

// Equips the striker with its hit sound and contact components, then fills the Game Handler's
// lists of looks. The coin gets a speedController too, but no sound source or shock wave. The
// striker and the coin must both be set, since neither is checked here.
void dressStriker(engine::Engine& e, const PlayBoard& b) {
    GameObject& striker = *b.striker;
    auto& hit = striker.addComponent<engine::AudioSource>();
    // Without this the hit sound would play once as soon as the scene starts.
    hit.playOnAwake = false;
    hit.setClip(engine::AudioClip::load(e, "Sounds/Hit"));
    striker.addComponent<ShockWaveHandler>();
    striker.addComponent<speedController>();
    b.coin->addComponent<speedController>();

    // The skins and trails of the shop, named as its items; the scene's own look is the first. The
    // carousel store names the same six of each by name and price ("Striker2_25"), so each look is
    // listed under that name too and a choice made there dresses the striker as well.
    auto& handler = e.createObject("Game Handler").addComponent<GameHandler>();
    handler.striker = b.striker;
    // Each pass adds one look under two names. Prices are indexed from 0, so item 2 reads
    // kPrices[1]; with a price of 25 it is listed as "Striker 2" and "Striker2_25", and an item
    // with price 0 gets the ending "_Free". Changing a price in the shop data therefore changes
    // these names as well, and a saved choice made under the old name would no longer match.
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        const int price = ShopSceneData::kPrices[static_cast<size_t>(i - 1)];
        const std::string carouselSuffix =
            n + "_" + (price == 0 ? std::string("Free") : std::to_string(price));
        auto skin = boardPicture(e, "Sprites/Strikers/Striker " + n);
        handler.strikers.push_back(skin);
        // A picture that failed to load still leaves its empty entry in the list but gets no
        // second one, because the copy below reads through the pointer. Positions in the list are
        // therefore not a reliable item number; the names are.
        if (skin) {
            // The name belongs to the sprite object, so the second name needs a copy of its own.
            // Renaming the shared sprite would take the shop's name away from the entry just
            // added.
            auto carouselSkin = std::make_shared<engine::Sprite>(*skin);
            carouselSkin->name = "Striker" + carouselSuffix;
            handler.strikers.push_back(std::move(carouselSkin));
        }
        auto trailTexture = engine::loadTexture(e, "Sprites/Trails/Trail " + n);
        handler.trails.push_back(engine::Material::create("Trail " + n, Color::white(), trailTexture));
        handler.trails.push_back(
            engine::Material::create("Trail" + carouselSuffix, Color::white(), trailTexture));
    }
    // The trail is optional. The list cannot be empty here, as the loop has added two materials
    // for each of the six items, and its front is "Trail 1".
    if (auto* trail = striker.getComponent<engine::TrailRenderer>()) {
        trail->setMaterial(handler.trails.front());
        trail->setColors(Color::white(), Color{1, 1, 1, 0});
    }
}

/// The arrow on the striker: it turns to the drag, and its arrowhead points the way the striker
/// will go (opposite to the drag). Its filler and seven marks show the gauge. It rides on the
/// striker as its child, so that it stands on it wherever the level places it (the striker's
/// rotation is frozen, so the arrow's turn is its own).
void buildArrow(engine::Engine& e, const PlayBoard& b, DragFromAnywhere& aim) {
    auto& arrow = e.createObject("Aim Arrow", b.striker.get());
    auto& pointer = e.createObject("Pointer", &arrow);
    // The half turn sits on the inner object, so the outer one can be turned straight to the drag
    // angle while the arrowhead still points the opposite way. For a drag towards 270 degrees,
    // straight down, the arrow points to 90 degrees, straight up.
    pointer.transform().setLocalEulerAngles({0, 0, 180});
    pointer.transform().setLocalScale({0.8f, 0.8f, 1});
    // The pointer's scale of 0.8 applies to this distance too: on an unscaled striker the arrow
    // begins 0.36 units from the centre, just past the radius of 0.3.
    constexpr float kStart = 0.45f;  // just outside the striker
    auto& outline = e.createObject("Outline", &pointer);
    outline.transform().setLocalPosition({kStart, 0, 0});
    auto& outlineSprite = outline.addComponent<engine::SpriteRenderer>();
    // The pivot on the left edge puts the base of the arrow at kStart. The filler uses the same
    // pivot and position, so the two line up over their whole length.
    outlineSprite.setSprite(boardPicture(e, "Sprites/Aim/Arrow", {0, 0.5f}));
    outlineSprite.setSortingOrder(BoardOrder::kArrow);
    auto& filler = e.createObject("Filler", &pointer);
    filler.transform().setLocalPosition({kStart, 0, 0});
    auto& fillerSprite = filler.addComponent<engine::SpriteRenderer>();
    fillerSprite.setSprite(boardPicture(e, "Sprites/Aim/ArrowFill", {0, 0.5f}));
    fillerSprite.setSortingOrder(BoardOrder::kArrow);
    // The gauge starts empty. Only the x scale carries the fill, and thanks to the left pivot it
    // lengthens away from the striker instead of spreading both ways from the middle.
    filler.transform().setLocalScale({0, 1, 1});
    // Each mark stands where the filler reaches when the mark lights up.
    const float length = fillerSprite.sprite() ? fillerSprite.sprite()->worldSize().x : 3.0f;
    // The marks are stored in the order of kMarkFills, so the same index finds a mark and its
    // fill; keep both in step. With the fallback length of 3, a mark for a fill of 0.5 stands at
    // 0.45 + 0.5 * 3 * 0.94 = 1.86, before the pointer's scale. The length is the sprite's own
    // size, unaffected by the filler's zero scale.
    for (size_t i = 0; i < std::size(DragFromAnywhere::kMarkFills); ++i) {
        auto& mark = e.createObject("Mark " + std::to_string(i + 1), &pointer);
        mark.transform().setLocalPosition({kStart + DragFromAnywhere::kMarkFills[i] * length * 0.94f, 0, 0});
        boardSprite(e, mark, "Sprites/Aim/Mark_" + std::to_string(i + 1), BoardOrder::kArrow + 1);
        mark.setActive(false);
        aim.levelInc.push_back(mark.ref());
    }
    // The handle is to the outer object, not the pointer, so that turning or hiding it acts on the
    // outline, filler and marks together and keeps the pointer's half turn.
    aim.ArrowVisible = arrow.ref();
    aim.ArrowFiller = filler.ref();
}

/// The hand that shows a new player how to aim: it presses below the striker and pulls down. It
/// rides on the striker, as the arrow does.
void buildHandHint(engine::Engine& e, const PlayBoard& b, DragFromAnywhere& aim) {
    auto& hint = e.createObject("Drag Hand", b.striker.get());
    // The name matters: the animation tracks below find this object by the path "Hand", relative
    // to the hint object that carries the Animator. Renaming one without the other would leave the
    // hand still.
    auto& hand = e.createObject("Hand", &hint);
    boardSprite(e, hand, "Sprites/Aim/Hand", BoardOrder::kHint);
    using P = engine::AnimatedProperty;
    auto up = boardPicture(e, "Sprites/Aim/Hand");
    auto down = boardPicture(e, "Sprites/Aim/HandPressed");
    engine::AnimationClip clip;
    // One loop lasts two seconds. The hand changes to its pressed picture at 0.3 s, before it
    // starts to move at 0.4 s, glides down 1.7 units until 1.3 s, and lets go at 1.45 s while it
    // still rests at the bottom. It is back at its first position at 2.0 s, so the loop restarts
    // without a jump.
    clip.tracks = {
        {.path = "Hand",
         .property = P::Position,
         .keys = {{0, Vec3{0.35f, -0.9f, 0}},
                  {0.4f, Vec3{0.35f, -0.9f, 0}},
                  {1.3f, Vec3{0.35f, -2.6f, 0}},
                  {1.6f, Vec3{0.35f, -2.6f, 0}},
                  {2.0f, Vec3{0.35f, -0.9f, 0}}}},
        {.path = "Hand", .property = P::Sprite, .keys = {{0, up}, {0.3f, down}, {1.45f, up}}},
    };
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->states = {{.name = "Teach", .clip = clip, .loop = true}};
    hint.addComponent<engine::Animator>().setController(controller);
    hint.setActive(false);
    aim.DragHand = hint.ref();
}

/// The hint's ghost of the aim arrow, faint, on the striker as the arrow is, and the ring that
/// pulses around the striker at the moment to release.
void buildHintGhost(engine::Engine& e, const PlayBoard& b, Hint& hint) {
    // Repeats the measures of the real arrow: the same half turn, scale, start distance and mark
    // spacing. If one of these changes in buildArrow it must change here as well, or the ghost no
    // longer shows the pull that the player's own arrow has to match.
    auto& ghost = e.createObject("Hint Arrow", b.striker.get());
    auto& pointer = e.createObject("Pointer", &ghost);
    pointer.transform().setLocalEulerAngles({0, 0, 180});
    pointer.transform().setLocalScale({0.8f, 0.8f, 1});
    constexpr float kStart = 0.45f;
    const Color faint{1, 1, 1, 0.55f};
    auto& outline = e.createObject("Outline", &pointer);
    outline.transform().setLocalPosition({kStart, 0, 0});
    auto& outlineSprite = outline.addComponent<engine::SpriteRenderer>();
    outlineSprite.setSprite(boardPicture(e, "Sprites/Aim/Arrow", {0, 0.5f}));
    outlineSprite.setSortingOrder(BoardOrder::kArrow);
    outlineSprite.setColor(faint);
    auto& filler = e.createObject("Filler", &pointer);
    filler.transform().setLocalPosition({kStart, 0, 0});
    auto& fillerSprite = filler.addComponent<engine::SpriteRenderer>();
    fillerSprite.setSprite(boardPicture(e, "Sprites/Aim/ArrowFill", {0, 0.5f}));
    fillerSprite.setSortingOrder(BoardOrder::kArrow);
    fillerSprite.setColor(faint);
    filler.transform().setLocalScale({0, 1, 1});
    const float length = fillerSprite.sprite() ? fillerSprite.sprite()->worldSize().x : 3.0f;
    for (size_t i = 0; i < std::size(DragFromAnywhere::kMarkFills); ++i) {
        auto& mark = e.createObject("Mark " + std::to_string(i + 1), &pointer);
        mark.transform().setLocalPosition({kStart + DragFromAnywhere::kMarkFills[i] * length * 0.94f, 0, 0});
        // The tint goes on each sprite separately, so every new part of the ghost needs it too, or
        // it would stand out at full strength.
        boardSprite(e, mark, "Sprites/Aim/Mark_" + std::to_string(i + 1), BoardOrder::kArrow + 1)
            .setColor(faint);
        mark.setActive(false);
        hint.GhostMarks.push_back(mark.ref());
    }
    // Hidden only once all its parts exist. The marks are switched off one by one as well, so
    // showing the ghost does not light them.
    ghost.setActive(false);
    hint.Ghost = ghost.ref();
    hint.GhostFiller = filler.ref();
    // The ring is a child of the striker rather than of the ghost, so it can be shown or hidden
    // without regard to the ghost.
    auto& pulse = e.createObject("Hint Pulse", b.striker.get());
    boardSprite(e, pulse, "Sprites/Aim/Pulse", BoardOrder::kHint);
    pulse.setActive(false);
    hint.Pulse = pulse.ref();
}

// Puts CheckCollision on the pocket and gives it copies of the effect templates, which must be
// registered before this runs. Where a template is not found, its handle simply stays empty and
// the scene is still built. Success and failure hang on the pocket and follow it to wherever the
// level places it.
CheckCollision& buildPocketRules(engine::Engine& e, const PlayBoard& b) {
    auto& templates = e.require<engine::Templates>();
    GameObject& pocket = *b.pocket;
    auto& rules = pocket.addComponent<CheckCollision>();
    // Unlike the other three effects, the circle is not switched off here.
    if (GameObject* circle = templates.instantiate("Effects/PocketCircle", &pocket)) {
        circle->setName("Circle Animation");
        rules.CircleAnim = circle->ref();
    }
    if (GameObject* success = templates.instantiate("Effects/Success", &pocket)) {
        success->setName("Success");
        success->setActive(false);
        rules.Lightining = success->ref();
    }
    if (GameObject* failure = templates.instantiate("Effects/Failure", &pocket)) {
        failure->setName("Failure");
        failure->setActive(false);
        rules.WrongPot = failure->ref();
    }
    // The confetti has no parent, so it does not move with the pocket, and hiding or scaling the
    // pocket does not touch it.
    if (GameObject* confetti = templates.instantiate("Effects/Confetti")) {
        confetti->setName("Confetti");
        confetti->setActive(false);
        rules.Confitti = confetti->ref();
    }
    return rules;
}

// Screens ----------------------------------------------------------------------------------------

const Color kWhite = Color::white();
const Color kInk = Rgb(40, 52, 110);

// The offset is measured from the middle of the screen, and everything on the card is placed from
// the card's own centre, so moving a card carries its contents along.
engine::Image& card(engine::Engine& e, GameObject& parent, Vec2 size, Vec2 offset = {0, 60}) {
    return ui::Sliced(e, parent, "Card", "Sprites/UI/Popup", {100, 100, 100, 120},
                      {{0.5f, 0.5f}, offset, size});
}

/// A wide button with a label (and an icon on its left when given).
engine::Button& wideButton(engine::Engine& e, GameObject& parent, const std::string& name,
                           const char* picture, const std::string& text, const char* icon, Place p,
                           std::function<void()> press) {
    auto& bg = ui::Sliced(e, parent, name, picture, {64, 64, 64, 64}, p, true);
    auto& button = bg.gameObject().addComponent<engine::Button>();
    button.onClick().addListener(std::move(press));
    // Makes room for the icon by moving the label 40 to the right. On the Next button, 470 wide,
    // the label box is 390 wide and so ends exactly at the button's right edge; without an icon it
    // is centred with 40 free on each side.
    float textOffset = icon ? 40 : 0;
    if (icon) ui::Picture(e, bg.gameObject(), "Icon", icon, {{0, 0.5f}, {80, 4}, {84, 84}});
    ui::Text(e, bg.gameObject(), "Label", text, 58, kWhite,
             {{0.5f, 0.5f}, {textOffset, 6}, {p.size.x - 80, p.size.y}}, engine::TextAnchor::MiddleCenter,
             true, true);
    return button;
}

// Builds a row of three stars that all begin empty, and gives the view both pictures so that it
// can swap them. The middle star is larger and stands 40 higher than its neighbours.
StarsView& stars(engine::Engine& e, GameObject& parent, Vec2 at) {
    auto& row = ui::Node(e, parent, "Stars", {{0.5f, 0.5f}, at, {620, 230}});
    auto& view = row.addComponent<StarsView>();
    view.filled = engine::loadSprite(e, "Sprites/UI/Star_Filled");
    view.empty = engine::loadSprite(e, "Sprites/UI/Star_Empty");
    const Place places[] = {{{0.5f, 0.5f}, {-200, -20}, {170, 170}},
                            {{0.5f, 0.5f}, {0, 20}, {220, 220}},
                            {{0.5f, 0.5f}, {200, -20}, {170, 170}}};
    // Added from left to right, so index 0 is the left star.
    for (int i = 0; i < 3; ++i)
        view.stars.push_back(
            ui::Picture(e, row, "Star " + std::to_string(i + 1), "Sprites/UI/Star_Empty", places[i])
                .refAs<engine::Image>());
    return view;
}

// Places the ribbon and title across the top edge of a card. The height must be the card's own:
// for 860 the ribbon's centre lies at 420, just 10 below the edge at 430. Another value would
// leave the ribbon floating inside or above the card.
void cardTitle(engine::Engine& e, GameObject& cardObject, const std::string& text, float height) {
    ui::Sliced(e, cardObject, "Ribbon", "Sprites/UI/Ribbon", {150, 0, 150, 0},
               {{0.5f, 0.5f}, {0, height / 2 - 10}, {760, 170}});
    ui::Text(e, cardObject, "Title", text, 66, kWhite, {{0.5f, 0.5f}, {0, height / 2 + 6}, {700, 120}},
             engine::TextAnchor::MiddleCenter, true, true);
}

// Makes a full-screen layer whose first child is the dim; callers add their card afterwards, so it
// comes later among the children than the dim.
GameObject& dimmedScreen(engine::Engine& e, GameObject& canvas, const std::string& name) {
    auto& screen = ui::FullScreen(e, canvas, name);
    // The dim takes the presses, so that nothing on the board reacts under the screen.
    auto& dim = ui::Picture(e, screen, "Dim", "Sprites/UI/Dim", {}, true);
    // Anchors at opposite corners with no extra size stretch the dim over its parent, so it covers
    // the screen whatever the shape of the display.
    auto& rt = dim.rectTransform();
    rt.setAnchorMin({0, 0});
    rt.setAnchorMax({1, 1});
    rt.setSizeDelta({0, 0});
    rt.setAnchoredPosition({0, 0});
    dim.setColor(Color{1, 1, 1, 0.5f});  // light enough for the confetti on the board to show
    return screen;
}

// Plain pointers for use while the scene is being built. Whatever has to last beyond that is kept
// as a Ref in the components.
struct Screens {
    GameObject* play = nullptr;
    GameObject* next = nullptr;
    GameObject* offer = nullptr;
    engine::Label* moves = nullptr;
};

// Builds the canvas and its screens and connects them in both directions: buttons call into nav,
// rules and hint, and rules and hint receive handles to what they show. All three components must
// therefore exist before this runs.
Screens buildScreens(engine::Engine& e, CheckCollision& rules, SceneSwitch& nav, Hint& hint) {
    Screens s;
    auto& canvas = ui::AddCanvas(e, "Canvas").gameObject();
    auto navRef = nav.refAs<SceneSwitch>();
    auto rulesRef = rules.refAs<CheckCollision>();
    // Turns a handle and a method without arguments into a button action. The handle is resolved
    // at each press, so a press after the target is gone does nothing instead of calling a
    // destroyed object.
    auto call = [](auto ref, auto op) {
        return [ref, op] {
            if (auto* target = ref.get()) (target->*op)();
        };
    };

    // The in-play screen: back to the levels, the level, the balance, the moves; replay and skip.
    auto& play = ui::FullScreen(e, canvas, "UIScreen");
    s.play = &play;
    ui::PictureButton(e, play, "Levels Button", "Sprites/UI/Button_Levels", {{0, 1}, {95, -95}, {130, 130}},
                      call(navRef, &SceneSwitch::OpenLevel));
    ui::Sliced(e, play, "Title Ribbon", "Sprites/UI/Ribbon", {150, 0, 150, 0},
               {{0.5f, 1}, {0, -92}, {500, 130}});
    auto& title = ui::Text(e, play, "Level Number", "Level", 56, kWhite, {{0.5f, 1}, {0, -82}, {460, 100}},
                           engine::TextAnchor::MiddleCenter, true);
    title.gameObject().addComponent<LevelTitle>();
    auto& coins = ui::Sliced(e, play, "Coins Pill", "Sprites/UI/Pill", {48, 48, 48, 48},
                             {{1, 1}, {-140, -95}, {220, 84}});
    ui::Picture(e, coins.gameObject(), "Coin Icon", "Sprites/UI/Icon_Coin", {{0, 0.5f}, {10, 0}, {96, 96}});
    auto& balance =
        ui::Text(e, coins.gameObject(), "Coins", "0", 46, kWhite, {{0.5f, 0.5f}, {28, 2}, {140, 84}});
    // The tag marks the label of the balance. The completion card has a label named "Coins" too,
    // without the tag, so a search by name could find the wrong one.
    balance.gameObject().setTag("Coins");
    // The second row: replay, the moves, and the skip with its ad mark; the bottom of the screen
    // stays free for the banner.
    ui::PictureButton(e, play, "Replay Button", "Sprites/UI/Button_Replay", {{0, 1}, {95, -218}, {110, 110}},
                      call(navRef, &SceneSwitch::ReplayLevel));
    auto& movesPill = ui::Sliced(e, play, "Moves Pill", "Sprites/UI/Pill", {48, 48, 48, 48},
                                 {{0.5f, 1}, {0, -212}, {280, 76}});
    s.moves = &ui::Text(e, movesPill.gameObject(), "Moves", "Moves: 0", 40, kWhite,
                        {{0.5f, 0.5f}, {0, 2}, {260, 76}});
    ui::PictureButton(e, play, "Skip Button", "Sprites/UI/Button_Skip", {{1, 1}, {-95, -218}, {110, 110}},
                      call(rulesRef, &CheckCollision::SkipLevel));
    auto& hintButton =
        ui::PictureButton(e, play, "Hint Button", "Sprites/UI/Button_Hint",
                          {{1, 1}, {-220, -218}, {110, 110}}, call(hint.refAs<Hint>(), &Hint::HintPressed));
    // The picture the button was built with is kept as the ad version, and the free version is
    // loaded next to it, so the button can change between the two and back.
    if (auto* image = hintButton.gameObject().getComponent<engine::Image>()) {
        hint.ButtonImage = image->refAs<engine::Image>();
        hint.adPicture = image->sprite();
    }
    hint.freePicture = engine::loadSprite(e, "Sprites/UI/Button_HintFree");

    // The completion screen: the stars just earned, on to the next level or home.
    auto& next = dimmedScreen(e, canvas, "TapToNextScreen");
    s.next = &next;
    auto& nextCard = card(e, next, {860, 860});
    cardTitle(e, nextCard.gameObject(), "Level Complete!", 860);
    stars(e, nextCard.gameObject(), {0, 150});
    auto& nextLevel =
        ui::Text(e, nextCard.gameObject(), "Level", "Level", 52, kInk, {{0.5f, 0.5f}, {0, -15}, {600, 80}});
    nextLevel.gameObject().addComponent<LevelTitle>();
    // The coins this completion paid, under the level's name.
    auto& earned = ui::Node(e, nextCard.gameObject(), "Coins Earned", {{0.5f, 0.5f}, {0, -100}, {300, 70}});
    ui::Picture(e, earned, "Coin Icon", "Sprites/UI/Icon_Coin", {{0.5f, 0.5f}, {-50, 0}, {64, 64}});
    auto& earnedText = ui::Text(e, earned, "Coins", "+0", 50, kInk, {{0.5f, 0.5f}, {75, 2}, {140, 70}},
                                engine::TextAnchor::MiddleLeft);
    // Next and Home share one row: Next covers -175 to 295 and Home -350 to -190, which leaves a
    // gap of 15 between them.
    wideButton(e, nextCard.gameObject(), "Next Button", "Sprites/UI/Button_Green", "Next",
               "Sprites/UI/Icon_Next", {{0.5f, 0.5f}, {60, -240}, {470, 160}},
               call(navRef, &SceneSwitch::NextLevel));
    ui::PictureButton(e, nextCard.gameObject(), "Home Button", "Sprites/UI/Button_Home",
                      {{0.5f, 0.5f}, {-270, -240}, {160, 160}}, call(navRef, &SceneSwitch::OpenHome));

    // The offer: three stars for a rewarded ad, or on to the next level.
    auto& offer = dimmedScreen(e, canvas, "RewardAdScreen");
    s.offer = &offer;
    auto& offerCard = card(e, offer, {860, 1000}, {0, 80});
    // This 1000 repeats the card's height given just above; change both together.
    cardTitle(e, offerCard.gameObject(), "Level Complete!", 1000);
    stars(e, offerCard.gameObject(), {0, 210});
    ui::Text(e, offerCard.gameObject(), "Offer", "Watch a video to\nearn all three stars!", 50, kInk,
             {{0.5f, 0.5f}, {0, 10}, {740, 150}});
    wideButton(e, offerCard.gameObject(), "Watch Button", "Sprites/UI/Button_Orange", "Get 3 Stars",
               "Sprites/UI/Icon_Ad", {{0.5f, 0.5f}, {0, -170}, {560, 160}},
               call(rulesRef, &CheckCollision::ShowRewardAd));
    auto& later = ui::Text(e, offerCard.gameObject(), "No Thanks", "No thanks", 46, Rgb(120, 130, 170),
                           {{0.5f, 0.5f}, {0, -330}, {400, 90}});
    // This button has no picture behind it, so the text itself has to receive the press.
    later.setRaycastTarget(true);
    later.gameObject().addComponent<engine::Button>().onClick().addListener(
        call(rulesRef, &CheckCollision::DeclineOffer));

    // From here on the pocket's rules can reach the three screens and the text of the coins paid.
    rules.CoinsEarnedText = earnedText.refAs<engine::Label>();
    rules.UIScreen = play.ref();
    rules.TapToNextScreen = next.ref();
    rules.RewardAdScreen = offer.ref();
    return s;
}

}  // namespace

// Expects a board with its striker, coin, pocket, camera and camera holder set; only the obstacle
// templates may be empty. It is meant to run once per board, since a second run would add every
// component and screen again.
void BuildPlayGame(engine::Engine& e, const PlayBoard& b) {
    addCameraControls(e, b);
    dressStriker(e, b);
    // The component goes on the inactive templates, not on obstacles in play, so its speed is set
    // in one place for both sides.
    for (auto* tpl : {b.rightObstacle.get(), b.leftObstacle.get()})
        if (tpl) tpl->addComponent<Obstacle>().speed = PlaySceneData::kObstacleSpeed;

    // Presses that no button takes aim the striker.
    auto& surface = e.createObject("Drag Area");
    surface.addComponent<engine::InputSurface>();
    auto& aim = surface.addComponent<DragFromAnywhere>();
    aim.Striker = b.striker;
    buildArrow(e, b, aim);
    buildHandHint(e, b, aim);

    // Rules, navigation and hint come before the screens, whose buttons hold handles to them.
    CheckCollision& rules = buildPocketRules(e, b);
    auto& nav = e.createObject("Scene Switch").addComponent<SceneSwitch>();
    auto& hint = e.createObject("Hint").addComponent<Hint>();
    buildHintGhost(e, b, hint);
    Screens screens = buildScreens(e, rules, nav, hint);
    // Set last, because the label only exists once the screens are built, while the aim component
    // was needed earlier for the arrow and the hand.
    aim.MovesCountTxt = screens.moves->refAs<engine::Label>();
}

}  // namespace tessaro
