#include "engine/ui/Canvas.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

Canvas* canvasOf(const GameObject& object) {
    for (const GameObject* g = &object; g; g = g->parent())
        if (auto* c = g->getComponent<Canvas>()) return c;
    return nullptr;
}

void Canvas::setSortingLayerName(std::string_view name) {
    if (name != kDefaultLayer && name != kPopUpLayer && name != kHiddenLayer) {
        engine().log().warning("Unknown sorting layer '" + std::string(name) + "' on canvas '" +
                               gameObject().name() + "'; using \"Default\"");
        name = kDefaultLayer;
    }
    layer_ = std::string(name);
}

int Canvas::layerRank() const {
    if (layer_ == kHiddenLayer) return -1;
    return layer_ == kPopUpLayer ? 1 : 0;
}

Canvas* Canvas::parentCanvas() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* c = p->getComponent<Canvas>()) return c;
    return nullptr;
}

int Canvas::nestingDepth() const {
    int d = 0;
    for (const Canvas* c = parentCanvas(); c; c = c->parentCanvas()) ++d;
    return d;
}

bool Canvas::hidden() const {
    for (const Canvas* c = this; c; c = c->parentCanvas())
        if (c->layerRank() < 0) return true;
    return false;
}

bool Canvas::visible() const {
    if (!isActiveAndEnabled() || hidden()) return false;
    for (const Canvas* c = parentCanvas(); c; c = c->parentCanvas())
        if (!c->enabled()) return false;
    return true;
}

RectTransform& Canvas::rectTransform() {
    if (auto* rt = gameObject().getComponent<RectTransform>()) return *rt;
    return gameObject().addComponent<RectTransform>();
}

void Canvas::awake() {
    rectTransform().syncHierarchy();
}

void Canvas::onEnable() {
    serial_ = engine().require<UiSystem>().addCanvas(*this);
}

void Canvas::onDisable() {
    if (auto* ui = engine().find<UiSystem>()) ui->removeCanvas(*this);
}

}  // namespace engine
