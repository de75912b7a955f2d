#include "progress/PageSwiper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "progress/AudioHandler.h"

namespace tessaro {

float PageSwiper::screenWidth() {
    return engine::kCanvasWidth;
}

void PageSwiper::start() {
    engine().log().info("Last Page == " + std::to_string(AudioHandler::LevelLastPage()));
    currentPage = AudioHandler::LevelLastPage();
    panelLocation = newLocation = transform().position();
    if (currentPage != 1) {
        newLocation -= engine::Vec3{screenWidth() * static_cast<float>(currentPage - 1), 0, 0};
        transform().setPosition(newLocation);
        panelLocation = newLocation;
    }
}

void PageSwiper::onDrag(const engine::PointerEvent& e) {
    const float offset = e.pressPosition.x - e.position.x;
    transform().setPosition(panelLocation - engine::Vec3{offset, 0, 0});
}

void PageSwiper::onEndDrag(const engine::PointerEvent& e) {
    const float fraction = (e.pressPosition.x - e.position.x) / screenWidth();
    if (std::fabs(fraction) >= percentThreshold) {
        newLocation = panelLocation;
        if (fraction > 0 && currentPage < totalPages) {
            ++currentPage;
            AudioHandler::LevelLastPage(currentPage);
            engine().log().info("Current Page: >>>>> " + std::to_string(currentPage));
            newLocation += engine::Vec3{-screenWidth(), 0, 0};
        } else if (fraction < 0 && currentPage > 1) {
            --currentPage;
            AudioHandler::LevelLastPage(currentPage);
            engine().log().info("Current Page: <<<<<< " + std::to_string(currentPage));
            newLocation += engine::Vec3{screenWidth(), 0, 0};
        }
        panelLocation = newLocation;
    }
    stopRoutine("SmoothMove");
    startRoutine(SmoothMove(transform().position(), panelLocation, easing), "SmoothMove");
}

engine::Routine PageSwiper::SmoothMove(engine::Vec3 startPos, engine::Vec3 endPos, float seconds) {
    float t = 0;
    while (t <= 1) {
        t += seconds > 0 ? engine().time().deltaTime / seconds : 2;
        const float c = std::clamp(t, 0.0f, 1.0f);
        const float s = c * c * (3 - 2 * c);
        transform().setPosition(startPos + (endPos - startPos) * s);
        co_await engine::NextFrame{};
    }
}

}  // namespace tessaro
