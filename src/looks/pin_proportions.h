#pragma once

// Proportions of the pin look, shared by its drawing and by the press pick, which gives a press
// to the pin drawn nearest: the two must never disagree on where a ring is.
namespace looks::pin {

inline constexpr float kRingSize = 1.45f;    ///< ring size per bar thickness
inline constexpr float kRingOffset = 0.75f;  ///< ring centre beyond the bar's end, in ring sizes
inline constexpr float kRingMid = 0.72f;     ///< radius of the ring's stroke centre, in ring sizes
inline constexpr float kRingWidth = 0.5f;    ///< width of the ring's stroke, in ring sizes
inline constexpr float kRingOuter = kRingMid + kRingWidth * 0.5f;  ///< outer radius, in ring sizes

}  // namespace looks::pin
