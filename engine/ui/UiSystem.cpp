/*
 * Keeps the registered canvases and, from that one list, lays them out, draws them and finds what
 * lies under a point. layout() brings the rectangles up to date; drawList() flattens a canvas's
 * tree into graphics with their clips, bottom first. draw() walks these lists forwards and the
 * raycasts walk them backwards, so what is painted last is hit first. Canvases are held as Refs
 * and looked up again on use, since one can end while it is still registered.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/FontCache.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {
/// Adds the UI facts of an object to its entry in a state dump (the dump itself already gives a
/// label's text, the sprite, the canvas's layer and whether a control is interactable).
void describe(const GameObject& g, nlohmann::json& j) {
    if (auto* c = g.getComponent<Canvas>()) j["sortingOrder"] = c->sortingOrder();
    if (auto* rt = g.getComponent<RectTransform>()) {
        ScreenRect r = rt->worldRect();
        j["screenRect"] = {r.x, r.y, r.width, r.height};
    }
    if (auto* i = g.getComponent<Image>()) {
        j["imageEnabled"] = i->enabled();
        j["alpha"] = i->color().a;
    }
    if (auto* t = g.getComponent<Toggle>()) j["isOn"] = t->isOn();
    if (auto* f = g.getComponent<InputField>()) j["inputText"] = f->text();
    if (auto* s = g.getComponent<ScrollRect>()) {
        Vec2 p = s->contentPosition();
        j["contentPosition"] = {p.x, p.y};
    }
}
}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine), fonts_(std::make_unique<FontCache>(engine.log())) {
    // The callback holds this object, so the pass id is kept for the destructor to take the pass
    // out.
    passId_ =
        engine.require<Renderer>().addScreenPass(kScreenPassOrder, [this](RenderContext& rc) { draw(rc); });
    engine.exposed().addObjectDescriber(describe);
}

UiSystem::~UiSystem() {
    // The renderer was made first (this module asked for it), so it is still there.
    if (auto* r = engine_.find<Renderer>()) r->removeScreenPass(passId_);
}

unsigned long long UiSystem::addCanvas(Canvas& canvas) {
    // A canvas added twice keeps one entry, now at the end of the list, and the second call
    // returns a higher serial.
    removeCanvas(canvas);
    canvases_.push_back(canvas.refAs<Canvas>());
    return ++serial_;
}

void UiSystem::removeCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r.alive() || r.get() == &canvas; });
}

std::vector<Canvas*> UiSystem::canvasesInDrawingOrder() const {
    std::vector<Canvas*> out;
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && !c->destroyed() && c->visible()) out.push_back(c);
    // The first key that differs decides: sorting order 5 in layer rank 0 still lies below sorting
    // order 0 in layer rank 1. The serial only settles canvases equal in the other three.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->layerRank() != b->layerRank()) return a->layerRank() < b->layerRank();
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        if (a->nestingDepth() != b->nestingDepth()) return a->nestingDepth() < b->nestingDepth();
        return a->serial() < b->serial();
    });
    return out;
}

namespace {
// Children come first, so that a fitter runs after the fitters below it have set their sizes. An
// inactive object leaves out its whole branch.
void fitTree(GameObject& g) {
    if (!g.activeSelf()) return;
    for (auto* ch : g.children()) fitTree(*ch);
    for (auto* f : g.getComponents<ContentSizeFitter>())
        if (f->enabled()) f->fit();
}

// The other way round from fitTree(): an outer group runs before the groups below it, which then
// start from what it has set.
void groupTree(GameObject& g) {
    if (!g.activeSelf()) return;
    for (auto* group : g.getComponents<LayoutGroup>())
        if (group->enabled()) group->setLayout();
    for (auto* ch : g.children()) groupTree(*ch);
}
}  // namespace

void UiSystem::layout() {
    layout(false);
}

void UiSystem::layoutAll() {
    layout(true);
}

void UiSystem::layout(bool all) {
    std::erase_if(layoutDrivers_, [](const Ref<Component>& r) { return !r.alive() || r->destroyed(); });
    // The objects of the root canvases that hold a fitter or a group: laid out every time.
    driven_.clear();
    // Walks up to the topmost canvas above each driver, since only root canvases are laid out. The
    // pointers in driven_ are rebuilt on each call and later only compared, so an object that ends
    // during the layouts does no harm there.
    for (auto& d : layoutDrivers_) {
        GameObject* top = nullptr;
        for (GameObject* g = &d->gameObject(); g; g = g->parent())
            if (g->getComponent<Canvas>()) top = g;
        if (top && std::find(driven_.begin(), driven_.end(), top) == driven_.end()) driven_.push_back(top);
    }
    roots_.clear();
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && !c->destroyed() && c->isActiveAndEnabled() && !c->parentCanvas())
            roots_.push_back(r);
    for (auto& r : roots_) {
        Canvas* c = r.get();
        if (!c || c->destroyed()) continue;  // a layout before it ended the canvas
        GameObject& g = c->gameObject();
        const bool driven = std::find(driven_.begin(), driven_.end(), &g) != driven_.end();
        // Compared with the version stored after the last layout. It is read afresh at the end of
        // the loop body, so moves that the layout itself makes to this transform do not count as a
        // change next time.
        const std::uint64_t moved = c->transform().version();
        if (!all && !driven && !g.layoutDirty() && moved == *c->laidOutAt_) continue;
        ++canvasLayouts_;
        if (all || driven || moved != *c->laidOutAt_ || g.layoutChangedItself()) {
            // Cleared first: whatever this layout changes marks the canvas again for the next one.
            g.clearLayoutDirtyTree();
            c->rectTransform().syncHierarchy();
            // Even layoutAll() walks the tree for fitters and groups only where a driver was
            // found. Fitting goes first, so the groups arrange elements that already have their
            // fitted sizes.
            if (driven) {
                fitTree(g);
                groupTree(g);
            }
        } else {
            // Only something below changed: the branches that did.
            c->rectTransform().syncChanged();
        }
        *c->laidOutAt_ = c->transform().version();
    }
}

void UiSystem::addLayoutDriver(Component& driver) {
    layoutDrivers_.push_back(driver.refAs<Component>());
}

void UiSystem::collect(GameObject& g, Canvas& canvas, bool clipped, ScreenRect clip,
                       std::vector<DrawItem>& out) const {
    if (!g.activeSelf() || g.destroyRequested()) return;
    if (&g != &canvas.gameObject() && g.getComponent<Canvas>()) return;  // draws as a canvas of its own
    // Added before the children, so a parent is painted under them, and before the mask below is
    // read, so a mask does not clip the graphics on its own object.
    for (auto* graphic : g.getComponents<Graphic>())
        if (graphic->enabled()) out.push_back({graphic, clipped, clip});
    if (auto* mask = g.getComponent<RectMask2D>(); mask && mask->enabled())
        if (auto* rt = g.getComponent<RectTransform>()) {
            // A nested mask can only narrow the clip it inherits. Both values are this call's own
            // copies, so siblings of the masked object are unaffected.
            ScreenRect r = rt->worldRect();
            clip = clipped ? intersectRects(clip, r) : r;
            clipped = true;
        }
    for (auto* ch : g.children()) collect(*ch, canvas, clipped, clip, out);
}

std::vector<UiSystem::DrawItem> UiSystem::drawList(Canvas& canvas) const {
    std::vector<DrawItem> out;
    // collect() looks at each object's own active flag only, so an inactive object above the
    // canvas has to be caught here.
    if (canvas.gameObject().activeInHierarchy()) collect(canvas.gameObject(), canvas, false, {}, out);
    return out;
}

std::vector<std::string> UiSystem::activeScreens() const {
    std::vector<std::string> out;
    for (Canvas* canvas : canvasesInDrawingOrder()) {
        GameObject& g = canvas->gameObject();
        if (g.root().sceneId() == Engine::kSurvivorScene || !g.activeInHierarchy()) continue;
        for (GameObject* ch : g.children()) {
            // A child that is a canvas itself is left out: if it draws, the outer loop reaches it
            // and looks at its children instead.
            if (!ch->activeInHierarchy() || ch->destroyRequested() || ch->getComponent<Canvas>()) continue;
            auto* rt = ch->getComponent<RectTransform>();
            if (!rt) continue;
            ScreenRect r = rt->worldRect();
            constexpr float kSlack = 1;  // pixels of rounding
            if (r.x <= kSlack && r.y <= kSlack && r.x + r.width >= kCanvasWidth - kSlack &&
                r.y + r.height >= kCanvasHeight - kSlack)
                out.push_back(ch->name());
        }
    }
    return out;
}

std::vector<Graphic*> UiSystem::raycastAll(Vec2 screen) const {
    std::vector<Graphic*> out;
    auto canvases = canvasesInDrawingOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        auto list = drawList(**it);
        for (auto d = list.rbegin(); d != list.rend(); ++d) {
            if (!d->graphic->raycastTarget()) continue;
            if (d->clipped && !rectContains(d->clip, screen)) continue;
            if (d->graphic->hits(screen)) out.push_back(d->graphic);
        }
    }
    return out;
}

// The same walk and tests as raycastAll(), stopped at the first hit. Keep the two in step, so that
// this stays the first entry of that list.
Graphic* UiSystem::raycast(Vec2 screen) const {
    auto canvases = canvasesInDrawingOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        auto list = drawList(**it);
        for (auto d = list.rbegin(); d != list.rend(); ++d) {
            if (!d->graphic->raycastTarget()) continue;
            if (d->clipped && !rectContains(d->clip, screen)) continue;
            if (d->graphic->hits(screen)) return d->graphic;
        }
    }
    return nullptr;
}

void UiSystem::draw(RenderContext& rc) {
    layout();
    UiDrawContext ctx{rc, *this};
    for (Canvas* canvas : canvasesInDrawingOrder()) {
        bool clipOn = false;
        ScreenRect clip;
        for (auto& d : drawList(*canvas)) {
            // The clip is changed only between items that differ: for items with clips none, A, A,
            // B it pushes A, pops it, pushes B and pops that after the loop. One push at a time is
            // enough, because collect() has already cut each clip to the masks above it.
            if (d.clipped != clipOn || (d.clipped && !(d.clip == clip))) {
                if (clipOn) rc.popClip();
                if (d.clipped) rc.pushClip(d.clip);
                clipOn = d.clipped;
                clip = d.clip;
            }
            if (!d.clipped || (d.clip.width > 0 && d.clip.height > 0)) d.graphic->draw(ctx);
        }
        if (clipOn) rc.popClip();
    }
}

}  // namespace engine
