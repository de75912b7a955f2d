#pragma once
// PageSwiper: a horizontal pager on an interface element (whose world units are screen pixels).
// The element follows the finger sideways; a swipe longer than `percentThreshold` of the screen
// width turns one page (within 1..`totalPages`), anything else glides back; the glide to the
// resting place takes `easing` seconds along a smoothstep. The last page is kept for the run in
// AudioHandler::LevelLastPage, so the next visit opens on it. Main thread only.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/input/PointerEvents.h"

namespace tessaro {

class PageSwiper : public engine::ComponentOf<PageSwiper>,
                   public engine::DragHandler,
                   public engine::EndDragHandler {
  public:
    engine::Vec3 panelLocation{};
    engine::Vec3 newLocation{};
    /// The share of the screen width a swipe must pass to turn the page.
    float percentThreshold = 0.2f;
    /// Seconds of the glide to the resting place.
    float easing = 0.5f;
    std::int32_t totalPages = 1;
    std::int32_t currentPage = 1;

    engine::Routine SmoothMove(engine::Vec3 startPos, engine::Vec3 endPos, float seconds);

    void start() override;
    void onDrag(const engine::PointerEvent& e) override;
    void onEndDrag(const engine::PointerEvent& e) override;

  private:
    static float screenWidth();
};

}  // namespace tessaro
