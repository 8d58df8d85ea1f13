#include "engine/render/draw_list.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "engine/core/threads.h"
#include "engine/render/font.h"

namespace eng::gfx {

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
}  // namespace

DrawList::DrawList() { rasters_.push_back(std::make_unique<Rasterizer>()); }

DrawList::~DrawList() { stopWorkers(); }

int DrawList::defaultThreads() {
    if (!kThreadsAvailable) return 1;
    const unsigned hw = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(hw == 0 ? 1u : hw, 1u, 4u));
}

void DrawList::setThreads(int n) { wanted_ = kThreadsAvailable ? std::clamp(n, 1, 16) : 1; }

void DrawList::addWorkers(int count) {
    long long now;
    {
        std::lock_guard lock(mutex_);
        now = generation_;
    }
    while (static_cast<int>(rasters_.size()) < count + 1) rasters_.push_back(std::make_unique<Rasterizer>());
    // A new worker waits for the next picture, not for one of the pictures before it was born.
    for (int i = static_cast<int>(workers_.size()) + 1; i <= count; ++i)
        workers_.emplace_back([this, i, now] { workerLoop(i, now); });
}

void DrawList::stopWorkers() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
}

void DrawList::workerLoop(int id, long long seen) {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            // Workers beyond the count in force sit this picture out.
            if (id >= playing_) continue;
        }
        const auto t0 = Clock::now();
        playShare(*target_, *rasters_[static_cast<size_t>(id)], id);
        timings_.busyMs[static_cast<size_t>(id)] = msSince(t0);
        timings_.joinedMs[static_cast<size_t>(id)] = std::chrono::duration<double, std::milli>(t0 - playStart_).count();
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Under the lock, so the caller cannot miss it between its test and its wait.
            std::lock_guard lock(mutex_);
            finished_.notify_all();
        }
    }
}

void DrawList::clear() {
    cmds_.clear();
    fillUsed_ = 0;
    texts_.clear();
    liquids_.clear();
    clips_.clear();
    images_.clear();
}

void DrawList::setClip(const IRect& r) {
    clips_.push_back(r);
    cmds_.push_back({Kind::Clip, static_cast<int>(clips_.size()) - 1});
}

void DrawList::fill(const Path& path, const Paint& paint, float opacity) {
    if (path.empty() || opacity <= 0) return;
    float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
    for (Vec2 q : path.points) {
        minx = std::min(minx, q.x);
        maxx = std::max(maxx, q.x);
        miny = std::min(miny, q.y);
        maxy = std::max(maxy, q.y);
    }
    // A path with a broken point has no box and draws nothing (the rasterizer refuses it too).
    IRect box{0, 0, 0, 0};
    if (std::isfinite(minx) && std::isfinite(maxx) && std::isfinite(miny) && std::isfinite(maxy) && maxx >= minx &&
        maxy >= miny && maxx - minx < 1e7f && maxy - miny < 1e7f) {
        const int x0 = static_cast<int>(std::floor(std::max(minx, -1e7f))),
                  y0 = static_cast<int>(std::floor(std::max(miny, -1e7f)));
        box = {x0, y0, static_cast<int>(std::ceil(maxx)) - x0 + 1, static_cast<int>(std::ceil(maxy)) - y0 + 1};
    }
    if (fillUsed_ < fills_.size()) {
        // Copied into the memory this slot had last picture: no allocation once the lists have grown.
        FillCmd& f = fills_[fillUsed_];
        f.path.points.assign(path.points.begin(), path.points.end());
        f.path.ends.assign(path.ends.begin(), path.ends.end());
        f.paint = paint;
        f.opacity = opacity;
        f.box = box;
    } else {
        fills_.push_back({path, paint, opacity, box, {}});
    }
    cmds_.push_back({Kind::Fill, static_cast<int>(fillUsed_++)});
}

void DrawList::text(TextCmd cmd) {
    if (cmd.text.empty() || !cmd.font) return;
    texts_.push_back(std::move(cmd));
    cmds_.push_back({Kind::Text, static_cast<int>(texts_.size()) - 1});
}

void DrawList::liquid(LiquidLayer layer) {
    if (layer.particles.empty()) return;
    liquids_.push_back(std::move(layer));
    cmds_.push_back({Kind::Liquid, static_cast<int>(liquids_.size()) - 1});
}

void DrawList::image(const Surface* picture, int x, int y) {
    if (!picture || picture->width() <= 0 || picture->height() <= 0) return;
    images_.push_back({picture, x, y});
    cmds_.push_back({Kind::Image, static_cast<int>(images_.size()) - 1});
}

int DrawList::liquidCount() const { return static_cast<int>(liquids_.size()); }

void DrawList::playBand(Surface& s, const IRect& band, Rasterizer& raster) {
    raster.setTarget(&s);
    const int top = band.y, bottom = band.bottom();
    for (size_t n = 0; n < cmds_.size(); ++n) {
        // Most commands miss most bands: the rows each can reach are settled once per picture.
        const RowSpan rows = cmdRows_[n];
        if (rows.y1 <= top || rows.y0 >= bottom) continue;
        const Cmd& c = cmds_[n];
        const IRect clip = cmdClip_[n].intersect(band);
        if (clip.empty()) continue;
        const size_t i = static_cast<size_t>(c.index);
        switch (c.kind) {
            case Kind::Clip:
                break;
            case Kind::Fill:
                raster.setClip(clip);
                raster.fill(fills_[i].prepared);
                break;
            case Kind::Text: {
                const TextCmd& t = texts_[i];
                t.font->draw(s, clip, t.text, t.pen.x, t.pen.y, t.px, t.color, t.outline, t.outlineColor);
                break;
            }
            case Kind::Liquid:
                liquidDrawers_[i]->shade(s, clip);
                break;
            case Kind::Image: {
                const ImageCmd& im = images_[i];
                IRect r = IRect{im.x, im.y, im.picture->width(), im.picture->height()}.intersect(clip);
                for (int y = r.y; y < r.bottom(); ++y) {
                    const Pixel* src = im.picture->row(y - im.y) + (r.x - im.x);
                    std::copy(src, src + r.w, s.row(y) + r.x);
                }
                break;
            }
        }
    }
}

void DrawList::prepareTask(int task) {
    const int liquids = static_cast<int>(liquids_.size());
    if (task < liquids) {
        const size_t i = static_cast<size_t>(task);
        liquidDrawers_[i]->prepare(cmdClip_[static_cast<size_t>(liquidCmd_[i])], liquids_[i]);
        return;
    }
    FillCmd& f = fills_[static_cast<size_t>(task - liquids)];
    Rasterizer::prepare(f.path, f.paint, f.opacity, f.prepared);
}

void DrawList::playShare(Surface& s, Rasterizer& raster, int id) {
    const auto t0 = Clock::now();
    // Fills are small jobs: taken a few at a time. Liquids (a field each) go one by one, first.
    constexpr int kChunk = 8;
    const int liquids = static_cast<int>(liquids_.size());
    for (;;) {
        const int first = nextTask_.load(std::memory_order_relaxed);
        if (first >= tasks_) break;
        const int take = first < liquids ? 1 : kChunk;
        int got = nextTask_.fetch_add(take, std::memory_order_relaxed);
        if (got >= tasks_) break;
        const int end = std::min(tasks_, got + take);
        for (int t = got; t < end; ++t) prepareTask(t);
        tasksDone_.fetch_add(end - got, std::memory_order_acq_rel);
    }
    const auto t1 = Clock::now();
    // Every band may need every preparation: wait until the last one is made.
    while (tasksDone_.load(std::memory_order_acquire) < tasks_) std::this_thread::yield();
    timings_.sharedMs[static_cast<size_t>(id)] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    timings_.waitedMs[static_cast<size_t>(id)] = msSince(t1);
    for (int b = nextBand_.fetch_add(1); b < static_cast<int>(bands_.size()); b = nextBand_.fetch_add(1))
        playBand(s, bands_[static_cast<size_t>(b)], raster);
}

void DrawList::execute(Surface& s) {
    // Workers start with the first picture, so engines that never draw never start them; a new
    // count is taken up here, between pictures, when no worker is playing. Workers stay alive
    // when the count drops (they sit the pictures out), so changing it back costs nothing.
    threads_ = wanted_.load();
    if (static_cast<int>(workers_.size()) < threads_ - 1) addWorkers(threads_ - 1);
    const auto t0 = Clock::now();
    timings_.busyMs.assign(static_cast<size_t>(threads_), 0.0);
    timings_.joinedMs.assign(static_cast<size_t>(threads_), 0.0);
    timings_.sharedMs.assign(static_cast<size_t>(threads_), 0.0);
    timings_.waitedMs.assign(static_cast<size_t>(threads_), 0.0);
    // What the caller settles alone: the clip at each command and the glyphs of every text (the
    // font's cache is not shared between threads).
    cmdClip_.resize(cmds_.size());
    cmdRows_.resize(cmds_.size());
    liquidCmd_.resize(liquids_.size());
    IRect clip = s.rect();
    while (liquidDrawers_.size() < liquids_.size()) liquidDrawers_.push_back(std::make_unique<LiquidDrawer>());
    for (size_t n = 0; n < cmds_.size(); ++n) {
        const Cmd& c = cmds_[n];
        const size_t i = static_cast<size_t>(c.index);
        if (c.kind == Kind::Clip) clip = clips_[i].intersect(s.rect());
        cmdClip_[n] = clip;
        IRect reach = clip;  // liquids: their whole clip (the field is made later)
        switch (c.kind) {
            case Kind::Clip:
                reach = {};
                break;
            case Kind::Fill:
                reach = fills_[i].box.intersect(clip);
                break;
            case Kind::Text: {
                const TextCmd& t = texts_[i];
                t.font->prepare(t.text, t.px, t.outline);
                // Glyphs reach about a line above the baseline and half a line below.
                const int y0 = static_cast<int>(t.pen.y - t.px * 1.2f - t.outline) - 2;
                const int y1 = static_cast<int>(t.pen.y + t.px * 0.6f + t.outline) + 2;
                reach = IRect{clip.x, y0, clip.w, y1 - y0 + 1}.intersect(clip);
                break;
            }
            case Kind::Liquid:
                liquidCmd_[i] = static_cast<int>(n);
                break;
            case Kind::Image: {
                const ImageCmd& im = images_[i];
                reach = IRect{im.x, im.y, im.picture->width(), im.picture->height()}.intersect(clip);
                break;
            }
        }
        cmdRows_[n] = reach.empty() ? RowSpan{0, 0} : RowSpan{reach.y, reach.bottom()};
    }
    tasks_ = static_cast<int>(liquids_.size() + fillUsed_);
    nextTask_ = 0;
    tasksDone_ = 0;
    // Several threads play thin bands: many small bands even out their shares (a thread that is
    // done takes the next). One thread plays a few tall ones: every band costs each command that
    // reaches it a restart, which thin bands would make it pay for nothing. The split never
    // changes a pixel.
    const int rows = threads_ > 1 ? kBandRows : kLoneBandRows;
    const int count = std::max(1, (s.height() + rows / 2) / rows);
    bands_.clear();
    for (int b = 0; b < count; ++b) {
        const int y0 = s.height() * b / count, y1 = s.height() * (b + 1) / count;
        bands_.push_back({0, y0, s.width(), y1 - y0});
    }
    target_ = &s;
    nextBand_ = 0;
    const auto t1 = Clock::now();
    playStart_ = t1;
    timings_.prepareMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const bool helped = threads_ > 1;
    if (helped) {
        pending_.store(threads_ - 1, std::memory_order_relaxed);
        {
            std::lock_guard lock(mutex_);
            playing_ = threads_;
            ++generation_;
        }
        wake_.notify_all();
    }
    playShare(s, *rasters_[0], 0);
    timings_.busyMs[0] = msSince(t1);
    if (helped) {
        // The others are usually a band away from done: a short spin saves a sleep and a wake-up.
        for (int i = 0; i < 2000 && pending_.load(std::memory_order_acquire) > 0; ++i) std::this_thread::yield();
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return pending_.load(std::memory_order_acquire) == 0; });
    }
    timings_.playMs = msSince(t1);
    target_ = nullptr;
}

}  // namespace eng::gfx
