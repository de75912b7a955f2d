#pragma once
// The promo video card of a menu screen: an object "PromoVideo" with MoreAppsVideo, and below it
// the card "Box" (rounded, dark), the app's name "Title" and the "Screen" that plays the video
// (RawImage + VideoPlayer, 16:9, into a 480x270 texture). Everything below stays hidden until the
// picked video has prepared; a tap on the card opens the promoted app's store page.

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace tessaro {

/// Adds the card under `canvas` (an object with a Canvas) at the rectangle `r` (logical pixels,
/// measured from the canvas's bottom-left corner) and returns its root object.
engine::GameObject& AddPromoVideo(engine::Engine& engine, engine::GameObject& canvas, engine::ScreenRect r);

}  // namespace tessaro
