#pragma once
// MoreAppsVideo: the promo video of another of the studio's apps. On creation it hides its
// children, fetches the video catalogue (VIDEO_XML_URL, "LOAD/Link" entries), picks one entry at
// random and prepares the video player found among its descendants; once the player has
// prepared, every frame it shows the children, points the raw image and the player at vidTexture
// and plays. A tap (while `box` is active) opens the app's store link, referrer tag included, and
// sends "Promo Video Clicked". The label, raw image and player are looked up among the object's
// descendants, inactive ones included, whenever they are needed. Main thread only.

#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/Texture.h"
#include "plugin/moreapps/URL.h"

namespace engine {
class Label;
class RawImage;
class VideoPlayer;
}  // namespace engine

namespace TobrelPlugin::MoreApps {

class MoreAppsVideo : public engine::ComponentOf<MoreAppsVideo>, public engine::PointerClickHandler {
  public:
    /// A tap counts only while this object is active.
    engine::Ref<engine::GameObject> box;
    /// The texture the video is drawn into.
    std::shared_ptr<engine::Texture> vidTexture;
    /// The position of the entry being played.
    int CurrentPlaying = 0;
    /// The catalogue's entries in document order.
    std::vector<MoreApps::URL> URL;

    /// The fetch routine: catalogue, entries, preparation.
    engine::Routine DownloadXML();
    /// Reads the entries from the catalogue.
    void GetContents();
    /// Picks an entry and prepares the player.
    void Prepare();
    /// The parsed catalogue, or null before it arrived.
    const pugi::xml_document* xmlDoc() const { return xmlDoc_->get(); }

    void awake() override;
    void update() override;
    void onPointerClick(const engine::PointerEvent& e) override;
    void visitRefs(engine::RefVisitor& v) override;

  private:
    engine::Label* GameText() const;
    engine::RawImage* ImageObj() const;
    engine::VideoPlayer* Screen() const;
    void showChildren(bool on);

    engine::Transient<std::shared_ptr<pugi::xml_document>> xmlDoc_;
};

}  // namespace TobrelPlugin::MoreApps
