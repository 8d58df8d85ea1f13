/*
 * Turns the scene into one 2D picture per draw. drawNow sizes the surface, opens the draw list,
 * records into it and closes it; record lays down backdrop, world, UI, overlays and side bars in
 * that order, so later parts cover earlier ones. The world goes through a WorldPass that is reset
 * for each camera, the UI through a UiPass, and both turn component state into painter or list
 * commands in surface pixels, with y pointing down. Bands may be played on other threads while
 * recording goes on, so whatever a command points to must stay unchanged until the list is
 * finished.
 */
#include "engine/render/draw_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/content/resources.h"
#include "engine/core/capture.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/camera_system.h"
#include "engine/render/color_ops.h"
#include "engine/render/font.h"
#include "engine/render/liquid_renderer.h"
#include "engine/render/looks.h"
#include "engine/render/painter.h"
#include "engine/render/rig_poser.h"
#include "engine/render/rig_renderer.h"
#include "engine/render/shape_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"

namespace eng {

using gfx::Affine;
using gfx::IRect;
using gfx::Paint;
using gfx::Painter;

namespace {

// Composes translation, rotation, then optional scale, so a local point is scaled first and moved
// last. Callers pass withScale = false when scale is already baked into the geometry, as
// collectShapes does; passing true there would apply it twice.
Affine objectAffine(const Transform& t, bool withScale) {
    Vec3 p = t.position();
    Affine m = Affine::translation(p.xy()) * Affine::rotation(t.rotation());
    if (withScale) {
        Vec3 s = t.lossyScale();
        m = m * Affine::scaling({s.x, s.y});
    }
    return m;
}

float seedOf(const GameObject& o) {
    // Stable per object for the frame's life: derived from where it was first seen is not
    // available, so the name and sibling slot stand in.
    float h = 0;
    // The sum runs over unsigned bytes so names outside ASCII give the same seed whether char is
    // signed or not. A name "A" at sibling slot 2 gives 65 * 0.618 + 2 * 1.37 = 42.91. Renaming or
    // reordering the object changes its seed.
    for (char c : o.name) h = h * 1.3f + static_cast<float>(static_cast<unsigned char>(c));
    return std::fmod(h * 0.618f + static_cast<float>(o.siblingIndex()) * 1.37f, 97.0f);
}

// Axis-aligned rectangles come back as boxes so walls built from box colliders get brick joints.
looks::Shape polygonShape(std::vector<Vec2> pts) {
    looks::Shape s;
    // Four points count as a box when each one lies on the min or max of both axes, within 1e-4.
    // Points (0,0), (2,0), (2,1), (0,1) become centre (1, 0.5) and size (2, 1); a rotated square
    // fails the test and stays a polygon.
    if (pts.size() == 4) {
        Vec2 mn = pts[0], mx = pts[0];
        for (Vec2 p : pts) {
            mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
            mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
        }
        bool axis = std::all_of(pts.begin(), pts.end(), [&](Vec2 p) {
            return (std::fabs(p.x - mn.x) < 1e-4f || std::fabs(p.x - mx.x) < 1e-4f) &&
                   (std::fabs(p.y - mn.y) < 1e-4f || std::fabs(p.y - mx.y) < 1e-4f);
        });
        if (axis) {
            s.kind = looks::Shape::Kind::Box;
            s.centre = (mn + mx) * 0.5f;
            s.size = mx - mn;
            return s;
        }
    }
    s.kind = looks::Shape::Kind::Polygon;
    s.points = std::move(pts);
    return s;
}

// Appends shapes in the object's unrotated frame with world scale already applied. Positions use
// the signed scale so a mirrored object flips, while sizes use its absolute value so they never
// turn negative. The caller must pass an empty list, because the collider branch decides whether
// it found anything by looking at out.
void collectShapes(ShapeRenderer& r, std::vector<looks::Shape>& out) {
    const Vec3 sc3 = r.transform().lossyScale();
    const Vec2 sc{sc3.x, sc3.y};
    const Vec2 asc{std::fabs(sc.x), std::fabs(sc.y)};
    auto scaled = [&](Vec2 p) { return Vec2{p.x * sc.x, p.y * sc.y}; };
    if (r.fromCollider) {
        std::vector<ColliderShape> shapes;
        // Disabled colliders add no shape. If nothing usable comes back, control falls through to
        // the renderer's own shape settings below.
        for (Collider* c : r.gameObject().getComponents<Collider>())
            if (c->enabled()) c->localShapes(shapes);
        for (auto& cs : shapes) {
            if (cs.kind == ColliderShape::Kind::Circle) {
                looks::Shape s;
                s.kind = looks::Shape::Kind::Circle;
                s.centre = scaled(cs.centre);
                // A circle stays a circle under uneven scale by taking the larger axis: radius 0.5
                // at scale (2, -3) gives a diameter of 0.5 * 2 * 3 = 3.
                float d = cs.radius * 2 * std::max(asc.x, asc.y);
                s.size = {d, d};
                out.push_back(s);
            } else if (cs.kind == ColliderShape::Kind::Polygon) {
                std::vector<Vec2> pts;
                for (Vec2 p : cs.points) pts.push_back(scaled(p));
                if (pts.size() >= 3) out.push_back(polygonShape(std::move(pts)));
            } else {
                looks::Shape s;
                s.kind = looks::Shape::Kind::Chain;
                for (Vec2 p : cs.points) s.points.push_back(scaled(p));
                s.loop = cs.loop;
                // A chain has no area, so its line needs some width even when the outline is set
                // to zero.
                s.width = r.outlineWidth > 0 ? r.outlineWidth : 0.12f;
                if (s.points.size() >= 2) out.push_back(std::move(s));
            }
        }
        if (!out.empty()) return;
    }
    looks::Shape s;
    s.centre = scaled(r.offset);
    s.size = {r.size.x * asc.x, r.size.y * asc.y};
    if (r.shape == "roundBox") {
        s.kind = looks::Shape::Kind::RoundBox;
        s.corner = r.cornerRadius * std::min(asc.x, asc.y);
    } else if (r.shape == "circle") {
        s.kind = looks::Shape::Kind::Circle;
    } else if (r.shape == "capsule") {
        s.kind = looks::Shape::Kind::Capsule;
    } else if (r.shape == "polygon") {
        if (r.points.size() < 3) return;
        std::vector<Vec2> pts;
        // The offset is added before scaling, so it scales and mirrors together with the points,
        // matching how s.centre is made for the other shapes.
        for (Vec2 p : r.points) pts.push_back(scaled(p + r.offset));
        out.push_back(polygonShape(std::move(pts)));
        return;
    } else {
        s.kind = looks::Shape::Kind::Box;
    }
    out.push_back(s);
}

// Draws one bone in its own frame. The outline is a larger copy painted first and the fill goes
// over it, so only a rim of width w remains visible. A shape name not matched here, or a polygon
// with fewer than three points, draws nothing.
void drawBone(Painter& p, const RigBone& b) {
    const Vec2 c = b.offset;
    const Vec2 h = b.size * 0.5f;
    const float w = b.outlineWidth;
    const bool outline = w > 0 && b.outline.a > 0;
    const Paint fill =
        Paint::linear({0, c.y + h.y}, colors::lighten(b.color, 0.12f), {0, c.y - h.y}, colors::shade(b.color, 0.9f));
    const Paint line = Paint::solid(b.outline);
    if (b.shape == "circle") {
        if (outline) p.ellipse(c, h + Vec2{w, w}, line);
        p.ellipse(c, h, fill);
    } else if (b.shape == "box" || b.shape == "roundBox") {
        float r = b.shape == "roundBox" ? b.corner : 0.0f;
        // The outer corner radius grows by w to keep the rim even around the bend; a square corner
        // stays at 0 so a plain box keeps a sharp outline.
        if (outline) p.roundBox(c, b.size + Vec2{2 * w, 2 * w}, r > 0 ? r + w : 0, line);
        p.roundBox(c, b.size, r, fill);
    } else if (b.shape == "capsule") {
        float r = std::min(b.size.x, b.size.y) * 0.5f;
        // The capsule runs along its longer side, with end centres pulled in by the radius so the
        // caps end at the bone's size. Size (0.2, 1) gives r = 0.1 and axis (0, 0.4), which
        // reaches 0.5 from the centre.
        Vec2 axis = b.size.y >= b.size.x ? Vec2{0, h.y - r} : Vec2{h.x - r, 0};
        if (outline) p.capsule(c - axis, c + axis, r + w, line);
        p.capsule(c - axis, c + axis, r, fill);
    } else if (b.shape == "polygon" && b.points.size() >= 3) {
        std::vector<Vec2> pts;
        for (Vec2 q : b.points) pts.push_back(q + c);
        if (outline) {
            p.polygon(pts, line);
            // The stroke is 2w wide because its inner half is covered by the fill that follows.
            p.strokePolygon(pts, 2 * w, line);
        }
        p.polygon(pts, fill);
    }
}

// Eyes on a stick rig's "head" disc, looking the way the characters face at scale +1 (object -x);
// placed in the head's rest frame so they turn with the head.
void drawFace(Painter& p, const RigBone& head, const Affine& restHead, const Color& ink) {
    const float r = std::min(head.size.x, head.size.y) * 0.5f;
    // The columns of the rest matrix are the head's axes seen in object space. Projecting an
    // object-space offset on them and dividing by their squared length undoes the rest rotation
    // and scale, provided the axes are perpendicular. With a rest turn of 90 degrees, ax = (0, 1)
    // and ay = (-1, 0), so object offset (-0.5r, 0) becomes local (0, 0.5r).
    const Vec2 ax = restHead.applyVector({1, 0}), ay = restHead.applyVector({0, 1});
    // The floor keeps a head whose rest axis has collapsed to zero length from dividing by zero.
    const float lx = std::max(ax.sqrLength(), 1e-9f), ly = std::max(ay.sqrLength(), 1e-9f);
    auto local = [&](Vec2 objOffset) { return head.offset + Vec2{dot(objOffset, ax) / lx, dot(objOffset, ay) / ly}; };
    const Vec2 eyes[2] = {local({-0.5f * r, 0.12f * r}), local({-0.08f * r, 0.12f * r})};
    // local() includes the head's offset, so it is subtracted again to leave a pure direction that
    // can be added to either eye.
    const Vec2 look = local({-0.07f * r, -0.02f * r}) - head.offset;
    for (Vec2 e : eyes) {
        p.ellipse(e, {0.2f * r, 0.24f * r}, Paint::solid(ink));
        p.ellipse(e, {0.16f * r, 0.2f * r}, Paint::solid({1, 1, 1, 1}));
        p.circle(e + look, 0.1f * r, Paint::solid(ink));
        p.circle(e + look + Vec2{0.03f * r, 0.05f * r}, 0.035f * r, Paint::solid({1, 1, 1, 1}));
    }
}

// Paints the bones in the rig's draw order, each under its own posed matrix. The bones list holds
// matrices in object space and may be shorter than the rig; bones without a matrix are skipped.
void drawRigBones(Painter& p, const Affine& objToPixel, const Rig& rig, const std::vector<Affine>& bones,
                  const RigPoser& poser, const Color& tint, const Color& ink) {
    std::vector<Affine> rest;
    bool restMade = false;
    for (int bi : rig.drawOrder) {
        const size_t i = static_cast<size_t>(bi);
        const RigBone& b = rig.bones[i];
        if (b.shape == "none" || i >= bones.size() || poser.hidden(bi)) continue;
        // The tint goes on a copy because the rig is shared data. The outline takes just the
        // tint's alpha, so it fades with the bone but keeps its hue.
        RigBone t = b;
        t.color = colors::tint(b.color, tint);
        t.outline = colors::withAlpha(b.outline, b.outline.a * tint.a);
        p.setTransform(objToPixel * bones[i]);
        drawBone(p, t);
        if (b.limb && b.shape == "circle" && b.name == "head") {
            if (!restMade) {
                // The rest pose comes from default bone poses and is built at most once per call,
                // when a visible head first needs it.
                poseRig(rig, std::vector<BonePose>(rig.bones.size()), rest);
                restMade = true;
            }
            drawFace(p, t, rest[i], ink);
        }
    }
}

// Starts at the object itself and climbs, so the nearest enabled, pressed button wins. buttonObj
// is written only when the result is true.
bool pressedAncestor(const GameObject& o, const GameObject*& buttonObj) {
    for (const GameObject* g = &o; g; g = g->parent()) {
        if (auto* b = g->getComponent<Button>(); b && b->enabled() && b->pressed()) {
            buttonObj = g;
            return true;
        }
    }
    return false;
}

// Weighted brightness, with green counting most. Yellow (1, 1, 0) gives 0.89, while pure blue
// gives 0.11 and so counts as dark where text() compares against 0.55.
float luminance(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

using ImplicitRigs = std::unordered_map<const Component*, std::pair<WeakLife, RigPoser>>;

// The world through one camera at a time: each renderer records itself here in draw order.
class WorldPass final : public WorldRecorder {
public:
    // The pass lives for one recording, but rigs belongs to the DrawSystem, so the pose state of
    // implicit rigs carries over from picture to picture.
    WorldPass(gfx::DrawList& list, ImplicitRigs& rigs, double now, DrawSystem& ds, float alpha)
        : list_(list), rigs_(rigs), lib_(looks::Library::shared()), now_(now), p_(list), ds_(ds), alpha_(alpha) {}

    // Sets up the mapping for one camera and clears the liquid state of the previous one. The
    // caller must have ruled out an orthographicSize of zero or less, since it is a divisor here.
    void beginCamera(const Camera& cam, const IRect& view) {
        // orthographicSize is half the visible height in world units. A 720 by 1280 view at size 5
        // gives 128 pixels per unit and shows 5.625 by 10 units.
        const float ppu = static_cast<float>(view.h) / (cam.orthographicSize * 2);
        // The negative y factor in the matrix turns world y-up into surface y-down, and the
        // translation puts cp at the middle of the view.
        const Vec2 cp = cam.transform().position().xy() + cam.drawOffset;
        worldToPixel_ = Affine{ppu,
                               0,
                               0,
                               -ppu,
                               static_cast<float>(view.x) + static_cast<float>(view.w) * 0.5f - cp.x * ppu,
                               static_cast<float>(view.y) + static_cast<float>(view.h) * 0.5f + cp.y * ppu};
        ppu_ = ppu;
        const Vec2 half{static_cast<float>(view.w) * 0.5f / ppu, static_cast<float>(view.h) * 0.5f / ppu};
        viewBox_ = Bounds{cp - half, cp + half};
        layers_.assign(static_cast<size_t>(std::max(0, lib_.liquidCount())), gfx::LiquidLayer{});
        emitted_.assign(layers_.size(), false);
        radiusSum_.assign(layers_.size(), 0.0f);
        gathered_ = false;
    }

    // Run by the first liquid to record, before it draws: what sorts before it is recorded (and
    // being played by the other threads) while the particles are gathered.
    void gatherBeforeFirstLiquid(std::function<void()> gather) { gather_ = std::move(gather); }

    // Each liquid is one surface: its particles are gathered first and drawn where the first of
    // them sorts.
    void gatherLiquid(LiquidRenderer& lr) override {
        const int k = lib_.liquidIndex(lr.liquid);
        if (k < 0) return;
        const float wr = lr.worldRadius();
        // The particle follows its body's smoothed position, so liquid moves in step with the
        // other renderers, which apply the same smoothing in pose().
        const Vec2 wp = ds_.smoothing(lr.gameObject(), alpha_).apply(lr.transform().transformPoint(lr.offset));
        // Particles up to three radii outside the view are kept, so the surface near the edge
        // still counts its neighbours just beyond it.
        if (wp.x + wr * 3 < viewBox_.min.x || wp.x - wr * 3 > viewBox_.max.x || wp.y + wr * 3 < viewBox_.min.y ||
            wp.y - wr * 3 > viewBox_.max.y)
            return;
        gfx::LiquidLayer& layer = layers_[static_cast<size_t>(k)];
        // One liquid has one tint, taken from the first particle gathered for this camera; later
        // particles' colours are ignored.
        if (layer.particles.empty()) layer.tint = lr.color;
        layer.particles.push_back(worldToPixel_.apply(wp));
        radiusSum_[static_cast<size_t>(k)] += wr * ppu_;
    }

    // Completes the layers once gathering is over, because the mean radius needs the final count:
    // particles of 12 and 16 pixels give a radius of 14. Layers without particles keep their
    // default radius and avoid a division by zero.
    void settleLiquids() {
        for (size_t k = 0; k < layers_.size(); ++k) {
            const looks::LiquidLook& look = lib_.liquid(static_cast<int>(k));
            layers_[k].shading = look.shading;
            layers_[k].colors = look.colors;
            // The wrap happens in double before narrowing, so the float keeps fine time steps
            // however long the program has run.
            layers_[k].time = static_cast<float>(std::fmod(now_, 10000.0));
            if (!layers_[k].particles.empty())
                layers_[k].radius = radiusSum_[k] / static_cast<float>(layers_[k].particles.size());
        }
    }

    void liquid(LiquidRenderer& lr) override {
        // The flag is set once per camera and cleared in beginCamera, so a scene without liquids
        // never pays for gathering.
        if (!gathered_) {
            gathered_ = true;
            if (gather_) gather_();
            settleLiquids();
        }
        const int k = lib_.liquidIndex(lr.liquid);
        if (k < 0) return;
        const size_t i = static_cast<size_t>(k);
        // Many renderers share one liquid; the first to get here emits the whole surface and the
        // rest return. emitted_ is tested first because the layer has been moved from by then.
        if (emitted_[i] || layers_[i].particles.empty()) return;
        const looks::LiquidLook& look = lib_.liquid(k);
        // Points and radius are copied out before the layer is moved into the list, since the
        // overlay painter below still needs them. They are already in pixels, hence the identity
        // transform.
        std::vector<Vec2> pts = look.over ? layers_[i].particles : std::vector<Vec2>{};
        const float radius = layers_[i].radius;
        list_.liquid(std::move(layers_[i]));
        emitted_[i] = true;
        if (look.over) {
            p_.setTransform({});
            look.over(p_, pts, radius, now_);
        }
    }

    void trail(TrailRenderer& tr) override {
        tr.record();
        std::vector<Vec2> pts;
        for (const auto& pt : tr.points()) pts.push_back(pt.pos);
        // Trail points are world positions, so the camera mapping alone applies; adding the
        // object's transform would move old points along with the object.
        p_.setTransform(worldToPixel_);
        lib_.drawTrail(p_, pts, tr.width, tr.color);
    }

    void shape(ShapeRenderer& sr) override {
        Posed at;
        if (!pose(sr, at)) return;
        // The buffer is reused between renderers to save allocations, and collectShapes depends on
        // it being empty.
        shapes_.clear();
        collectShapes(sr, shapes_);
        looks::Style st;
        st.name = sr.style;
        st.color = colors::tint(sr.color, at.tint);
        st.outline = sr.outlineColor;
        st.outlineWidth = sr.outlineWidth;
        st.handleEnd = sr.handleEnd;
        st.seed = seedOf(sr.gameObject());
        // Scale is left out because collectShapes has already applied it; outline widths therefore
        // stay in world units however the object is scaled.
        p_.setTransform(at.toPixel * objectAffine(sr.transform(), false));
        for (const auto& sh : shapes_) lib_.drawShape(p_, sh, st, now_);
    }

    void rig(RigRenderer& rr) override {
        Posed at;
        if (!pose(rr, at)) return;
        const Rig* rig = rr.currentRig();
        // A missing rig or a failed pose draws nothing. bones_ is shared scratch space, so it must
        // be refilled before drawing.
        if (!rig || !rr.currentPose(now_, bones_)) return;
        drawRigBones(p_, at.toPixel * objectAffine(rr.transform(), true), *rig, bones_, rr.poser(),
                     colors::tint(rr.color, at.tint), lib_.theme().ink);
    }

    void plain(Renderer& r) override {
        Posed at;
        if (!pose(r, at)) return;
        // A plain renderer under its own object's animator with a rig draws the rig.
        if (at.lib && at.lib->rig && at.anim.animator && &at.anim.animator->gameObject() == &r.gameObject()) {
            auto& slot = rigs_[&r];
            // The map is keyed by address, and a new renderer can be allocated where a dead one
            // stood. Comparing life tokens stops it from inheriting the old one's poser; expired
            // entries are also swept now and then in recordWorld.
            if (slot.first.expired() || slot.first.lock() != r.lifeToken()) slot = {r.lifeToken(), RigPoser{}};
            slot.second.pose(*at.lib->rig, at.clip, at.anim.stateName, at.anim.clipTime, now_, 0.1f, bones_);
            drawRigBones(p_, at.toPixel * objectAffine(r.transform(), true), *at.lib->rig, bones_, slot.second, at.tint,
                         lib_.theme().ink);
            return;
        }
        p_.setTransform(at.toPixel * objectAffine(r.transform(), true));
        const Color c = colors::tint(r.color, at.tint);
        const float rad = std::min(std::fabs(r.size.x), std::fabs(r.size.y)) * 0.2f;
        // The rim is at least 0.02 units and about 1.5 pixels wide: at 30 pixels per unit it is
        // 0.05 units, at 128 the 0.02 floor wins. pixelScale() depends on the current transform,
        // so setTransform has to come first.
        const float ow = std::max(0.02f, 1.5f / std::max(p_.pixelScale(), 1e-3f));
        p_.roundBox(r.offset, r.size + Vec2{ow * 2, ow * 2}, rad + ow,
                    Paint::solid(colors::withAlpha(colors::shade(c, 0.55f), c.a)));
        p_.roundBox(r.offset, r.size, rad,
                    Paint::linear(r.offset + Vec2{0, r.size.y * 0.5f}, colors::lighten(c, 0.15f),
                                  r.offset - Vec2{0, r.size.y * 0.5f}, c));
    }

private:
    // What pose() finds for one renderer. lib and clip stay null when the object has no matching
    // animator entry or its state is out of range; the tint is then white.
    struct Posed {
        AnimView anim;
        const RigLibrary::Entry* lib = nullptr;
        const RigClip* clip = nullptr;
        Affine toPixel;
        Color tint{1, 1, 1, 1};
    };

    // Whether the renderer is in view, and where: the nearest animator's state may move the whole
    // drawing (a held look, a shake).
    bool pose(const Renderer& r, Posed& out) {
        // Tested first so renderers out of view cost no animation lookup.
        if (!r.worldBounds().intersects(viewBox_)) return false;
        out.anim = animViewOf(r.gameObject());
        out.lib = RigLibrary::shared().of(out.anim.controller);
        out.clip = out.lib && out.anim.state >= 0 && static_cast<size_t>(out.anim.state) < out.lib->clips.size()
                       ? &out.lib->clips[static_cast<size_t>(out.anim.state)]
                       : nullptr;
        Affine poseXf;
        if (out.clip && out.clip->movesObject()) {
            const ObjectPose op = out.clip->sampleObject(out.anim.clipTime);
            const Affine a = objectAffine(out.anim.animator->transform(), true);
            // The clip's offset and scale are meant in the animator's own frame: a.inverse() takes
            // world points there, the pose acts, and a brings them back. With an animator at (3,
            // 0) and a pose scale of 2, world point (4, 0) goes to 1, then 2, then ends at (5, 0).
            poseXf = a * Affine::translation(op.offset) * Affine::scaling(op.scale) * a.inverse();
            out.tint = op.tint;
        }
        // Read right to left: the clip moves the world point, smoothing shifts it to the blended
        // body pose, then the camera maps it to pixels.
        out.toPixel = worldToPixel_ * ds_.smoothing(r.gameObject(), alpha_) * poseXf;
        return true;
    }

    gfx::DrawList& list_;
    ImplicitRigs& rigs_;
    const looks::Library& lib_;
    const double now_;
    Painter p_;
    Affine worldToPixel_;
    float ppu_ = 1;
    Bounds viewBox_;
    // layers_, emitted_ and radiusSum_ run in parallel, indexed by the library's liquid index, and
    // must be resized together.
    std::vector<gfx::LiquidLayer> layers_;
    std::vector<bool> emitted_;
    std::vector<float> radiusSum_;
    bool gathered_ = false;  ///< this camera's liquids have their particles
    std::function<void()> gather_;
    std::vector<looks::Shape> shapes_;
    std::vector<Affine> bones_;
    DrawSystem& ds_;
    const float alpha_;
};

// The UI widgets in their draw order, in surface pixels.
class UiPass final : public UiRecorder {
public:
    UiPass(gfx::DrawList& list, const gfx::Font& font, double now, const IRect& view)
        : list_(list), font_(font), lib_(looks::Library::shared()), now_(now), view_(view), p_(list) {}

    void image(Image& img, const UiDrawItem& item) override {
        const Frame f = frameOf(img, item);
        // An image that is effectively invisible is dropped before any look is chosen, so a
        // transparent hit area never turns into a button face or a panel.
        if (img.color.a * item.tint.a <= 0.001f) return;
        Button* faceOf = f.ownButton;
        std::string sprite = img.sprite;
        if (sprite.empty()) {
            // Plain images take the look their place suggests: a button's face, the screen's
            // backdrop, a popup panel, or a plain rounded shape.
            const GameObject* parent = img.gameObject().parent();
            Button* parentButton = parent ? parent->getComponent<Button>() : nullptr;
            const Image* parentImage = parent ? parent->getComponent<Image>() : nullptr;
            // A stretched child acts as the face when the parent button's own image is absent or
            // invisible. It then follows that button's pressed and disabled state.
            if (!faceOf && parentButton && img.stretch && (!parentImage || parentImage->color.a <= 0.001f))
                faceOf = parentButton;
            // The order matters: a button that fills the screen is still a button, and a
            // full-screen image is a backdrop before it can be a panel. The panel limit follows
            // the widget scale, so at k = 0.5 both sides must exceed 130 pixels.
            if (faceOf)
                sprite = "button";
            else if (f.box.size.x >= static_cast<float>(view_.w) * 0.97f &&
                     f.box.size.y >= static_cast<float>(view_.h) * 0.97f)
                sprite = "backdrop";
            else if (f.box.size.x > 260 * f.k && f.box.size.y > 260 * f.k && img.color.a >= 0.6f)
                sprite = "panel";
        }
        const bool pressed = faceOf && faceOf->pressed();
        const bool off = faceOf && !faceOf->interactable;
        Color c = img.color;
        // The tint stands in for press feedback when the sprite has none of its own; applying both
        // would show the press twice.
        if (pressed && !lib_.spriteShowsPress(sprite)) c = colors::tint(c, faceOf->pressedTint);
        lib_.drawImage(p_, f.box, sprite, c, img.cornerRadius, f.k, pressed, off || f.disabled, now_);
    }

    void slider(Slider& sl, const UiDrawItem& item) override {
        const Frame f = frameOf(sl, item);
        // A named look receives the raw value with its range and does the drawing itself. An empty
        // or unknown name falls through to the standard slider, which takes the normalized value.
        if (!sl.look.empty())
            if (const looks::SliderStyle* style = lib_.sliderStyle(sl.look))
                return (*style)(p_, f.box, sl.value, sl.minValue, sl.maxValue, sl.backColor, sl.fillColor, f.k, now_);
        lib_.drawSlider(p_, f.box, sl.normalizedValue(), sl.backColor, sl.fillColor, sl.interactable, f.k);
    }

    void text(Text& tx, const UiDrawItem& item) override {
        const Frame f = frameOf(tx, item);
        const looks::UiBox& box = f.box;
        // Text goes to the draw list directly, past the painter's tint.
        Color color = colors::tint(tx.color, item.tint);
        if (!font_.loaded() || tx.text.empty() || color.a <= 0) return;
        std::vector<std::string> lines;
        size_t start = 0;
        // Splits on newlines and keeps empty lines, so "a\n\nb" gives three lines and a trailing
        // newline adds a blank one that counts toward the height.
        while (true) {
            size_t nl = tx.text.find('\n', start);
            lines.push_back(tx.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        float px = tx.fontSize * f.k;
        if (px < 1) return;
        float widest = 0;
        for (auto& l : lines) widest = std::max(widest, font_.measure(l, px));
        // Long texts shrink to fit their box rather than spill over the panel.
        if (widest > box.size.x && widest > 0) px *= box.size.x / widest;
        const float lineH = 1.12f;
        // Height is checked after the width shrink, so both limits hold together. Three lines at
        // 40 pixels are 134.4 tall; in a box 100 high the limit is 105, giving 40 * 105 / 134.4 =
        // 31.25.
        const float total = px * lineH * static_cast<float>(lines.size());
        if (total > box.size.y * 1.05f && total > 0) px *= box.size.y * 1.05f / total;
        // The floor of 6 pixels wins over fitting, so very long text may still overrun its box.
        px = std::max(px, 6.0f);
        const float lh = px * lineH;
        const float blockTop = box.min.y + (box.size.y - lh * static_cast<float>(lines.size())) * 0.5f;
        const float asc = font_.ascent(px), desc = font_.descent(px);
        // Judged on the text's own colour before tinting, so a fade or tint does not make the rim
        // appear or vanish midway.
        const bool light = luminance(tx.color) > 0.55f;
        const Color rim = lib_.theme().textRim;
        if (f.disabled) color = colors::mix(color, {0.6f, 0.6f, 0.6f, color.a}, 0.6f);
        for (size_t i = 0; i < lines.size(); ++i) {
            const float lw = font_.measure(lines[i], px);
            float x = box.min.x;
            TextAlign a = tx.alignment();
            if (a == TextAlign::Center)
                x = box.min.x + (box.size.x - lw) * 0.5f;
            else if (a == TextAlign::Right)
                x = box.min.x + box.size.x - lw;
            // Centres ascent plus descent in the line, with y pointing down. For lh = 22.4, ascent
            // 16 and descent 4 the baseline is 17.2 below the line's top, leaving 1.2 free above
            // and below.
            const float baseline = blockTop + lh * static_cast<float>(i) + (lh + asc - desc) * 0.5f;
            gfx::DrawList::TextCmd cmd;
            cmd.text = lines[i];
            cmd.pen = {x, baseline};
            cmd.px = px;
            cmd.color = color;
            // The command stores a pointer, so the font has to outlive the playing of the list.
            cmd.font = &font_;
            if (light) {
                // Light text gets a dark rim and a soft drop, so it reads on any backdrop.
                cmd.outline = std::max(1.0f, px / 14.0f);
                // The rim's alpha follows the text's, so both fade out together.
                cmd.outlineColor = colors::withAlpha(rim, rim.a * color.a);
                gfx::DrawList::TextCmd drop = cmd;
                drop.pen.y += std::max(1.0f, px / 14.0f);
                drop.color = colors::withAlpha(rim, 0.5f * color.a);
                drop.outlineColor = drop.color;
                list_.text(std::move(drop));
            }
            list_.text(std::move(cmd));
        }
    }

private:
    struct Frame {
        looks::UiBox box;
        float k = 1;
        Button* ownButton = nullptr;
        bool disabled = false;
    };

    // Called first by each widget method, since besides measuring it resets the painter: boxes are
    // already in surface pixels, and the item's tint must replace the previous widget's.
    Frame frameOf(const Widget& w, const UiDrawItem& item) {
        Frame f;
        // The floor keeps k above zero for widgets scaled down to nothing.
        f.k = std::max(0.01f, (std::fabs(item.pixelScale.x) + std::fabs(item.pixelScale.y)) * 0.5f);
        const UiRect rect = item.rect.normalized();
        const float vx = static_cast<float>(view_.x), vtop = static_cast<float>(view_.y + view_.h);
        // Layout rectangles have y pointing up from the view's bottom, while the surface has y
        // pointing down. In a 1280-high view at the origin, a rectangle with min.y 20 and height
        // 50 gets its top edge at 1280 - 70 = 1210.
        f.box = looks::UiBox{{vx + rect.min.x, vtop - (rect.min.y + rect.size.y)}, rect.size};
        const GameObject* pressedObj = nullptr;
        // The search includes the widget itself, so a widget on the pressed object is told apart
        // below and stays put; only its descendants are shifted.
        const bool inPressed = pressedAncestor(w.gameObject(), pressedObj);
        f.ownButton = w.getComponent<Button>();
        // Children of a held button sink with its face.
        if (inPressed && pressedObj != &w.gameObject()) f.box.min.y += std::min(7 * f.k, 60.0f) * 0.7f;
        f.disabled = f.ownButton && !f.ownButton->interactable;
        p_.setTransform({});
        p_.setTint(item.tint);
        return f;
    }

    gfx::DrawList& list_;
    const gfx::Font& font_;
    const looks::Library& lib_;
    const double now_;
    const IRect view_;
    Painter p_;
};

}  // namespace

DrawSystem::DrawSystem(Engine& engine) : engine_(engine) {
    list_.setThreads(gfx::DrawList::defaultThreads());
    // The surface is written by the list alone: a picture on one thread plays only what changed.
    list_.setKeepsPicture(true);
    Vec2 s{720, 1280};
    // 720 by 1280 is just the fallback for an engine without an input module.
    if (Input* in = engine_.module<Input>()) s = in->screenSize();
    surface_.resize(static_cast<int>(s.x), static_cast<int>(s.y));
    view_ = fitView(surface_.width(), surface_.height());
}

DrawSystem::~DrawSystem() = default;

IRect DrawSystem::fitView(int w, int h) {
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    // 9:16, whole pixels, centred.
    int vw = w, vh = static_cast<int>(std::lround(static_cast<double>(w) * 16.0 / 9.0));
    // Tries full width first and falls back to full height when that is too tall. For 1920 by 1080
    // the width would need 3413 rows, so the view becomes 608 by 1080 at x = 656.
    if (vh > h) {
        vh = h;
        vw = static_cast<int>(std::lround(static_cast<double>(h) * 9.0 / 16.0));
    }
    return {(w - vw) / 2, (h - vh) / 2, vw, vh};
}

// Fixes the size from outside; from then on drawNow no longer follows the input module's screen.
// Input is told the view's size without the bars, matching the coordinates windowToScreen returns.
void DrawSystem::setSurfaceSize(int width, int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    explicitSize_ = true;
    if (width != surface_.width() || height != surface_.height()) surface_.resize(width, height);
    view_ = fitView(width, height);
    if (Input* in = engine_.module<Input>())
        in->setScreenSize(static_cast<float>(view_.w), static_cast<float>(view_.h));
    drawnAtFrame_ = -1;
}

// Moves the origin to the view's lower left corner and turns y upward. With the view at (656, 0)
// sized 608 by 1080, window point (656, 1080) becomes (0, 0). Points over the bars are not clamped
// and fall outside the view's range.
Vec2 DrawSystem::windowToScreen(Vec2 w) const {
    return {w.x - static_cast<float>(view_.x), static_cast<float>(view_.y + view_.h) - w.y};
}

// Overlays are drawn in the order they were added. Ids count upward, so an id from a removed
// overlay is not handed out again.
int DrawSystem::addOverlay(Overlay o) {
    overlays_.emplace_back(nextOverlay_, std::move(o));
    return nextOverlay_++;
}

void DrawSystem::removeOverlay(int id) {
    overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [&](const auto& kv) { return kv.first == id; }),
                    overlays_.end());
}

void DrawSystem::render() {
    if (everyFrame_) drawNow();
}

void DrawSystem::drawNow() {
    auto t0 = std::chrono::steady_clock::now();
    if (!explicitSize_) {
        // Headless: the surface follows whatever screen the input module was given.
        if (Input* in = engine_.module<Input>()) {
            Vec2 s = in->screenSize();
            int w = std::max(1, static_cast<int>(s.x)), h = std::max(1, static_cast<int>(s.y));
            if (w != surface_.width() || h != surface_.height()) surface_.resize(w, h);
            // The view covers the whole surface here, without the 9:16 fit, so no bars are drawn.
            view_ = {0, 0, w, h};
        }
    }
    // With several threads the bands are played while the list is still being recorded.
    list_.clear();
    list_.begin(surface_);
    {
        // The picture is finished however the recording ends.
        struct Finish {
            // Closing the list in a destructor means it also runs when record() throws, so the
            // threads are not left with an open list. The inner scope makes it finish before the
            // total draw time is taken below.
            gfx::DrawList& list;
            ~Finish() { list.finish(); }
        } finish{list_};
        record();
        // Read before the list is finished, so this covers recording alone, while lastDrawMs_ also
        // includes waiting for the playing to end.
        lastRecordMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        lastCommands_ = list_.commandCount();
    }
    ++framesDrawn_;
    drawnAtFrame_ = engine_.time().frameCount;
    lastDrawMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void DrawSystem::record() {
    list_.setClip(view_);
    Color bg{0, 0, 0, 1};
    CameraSystem* cs = engine_.module<CameraSystem>();
    if (cs) {
        Camera* first = nullptr;
        // The camera with the lowest depth is drawn first, so its background fills the view; on a
        // tie the earlier one in the list wins, and without a camera it stays black.
        for (Camera* c : cs->cameras())
            if (!first || c->depth < first->depth) first = c;
        if (first) bg = first->background;
    }
    // Painting the backdrop is repeated only when its size or colour changes. The version is
    // raised with it because the list gets the same pointer each time and could not otherwise tell
    // that the pixels differ.
    if (backdrop_.width() != view_.w || backdrop_.height() != view_.h || !(backdropColor_ == bg)) {
        backdrop_.resize(view_.w, view_.h);
        looks::Library::shared().paintBackdrop(backdrop_, bg);
        backdropColor_ = bg;
        ++backdropVersion_;
    }
    list_.image(&backdrop_, view_.x, view_.y, backdropVersion_);
    recordWorld();
    recordUi();
    if (!overlays_.empty()) {
        OverlayContext ctx{list_, view_, static_cast<float>(view_.h) / UiSystem::kRefHeight,
                           gfx::Font::ui(engine_.resources().contentDir()), engine_.time().time};
        // Iterating over a copy lets an overlay add or remove overlays while it runs; such changes
        // show from the next picture on.
        auto copy = overlays_;
        for (auto& [id, o] : copy) {
            // Set again for each overlay so a clip left by the previous one does not carry over.
            list_.setClip(view_);
            o(ctx);
        }
    }
    // Bars beside the 9:16 view.
    if (view_.w != surface_.width() || view_.h != surface_.height()) {
        // The bars lie outside the view, so the clip must first be widened to the whole surface.
        list_.setClip(surface_.rect());
        Painter p(list_);
        const Paint bar = Paint::solid(looks::Library::shared().theme().letterbox);
        const float W = static_cast<float>(surface_.width()), H = static_cast<float>(surface_.height());
        const float vx = static_cast<float>(view_.x), vy = static_cast<float>(view_.y);
        const float vr = static_cast<float>(view_.right()), vb = static_cast<float>(view_.bottom());
        // Boxes are given by centre and size. With a view from x = 656 to 1264 on a 1920-wide
        // surface, the left bar is centred at 328 and the right at 1592, both 656 wide.
        if (view_.x > 0) p.box({vx * 0.5f, H * 0.5f}, {vx, H}, bar);
        if (view_.right() < surface_.width()) p.box({(vr + W) * 0.5f, H * 0.5f}, {W - vr, H}, bar);
        if (view_.y > 0) p.box({W * 0.5f, vy * 0.5f}, {W, vy}, bar);
        if (view_.bottom() < surface_.height()) p.box({W * 0.5f, (vb + H) * 0.5f}, {W, H - vb}, bar);
    }
}

void DrawSystem::recordWorld() {
    CameraSystem* cs = engine_.module<CameraSystem>();
    if (!cs || cs->cameras().empty() || view_.empty()) return;
    std::vector<Camera*> cams = cs->cameras();
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    struct Item {
        Renderer* r;
        int order;
        float depth;
    };
    std::vector<Item> items;
    // Order and depth are read once into the item, so the sort compares fixed values instead of
    // asking the renderer again.
    for (Renderer* r : cs->shownRenderers()) items.push_back({r, r->sortingOrder, r->depth()});
    // Lower sortingOrder is painted first and depth decides within the same order. The stable sort
    // keeps full ties in their incoming order, so overlapping renderers do not swap from picture
    // to picture.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.depth > b.depth;  // farther back first
    });

    WorldPass pass(list_, implicitRigs_, engine_.time().time, *this, engine_.time().fixedAlpha);
    for (Camera* cam : cams) {
        // Such a camera has no visible height, and beginCamera would divide by it.
        if (cam->orthographicSize <= 0) continue;
        pass.beginCamera(*cam, view_);
        // Gathering reads only poses, which recording the renderers before it does not change.
        pass.gatherBeforeFirstLiquid([&] {
            // Gathering walks the sorted items, so the first particle, which sets the liquid's
            // tint, is also the first in draw order. The lambda refers to items and pass directly
            // and is called while both are alive.
            for (const Item& it : items) it.r->gather(pass);
        });
        for (const Item& it : items) it.r->record(pass);
    }
    // Forget the rigs of renderers that are gone.
    if (++pruneCounter_ % 120 == 0)
        for (auto it = implicitRigs_.begin(); it != implicitRigs_.end();)
            it = it->second.first.expired() ? implicitRigs_.erase(it) : std::next(it);
}

// Records the widgets in the order of the UI's draw list, so later items cover earlier ones;
// entries without a widget are skipped.
void DrawSystem::recordUi() {
    UiSystem* ui = engine_.module<UiSystem>();
    if (!ui) return;
    UiPass pass(list_, gfx::Font::ui(engine_.resources().contentDir()), engine_.time().time, view_);
    for (const UiDrawItem& item : ui->drawList())
        if (item.widget) item.widget->record(pass, item);
}

}  // namespace eng
