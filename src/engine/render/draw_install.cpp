// Putting drawing into an engine: the renderer kinds, the draw system, the UI poses and the
// capture writer.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/capture.h"
#include "engine/input/input.h"
#include "engine/render/draw_system.h"
#include "engine/render/liquid_renderer.h"
#include "engine/render/rig_poser.h"
#include "engine/render/rig_renderer.h"
#include "engine/render/shape_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/ui_layout.h"

namespace eng {

bool DrawSystem::saveCapture(const std::filesystem::path& file, int scale) {
    scale = std::clamp(scale, 1, 4);
    if (scale == 1) {
        if (!surfaceCurrent()) drawNow();
        return surface_.writePng(file);
    }
    // A larger capture is drawn again at that size, so text and edges stay sharp.
    const bool hadExplicit = explicitSize_;
    const int w = surface_.width(), h = surface_.height();
    const Vec2 screenBefore = engine_.module<Input>() ? engine_.module<Input>()->screenSize() : Vec2{};
    setSurfaceSize(w * scale, h * scale);
    drawNow();
    bool ok = surface_.writePng(file);
    setSurfaceSize(w, h);
    explicitSize_ = hadExplicit;
    if (Input* in = engine_.module<Input>()) in->setScreenSize(screenBefore.x, screenBefore.y);
    drawnAtFrame_ = -1;
    return ok;
}

DrawSystem& installDrawing(Engine& engine) {
    registerShapeRenderer();
    registerLiquidRenderer();
    registerRigRenderer();
    registerTrailRenderer();
    DrawSystem* ds = engine.module<DrawSystem>();
    if (!ds) ds = static_cast<DrawSystem*>(engine.addModule(std::make_unique<DrawSystem>(engine)));
    // UI objects follow the poses of their own animation states, as the world's drawings do.
    ui_layout::setPoseSource([](const GameObject& o) -> std::optional<ui_layout::Pose> {
        const Animator* own = o.getComponent<Animator>();
        if (!own || !own->enabled()) return std::nullopt;
        const AnimView anim = animViewOf(o);
        if (anim.animator != own) return std::nullopt;
        const RigLibrary::Entry* lib = RigLibrary::shared().of(anim.controller);
        if (!lib || anim.state < 0 || static_cast<size_t>(anim.state) >= lib->clips.size()) return std::nullopt;
        const RigClip& clip = lib->clips[static_cast<size_t>(anim.state)];
        if (!clip.movesObject()) return std::nullopt;
        const ObjectPose op = clip.sampleObject(anim.clipTime);
        return ui_layout::Pose{op.offset, op.scale, op.tint};
    });
    // Resolved at call time, so the writer never outlives the engine it draws.
    capture::setWriter([](const std::filesystem::path& file, int scale) {
        Engine* e = Engine::current();
        DrawSystem* d = e ? e->module<DrawSystem>() : nullptr;
        return d && d->saveCapture(file, scale);
    });
    return *ds;
}

}  // namespace eng
