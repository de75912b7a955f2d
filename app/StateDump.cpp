#include "app/StateDump.h"

#include <variant>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace tessaro::app {

using nlohmann::json;

namespace {
/// The facts of the components a script cares about: a label's text, the sprite shown, the
/// sorting layer of the canvas the object is drawn on, a button's interactable flag.
void describeComponents(const engine::GameObject& o, json& j) {
    if (auto* label = o.getComponent<engine::Label>()) j["text"] = label->text();
    std::shared_ptr<engine::Sprite> sprite;
    if (auto* image = o.getComponent<engine::Image>())
        sprite = image->sprite();
    else if (auto* sr = o.getComponent<engine::SpriteRenderer>())
        sprite = sr->sprite();
    if (sprite) j["sprite"] = sprite->name;
    if (auto* canvas = o.getComponentInParent<engine::Canvas>())
        j["sortingLayer"] = canvas->sortingLayerName();
    if (auto* sel = o.getComponent<engine::Selectable>()) j["interactable"] = sel->interactable();
}

json vec(engine::Vec3 v) {
    auto r = [](float f) { return std::round(static_cast<double>(f) * 1e4) / 1e4; };
    return json::array({r(v.x), r(v.y), r(v.z)});
}
}  // namespace

json describeState(engine::Engine& engine, const StateParts& parts) {
    json out = json::object();
    out["scene"] = engine.activeSceneName();
    out["frame"] = engine.time().frameCount;
    out["time"] = engine.time().time;
    json prefs = json::object();
    for (auto& [k, v] : engine.prefs().values()) std::visit([&, key = &k](auto& x) { prefs[*key] = x; }, v);
    out["prefs"] = std::move(prefs);
    out["events"] = json::array();
    json lines = json::array();
    for (auto& l : engine.log().lines())
        lines.push_back({{"kind", engine::logKindName(l.kind)}, {"text", l.text}});
    out["log"] = std::move(lines);
    out["values"] = engine.exposed().all();
    for (const auto& [key, part] : parts)
        if (part) out[key] = part();
    return out;
}

json describeObjects(engine::Engine& engine) {
    json list = json::array();
    for (engine::GameObject* o : engine.allObjects()) {
        json j = json::object();
        j["path"] = o->path();
        j["tag"] = o->tag();
        j["active"] = o->activeSelf();
        j["activeInHierarchy"] = o->activeInHierarchy();
        j["position"] = vec(o->transform().position());
        j["rotation"] = vec(o->transform().eulerAngles());
        describeComponents(*o, j);
        for (auto& d : engine.exposed().objectDescribers()) d(*o, j);
        list.push_back(std::move(j));
    }
    return list;
}

}  // namespace tessaro::app
