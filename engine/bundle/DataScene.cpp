/*
 * Walks a scene description depth first and makes one GameObject for each entry, adding the
 * components that entry describes. An object gets its transform and components first, then its
 * children, and is switched off last if it starts inactive. Pictures come from the built-in
 * sprites or, through the lookup function, from the bundle. Button actions are stored as listeners
 * that run long after the build, so they copy what they need from the description.
 */
#include "engine/bundle/DataScene.h"

#include "engine/render/Camera.h"
#include "engine/render/SpriteAssets.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

Label::Style labelStyle(SceneLabelDesc::Style s) {
    switch (s) {
        case SceneLabelDesc::Style::Bold:
            return Label::Style::Bold;
        case SceneLabelDesc::Style::Italic:
            return Label::Style::Italic;
        case SceneLabelDesc::Style::BoldItalic:
            return Label::Style::BoldItalic;
        case SceneLabelDesc::Style::Normal:
            break;
    }
    return Label::Style::Normal;
}

// Holds references for the length of one buildDataScene() call; nothing that lives longer may
// capture it.
struct Build {
    Engine& engine;
    const SceneDescription& scene;
    const BundleTextureLookup& textures;

    std::shared_ptr<Sprite> sprite(const ScenePicture& p, float pixelsPerUnit, Vec2 pivot) {
        // A built-in picture wins when both sources are given; the asset name is then not looked
        // at.
        if (!p.resource.empty()) {
            auto s = engine.require<SpriteAssets>().sprite(p.resource, pixelsPerUnit, pivot);
            if (!s)
                engine.log().error("Scene '" + scene.name + "': no built-in picture '" + p.resource + "'");
            return s;
        }
        // The lookup may be an empty function, which would throw if called, so it is tested first
        // and counts as finding nothing.
        auto texture = textures ? textures(p.asset) : nullptr;
        if (!texture) {
            engine.log().error("Scene '" + scene.name + "': the bundle has no texture '" + p.asset + "'");
            return nullptr;
        }
        return Sprite::create(std::move(texture), p.asset, pivot, pixelsPerUnit);
    }

    void object(const SceneObjectDesc& d, GameObject* parent) {
        GameObject& o = engine.createObject(d.name, parent);
        o.setTag(d.tag);
        Transform& t = o.transform();
        t.setLocalPosition(d.position);
        t.setLocalEulerAngles(d.rotation);
        t.setLocalScale(d.scale);

        if (d.camera) {
            auto& c = o.addComponent<Camera>();
            c.setOrthographicSize(d.camera->orthographicSize);
            c.setBackgroundColor(d.camera->background);
            c.setDepth(d.camera->depth);
        }
        if (d.sprite) {
            auto& r = o.addComponent<SpriteRenderer>();
            // A picture that was not found gives a null sprite here, and the remaining settings
            // are applied all the same.
            r.setSprite(sprite(d.sprite->picture, d.sprite->pixelsPerUnit, d.sprite->pivot));
            r.setColor(d.sprite->color);
            r.setSortingOrder(d.sprite->sortingOrder);
            r.setFlipX(d.sprite->flipX);
            r.setFlipY(d.sprite->flipY);
        }
        if (d.canvas) {
            auto& c = o.addComponent<Canvas>();
            c.setSortingLayerName(d.canvas->sortingLayer);
            c.setSortingOrder(d.canvas->sortingOrder);
        }
        // UI parts need a rectangle even when the description gives none. One the object already
        // has is reused, and a root canvas ignores the described layout. Without a description,
        // the rectangle is stretched over a parent that has one; otherwise it keeps its defaults.
        if (d.rectTransform || d.image || d.label || d.button) {
            auto* rect = o.getComponent<RectTransform>();
            if (!rect) rect = &o.addComponent<RectTransform>();
            if (d.rectTransform && !rect->isRootCanvas()) {
                const SceneRectDesc& r = *d.rectTransform;
                rect->setPivot(r.pivot);
                rect->setLayout(r.anchorMin, r.anchorMax, r.anchoredPosition, r.sizeDelta);
            } else if (!d.rectTransform && parent && parent->getComponent<RectTransform>()) {
                rect->setLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});  // fills its parent (a button's text)
            }
        }
        if (d.image) {
            auto& img = o.addComponent<Image>();
            if (d.image->picture) {
                auto s = sprite(*d.image->picture, Sprite::kDefaultPixelsPerUnit, {0.5f, 0.5f});
                // The border belongs to the sprite, not the image, so it is set before the sprite
                // is moved away.
                if (s) s->border = d.image->border;
                img.setSprite(std::move(s));
            }
            img.setColor(d.image->color);
            img.setType(d.image->sliced ? Image::Type::Sliced : Image::Type::Simple);
            img.setPreserveAspect(d.image->preserveAspect);
            img.setRaycastTarget(d.image->raycastTarget);
        }
        if (d.label) {
            auto& l = o.addComponent<Label>();
            l.setText(d.label->text);
            if (!d.label->font.empty()) {
                auto font = Font::load(engine, d.label->font);
                // A font that fails to load leaves the label with the font it started with.
                if (font) l.setFont(std::move(font));
            }
            l.setFontSize(d.label->fontSize);
            l.setColor(d.label->color);
            l.setAlignment(d.label->alignment);
            l.setFontStyle(labelStyle(d.label->style));
            l.setWrap(d.label->wrap);
            // A label on a button's face lets the press through to the button.
            if (d.button || (parent && parent->getComponent<Button>())) l.setRaycastTarget(false);
        }
        if (d.button) {
            auto& b = o.addComponent<Button>();
            b.setInteractable(d.button->interactable);
            // Listeners capture the engine pointer and copies of the strings, because this builder
            // is gone by the time a button is pressed.
            Engine* e = &engine;
            if (!d.button->loadScene.empty())
                b.onClick().addListener([e, name = d.button->loadScene] { e->loadScene(name); });
            if (!d.button->toggle.empty())
                b.onClick().addListener([e, path = d.button->toggle, scene = scene.name] {
                    // The path is looked up at each press, so the target may be built after the
                    // button. The search includes inactive objects; otherwise a button could hide
                    // a panel but never show it again.
                    if (GameObject* target = e->findIncludingInactive(path))
                        target->setActive(!target->activeSelf());
                    else
                        e->log().error("Scene '" + scene + "': no object '" + path + "' to switch");
                });
        }
        // Children come after this object's own components, because a child looks for a
        // RectTransform and a Button on its parent to choose its layout and whether its label
        // takes presses.
        for (const auto& child : d.children) object(child, &o);
        // Switching off comes last, so the object's components and children are all made while it
        // is still active.
        if (!d.active) o.setActive(false);
    }
};

}  // namespace

void buildDataScene(Engine& engine, const SceneDescription& scene, const BundleTextureLookup& textures) {
    // Top-level objects have no parent and are created in the order of the description.
    Build b{engine, scene, textures};
    for (const auto& o : scene.objects) b.object(o, nullptr);
}

}  // namespace engine
