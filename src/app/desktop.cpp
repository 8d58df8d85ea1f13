#include "app/desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "app/app.h"
#include "app/desktop_ads.h"
#include "app/desktop_capture.h"
#include "app/frame_stats.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/url.h"
#include "engine/core/worker_wakes.h"
#include "engine/input/input.h"
#include "engine/render/draw_system.h"
#include "engine/render/sdl_window.h"
#include "engine/render/window_events.h"

namespace app {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

int runApp(const Options& opt) {
    if (!opt.headless && !opt.demo && displayAvailable()) return runDesktop(opt);
    return runHeadless(opt);
}

int runDesktop(const Options& opt) {
    eng::SdlWindow window;
    std::string err;
    if (!window.open("Pinfold", 540, 960, err)) {
        std::fprintf(stderr, "pinfold: %s; running headless\n", err.c_str());
        Options h = opt;
        h.headless = true;
        return runHeadless(h);
    }
    // A player in front of a window may open the store page; headless runs only log it.
    eng::url::setOpener(eng::url::desktopOpen);
    auto engine = makeEngine(opt, eng::openDesktopAudio());
    // Sounds are made in the background from the start, before the scenes play them.
    if (auto* audio = engine->module<eng::AudioSystem>()) audio->preloadAll();
    eng::DrawSystem* draw = eng::DrawSystem::of(*engine);
    if (!draw) {
        std::fprintf(stderr, "pinfold: no drawing module\n");
        return 2;
    }
    draw->setDrawEveryFrame(true);
    int dw = 0, dh = 0;
    window.drawableSize(dw, dh);
    draw->setSurfaceSize(std::max(1, dw), std::max(1, dh));

    if (!startFirstScene(*engine, opt)) return 2;

    std::optional<AdOverlay> ads;
    if (auto* net = engine->module<sdk::ads::AdNetwork>()) ads.emplace(*net, *draw);

    eng::WindowEventRouter router(*engine, *draw);
    CaptureSchedule captures(opt);
    FrameTimes times;
    std::vector<eng::WindowEvent> events;
    const long long maxFrames = opt.frames.value_or(-1);
    const double maxSeconds = opt.seconds.value_or(-1);

    const int displayHz = window.refreshRate() > 0 ? window.refreshRate() : 60;
    auto last = Clock::now();
    auto deadline = last;
    while (!engine->quitRequested()) {
        if (maxFrames >= 0 && engine->time().frameCount >= maxFrames) break;
        if (maxSeconds >= 0 && engine->time().time + 1e-9 >= maxSeconds) break;
        events.clear();
        // A hidden game sleeps on its events instead of running frames.
        window.pollEvents(events, router.paused() ? 100 : 0);
        for (const auto& e : events) {
            if (ads && ads->handle(e)) continue;
            router.apply(e);
        }
        if (router.quit() || engine->quitRequested()) break;
        if (router.paused()) {
            last = deadline = Clock::now();
            continue;
        }
        const auto start = Clock::now();
        const double dt = std::chrono::duration<double>(start - last).count();
        last = start;
        if (ads) ads->update(static_cast<float>(dt));
        const long long n = engine->time().frameCount;
        {
            // A background worker woken in the frame (a save, an analytics line) starts when the
            // frame is over: on a busy or single core it would otherwise take the core from it.
            eng::WorkerWakes::Hold hold;
            engine->frame(static_cast<float>(dt));
            // The logic and the drawing; presenting waits on the display, pacing is not the game's cost.
            times.add(n, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        window.present(draw->surface());
        captures.afterFrame(*engine);

        // Paced to the target rate (the game may change it while running), but never faster than
        // the display shows frames, as on a phone: a request for 300 runs at the screen's 60.
        const int target = engine->settings().targetFrameRate;
        const int fps = opt.fps > 0 ? opt.fps : (target > 0 ? std::min(target, displayHz) : displayHz);
        if (fps > 0) {
            const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            deadline += period;
            const auto now = Clock::now();
            if (deadline < now - period) deadline = now;  // far behind: start afresh rather than rush
            std::this_thread::sleep_until(deadline);
        }
    }
    captures.atEnd(*engine);
    if (!engine->quitRequested()) engine->notifyQuit();
    ads.reset();
    std::printf("pinfold: ran %lld frames (%.2f s of game time) in a window; scene '%s'\n", engine->time().frameCount,
                engine->time().time, engine->activeSceneName().c_str());
    if (opt.stats) std::printf("%s\n", times.line().c_str());
    return 0;
}

}  // namespace app
