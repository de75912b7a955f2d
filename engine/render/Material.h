#pragma once
// Material: what a trail or line is painted with: a name (the store names trails by it), a colour
// and an optional texture stretched along the strip.

#include <memory>
#include <string>

#include "engine/render/Color.h"
#include "engine/render/Texture.h"

namespace engine {

struct Material {
    std::string name;
    Color color = Color::white();
    std::shared_ptr<Texture> texture;

    static std::shared_ptr<Material> create(std::string name, Color color = Color::white(),
                                            std::shared_ptr<Texture> texture = nullptr) {
        auto m = std::make_shared<Material>();
        m->name = std::move(name);
        m->color = color;
        m->texture = std::move(texture);
        return m;
    }
};

}  // namespace engine
