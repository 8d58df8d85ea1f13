/*
 * Draws filled paths into a surface with anti-aliased edges, and holds the affine and contour
 * helpers that feed them. prepare turns a path and paint into sorted edges and colour tables, free
 * of any target; fill then walks the clipped pixel rows, turns edge crossings into coverage and
 * blends the paint. Each row keeps its coverage as differences in acc_, with the touched cells
 * flagged in touchedBits_, and both must be back to zero before the next row. setTarget comes
 * before setClip, since it resets the clip, and without a target nothing is drawn.
 */
#include "engine/render/raster.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace eng::gfx {

// The result applies o first and then this matrix, so o's offset is itself carried through this
// one.
Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

// The square root of the area change: scaling by 2 and 8 gives 4, and a mirror image still gives a
// positive factor.
float Affine::scaleFactor() const { return std::sqrt(std::fabs(a * d - b * c)); }

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // A matrix that flattens the plane cannot be undone; a default Affine comes back instead.
    if (std::fabs(det) < 1e-12f) return {};
    const float id = 1.0f / det;
    const float na = d * id, nb = -b * id, nc = -c * id, nd = a * id;
    return {na, nb, nc, nd, -(na * e + nc * f), -(nb * e + nd * f)};
}

Affine Affine::rotation(float degrees) {
    float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

void Path::moveTo(Vec2 p) {
    close();
    points.push_back(p);
}

void Path::lineTo(Vec2 p) { points.push_back(p); }

// ends holds the index one past each contour, so contours of 4 and 3 points give 4 and 7. A second
// close in a row adds nothing. Points after the last end are not drawn, as prepare walks ends.
void Path::close() {
    int start = ends.empty() ? 0 : ends.back();
    if (static_cast<int>(points.size()) > start) ends.push_back(static_cast<int>(points.size()));
}

void Path::addPolygon(const Vec2* pts, int n, bool reverse) {
    close();
    if (n <= 0) return;
    if (reverse)
        for (int i = n - 1; i >= 0; --i) points.push_back(pts[i]);
    else
        points.insert(points.end(), pts, pts + n);
    ends.push_back(static_cast<int>(points.size()));
}

// Signed by direction, and positive for the way Painter's builders wind unless reversed; a contour
// number out of range gives 0.
float Path::contourArea(int contour) const {
    if (contour < 0 || contour >= contourCount()) return 0;
    int s = contour == 0 ? 0 : ends[static_cast<size_t>(contour) - 1];
    int e = ends[static_cast<size_t>(contour)];
    float a = 0;
    for (int i = s; i < e; ++i) {
        Vec2 p = points[static_cast<size_t>(i)];
        Vec2 q = points[static_cast<size_t>(i + 1 < e ? i + 1 : s)];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5f;
}

void Path::transform(const Affine& m) {
    for (auto& p : points) p = m.apply(p);
}

void Rasterizer::setTarget(Surface* s) {
    target_ = s;
    clip_ = s ? s->rect() : IRect{};
}

// Held inside the target, which keeps fill's row and column writes within the surface.
void Rasterizer::setClip(const IRect& r) { clip_ = target_ ? r.intersect(target_->rect()) : IRect{}; }

// Adds one sample line's span as differences, so a later running sum gives coverage. For 1.25 to
// 3.5, cells 1 and 2 gain 0.75w and 0.25w, and cells 3 and 4 each lose 0.5w; the sums are 0.75w,
// w, 0.5w and 0. The work is four writes however long the span is.
void Rasterizer::addSpan(float xa, float xb, int x0, int width, int& lo, int& hi) {
    xa -= static_cast<float>(x0);
    xb -= static_cast<float>(x0);
    if (xa < 0) xa = 0;
    if (xb > static_cast<float>(width)) xb = static_cast<float>(width);
    if (xb <= xa) return;
    constexpr float w = 1.0f / kSubSamples;
    int i0 = static_cast<int>(xa), i1 = static_cast<int>(xb);
    float fa = xa - static_cast<float>(i0), fb = xb - static_cast<float>(i1);
    acc_[static_cast<size_t>(i0)] += w * (1 - fa);
    acc_[static_cast<size_t>(i0) + 1] += w * fa;
    acc_[static_cast<size_t>(i1)] -= w * (1 - fb);
    // A span ending at width writes cells width and width + 1, hence the two spare cells in acc_.
    acc_[static_cast<size_t>(i1) + 1] -= w * fb;
    lo = std::min(lo, i0);
    hi = std::max(hi, i1 + 1);
    mark(i0);
    mark(i0 + 1);
    mark(i1);
    mark(i1 + 1);
}

// Reads the flags word by word and lowest bit first, so cells come out ascending: bit 3 of word 1
// is cell 67. Clears the words as it goes, ready for the next row.
void Rasterizer::takeTouched(int lo, int hi) {
    touched_.clear();
    for (int w = lo >> 6; w <= hi >> 6; ++w) {
        std::uint64_t bits = touchedBits_[static_cast<size_t>(w)];
        touchedBits_[static_cast<size_t>(w)] = 0;
        while (bits) {
            touched_.push_back(w * 64 + std::countr_zero(bits));
            bits &= bits - 1;
        }
    }
}

void Rasterizer::fill(const Path& path, const Paint& paint, float opacity) {
    if (!target_ || clip_.empty() || path.empty()) return;
    prepare(path, paint, opacity, scratch_);
    fill(scratch_);
}

void Rasterizer::prepare(const Path& path, const Paint& paint, float opacity, PreparedFill& out) {
    // Cleared up front, so every early return leaves a fill that draws nothing.
    out.edges.clear();
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity <= 0 || path.empty()) return;
    auto& edges = out.edges;
    float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
    int start = 0;
    for (int end : path.ends) {
        const int n = end - start;
        if (n >= 3) {
            for (int i = 0; i < n; ++i) {
                Vec2 p = path.points[static_cast<size_t>(start + i)];
                Vec2 q = path.points[static_cast<size_t>(start + (i + 1) % n)];
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) {  // a broken pose draws nothing
                    edges.clear();
                    return;
                }
                minx = std::min(minx, p.x);
                maxx = std::max(maxx, p.x);
                miny = std::min(miny, p.y);
                maxy = std::max(maxy, p.y);
                // A level edge never crosses a sample line and would divide by zero in the slope;
                // it has still counted towards the bounds.
                if (p.y == q.y) continue;
                int dir = q.y > p.y ? 1 : -1;
                if (dir < 0) std::swap(p, q);
                // Edges are stored top to bottom, with dir keeping the original heading: (4, 10)
                // to (0, 2) becomes x0 = 0, y 2 to 10, slope 0.5, dir -1.
                edges.push_back({p.x, p.y, q.y, (q.x - p.x) / (q.y - p.y), dir});
            }
        }
        start = end;
    }
    if (edges.empty()) return;
    out.minx = minx;
    out.miny = miny;
    out.maxx = maxx;
    out.maxy = maxy;
    out.paint = paint;
    out.solid = paint.kind == Paint::Kind::Solid;
    if (out.solid) {
        Color c = paint.c0;
        // Alpha runs 0 to 256, so 256 means opaque and products come back to scale with a shift by
        // 8. The pixel itself is made opaque because alpha travels apart from it.
        out.solidA = static_cast<unsigned>(std::clamp(c.a * opacity, 0.0f, 1.0f) * 256.0f + 0.5f);
        c.a = 1;
        out.solidPx = toPixel(c);
        if (out.solidA == 0) {
            edges.clear();
            return;
        }
    } else if (out.lut.size() != 256 || !(out.lutC0 == paint.c0) || !(out.lutC1 == paint.c1) ||
               out.lutOpacity != opacity) {
        // The table depends only on the two colours and the opacity, so moving a shape or its
        // gradient reuses it.
        out.lut.resize(256);
        out.lutA.resize(256);
        out.lutC0 = paint.c0;
        out.lutC1 = paint.c1;
        out.lutOpacity = opacity;
        for (int i = 0; i < 256; ++i) {
            float t = i / 255.0f;
            Color c{paint.c0.r + (paint.c1.r - paint.c0.r) * t, paint.c0.g + (paint.c1.g - paint.c0.g) * t,
                    paint.c0.b + (paint.c1.b - paint.c0.b) * t, 1};
            float a = (paint.c0.a + (paint.c1.a - paint.c0.a) * t) * opacity;
            out.lut[static_cast<size_t>(i)] = toPixel(c);
            out.lutA[static_cast<size_t>(i)] = static_cast<std::uint16_t>(std::clamp(a, 0.0f, 1.0f) * 256.0f + 0.5f);
        }
    }
    // Gradient parameter t = dot(p - p0, g), stepping by g.x per pixel.
    out.g = {};
    if (paint.kind == Paint::Kind::Linear) {
        Vec2 d = paint.p1 - paint.p0;
        float l2 = d.sqrLength();
        // Dividing by the squared length makes t 0 at p0 and 1 at p1: from y 10 to 30, g.y is 20 /
        // 400 = 0.05 and y 20 gives 0.5. Coinciding ends leave g zero and the whole shape in the
        // first colour.
        out.g = l2 > 1e-9f ? d / l2 : Vec2{};
    }
    out.invR = paint.radius > 1e-6f ? 1.0f / paint.radius : 0.0f;
    std::sort(edges.begin(), edges.end(),
              [](const PreparedFill::Edge& a, const PreparedFill::Edge& b) { return a.y0 < b.y0; });
    // The greatest y1 so far: 5, 3, 9 becomes 5, 5, 9. Unlike y1 itself this never falls, so fill
    // can binary search it; with the clip's top at 5 it starts at the third edge.
    out.reachTo.resize(edges.size());
    float lowest = -1e30f;
    for (size_t i = 0; i < edges.size(); ++i) out.reachTo[i] = lowest = std::max(lowest, edges[i].y1);
}

void Rasterizer::fill(const PreparedFill& f) {
    if (!target_ || clip_.empty() || f.empty()) return;
    const auto& edges = f.edges;
    const Paint& paint = f.paint;
    const int iy0 = std::max(clip_.y, static_cast<int>(std::floor(f.miny)));
    const int iy1 = std::min(clip_.bottom(), static_cast<int>(std::ceil(f.maxy)));
    const int ix0 = std::max(clip_.x, static_cast<int>(std::floor(f.minx)));
    const int ix1 = std::min(clip_.right(), static_cast<int>(std::ceil(f.maxx)));
    if (iy1 <= iy0 || ix1 <= ix0) return;
    const int width = ix1 - ix0;
    // The cells written: the columns asked for, within the fill's.
    const int writeLo = std::clamp(columnsX0_, ix0, ix1) - ix0, writeHi = std::clamp(columnsX1_, ix0, ix1) - ix0;
    if (writeHi <= writeLo) return;
    const bool windowed = writeLo > 0 || writeHi < width;

    // acc_ and touchedBits_ are all zeros between fills (every row clears what it wrote): they only grow.
    if (acc_.size() < static_cast<size_t>(width) + 2) acc_.assign(static_cast<size_t>(width) + 2, 0.0f);
    if (touchedBits_.size() * 64 < static_cast<size_t>(width) + 2)
        touchedBits_.assign((static_cast<size_t>(width) + 2 + 63) / 64, 0);
    active_.clear();

    const bool solid = f.solid;
    const Pixel solidPx = f.solidPx;
    const unsigned solidA = f.solidA;
    const Vec2 g = f.g;
    const float invR = f.invR;

    // Every edge before the first that reaches below the clip's top ends above it: never active.
    size_t next = static_cast<size_t>(std::upper_bound(f.reachTo.begin(), f.reachTo.end(), static_cast<float>(iy0)) -
                                      f.reachTo.begin());
    bool prevFull = false;  // the last row lay wholly inside straight vertical edges
    for (int y = iy0; y < iy1; ++y) {
        const size_t before = active_.size();
        bool changed = false;
        // Edges that end above the row are never taken (a clip starting low skips most of them).
        while (next < edges.size() && edges[next].y0 < static_cast<float>(y + 1)) {
            if (edges[next].y1 > static_cast<float>(y)) active_.push_back(static_cast<int>(next));
            ++next;
            changed = true;
        }
        active_.erase(std::remove_if(active_.begin(), active_.end(),
                                     [&](int i) { return edges[static_cast<size_t>(i)].y1 <= static_cast<float>(y); }),
                      active_.end());
        changed = changed || active_.size() != before;
        if (active_.empty()) {
            prevFull = false;
            if (next >= edges.size()) break;
            continue;
        }
        // Between the corners of boxes and bars every row covers the same cells as the last one.
        bool full = true;
        for (int i : active_) {
            const auto& e = edges[static_cast<size_t>(i)];
            if (e.dxdy != 0 || e.y0 > static_cast<float>(y) || e.y1 < static_cast<float>(y + 1)) {
                full = false;
                break;
            }
        }
        int lo = INT_MAX, hi = -1;
        if (full && prevFull && !changed && !prevCells_.empty()) {
            for (const auto& [i, v] : prevCells_) {
                // Puts the saved differences back as if the spans had been added, so the code
                // below need not tell the two cases apart.
                acc_[static_cast<size_t>(i)] = v;
                mark(i);
            }
            lo = prevLo_;
            hi = prevHi_;
        } else
            for (int s = 0; s < kSubSamples; ++s) {
                const float sy = static_cast<float>(y) + (static_cast<float>(s) + 0.5f) / kSubSamples;
                xs_.clear();
                for (int i : active_) {
                    const auto& e = edges[static_cast<size_t>(i)];
                    // The top is included and the bottom is not, so where one edge carries on from
                    // another their shared point is crossed once and the winding still returns to
                    // zero.
                    if (sy >= e.y0 && sy < e.y1) xs_.push_back({e.x0 + (sy - e.y0) * e.dxdy, e.dir});
                }
                if (xs_.size() < 2) continue;
                // Few crossings per line: insertion sort beats the general one there.
                if (xs_.size() > 16)
                    std::sort(xs_.begin(), xs_.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
                else
                    for (size_t i = 1; i < xs_.size(); ++i) {
                        Crossing c = xs_[i];
                        size_t j = i;
                        while (j > 0 && xs_[j - 1].x > c.x) {
                            xs_[j] = xs_[j - 1];
                            --j;
                        }
                        xs_[j] = c;
                    }
                int wind = 0;
                float spanStart = 0;
                // Non-zero rule: a span opens when the winding leaves 0 and closes when it
                // returns. Crossings of +1 at 0, -1 at 2, +1 at 8 and -1 at 10 fill 0 to 2 and 8
                // to 10, the reversed inner contour of an outline making the hole.
                for (const Crossing& c : xs_) {
                    int before = wind;
                    wind += c.dir;
                    if (before == 0 && wind != 0)
                        spanStart = c.x;
                    else if (before != 0 && wind == 0)
                        addSpan(spanStart, c.x, ix0, width, lo, hi);
                }
            }
        prevFull = full;
        if (hi < 0) {
            // An empty row must drop the saved cells, or the next one could copy coverage from
            // further up.
            prevCells_.clear();
            continue;
        }
        Pixel* row = target_->row(y) + ix0;
        const float py = static_cast<float>(y) + 0.5f;
        // Coverage only changes at the cells the spans touched; between them it is constant, so the
        // inside of a shape is filled run by run instead of pixel by pixel. The touched cells come
        // out of their bits in order, each once (a sort of the row's list was a sixth of all drawing).
        takeTouched(lo, hi);
        if (full) {
            prevCells_.clear();
            for (int i : touched_) prevCells_.push_back({i, acc_[static_cast<size_t>(i)]});
            prevLo_ = lo;
            prevHi_ = hi;
        }
        // A vertical gradient has one colour per row.
        const bool rowConstant = solid || (paint.kind == Paint::Kind::Linear && std::fabs(g.x) < 1e-9f);
        Pixel rowPx = solidPx;
        unsigned rowA = solidA;
        if (!solid && rowConstant) {
            const float t = (0.5f - paint.p0.x) * g.x + (py - paint.p0.y) * g.y;
            const size_t k = static_cast<size_t>(std::clamp(t, 0.0f, 1.0f) * 255.0f + 0.5f);
            rowPx = f.lut[k];
            rowA = f.lutA[k];
        }
        float cov = 0;
        for (size_t n = 0; n < touched_.size(); ++n) {
            const int i = touched_[n];
            if (i >= width) break;
            // The running sum is the coverage from this cell up to the next touched one.
            cov += acc_[static_cast<size_t>(i)];
            acc_[static_cast<size_t>(i)] = 0;
            int runEnd = n + 1 < touched_.size() ? std::min(touched_[n + 1], width) : width, runStart = i;
            if (windowed) {
                runEnd = std::min(runEnd, writeHi);
                runStart = std::max(i, writeLo);
            }
            float c = cov > 1 ? 1 : cov;
            if (c < 0.002f || runStart >= runEnd) continue;
            const unsigned cov256 = static_cast<unsigned>(c * 256.0f + 0.5f);
            if (rowConstant) {
                // Both factors run to 256: 128 and 128 give 64, and only 256 with 256 gives 256,
                // which allows a plain overwrite.
                const unsigned a = (rowA * cov256) >> 8;
                if (a >= 256)
                    std::fill(row + runStart, row + runEnd, rowPx);
                else if (a)
                    for (int x = runStart; x < runEnd; ++x) row[x] = blend(row[x], rowPx, a);
                continue;
            }
            for (int x = runStart; x < runEnd; ++x) {
                float t;
                const float px = static_cast<float>(ix0 + x) + 0.5f;
                if (paint.kind == Paint::Kind::Linear) {
                    t = (px - paint.p0.x) * g.x + (py - paint.p0.y) * g.y;
                } else {
                    float dx = px - paint.p0.x, dy = py - paint.p0.y;
                    // Distance over radius, so pixels past the radius clamp to the last colour.
                    t = std::sqrt(dx * dx + dy * dy) * invR;
                }
                const size_t k = static_cast<size_t>(std::clamp(t, 0.0f, 1.0f) * 255.0f + 0.5f);
                const unsigned a = (f.lutA[k] * cov256) >> 8;
                if (a >= 256)
                    row[x] = f.lut[k];
                else if (a)
                    row[x] = blend(row[x], f.lut[k], a);
            }
        }
        // The loop stops at width, so cells width and width + 1 are cleared here; otherwise they
        // would spoil a later, wider fill.
        for (int i : touched_)
            if (i < width + 2) acc_[static_cast<size_t>(i)] = 0;
        touched_.clear();
    }
}

}  // namespace eng::gfx
