#pragma once
// BundleAsset: one asset handed out by an asset bundle: a texture, a text, a sound or plain bytes,
// under the name its manifest gives. Unloading the bundle empties every asset it handed out
// (loaded() turns false, the getters give empty values); pictures and sounds already given to
// renderers and sources stay alive with them. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/render/Texture.h"

namespace engine {

class BundleAsset {
  public:
    BundleAsset(std::string name, BundleAssetType type) : name_(std::move(name)), type_(type) {}
    BundleAsset(const BundleAsset&) = delete;
    BundleAsset& operator=(const BundleAsset&) = delete;

    const std::string& name() const { return name_; }
    BundleAssetType type() const { return type_; }
    /// False once its bundle was unloaded.
    bool loaded() const { return loaded_; }

    /// Texture assets: the decoded picture; null for other types and once unloaded.
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    /// Audio assets: the clip; null for other types and once unloaded.
    const std::shared_ptr<AudioClip>& audioClip() const { return clip_; }
    /// The file's bytes as stored in the bundle (every type); empty once unloaded.
    std::string_view bytes() const { return bytes_ ? std::string_view(*bytes_) : std::string_view(); }
    /// Text assets read as UTF-8 text: the same bytes.
    std::string_view text() const { return bytes(); }

  private:
    friend class AssetBundle;
    std::string name_;
    BundleAssetType type_;
    bool loaded_ = true;
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<AudioClip> clip_;
    std::shared_ptr<const std::string> bytes_;
};

}  // namespace engine
