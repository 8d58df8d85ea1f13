/*
 * Prepares point outlines for Box2D by measuring them, merging close points, testing convexity and
 * cutting them into triangles. The convexity test and the cutting expect counter-clockwise order,
 * which a positive signedArea indicates.
 */
#include "engine/physics/detail/polygons.h"

namespace eng::physics_detail {

namespace {
bool insideTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return b2Cross(b - a, p - a) >= 0 && b2Cross(c - b, p - b) >= 0 && b2Cross(a - c, p - c) >= 0;
}
}  // namespace

float signedArea(const std::vector<b2Vec2>& p) {
    float a = 0;
    // Shoelace sum, wrapping from the last point to the first: the unit square from the origin
    // gives 0 + 1 + 1 + 0 = 2, halved to 1.
    for (size_t i = 0, n = p.size(); i < n; ++i) a += b2Cross(p[i], p[(i + 1) % n]);
    return a * 0.5f;
}

void weld(std::vector<b2Vec2>& p, bool closed) {
    std::vector<b2Vec2> out;
    out.reserve(p.size());
    // Distance is taken from the last point kept, not the last one seen: at 0, 0.006 and 0.012
    // along a line, the second is dropped and the third stays.
    for (auto& v : p)
        if (out.empty() || b2DistanceSquared(out.back(), v) > kWeld * kWeld) out.push_back(v);
    if (closed)
        while (out.size() > 1 && b2DistanceSquared(out.front(), out.back()) <= kWeld * kWeld) out.pop_back();
    p.swap(out);
}

bool isConvex(const std::vector<b2Vec2>& p) {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        b2Vec2 e1 = p[(i + 1) % n] - p[i];
        b2Vec2 e2 = p[(i + 2) % n] - p[(i + 1) % n];
        if (b2Cross(e1, e2) < 0) return false;
    }
    return true;
}

void triangulate(std::vector<b2Vec2> p, std::vector<std::array<b2Vec2, 3>>& out) {
    int guard = static_cast<int>(p.size() * p.size()) + 8;
    while (p.size() > 3 && guard-- > 0) {
        const size_t n = p.size();
        bool cut = false;
        for (size_t i = 0; i < n; ++i) {
            b2Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
            // Straight corners are skipped as well, since cutting one would give a triangle
            // without area.
            if (b2Cross(b - a, c - b) <= 0) continue;  // reflex corner
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                if (insideTriangle(p[j], a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            // Only the ear's tip b goes; a and c stay and become neighbours. Five points thus take
            // two cuts, and the last three make the third triangle.
            p.erase(p.begin() + static_cast<long>(i));
            cut = true;
            break;
        }
        if (!cut) break;  // self-intersecting outline: keep what we have
    }
    if (p.size() == 3) out.push_back({p[0], p[1], p[2]});
}

}  // namespace eng::physics_detail
