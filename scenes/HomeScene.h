#pragma once
// The home screen ("HomeScene", build index 0), the scene every run opens on. It carries the
// plugin root and the audio player; the title, Play, Levels, Shop and Rate, the personalised-ads
// button, the more-apps corner thumbnail and the promo video card on its canvas "Canvas"; the
// settings button with the music and sound buttons and their background as sprites in the world
// (they slide, and take presses through their 2D colliders); and the privacy and personalised-ads
// pop-ups, each on a canvas of its own ("PrivacyPolicy", "PersonalizedAds").

#include "engine/core/Engine.h"

namespace tessaro {

void BuildHomeScene(engine::Engine& engine);

}  // namespace tessaro
