#include "engine/render/draw_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/surface.h"

using eng::gfx::DrawList;
using eng::gfx::Surface;

namespace {

// Stripes of several colours across the whole height, so that every band has work to do and a
// band left unpainted shows.
void record(DrawList& list, int w, int h) {
    list.clear();
    list.setClip({0, 0, w, h});
    for (int i = 0; i < 24; ++i) {
        eng::gfx::Path p;
        const float y0 = static_cast<float>(h) * static_cast<float>(i) / 24.0f;
        const eng::Vec2 quad[4] = {
            {0, y0}, {static_cast<float>(w), y0 + 3}, {static_cast<float>(w), y0 + 40}, {0, y0 + 37}};
        p.addPolygon(quad, 4);
        const float t = static_cast<float>(i) / 24.0f;
        list.fill(p, eng::gfx::Paint::solid({t, 1 - t, 0.5f, 1}));
    }
}

// The sanitizers run these loops many times slower (the address sanitizer takes most of 30 s
// on an idle machine); a hang is still a hang at ten times the limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowBuild = 10;
#else
constexpr int kSlowBuild = 1;
#endif

// Runs `body` on its own thread; a hang ends the process with a failure instead of blocking
// the suite until its time limit.
template <class F>
void withinSeconds(int seconds, F body) {
    seconds *= kSlowBuild;
    std::packaged_task<void()> task(body);
    auto done = task.get_future();
    std::thread t(std::move(task));
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "drawing did not finish within %d s: the band workers hang\n", seconds);
        std::fflush(stderr);
        std::_Exit(1);
    }
    t.join();
    done.get();
}

// Many commands of every kind (more than fit in one chunk of the list), under changing clips:
// fills of several paints, liquids, a picture copied in; each frame moves them. `between` runs
// after every command, so a test can let the players catch up in the middle of the recording.
template <class Between>
void recordBusy(DrawList& list, const Surface& picture, int w, int h, int frame, Between between) {
    list.setClip({0, 0, w, h});
    between();
    list.image(&picture, 5, 17);
    between();
    for (int i = 0; i < 700; ++i) {
        if (i % 97 == 0) {
            list.setClip({i % 13, (i * 7) % (h / 2), w - i % 13, h / 2 + (i * 5) % (h / 2)});
            between();
        }
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        const float x = std::fmod(static_cast<float>(i + frame * 3) * 37.3f, fw),
                    y = std::fmod(static_cast<float>(i) * 53.9f + static_cast<float>(frame) * 11, fh);
        eng::gfx::Path p;
        const eng::Vec2 tri[3] = {{x, y}, {x + 40 + static_cast<float>(i % 30), y + 9}, {x + 11, y + 70}};
        p.addPolygon(tri, 3);
        const float t = static_cast<float>(i % 50) / 50.0f;
        const eng::gfx::Paint paint =
            i % 3 == 0   ? eng::gfx::Paint::solid({t, 0.3f, 1 - t, 0.7f})
            : i % 3 == 1 ? eng::gfx::Paint::linear({x, y}, {1, t, 0, 1}, {x + 30, y + 60}, {0, 0, t, 0.5f})
                         : eng::gfx::Paint::radial({x + 15, y + 30}, 25, {1, 1, t, 1}, {t, 0, 0, 0.2f});
        list.fill(p, paint, 0.9f);
        between();
        if (i % 150 == 75) {
            eng::gfx::LiquidLayer layer;
            for (int k = 0; k < 40; ++k)
                layer.particles.push_back({x + static_cast<float>(k % 8) * 7, y + static_cast<float>(k / 8) * 7});
            list.liquid(std::move(layer));
            between();
        }
    }
}

}  // namespace

// With several threads, the bands are played while the list is still being recorded (begin(),
// the recording, finish()); the picture is the one a single thread draws from the finished list,
// whether the players keep up with the recording or it runs ahead of them.
TEST(DrawListThreads, APicturePlayedWhileItIsRecordedIsThePictureOfTheWholeList) {
    constexpr int kW = 200, kH = 700;
    Surface picture(60, 90);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.row(y)[x] = eng::gfx::toPixel({x / 60.0f, y / 90.0f, 0.5f, 1});
    DrawList one, list;
    withinSeconds(30, [&] {
        int frame = 0;
        for (int threads : {4, 2, 3, 4}) {
            for (int pace = 0; pace < 3; ++pace, ++frame) {
                one.clear();
                recordBusy(one, picture, kW, kH, frame, [] {});
                Surface expected(kW, kH);
                expected.fill(0);
                one.execute(expected);
                ASSERT_GT(one.commandCount(), 512);

                list.setThreads(threads);
                list.clear();
                Surface s(kW, kH);
                s.fill(0);
                list.begin(s);
                int n = 0;
                // pace 0: the recording runs ahead; 1: it pauses now and then; 2: after every command.
                recordBusy(list, picture, kW, kH, frame, [&] {
                    if (pace == 2 || (pace == 1 && ++n % 40 == 0))
                        std::this_thread::sleep_for(std::chrono::microseconds(pace == 2 ? 5 : 200));
                });
                list.finish();
                int differ = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) differ += s.row(y)[x] != expected.row(y)[x];
                EXPECT_EQ(differ, 0) << "on " << threads << " threads, pace " << pace;
            }
        }
    });
}

// A change of thread count between any two pictures (and several in a row, and back to the
// same count) never hangs and never changes the picture.
TEST(DrawListThreads, ChangingTheThreadCountAtAnyFrameKeepsThePictureAndNeverHangs) {
    constexpr int kW = 96, kH = 512;
    DrawList list;
    record(list, kW, kH);
    Surface expected(kW, kH);
    expected.fill(0);
    list.execute(expected);

    const int counts[] = {4, 1, 4, 2, 1, 3, 3, 4, 1, 1, 2, 4};
    withinSeconds(30, [&] {
        Surface s(kW, kH);
        for (int frame = 0; frame < 1500; ++frame) {
            int want = counts[frame % std::size(counts)];
            list.setThreads(want);
            if (frame % 5 == 0) list.setThreads(want = counts[(frame / 5) % std::size(counts)]);
            record(list, kW, kH);
            s.fill(0);
            list.execute(s);
            ASSERT_EQ(list.threads(), want);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (s.row(y)[x] != expected.row(y)[x])
                        FAIL() << "frame " << frame << " on " << list.threads() << " threads differs at " << x << ","
                               << y;
        }
    });
}

// Another thread may ask for a new count while a picture is being played; it takes effect at a
// later picture, and nothing hangs.
TEST(DrawListThreads, AThreadCountAskedForDuringAPictureTakesEffectLater) {
    constexpr int kW = 64, kH = 384;
    DrawList list;
    withinSeconds(30, [&] {
        std::atomic<bool> done{false};
        std::thread chooser([&] {
            for (int i = 0; !done; ++i) {
                list.setThreads(1 + i % 4);
                std::this_thread::yield();
            }
        });
        Surface s(kW, kH);
        for (int frame = 0; frame < 800; ++frame) {
            record(list, kW, kH);
            list.execute(s);
        }
        done = true;
        chooser.join();
        list.setThreads(3);
        record(list, kW, kH);
        list.execute(s);
        EXPECT_EQ(list.threads(), 3);
    });
}

// A text keeps last picture's layout only while nothing that places its glyphs has changed: each
// picture of one list is the picture a fresh list draws, as the text, its place (by fractions of
// a pixel too), size, outline and font change, and after the font is loaded again from another file.
// A picture recorded into a list that keeps what it prepared last time, and into a fresh one:
// how many pixels the fresh one drew on black, and how many of them the two pictures differ in.
struct KeptAndFresh {
    int drawn = 0, differ = 0;
};
template <class Record>
KeptAndFresh playKeptAndFresh(DrawList& kept, const Record& record, Surface& a, Surface& b) {
    a.fill(eng::gfx::packPixel(0, 0, 0));
    b.fill(eng::gfx::packPixel(0, 0, 0));
    record(kept);
    kept.execute(a);
    DrawList fresh;
    record(fresh);
    fresh.execute(b);
    KeptAndFresh r;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            r.drawn += b.row(y)[x] != eng::gfx::packPixel(0, 0, 0);
            r.differ += a.row(y)[x] != b.row(y)[x];
        }
    return r;
}

TEST(DrawListText, AKeptLayoutIsTheLayoutTheTextWouldGetNow) {
    const std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                      bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    eng::gfx::Font font;
    if (!font.load(regular)) {
        GTEST_SKIP() << "no DejaVu font on this machine";
    }
    struct Picture {
        const char* text;
        eng::Vec2 pen;
        float px, outline;
        const std::string* reload;  ///< loads the font from this file before the picture
        const char* what;
    };
    const Picture pictures[] = {
        {"Level 12", {20, 60}, 28, 0, nullptr, "first"},
        {"Level 12", {20, 60}, 28, 0, nullptr, "unchanged"},
        {"Level 13", {20, 60}, 28, 0, nullptr, "other text"},
        {"Level 13", {20.6f, 60}, 28, 0, nullptr, "moved by a fraction"},
        {"Level 13", {20.6f, 71}, 28, 0, nullptr, "moved down"},
        {"Level 13", {20.6f, 71}, 33, 0, nullptr, "larger"},
        {"Level 13", {20.6f, 71}, 33, 2, nullptr, "outlined"},
        {"Level 13", {20.6f, 71}, 33, 2, &bold, "font loaded again"},
        {"Level 13", {20.6f, 71}, 33, 2, nullptr, "unchanged after the load"},
    };
    DrawList kept;
    Surface a(240, 120), b(240, 120);
    for (const Picture& p : pictures) {
        if (p.reload) {
            ASSERT_TRUE(font.load(*p.reload));
        }
        auto record = [&](DrawList& list) {
            list.clear();
            list.setClip({0, 0, 240, 120});
            // Two texts, so the one that changes is not always in the list's first slot.
            list.text({"Score", {5, 20}, 18, {1, 1, 1, 1}, 0, {}, &font});
            list.text({p.text, p.pen, p.px, {1, 0.8f, 0.2f, 1}, p.outline, {0.1f, 0.1f, 0.1f, 1}, &font});
        };
        const KeptAndFresh r = playKeptAndFresh(kept, record, a, b);
        EXPECT_GT(r.drawn, 200) << p.what;
        EXPECT_EQ(r.differ, 0) << p.what;
    }
}

// A fill keeps last picture's preparation only while its path, paint and opacity are the same:
// each picture of one list, on one thread and on four, is the picture a fresh list draws, as the
// shape moves by a fraction of a pixel, gains a contour, changes colour, paint kind, gradient or
// opacity, and moves to another slot of the list.
TEST(DrawListFill, AKeptPreparationIsThePreparationTheFillWouldGetNow) {
    using eng::Vec2;
    using eng::gfx::Paint;
    struct Picture {
        Vec2 at;
        bool hole;
        bool joined;  ///< the hole's points follow the outline's in the same contour
        Paint paint;
        float opacity;
        bool second;  ///< another fill is recorded before it, so it lands in the next slot
        const char* what;
    };
    const Paint blue = Paint::solid({0.2f, 0.4f, 0.9f, 1});
    const eng::Color yellow{0.8f, 0.8f, 0.2f, 1}, green{0.1f, 0.9f, 0.3f, 0.6f};
    const Paint flat = Paint::linear({0, 20}, {0.9f, 0.4f, 0.2f, 1}, {0, 90}, {0.9f, 0.4f, 0.2f, 1});
    const Paint fade = Paint::linear({0, 20}, {0.2f, 0.4f, 0.9f, 1}, {0, 100}, {0.9f, 0.3f, 0.1f, 0.6f});
    const Picture pictures[] = {
        {{60, 40}, false, false, blue, 1, false, "first"},
        {{60, 40}, false, false, blue, 1, false, "unchanged"},
        {{60.3f, 40}, false, false, blue, 1, false, "moved by a fraction"},
        {{60.3f, 40}, true, false, blue, 1, false, "a hole cut in it"},
        {{60.3f, 40}, true, true, blue, 1, false, "the same points in one contour"},
        {{60.3f, 40}, true, false, blue, 1, false, "in two again"},
        {{60.3f, 40}, true, false, Paint::solid({0.9f, 0.4f, 0.2f, 1}), 1, false, "another colour"},
        {{60.3f, 40}, true, false, flat, 1, false, "a gradient of the same colour"},
        {{60.3f, 40}, true, false, fade, 1, false, "a gradient"},
        {{60.3f, 40}, true, false, fade, 1, false, "unchanged gradient"},
        {{60.3f, 40}, true, false, Paint::linear({0, 30}, fade.c0, {0, 100}, fade.c1), 1, false, "gradient moved"},
        {{60.3f, 40}, true, false, Paint::linear({0, 30}, fade.c0, {0, 120}, fade.c1), 1, false, "its far end moved"},
        {{60.3f, 40}, true, false, Paint::linear({0, 30}, fade.c0, {0, 120}, green), 1, false, "its far colour"},
        {{60.3f, 40}, true, false, Paint::linear({0, 30}, yellow, {0, 120}, green), 1, false, "its near colour"},
        {{60.3f, 40}, true, false, {Paint::Kind::Linear, yellow, green, {90, 70}, {}, 1}, 1, false, "about a point"},
        {{60.3f, 40},
         true,
         false,
         {Paint::Kind::Radial, yellow, green, {90, 70}, {}, 1},
         1,
         false,
         "radial about the same point"},
        {{60.3f, 40}, true, false, Paint::radial({90, 70}, 40, fade.c0, fade.c1), 1, false, "radial"},
        {{60.3f, 40}, true, false, Paint::radial({90, 70}, 25, fade.c0, fade.c1), 1, false, "radial of another size"},
        {{60.3f, 40}, true, false, Paint::radial({90, 70}, 25, fade.c0, fade.c1), 0.5f, false, "half opacity"},
        {{60.3f, 40}, true, false, Paint::radial({90, 70}, 25, fade.c0, fade.c1), 0.5f, true, "in the next slot"},
        {{60.3f, 40},
         true,
         false,
         Paint::radial({90, 70}, 25, fade.c0, fade.c1),
         0.5f,
         false,
         "back in the first slot"},
    };
    DrawList kept;
    Surface a(200, 140), b(200, 140);
    for (const int threads : {1, 4}) {
        kept.setThreads(threads);
        for (const Picture& p : pictures) {
            auto record = [&](DrawList& list) {
                list.clear();
                list.setClip({0, 0, 200, 140});
                if (p.second) {
                    eng::gfx::Path other;
                    const Vec2 tri[3] = {{10, 130}, {40, 100}, {70, 130}};
                    other.addPolygon(tri, 3);
                    list.fill(other, Paint::solid({0.3f, 0.8f, 0.3f, 1}));
                }
                eng::gfx::Path path;
                const Vec2 box[4] = {p.at + Vec2{-40, -25}, p.at + Vec2{50, -25}, p.at + Vec2{50, 45},
                                     p.at + Vec2{-40, 45}};
                const Vec2 hole[4] = {p.at + Vec2{-10, 25}, p.at + Vec2{20, 25}, p.at + Vec2{20, -5},
                                      p.at + Vec2{-10, -5}};
                if (p.joined) {
                    const Vec2 all[8] = {box[0], box[1], box[2], box[3], hole[0], hole[1], hole[2], hole[3]};
                    path.addPolygon(all, 8);
                } else {
                    path.addPolygon(box, 4);
                    if (p.hole) path.addPolygon(hole, 4);
                }
                list.fill(path, p.paint, p.opacity);
            };
            const KeptAndFresh r = playKeptAndFresh(kept, record, a, b);
            EXPECT_GT(r.drawn, 3000) << p.what;
            EXPECT_EQ(r.differ, 0) << p.what << " on " << threads << " threads";
        }
    }
}

// A list that keeps the pixels nothing changed (one thread) draws, picture after picture into the
// same surface, the pictures a fresh list draws whole into a fresh one: as a box moves (where it
// was must be painted again), a small mark moves over a gradient wall (only some of the wall's
// columns are played), a text changes only its colour, the copied-in picture gets a new version,
// a liquid comes, flows, rests and goes, a fill is added before the others (every slot after it
// shifts) and removed again, a wall's clip changes; and after pictures on four threads. Every
// pixel that differs from the picture before lies in the box the surface says changed (what the
// browser's window copies to its canvas).
TEST(DrawListKept, APictureThatKeepsPixelsIsThePictureOfTheWholeList) {
    using eng::Vec2;
    using eng::gfx::Paint;
    eng::gfx::Font font;
    const bool hasFont = font.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    constexpr int kW = 160, kH = 300;
    struct Picture {
        const char* what;
        float boxY, markX;
        eng::Color textColor;
        long long version;  ///< of the copied-in picture; its pixels follow it
        int liquid;         ///< 0: none, else where it stands
        float liquidTime;
        bool early;  ///< a fill recorded before all the others
        eng::gfx::IRect wallClip;
        int threads;
        long long played;  ///< pixels this picture must play: -1 any, -2 fewer than all, -3 under a tenth
    };
    const eng::Color white{1, 1, 1, 1}, red{1, 0.2f, 0.2f, 1};
    const eng::gfx::IRect all{0, 0, kW, kH};
    constexpr long long kAll = kW * kH;
    const Picture pictures[] = {
        {"first", 40, 60, white, 1, 0, 0, false, all, 1, kAll},
        {"unchanged", 40, 60, white, 1, 0, 0, false, all, 1, 0},
        {"the box moved down", 47.5f, 60, white, 1, 0, 0, false, all, 1, -2},
        {"the box moved back up", 40, 60, white, 1, 0, 0, false, all, 1, -2},
        {"the mark moved over the wall", 40, 67.3f, white, 1, 0, 0, false, all, 1, -3},
        {"and back", 40, 60, white, 1, 0, 0, false, all, 1, -3},
        {"the text's colour", 40, 60, red, 1, 0, 0, false, all, 1, -2},
        {"the picture's new version", 40, 60, red, 2, 0, 0, false, all, 1, -1},
        {"a liquid comes", 40, 60, red, 2, 1, 0, false, all, 1, -2},
        {"it flows", 40, 60, red, 2, 2, 0, false, all, 1, -2},
        {"it rests", 40, 60, red, 2, 2, 0, false, all, 1, 0},
        {"its texture moves", 40, 60, red, 2, 2, 0.2f, false, all, 1, -2},
        {"it goes", 40, 60, red, 2, 0, 0, false, all, 1, -2},
        {"a fill before all", 40, 60, red, 2, 0, 0, true, all, 1, -1},
        {"and gone again", 40, 60, red, 2, 0, 0, false, all, 1, -1},
        {"the wall's clip narrower", 40, 60, red, 2, 0, 0, false, {0, 0, 100, kH}, 1, -2},
        {"the wall's clip shorter", 40, 60, red, 2, 0, 0, false, {0, 0, kW, 200}, 1, -2},
        {"four threads", 60, 60, white, 3, 2, 0.3f, false, all, 4, kAll},
        {"one thread after four", 60, 60, white, 3, 2, 0.3f, false, all, 1, 0},
        {"the box moved on one", 52, 60, white, 3, 2, 0.3f, false, all, 1, -2},
    };
    auto backdrop = [](Surface& s, long long version) {
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                s.row(y)[x] = eng::gfx::toPixel({x / 160.0f, y / 300.0f, version * 0.3f, 1});
    };
    auto box = [](float x, float y, float w, float h) {
        eng::gfx::Path p;
        const Vec2 q[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        p.addPolygon(q, 4);
        return p;
    };
    Surface picture(kW, kH);
    DrawList kept;
    kept.setKeepsPicture(true);
    Surface s(kW, kH);
    s.fill(eng::gfx::packPixel(9, 9, 9));
    long long skipped = 0;
    Surface before = s;
    for (const Picture& p : pictures) {
        backdrop(picture, p.version);
        auto record = [&](DrawList& list) {
            list.clear();
            list.setClip({0, 0, kW, kH});
            if (p.early) list.fill(box(5, 250, 30, 20), Paint::solid({0.9f, 0.9f, 0.1f, 1}));
            // The picture covers all but the rows at the bottom, which only the wall reaches; the
            // wall lets the picture through, so painting any of it twice shows.
            list.image(&picture, 0, 0, p.version);
            list.setClip(p.wallClip);
            list.fill(box(10, 180, 140, 110),
                      Paint::linear({0, 180}, {0.5f, 0.3f, 0.1f, 0.7f}, {0, 290}, {0.2f, 0.1f, 0, 0.9f}));
            list.setClip({0, 0, kW, kH});
            eng::gfx::Path mark;
            const Vec2 tri[3] = {{p.markX, 230}, {p.markX + 20, 236}, {p.markX + 6, 255}};
            mark.addPolygon(tri, 3);
            list.fill(mark, Paint::radial({p.markX + 8, 240}, 12, {1, 1, 1, 0.9f}, {0.2f, 0.9f, 0.4f, 0.5f}));
            list.fill(box(30, p.boxY, 50, 30.5f), Paint::solid({0.1f, 0.5f, 0.9f, 0.8f}));
            if (hasFont) list.text({"Gold 12", {20, 150}, 20, p.textColor, 1.5f, {0, 0, 0, 1}, &font});
            if (p.liquid) {
                eng::gfx::LiquidLayer layer;
                layer.time = p.liquidTime;
                const float x0 = p.liquid == 1 ? 40.0f : 70.0f;
                for (int k = 0; k < 24; ++k)
                    layer.particles.push_back(
                        {x0 + static_cast<float>(k % 6) * 7, 200 + static_cast<float>(k / 6) * 7});
                list.liquid(std::move(layer));
            }
        };
        kept.setThreads(p.threads);
        record(kept);
        kept.execute(s);
        DrawList fresh;
        record(fresh);
        Surface whole(kW, kH);
        whole.fill(eng::gfx::packPixel(9, 9, 9));
        fresh.execute(whole);
        const eng::gfx::IRect changed = s.takeChanged();
        int differ = 0, outside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                differ += s.row(y)[x] != whole.row(y)[x];
                outside += s.row(y)[x] != before.row(y)[x] && !changed.contains(x, y);
            }
        EXPECT_EQ(differ, 0) << p.what;
        EXPECT_EQ(outside, 0) << p.what;
        if (p.played == 0) {
            EXPECT_TRUE(changed.empty()) << p.what;
        }
        before = s;
        if (p.played == -2) {
            EXPECT_LT(kept.lastPlayedPixels(), kAll) << p.what;
        } else if (p.played == -3) {
            EXPECT_LT(kept.lastPlayedPixels(), kAll / 10) << p.what;
        } else if (p.played >= 0) {
            EXPECT_EQ(kept.lastPlayedPixels(), p.played) << p.what;
        }
        skipped += kAll - kept.lastPlayedPixels();
    }
    EXPECT_GT(skipped, kAll * 5);
}
