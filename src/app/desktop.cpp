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
#include "engine/audio/sdl_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/url.h"
#include "engine/input/input.h"
#include "engine/render/draw_system.h"
#include "engine/render/sdl_window.h"
#include "engine/render/window_events.h"

namespace app {

namespace {
using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}
}  // namespace

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

std::string FrameStats::summary() const {
    if (frameMs.empty()) return "no frames";
    double sum = 0, mx = 0;
    int slow = 0;
    for (double f : frameMs) {
        sum += f;
        mx = std::max(mx, f);
        if (f > 1000.0 / 60.0 * 1.5) ++slow;
    }
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "frames %zu, frame time ms: mean %.2f, median %.2f, p90 %.2f, p99 %.2f, max %.2f "
                  "(%.1f fps; %d frames over 25 ms); work ms: median %.2f, p99 %.2f",
                  frameMs.size(), sum / static_cast<double>(frameMs.size()), percentile(frameMs, 0.5),
                  percentile(frameMs, 0.9), percentile(frameMs, 0.99), mx,
                  1000.0 * static_cast<double>(frameMs.size()) / sum, slow, percentile(workMs, 0.5), percentile(workMs, 0.99));
    return buf;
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
    FrameStats stats;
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
        if (engine->time().frameCount > 0) stats.frameMs.push_back(dt * 1000.0);
        last = start;
        if (ads) ads->update(static_cast<float>(dt));
        engine->frame(static_cast<float>(dt));
        window.present(draw->surface());
        captures.afterFrame(*engine);
        stats.workMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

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
    if (opt.stats) std::printf("pinfold: %s\n", stats.summary().c_str());
    std::printf("pinfold: ran %lld frames (%.2f s of game time) in a window; scene '%s'\n", engine->time().frameCount,
                engine->time().time, engine->activeSceneName().c_str());
    return 0;
}

}  // namespace app
