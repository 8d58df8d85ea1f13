#include "engine/render/draw_list.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/threads.h"
#include "engine/render/font.h"

namespace eng::gfx {

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
double msBetween(Clock::time_point t0, Clock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}
constexpr IRect kNoClip{0, 0, 1 << 30, 1 << 30};
bool samePaint(const Paint& a, const Paint& b) {
    return a.kind == b.kind && a.c0 == b.c0 && a.c1 == b.c1 && a.p0 == b.p0 && a.p1 == b.p1 && a.radius == b.radius;
}
bool sameLayer(const LiquidLayer& a, const LiquidLayer& b) {
    const LiquidColors &p = a.colors, &q = b.colors;
    return a.shading == b.shading && p.body == q.body && p.deep == q.deep && p.rim == q.rim && p.edge == q.edge &&
           p.crust == q.crust && p.opacity == q.opacity && a.radius == b.radius && a.time == b.time &&
           a.tint == b.tint && a.particles == b.particles;
}
// Every place played costs each command reaching it a restart: places this close are played as one.
constexpr int kJoinPixels = 16;
// Past this many places to play, or this share of the picture, it is played whole as usual.
constexpr size_t kMostPlaces = 64;
constexpr double kMostShare = 0.6;
bool near(const IRect& a, const IRect& b) {
    return a.x - kJoinPixels < b.right() && b.x - kJoinPixels < a.right() && a.y - kJoinPixels < b.bottom() &&
           b.y - kJoinPixels < a.bottom();
}
}  // namespace

DrawList::DrawList() : chunks_(std::make_unique<std::unique_ptr<Cmd[]>[]>(kMaxChunks)) {
    players_.push_back(std::make_unique<Player>());
    clip_ = kNoClip;
}

DrawList::~DrawList() {
    if (live_) finish();
    stopWorkers();
}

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
    while (static_cast<int>(players_.size()) < count + 1) players_.push_back(std::make_unique<Player>());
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
        work(id);
        timings_.busyMs[static_cast<size_t>(id)] = msSince(t0);
        timings_.joinedMs[static_cast<size_t>(id)] = msBetween(begun_, t0);
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Under the lock, so the caller cannot miss it between its test and its wait.
            std::lock_guard lock(mutex_);
            finished_.notify_all();
        }
    }
}

void DrawList::clear() {
    count_ = 0;
    published_.store(0, std::memory_order_relaxed);
    fillUsed_ = textUsed_ = liquidUsed_ = imageUsed_ = 0;
    clip_ = kNoClip;
}

DrawList::Cmd* DrawList::append(Kind kind, void* item, const IRect& reach, bool needsPreparing, bool same) {
    if (count_ >= kMaxChunks * kChunkSize) {
        if (!warnedFull_) log::warn("draw list: more than " + std::to_string(count_) + " commands, the rest dropped");
        warnedFull_ = true;
        return nullptr;
    }
    const int chunk = count_ >> kChunkBits;
    if (chunk >= chunkCount_) {
        chunks_[static_cast<size_t>(chunk)] = std::make_unique<Cmd[]>(kChunkSize);
        chunkCount_ = chunk + 1;
    }
    Cmd& c = cmd(count_);
    c.kind = kind;
    c.clip = clip_;
    const bool none = reach.empty();
    c.x0 = none ? 0 : reach.x;
    c.x1 = none ? 0 : reach.right();
    c.y0 = none ? 0 : reach.y;
    c.y1 = none ? 0 : reach.bottom();
    c.item = item;
    c.same = same;
    c.state.store(needsPreparing ? 0 : 2, std::memory_order_relaxed);
    ++count_;
    publish();
    return &c;
}

// The command and its item are complete: the players may take it.
void DrawList::publish() { published_.store(count_, std::memory_order_release); }

void DrawList::setClip(const IRect& r) {
    clip_ = r;
    append(Kind::Clip, nullptr, {}, false, true);
}

void DrawList::fill(const Path& path, const Paint& paint, float opacity) {
    if (path.empty() || opacity <= 0 || count_ >= kMaxChunks * kChunkSize) return;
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
    // Copied into the memory this slot had last picture: no allocation once the lists have grown.
    if (fillUsed_ == static_cast<int>(fills_.size())) fills_.emplace_back();
    FillCmd& f = fills_[static_cast<size_t>(fillUsed_++)];
    // Most of a picture is where it was last picture, in the same slot (walls, panels, buttons):
    // such a fill keeps its preparation. That saves making it, and on several threads it also
    // leaves its edges in every core's cache instead of having them written anew from one core
    // and fetched by all the others.
    const bool same = f.preparedKept && f.opacity == opacity && samePaint(f.paint, paint) &&
                      f.path.points == path.points && f.path.ends == path.ends;
    if (!same) {
        f.path.points.assign(path.points.begin(), path.points.end());
        f.path.ends.assign(path.ends.begin(), path.ends.end());
        f.paint = paint;
        f.opacity = opacity;
        f.preparedKept = false;
    }
    const IRect reach = box.intersect(clip_);
    // A fill that reaches nothing is never prepared.
    append(Kind::Fill, &f, reach, !reach.empty() && !f.preparedKept, same);
}

void DrawList::text(TextCmd cmd) {
    if (cmd.text.empty() || !cmd.font || count_ >= kMaxChunks * kChunkSize) return;
    if (textUsed_ == static_cast<int>(texts_.size())) texts_.emplace_back();
    TextItem& t = texts_[static_cast<size_t>(textUsed_++)];
    // Most texts are where they were last picture, and in the same slot: their run stands.
    const bool same = t.fontLoad >= 0 && t.fontLoad == cmd.font->loadId() && t.cmd.font == cmd.font &&
                      t.cmd.px == cmd.px && t.cmd.outline == cmd.outline && t.cmd.pen.x == cmd.pen.x &&
                      t.cmd.pen.y == cmd.pen.y && t.cmd.text == cmd.text;
    const bool samePixels = same && t.cmd.color == cmd.color && t.cmd.outlineColor == cmd.outlineColor;
    t.cmd = std::move(cmd);
    // Laid out here, on the recording thread: that fills the font's glyph cache, which the
    // players only read.
    if (!same) {
        t.cmd.font->layout(t.cmd.text, t.cmd.pen.x, t.cmd.pen.y, t.cmd.px, t.cmd.outline, t.run);
        t.fontLoad = t.cmd.font->loadId();
    }
    const IRect reach =
        IRect{t.run.left, t.run.top, t.run.right - t.run.left, t.run.bottom - t.run.top}.intersect(clip_);
    append(Kind::Text, &t, reach, false, samePixels);
}

void DrawList::liquid(LiquidLayer layer) {
    if (layer.particles.empty() || count_ >= kMaxChunks * kChunkSize) return;
    if (liquidUsed_ == static_cast<int>(liquids_.size())) liquids_.emplace_back();
    LiquidCmd& l = liquids_[static_cast<size_t>(liquidUsed_++)];
    const bool same = sameLayer(l.layer, layer);
    l.layer = std::move(layer);
    // Its field is made later, inside the clip, and never reaches past its particles' bumps.
    const IRect reach = LiquidDrawer::reach(l.layer).intersect(clip_);
    append(Kind::Liquid, &l, reach, !reach.empty(), same);
}

void DrawList::image(const Surface* picture, int x, int y, long long version) {
    if (!picture || picture->width() <= 0 || picture->height() <= 0 || count_ >= kMaxChunks * kChunkSize) return;
    if (imageUsed_ == static_cast<int>(images_.size())) images_.emplace_back();
    ImageCmd& im = images_[static_cast<size_t>(imageUsed_++)];
    const bool same = version >= 0 && im.picture == picture && im.x == x && im.y == y && im.version == version;
    im = {picture, x, y, version};
    const IRect reach = IRect{x, y, picture->width(), picture->height()}.intersect(clip_);
    append(Kind::Image, &im, reach, false, same);
}

void DrawList::prepare(Cmd& c) {
    if (c.kind == Kind::Fill) {
        FillCmd& f = *static_cast<FillCmd*>(c.item);
        Rasterizer::prepare(f.path, f.paint, f.opacity, f.prepared);
        f.preparedKept = true;
    } else if (c.kind == Kind::Liquid) {
        LiquidCmd& l = *static_cast<LiquidCmd*>(c.item);
        l.drawer.prepare(c.clip.intersect(target_->rect()), l.layer);
    }
}

void DrawList::ensurePrepared(Cmd& c) {
    if (c.state.load(std::memory_order_acquire) == 2) return;
    int expected = 0;
    if (c.state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
        prepare(c);
        c.state.store(2, std::memory_order_release);
        return;
    }
    while (c.state.load(std::memory_order_acquire) != 2) std::this_thread::yield();
}

bool DrawList::prepareAhead(int recorded) {
    int n = nextPrep_.load(std::memory_order_relaxed);
    while (n < recorded) {
        if (!nextPrep_.compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) continue;
        Cmd& c = cmd(n);
        int expected = 0;
        if (c.state.load(std::memory_order_relaxed) == 0 &&
            c.state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
            prepare(c);
            c.state.store(2, std::memory_order_release);
            return true;
        }
        ++n;
    }
    return false;
}

void DrawList::playBand(const IRect& band, int from, int to, Player& player) {
    Surface& s = *target_;
    Rasterizer& raster = player.raster;
    const int top = band.y, bottom = band.bottom(), left = band.x, right = band.right();
    // A fill is worked out across its clip's whole width even where only some columns are played.
    const IRect rows{0, band.y, s.width(), band.h};
    raster.setColumns(left, right);
    for (int n = from; n < to; ++n) {
        Cmd& c = cmd(n);
        // Most commands miss most bands: where each can reach was settled when it was recorded.
        if (c.y1 <= top || c.y0 >= bottom || c.x1 <= left || c.x0 >= right) continue;
        const IRect clip = c.clip.intersect(band);
        if (clip.empty()) continue;
        switch (c.kind) {
            case Kind::Clip:
                break;
            case Kind::Fill:
                ensurePrepared(c);
                raster.setClip(c.clip.intersect(rows));
                raster.fill(static_cast<const FillCmd*>(c.item)->prepared);
                break;
            case Kind::Text: {
                const TextItem& t = *static_cast<const TextItem*>(c.item);
                t.cmd.font->draw(s, clip, t.run, t.cmd.color, t.cmd.outlineColor);
                break;
            }
            case Kind::Liquid:
                ensurePrepared(c);
                static_cast<const LiquidCmd*>(c.item)->drawer.shade(s, clip, player.liquidRows);
                break;
            case Kind::Image: {
                const ImageCmd& im = *static_cast<const ImageCmd*>(c.item);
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

IRect DrawList::reachOf(const Cmd& c) { return {c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0}; }

bool DrawList::playChanged() {
    Surface& s = *target_;
    if (!keepPicture_ || !seenValid_ || seenTarget_ != &s || seenPixels_ != s.data() || seenW_ != s.width() ||
        seenH_ != s.height())
        return false;
    changed_.clear();
    auto changed = [&](const IRect& r) {
        const IRect in = r.intersect(s.rect());
        if (!in.empty()) changed_.push_back(in);
    };
    // A pixel that no changed command reached, in this picture or the last, is reached by the
    // same commands in the same order with the same contents as last time: it stands.
    const int was = static_cast<int>(seen_.size());
    for (int n = 0; n < count_; ++n) {
        const Cmd& c = cmd(n);
        const IRect reach = reachOf(c);
        if (n < was) {
            const Seen& o = seen_[static_cast<size_t>(n)];
            if (c.same && o.kind == c.kind && o.item == c.item && o.clip == c.clip && o.reach == reach) continue;
            changed(o.reach);
        }
        changed(reach);
    }
    for (int n = count_; n < was; ++n) changed(seen_[static_cast<size_t>(n)].reach);

    // Places that overlap or nearly touch become one, until no two do: each pixel is played once.
    int passes = 0;
    for (bool merged = true; merged; ++passes) {
        if (passes == 8 || changed_.size() > 4 * kMostPlaces) return false;
        merged = false;
        for (size_t i = 0; i < changed_.size(); ++i)
            for (size_t j = i + 1; j < changed_.size();) {
                if (!near(changed_[i], changed_[j])) {
                    ++j;
                    continue;
                }
                changed_[i] = changed_[i].unite(changed_[j]);
                changed_[j] = changed_.back();
                changed_.pop_back();
                merged = true;
            }
    }
    long long area = 0;
    for (const IRect& r : changed_) area += static_cast<long long>(r.w) * r.h;
    if (changed_.size() > kMostPlaces || static_cast<double>(area) > kMostShare * s.width() * s.height()) return false;

    Player& player = *players_[0];
    player.raster.setTarget(target_);
    for (const IRect& r : changed_) {
        playBand(r, 0, count_, player);
        s.markChanged(r);
    }
    playedPixels_ = area;
    return true;
}

void DrawList::remember() {
    seen_.resize(static_cast<size_t>(count_));
    for (int n = 0; n < count_; ++n) {
        const Cmd& c = cmd(n);
        seen_[static_cast<size_t>(n)] = {c.kind, c.item, c.clip, reachOf(c)};
    }
    seenTarget_ = target_;
    seenPixels_ = target_->data();
    seenW_ = target_->width();
    seenH_ = target_->height();
    seenValid_ = true;
}

void DrawList::setKeepsPicture(bool on) {
    keepPicture_ = on;
    if (!on) seenValid_ = false;
}

void DrawList::work(int id) {
    Player& player = *players_[static_cast<size_t>(id)];
    player.raster.setTarget(target_);
    double shared = 0, waited = 0;
    const int bands = bandCount_;
    // Each thread has its own block of bands, the same from picture to picture, so that their
    // rows stay in its core's cache (between cores each line costs a transfer).
    const int home0 = bands * id / std::max(threads_, 1), homeCount = bands * (id + 1) / std::max(threads_, 1) - home0;
    for (;;) {
        // Closed first: then the count read after it is the picture's last.
        const bool closed = closed_.load(std::memory_order_acquire);
        const int recorded = published_.load(std::memory_order_acquire);
        // Preparations first, in recording order: the bands will soon want them.
        const auto t0 = Clock::now();
        if (prepareAhead(recorded)) {
            shared += msSince(t0);
            continue;
        }
        bool played = false;
        const bool heavyFirst = closed && !heavy_.empty();
        const int tries = heavyFirst ? homeCount + bands : bands;
        for (int k = 0; k < tries && !played; ++k) {
            // Its own bands first, top down; then the others from just above its block upwards and
            // round: the bands it takes over are the farthest from where their owner is playing.
            // Once the recording is closed: its own, then anyone's, the heaviest first.
            const int b = heavyFirst      ? (k < homeCount ? ownHeavy_[static_cast<size_t>(home0 + k)]
                                                           : heavy_[static_cast<size_t>(k - homeCount)])
                          : k < homeCount ? home0 + k
                                          : (home0 - 1 - (k - homeCount) + bands) % bands;
            Band& band = bands_[static_cast<size_t>(b)];
            if (band.done.load(std::memory_order_relaxed) >= recorded) continue;
            if (band.held.exchange(true, std::memory_order_acquire)) continue;
            const int from = band.done.load(std::memory_order_relaxed);
            if (from < recorded) {
                // While the recording goes on, its own next bands that are as far along go with
                // this one, in one pass of the commands (each command's set-up paid once). Once it
                // is closed, bands go one by one, so that the last of the work spreads over all.
                IRect rect = band.rect;
                int span = 1;
                while (!closed && span < kBandsTogether && b + span < home0 + homeCount) {
                    Band& next = bands_[static_cast<size_t>(b + span)];
                    if (next.done.load(std::memory_order_relaxed) != from) break;
                    if (next.held.exchange(true, std::memory_order_acquire)) break;
                    if (next.done.load(std::memory_order_relaxed) != from) {
                        next.held.store(false, std::memory_order_release);
                        break;
                    }
                    rect.h += next.rect.h;
                    ++span;
                }
                const auto p0 = Clock::now();
                playBand(rect, from, recorded, player);
                const double spent = msSince(p0) / span;
                band.spentMs += spent;
                for (int n = span - 1; n >= 1; --n) {
                    Band& next = bands_[static_cast<size_t>(b + n)];
                    next.spentMs += spent;
                    next.done.store(recorded, std::memory_order_relaxed);
                    next.held.store(false, std::memory_order_release);
                }
                band.done.store(recorded, std::memory_order_relaxed);
                played = true;
            }
            band.held.store(false, std::memory_order_release);
        }
        if (played) continue;
        // Every band left is held by a thread that goes on with it once it lets go.
        if (closed) break;
        // Nothing to do until more is recorded: watch the one count that says so.
        while (published_.load(std::memory_order_acquire) == recorded && !closed_.load(std::memory_order_acquire))
            std::this_thread::yield();
        waited += msSince(t0);
    }
    timings_.sharedMs[static_cast<size_t>(id)] = shared;
    timings_.waitedMs[static_cast<size_t>(id)] = waited;
}

void DrawList::begin(Surface& s) {
    if (live_) finish();
    // Workers start with the first picture, so engines that never draw never start them; a new
    // count is taken up here, between pictures, when no worker is playing. Workers stay alive
    // when the count drops (they sit the pictures out), so changing it back costs nothing.
    threads_ = wanted_.load();
    if (static_cast<int>(workers_.size()) < threads_ - 1) addWorkers(threads_ - 1);
    begun_ = Clock::now();
    for (auto* v : {&timings_.busyMs, &timings_.joinedMs, &timings_.sharedMs, &timings_.waitedMs})
        v->assign(static_cast<size_t>(threads_), 0.0);
    target_ = &s;
    // Several threads play thin bands: many small bands even out their shares (a thread that is
    // done takes the next). One thread plays a few tall ones: every band costs each command that
    // reaches it a restart, which thin bands would make it pay for nothing. The split never
    // changes a pixel.
    const int rows = threads_ > 1 ? kBandRows : kLoneBandRows;
    const int lastCount = bandCount_;
    bandCount_ = std::max(1, (s.height() + rows / 2) / rows);
    if (bandCount_ != lastCount) orderedThreads_ = 0;
    if (bandCount_ > bandCapacity_) {
        bands_ = std::make_unique<Band[]>(static_cast<size_t>(bandCount_));
        bandCapacity_ = bandCount_;
    }
    orderBands(s);
    for (int b = 0; b < bandCount_; ++b) {
        const int y0 = s.height() * b / bandCount_, y1 = s.height() * (b + 1) / bandCount_;
        Band& band = bands_[static_cast<size_t>(b)];
        band.rect = {0, y0, s.width(), y1 - y0};
        band.done.store(0, std::memory_order_relaxed);
        band.held.store(false, std::memory_order_relaxed);
        band.spentMs = 0;
    }
    nextPrep_.store(0, std::memory_order_relaxed);
    closed_.store(false, std::memory_order_relaxed);
    publish();
    live_ = true;
    if (threads_ > 1) {
        pending_.store(threads_ - 1, std::memory_order_relaxed);
        {
            std::lock_guard lock(mutex_);
            playing_ = threads_;
            ++generation_;
        }
        wake_.notify_all();
    }
}

void DrawList::orderBands(const Surface& s) {
    const int bands = bandCount_, threads = std::max(threads_, 1);
    const bool learnt = threads > 1 && orderedThreads_ == threads && orderedW_ == s.width() && orderedH_ == s.height();
    orderedThreads_ = threads;
    orderedW_ = s.width();
    orderedH_ = s.height();
    ownHeavy_.clear();
    heavy_.clear();
    if (!learnt) return;
    auto heavier = [&](int a, int b) {
        return bands_[static_cast<size_t>(a)].spentMs > bands_[static_cast<size_t>(b)].spentMs;
    };
    for (int b = 0; b < bands; ++b) heavy_.push_back(b);
    ownHeavy_ = heavy_;
    std::stable_sort(heavy_.begin(), heavy_.end(), heavier);
    for (int id = 0; id < threads; ++id)
        std::stable_sort(ownHeavy_.begin() + bands * id / threads, ownHeavy_.begin() + bands * (id + 1) / threads,
                         heavier);
}

void DrawList::finish() {
    if (!live_) return;
    closed_.store(true, std::memory_order_release);
    const auto t0 = Clock::now();
    const bool everyPixel = everyPixelNext_;
    everyPixelNext_ = false;
    if (threads_ > 1 || everyPixel || !playChanged()) {
        work(0);
        playedPixels_ = static_cast<long long>(target_->width()) * target_->height();
        target_->markChanged(target_->rect());
    }
    timings_.busyMs[0] = msSince(t0);
    if (threads_ > 1) {
        // The others are usually a band away from done: a short spin saves a sleep and a wake-up.
        for (int i = 0; i < 2000 && pending_.load(std::memory_order_acquire) > 0; ++i) std::this_thread::yield();
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return pending_.load(std::memory_order_acquire) == 0; });
    }
    timings_.playMs = msSince(t0);
    if (keepPicture_) remember();
    live_ = false;
    target_ = nullptr;
}

void DrawList::execute(Surface& s) {
    begin(s);
    finish();
}

}  // namespace eng::gfx
