#pragma once
// TextAnchor: where content sits inside a rectangle (labels' text, layout groups' children).

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// 0 for left, 0.5 for centre, 1 for right.
inline float horizontalAlignment(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
/// 0 for upper, 0.5 for middle, 1 for lower (measured downwards from the top edge).
inline float verticalAlignmentFromTop(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

}  // namespace engine
