#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/draw_list.h"
#include "engine/render/rig_poser.h"
#include "engine/render/surface.h"

namespace eng {

namespace gfx {
class Font;
class Painter;
}  // namespace gfx

// What an overlay (the ad network's full-screen ad, say) draws with: the frame's draw list,
// the view rectangle and the UI font. Coordinates are surface pixels, y down.
struct OverlayContext {
    gfx::DrawList& list;
    gfx::IRect view;  ///< the letterboxed 9:16 view inside the surface
    float uiScale;    ///< surface pixels per UI reference pixel (720 x 1280 reference)
    const gfx::Font& font;
    double time;  ///< game seconds
};

// The drawing module. In the render slot of the frame it records the scene into a draw list —
// backdrop, every shown world renderer through each camera (sorted by sortingOrder, then depth,
// then hierarchy), each liquid as one surface, the UI widgets, overlays — and plays it into an
// off-screen RGBA surface. The window presents that surface; headless runs draw only when a
// capture asks, so tests and the level checker pay nothing for pictures they do not take.
//
// The surface may have any shape: the game's view is the largest 9:16 rectangle centred in it,
// with bars beside or above it. Input's screen is that view (pixels, y up).
//
// UI looks: an Image's sprite names its look (see looks.h). An Image with no sprite takes the look
// its place suggests: with a Button on its object, or stretched over a parent Button whose own
// Image is clear, it is that button's face (raised, sinking while held, greyed when not
// interactable); covering the whole view it is a backdrop; 260 x 260 reference pixels or larger
// and mostly opaque, a framed panel; otherwise a plain rectangle with its cornerRadius. Light text
// gets a dark rim and drop; long text shrinks to fit its box. World renderers: see
// shape_renderer.h, liquid_renderer.h, rig_renderer.h (and rig.h), trail_renderer.h; a plain
// Renderer draws a shaded rounded box of its size and colour, or its animator's rig.
class DrawSystem : public EngineModule {
public:
    explicit DrawSystem(Engine& engine);
    ~DrawSystem() override;
    static DrawSystem* of(const Engine& engine) { return engine.module<DrawSystem>(); }

    /// Surface pixels (the window's drawable size). Sets Input's screen to the view's size.
    void setSurfaceSize(int width, int height);
    const gfx::Surface& surface() const { return surface_; }
    gfx::IRect view() const { return view_; }
    /// The largest 9:16 rectangle centred in a w x h surface.
    static gfx::IRect fitView(int width, int height);
    /// Window pixel (y down, origin top-left) to Input's screen pixel (y up, origin at the view's
    /// bottom-left). Points in the bars fall outside 0..view size.
    Vec2 windowToScreen(Vec2 windowPx) const;

    /// true: draw in every frame's render slot (the window); false: only on demand (headless).
    void setDrawEveryFrame(bool on) { everyFrame_ = on; }
    bool drawsEveryFrame() const { return everyFrame_; }
    /// Records and plays the scene as it is now.
    void drawNow();
    long long framesDrawn() const { return framesDrawn_; }
    /// Was the surface drawn after the last frame's update (so it shows the current state)?
    bool surfaceCurrent() const { return drawnAtFrame_ == engine_.time().frameCount; }
    /// The surface of the current state as a PNG; scale > 1 draws it that many times larger.
    bool saveCapture(const std::filesystem::path& file, int scale = 1);

    /// Something drawn over everything, every frame it is registered; returns an id for removal.
    using Overlay = std::function<void(OverlayContext&)>;
    int addOverlay(Overlay o);
    void removeOverlay(int id);

    /// Threads that play the frame's bands (see DrawList; up to four by default); 1 draws on the
    /// calling thread alone.
    void setDrawThreads(int n) { list_.setThreads(n); }
    /// On (the default): a picture drawn on one thread plays only the places that differ from the
    /// last picture (see DrawList::setKeepsPicture); off: every pixel, every time.
    void setKeepUnchangedPixels(bool on) { list_.setKeepsPicture(on); }
    /// The next picture plays every pixel even so (a check: it must equal a picture that kept some).
    void drawEveryPixelNext() { list_.playEveryPixelNext(); }
    /// Milliseconds the last draw took (record and play), and its command count.
    double lastDrawMs() const { return lastDrawMs_; }
    /// Of that, the milliseconds spent recording the draw list (before it is played).
    double lastRecordMs() const { return lastRecordMs_; }
    int lastCommandCount() const { return lastCommands_; }
    const gfx::DrawList& drawList() const { return list_; }

    void render() override;
    /// After each physics step: remembers the pose of every moving body drawn so far, so frames
    /// between steps draw it between its last two poses instead of freezing it.
    void fixedStep(float dt) override;

    /// A body's world pose at a physics step.
    struct StepPose {
        Vec2 position;
        float rotation = 0;  ///< degrees
    };
    /// The pose a fraction t (0..1) of the way from a to b; rotation the short way round.
    static StepPose between(const StepPose& a, const StepPose& b, float t);
    /// World correction that moves an object drawn under a moving body from the body's pose at
    /// the last step to its pose `alpha` of a step before it; identity for anything else.
    gfx::Affine smoothing(const GameObject& o, float alpha);

private:
    void record();
    void recordWorld();
    void recordUi();

    Engine& engine_;
    gfx::Surface surface_;
    gfx::IRect view_;
    gfx::DrawList list_;
    gfx::Surface backdrop_;  ///< painted once per view size and camera colour
    Color backdropColor_{-1, -1, -1, -1};
    long long backdropVersion_ = 0;  ///< counts the backdrop's paintings
    bool explicitSize_ = false;      ///< false: the surface follows Input's screen (headless)
    bool everyFrame_ = false;
    long long framesDrawn_ = 0;
    long long drawnAtFrame_ = -1;
    double lastDrawMs_ = 0;
    double lastRecordMs_ = 0;
    int lastCommands_ = 0;
    std::vector<std::pair<int, Overlay>> overlays_;
    std::unordered_map<const Component*, std::pair<WeakLife, RigPoser>>
        implicitRigs_;  ///< plain renderers drawing a rig
    long long pruneCounter_ = 0;
    struct BodyTrack {
        WeakLife life;
        StepPose prev, cur;
        long long step = -1;  ///< the step cur was taken at
        bool hasPrev = false;
    };
    std::unordered_map<const GameObject*, BodyTrack> bodies_;  ///< moving bodies drawn so far
    long long steps_ = 0;
    int nextOverlay_ = 1;
};

// Registers the drawing components (ShapeRenderer, LiquidRenderer, RigRenderer, TrailRenderer),
// adds the DrawSystem (after installRender) and makes it the capture writer.
DrawSystem& installDrawing(Engine& engine);

}  // namespace eng
