#pragma once
// SceneDescription: a scene given as data (JSON), as scene bundles carry it, read and checked
// before anything is built. DataScene (engine/bundle/DataScene.h) builds it into real objects.
//
//   {"name": "BundleDemoScene",
//    "objects": [{"name": "Canvas", "canvas": {}, "rectTransform": {},
//                 "children": [{"name": "Title", "rectTransform": {"anchoredPosition": [0, 600],
//                               "sizeDelta": [900, 160]}, "label": {"text": "Hello", "fontSize": 96}}]}]}
//
// An object may hold: "name" (required), "tag", "active", "transform" {"position", "rotation" (z
// degrees or [x, y, z]), "scale"}, "sprite", "camera", "canvas", "rectTransform", "image", "label",
// "button", "children". Pictures name a texture asset of the same bundle ({"asset": "Logo"}) or a
// built-in resource ({"resource": "Sprites/Pieces/Coin"}). A UI element without "rectTransform"
// under another one fills its parent (the text of a button). Colours are "#RRGGBB", "#RRGGBBAA" or
// [r, g, b(, a)] in 0..1. Unknown keys and values of the wrong type are refused with the place
// where they stand, so that a typing error in a bundle shows up when it is built, not as a blank
// screen.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

/// A picture: a texture asset of the bundle, or a built-in resource path.
struct ScenePicture {
    std::string asset;
    std::string resource;
};

struct SceneSpriteDesc {
    ScenePicture picture;
    Color color = Color::white();
    int sortingOrder = 0;
    float pixelsPerUnit = Sprite::kDefaultPixelsPerUnit;
    Vec2 pivot{0.5f, 0.5f};
    bool flipX = false, flipY = false;
};

struct SceneCameraDesc {
    float orthographicSize = 5;
    Color background = Color::bytes(28, 34, 48);
    float depth = 0;
};

struct SceneCanvasDesc {
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
};

struct SceneRectDesc {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0}, sizeDelta{100, 100};
};

struct SceneImageDesc {
    std::optional<ScenePicture> picture;  // none: a plain coloured rectangle
    Color color = Color::white();
    bool sliced = false;
    SpriteBorder border;  // pixels: left, bottom, right, top (sliced pictures)
    bool preserveAspect = false;
    bool raycastTarget = true;
};

struct SceneLabelDesc {
    enum class Style { Normal, Bold, Italic, BoldItalic };
    std::string text;
    std::string font;  // built-in resource path; empty: the default font
    int fontSize = 36;
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::MiddleCenter;
    Style style = Style::Normal;
    bool wrap = true;
};

struct SceneButtonDesc {
    bool interactable = true;
    std::string loadScene;  // on click: load this scene by name
    std::string toggle;     // on click: switch this object (a path from the scene's roots) on or off
};

struct SceneObjectDesc {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
    std::optional<SceneSpriteDesc> sprite;
    std::optional<SceneCameraDesc> camera;
    std::optional<SceneCanvasDesc> canvas;
    std::optional<SceneRectDesc> rectTransform;
    std::optional<SceneImageDesc> image;
    std::optional<SceneLabelDesc> label;
    std::optional<SceneButtonDesc> button;
    std::vector<SceneObjectDesc> children;
};

struct SceneDescription {
    /// Most objects one description may make, and the deepest nesting of children.
    static constexpr int kMaxObjects = 10000;
    static constexpr int kMaxDepth = 32;

    std::string name;
    std::vector<SceneObjectDesc> objects;

    /// Reads and checks a description. Nothing, with the reason and its place in `error`
    /// ("objects[0].children[2].label: \"fontSize\" must be a whole number from 1 to 1000").
    static std::optional<SceneDescription> parse(std::string_view json, std::string* error);

    /// Every object in the description.
    int objectCount() const;
    /// The names of the bundle assets its pictures use, each once, in order of first use.
    std::vector<std::string> assetsUsed() const;
};

}  // namespace engine
