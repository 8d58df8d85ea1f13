#pragma once
// Inside the physics module only: outlines cut into pieces Box2D accepts.
#include <box2d/box2d.h>

#include <array>
#include <vector>

namespace eng::physics_detail {

// Points closer than this (metres) are one point; Box2D welds closer ones and would then
// find a degenerate polygon.
constexpr float kWeld = 0.01f;
constexpr float kMinArea = 1e-5f;  // square metres

float signedArea(const std::vector<b2Vec2>& p);
// Drops points within kWeld of the one before (and, closed, of the first).
void weld(std::vector<b2Vec2>& p, bool closed);
bool isConvex(const std::vector<b2Vec2>& p);
// Cuts a counter-clockwise simple polygon into triangles (ear clipping; maps are small).
void triangulate(std::vector<b2Vec2> p, std::vector<std::array<b2Vec2, 3>>& out);

}  // namespace eng::physics_detail
