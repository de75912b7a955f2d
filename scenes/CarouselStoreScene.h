#pragma once
// The carousel store ("CarouselStoreScene"), the older shop that sells for coins: one striker and
// one trail at a time on two cards, each with arrows, the price and the action button; the balance
// with a button that adds 50 coins; the confirmation and failure panels on a canvas of their own
// ("ActionPanel"). Reached from the shop's small button, or with --scene CarouselStoreScene.

#include "engine/core/Engine.h"

namespace tessaro {

void BuildCarouselStoreScene(engine::Engine& engine);

}  // namespace tessaro
