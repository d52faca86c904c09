#pragma once
// The game's colours, in one place so every scene and template agrees.

#include "engine/render/Color.h"

namespace td::palette {

inline constexpr Color kRoad{0.80f, 0.82f, 0.90f, 1};
inline constexpr Color kRoadStripe{0.72f, 0.74f, 0.84f, 1};
inline constexpr Color kRoadEdge{0.98f, 0.62f, 0.20f, 1};
inline constexpr Color kTroop{0.16f, 0.48f, 0.98f, 1};
inline constexpr Color kEnemy{0.92f, 0.20f, 0.24f, 1};
// The two gate colours stay apart in luminance too (1.95:1), for eyes that tell no hue apart.
inline constexpr Color kGateGain{0.25f, 0.68f, 1.00f, 0.55f};
inline constexpr Color kGateLoss{0.88f, 0.14f, 0.14f, 0.55f};
inline constexpr Color kGatePost{0.96f, 0.97f, 1.00f, 1};
inline constexpr Color kLabel{1, 1, 1, 1};
// Button faces are dark enough for white captions at 3:1 or more, on the face's highlight too
// (scripts/contrast.py measures them).
inline constexpr Color kButtonGreen{0.10f, 0.55f, 0.22f, 1};
inline constexpr Color kButtonText{1, 1, 1, 1};
inline constexpr Color kPanelDark{0.08f, 0.10f, 0.20f, 0.78f};
inline constexpr Color kGold{1.00f, 0.80f, 0.16f, 1};

}  // namespace td::palette
