#pragma once
// DataScene: builds a scene description (engine/bundle/SceneDescription.h) into real scene objects
// with their components: transforms, sprites, cameras, canvases, rectangles, images, labels and
// buttons. Used as the builder of a scene registered from a scene bundle. Main thread only.

#include <functional>
#include <memory>
#include <string_view>

#include "engine/bundle/SceneDescription.h"
#include "engine/core/Engine.h"
#include "engine/render/Texture.h"

namespace engine {

/// The texture of a bundle asset by name; null when the bundle has no such texture.
using BundleTextureLookup = std::function<std::shared_ptr<Texture>(std::string_view assetName)>;

/// Creates the description's objects in the scene being built. A picture that cannot be found is
/// logged and left out (the element is drawn in its colour); nothing is thrown.
void buildDataScene(Engine& engine, const SceneDescription& scene, const BundleTextureLookup& textures);

}  // namespace engine
