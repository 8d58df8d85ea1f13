#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/liquid.h"
#include "engine/render/raster.h"

namespace eng::gfx {

class Font;

// One frame's drawing, recorded in order by the render module and then played into a surface.
// Game code never sees it: components describe what they look like, the render module turns
// that into commands here.
//
// Playing splits the surface into bands of rows that worker threads fill at the same time; each
// band plays every command that reaches it, in order, so the picture is the same as one thread
// would make (every pixel is still painted by the same commands in the same order).
class DrawList {
public:
    struct TextCmd {
        std::string text;
        Vec2 pen;       ///< start of the baseline, pixels
        float px = 16;  ///< line height, pixels
        Color color;
        float outline = 0;  ///< pixels
        Color outlineColor;
        const Font* font = nullptr;
    };

    DrawList();
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    void clear();
    /// Later commands are confined to this rectangle (the letterboxed view, a panel).
    void setClip(const IRect& r);
    /// Paths and paints in surface pixels.
    void fill(const Path& path, const Paint& paint, float opacity = 1);
    void text(TextCmd cmd);
    void liquid(LiquidLayer layer);
    /// Copies a picture (opaque) with its top-left corner at x, y; the picture must outlive execute().
    void image(const Surface* picture, int x, int y);

    /// Plays every command into the surface.
    void execute(Surface& s);
    /// Threads that play bands (1, the default: the calling thread alone); they start with the
    /// next execute(). Safe from any thread at any time, a picture being played included.
    void setThreads(int n);
    /// The count asked for last.
    int threads() const { return wanted_.load(); }
    /// The machine's cores, at most four.
    static int defaultThreads();

    /// Where the last execute() spent its time: settling what every band shares (on the calling
    /// thread alone), then playing the bands, and each thread's share of that playing.
    struct Timings {
        double prepareMs = 0;
        double playMs = 0;
        std::vector<double> busyMs;    ///< per thread, the caller's first
        std::vector<double> joinedMs;  ///< per thread: when it woke and joined in, after the caller began
        std::vector<double> sharedMs;  ///< per thread: of its busy time, making preparations
        std::vector<double> waitedMs;  ///< per thread: waiting for the others' preparations
    };
    const Timings& lastTimings() const { return timings_; }

    int commandCount() const { return static_cast<int>(cmds_.size()); }
    int liquidCount() const;

private:
    enum class Kind { Clip, Fill, Text, Liquid, Image };
    struct Cmd {
        Kind kind;
        int index;  ///< into the matching store
    };
    struct FillCmd {
        Path path;
        Paint paint;
        float opacity;
        IRect box;  ///< pixels the path can touch
        PreparedFill prepared;
    };
    struct ImageCmd {
        const Surface* picture;
        int x, y;
    };
    void playBand(Surface& s, const IRect& band, Rasterizer& raster);
    /// Both steps of a picture, run by the caller and every worker alike: first the preparations
    /// (each fill's edges and colours, each liquid's field) are shared out, then, once all of them
    /// are done, the bands.
    void playShare(Surface& s, Rasterizer& raster, int id);
    void prepareTask(int task);
    void addWorkers(int count);  ///< up to `count` workers
    void stopWorkers();
    void workerLoop(int id, long long seen);

    std::vector<Cmd> cmds_;
    std::vector<FillCmd> fills_;
    std::vector<TextCmd> texts_;
    std::vector<LiquidLayer> liquids_;
    std::vector<IRect> clips_;
    std::vector<ImageCmd> images_;
    size_t fillUsed_ = 0;         ///< fills_ keeps its paths' memory from frame to frame
    std::vector<IRect> cmdClip_;  ///< the clip in force at each command
    struct RowSpan {
        int y0, y1;
    };
    std::vector<RowSpan> cmdRows_;        ///< rows each command can reach in this picture
    static constexpr int kBandRows = 24;  ///< 69 KB of 720-pixel rows: well inside a core's cache
    static constexpr int kLoneBandRows = 320;
    std::vector<std::unique_ptr<LiquidDrawer>> liquidDrawers_;

    /// The band workers. threads_ is what runs (changed only by execute()); wanted_ is what was
    /// asked for; playing_ is the count of the picture in play (workers 1..playing_-1 take part).
    int threads_ = 1;
    std::atomic<int> wanted_{1};
    std::vector<std::thread> workers_;
    std::vector<std::unique_ptr<Rasterizer>> rasters_;  ///< one per thread, the caller's first
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    long long generation_ = 0;
    int playing_ = 1;
    std::atomic<int> pending_{0};  ///< workers still playing the picture
    bool stop_ = false;
    Surface* target_ = nullptr;
    std::vector<IRect> bands_;
    std::atomic<int> nextBand_{0};
    std::vector<int> liquidCmd_;  ///< the command of each liquid, for its clip
    int tasks_ = 0;               ///< preparations in this picture: liquids first, then fills
    std::atomic<int> nextTask_{0};
    std::atomic<int> tasksDone_{0};
    Timings timings_;
    std::chrono::steady_clock::time_point playStart_;
};

}  // namespace eng::gfx
