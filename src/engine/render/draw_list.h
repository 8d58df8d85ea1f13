#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/liquid.h"
#include "engine/render/raster.h"

namespace eng::gfx {

// One frame's drawing, recorded in order by the render module and then played into a surface.
// Game code never sees it: components describe what they look like, the render module turns
// that into commands here.
//
// Playing splits the surface into bands of rows that worker threads fill at the same time; each
// band plays every command that reaches it, in order, so the picture is the same as one thread
// would make (every pixel is still painted by the same commands in the same order). Between
// begin() and finish() the workers play the commands while the rest is still being recorded.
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

    /// Between pictures only.
    void clear();
    /// Later commands are confined to this rectangle (the letterboxed view, a panel).
    void setClip(const IRect& r);
    /// Paths and paints in surface pixels.
    void fill(const Path& path, const Paint& paint, float opacity = 1);
    void text(TextCmd cmd);
    void liquid(LiquidLayer layer);
    /// Copies a picture (opaque) with its top-left corner at x, y; the picture must outlive the playing.
    /// `version` names its pixels: the same picture with the same version is the same image (a
    /// kept row may show it); -1, unknown: it counts as changed in every picture.
    void image(const Surface* picture, int x, int y, long long version = -1);

    /// Plays every command into the surface: begin() then finish().
    void execute(Surface& s);
    /// Starts a picture in s: with several threads, the workers play what is recorded from now on
    /// (and what was before) as it comes, while the caller goes on recording. finish() plays the
    /// rest and returns with the picture done. The surface and the recorded commands must not
    /// change in between, except by recording more.
    void begin(Surface& s);
    void finish();
    /// Threads that play bands (1, the default: the calling thread alone); they start with the
    /// next picture. Safe from any thread at any time, a picture being played included.
    void setThreads(int n);
    /// The count asked for last.
    int threads() const { return wanted_.load(); }
    /// The machine's cores, at most four.
    static int defaultThreads();

    /// On: the caller promises that nothing but this list writes into its target between two
    /// pictures. A picture played after its recording (one thread) then plays only the places
    /// where a command differs from the last picture's in the same place of the list; the others
    /// already hold what it would paint there. Off (the default): every pixel is played.
    void setKeepsPicture(bool on);
    /// The next picture plays every pixel, as if nothing were kept (a check that kept ones are right).
    void playEveryPixelNext() { everyPixelNext_ = true; }
    /// Pixels the last picture played (the target's area when it played them all).
    long long lastPlayedPixels() const { return playedPixels_; }

    /// Where the last picture spent its time: playMs runs from finish() on (what is left once the
    /// recording is over); the workers' own times run from when they woke, after begin().
    struct Timings {
        double playMs = 0;
        std::vector<double> busyMs;    ///< per thread, the caller's first (the caller's from finish())
        std::vector<double> joinedMs;  ///< per thread: when it woke and joined in, after the picture began
        std::vector<double> sharedMs;  ///< per thread: of its busy time, making preparations
        std::vector<double> waitedMs;  ///< per thread: waiting for commands to be recorded or prepared
    };
    const Timings& lastTimings() const { return timings_; }

    int commandCount() const { return count_; }
    int liquidCount() const { return liquidUsed_; }

private:
    enum class Kind { Clip, Fill, Text, Liquid, Image };
    struct FillCmd {
        Path path;
        Paint paint;
        float opacity;
        PreparedFill prepared;
        bool preparedKept = false;  ///< prepared is of this path, paint and opacity (made in an earlier picture)
    };
    struct TextItem {
        TextCmd cmd;
        Font::Run run;
        long long fontLoad = -1;  ///< the font's load the run was laid out from; -1: never laid out
    };
    struct LiquidCmd {
        LiquidLayer layer;
        LiquidDrawer drawer;
    };
    struct ImageCmd {
        const Surface* picture;
        int x, y;
        long long version;
    };
    // A recorded command as the bands see it. Commands live in chunks that never move, so the
    // workers may read the ones recorded so far while more are added.
    struct Cmd {
        Kind kind;
        IRect clip;              ///< the clip in force (the surface cuts it when played)
        int x0, x1, y0, y1;      ///< the columns and rows it can reach (inside its clip)
        void* item;              ///< the FillCmd, TextItem, LiquidCmd or ImageCmd
        bool same;               ///< its item holds what it held last time this slot was recorded
        std::atomic<int> state;  ///< its preparation: 0 to make, 1 being made, 2 made (or none needed)
    };
    static constexpr int kChunkBits = 8, kChunkSize = 1 << kChunkBits, kMaxChunks = 4096;
    Cmd& cmd(int n) { return chunks_[static_cast<size_t>(n >> kChunkBits)][static_cast<size_t>(n & (kChunkSize - 1))]; }
    /// A new command at the end; null when the list is full (the command is dropped).
    Cmd* append(Kind kind, void* item, const IRect& reach, bool needsPreparing, bool same);
    static IRect reachOf(const Cmd& c);  ///< where it can reach, as a rectangle
    void publish();
    void prepare(Cmd& c);
    void ensurePrepared(Cmd& c);
    /// Makes the next preparation nobody has taken among the first `recorded` commands; false if none.
    bool prepareAhead(int recorded);
    // What one thread plays with: its scratch is written all the time, so it sits on cache lines
    // of its own.
    struct alignas(64) Player {
        Rasterizer raster;
        LiquidDrawer::Rows liquidRows;
    };
    void playBand(const IRect& band, int from, int to, Player& player);
    /// One thread, the recording closed, the target holding the last picture: plays the places
    /// where this picture differs from it. False (nothing played) when the last picture does not
    /// tell, or when so much changed that the whole picture is played as usual.
    bool playChanged();
    /// Notes this picture's commands, for the next picture to compare with.
    void remember();
    /// What the caller and every worker run through a picture: preparations first, then any band
    /// with commands it has not played, until the recording is over and every band is done.
    void work(int id);
    void addWorkers(int count);  ///< up to `count` workers
    void stopWorkers();
    void workerLoop(int id, long long seen);

    std::unique_ptr<std::unique_ptr<Cmd[]>[]> chunks_;
    int chunkCount_ = 0;
    int count_ = 0;                    ///< commands recorded (the recording thread's count)
    std::atomic<int> published_{0};    ///< commands the players may see
    std::atomic<bool> closed_{false};  ///< no more commands in this picture
    bool live_ = false;                ///< between begin() and finish()
    bool warnedFull_ = false;
    IRect clip_{0, 0, 1 << 30, 1 << 30};  ///< the clip in force while recording
    // Items keep their memory from picture to picture; deques, so that adding never moves one a
    // worker is reading.
    std::deque<FillCmd> fills_;
    std::deque<TextItem> texts_;
    std::deque<LiquidCmd> liquids_;
    std::deque<ImageCmd> images_;
    int fillUsed_ = 0, textUsed_ = 0, liquidUsed_ = 0, imageUsed_ = 0;

    // One band of rows, on its own cache line: several threads watch its count.
    struct alignas(64) Band {
        IRect rect;
        std::atomic<int> done{0};       ///< commands played into it
        std::atomic<bool> held{false};  ///< a thread is playing it
        double spentMs = 0;             ///< this picture's time playing it (written by the thread holding it)
    };
    /// 35 KB of 720-pixel rows, well inside a core's cache; a thread plays up to kBandsTogether of
    /// its own at once while the recording goes on, one at a time once it is closed: the last
    /// bands of a picture are what one thread is left playing while the others wait.
    static constexpr int kBandRows = 12;
    static constexpr int kBandsTogether = 2;
    static constexpr int kLoneBandRows = 320;
    std::unique_ptr<Band[]> bands_;
    int bandCount_ = 0, bandCapacity_ = 0;
    /// Once the recording is closed, the bands the last picture spent longest on go first (own
    /// ones, then anyone's): a few heavy rows (a pool of liquid) played last would leave one
    /// thread at them while the others have nothing left. ownHeavy_ holds each thread's block in
    /// that order, at the block's place; heavy_ all bands. Empty: the last picture does not tell.
    std::vector<int> ownHeavy_, heavy_;
    int orderedW_ = 0, orderedH_ = 0, orderedThreads_ = 0;  ///< the picture the bands' times are of
    void orderBands(const Surface& s);

    /// The band workers. threads_ is what runs (changed only by begin()); wanted_ is what was
    /// asked for; playing_ is the count of the picture in play (workers 1..playing_-1 take part).
    int threads_ = 1;
    std::atomic<int> wanted_{1};
    std::vector<std::thread> workers_;
    std::vector<std::unique_ptr<Player>> players_;  ///< one per thread, the caller's first
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    long long generation_ = 0;
    int playing_ = 1;
    std::atomic<int> pending_{0};  ///< workers still in the picture
    bool stop_ = false;
    Surface* target_ = nullptr;
    std::atomic<int> nextPrep_{0};  ///< the first command nobody has looked at for preparing
    Timings timings_;
    std::chrono::steady_clock::time_point begun_;

    /// A command of the last picture, as the next one compares it: what it was and where it reached.
    struct Seen {
        Kind kind;
        const void* item;
        IRect clip, reach;
    };
    bool keepPicture_ = false;
    bool seenValid_ = false;  ///< seen_ is the picture the target holds
    bool everyPixelNext_ = false;
    std::vector<Seen> seen_;
    const Surface* seenTarget_ = nullptr;
    const Pixel* seenPixels_ = nullptr;
    int seenW_ = 0, seenH_ = 0;
    std::vector<IRect> changed_;  ///< where this picture differs from the last
    long long playedPixels_ = 0;
};

}  // namespace eng::gfx
