/*
 * Turns the played orders of each map into counts and a difficulty score, then writes those
 * figures as CSV, Markdown and a plotted PNG, and separately tiles screenshots into one numbered
 * sheet. Data runs one way: runs are tallied per map by figuresOf, which calls difficultyScore
 * last, and writeReport groups the finished figures into chapters that feed both the Markdown
 * tables and the plot. The sheet does not use the figures; it shares only the small pixel font
 * with the plot. Nothing is kept between calls, and the two writers report failure by returning
 * false with a message in error.
 */
#include "levelcheck/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "engine/render/surface.h"

#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace levelcheck {

namespace fs = std::filesystem;
using eng::gfx::packPixel;
using eng::gfx::Pixel;
using eng::gfx::Surface;

// Works in two passes, because a trap is recognised by looking up another run, which may come
// later in the list. Repeated orders are each counted, but the lookup keeps the outcome of the
// last one.
MapFigures figuresOf(int level, const std::string& idea, const std::vector<std::string>& pins,
                     const std::vector<std::string>& sliding, const std::vector<Run>& runs) {
    MapFigures f;
    f.level = level;
    f.idea = idea;
    f.pins = static_cast<int>(pins.size());
    f.sliders = static_cast<int>(sliding.size());
    const std::set<std::string> all(pins.begin(), pins.end());
    std::map<std::vector<std::string>, std::string> outcomeOf;
    for (const Run& r : runs) outcomeOf[r.order] = r.outcome;
    for (const Run& r : runs) {
        ++f.orders;
        // Recognised by the wording of the detail text, so that phrase must stay in step with
        // whatever fills it in. Such a run leaves the loop here, so orders equals unpressable +
        // wins + losses + undecided + errors.
        if (r.detail.find("cannot be pressed") != std::string::npos) {
            ++f.unpressable;
            continue;
        }
        const bool win = r.outcome == "win", lose = r.outcome == "lose", undecided = r.outcome == "timeout";
        if (win)
            ++f.wins;
        else if (lose)
            ++f.losses;
        else if (undecided)
            ++f.undecided;
        else
            ++f.errors;
        // Partial orders count here too: with three pins, a win after pulling one gives 1. Zero
        // means no win so far, hence the separate test for it.
        if (win && (f.shortestWin == 0 || static_cast<int>(r.order.size()) < f.shortestWin))
            f.shortestWin = static_cast<int>(r.order.size());
        // Compared as sets, so pull order and a second pull of a sliding pin do not matter: a, b,
        // a is full for pins a and b.
        if (std::set<std::string>(r.order.begin(), r.order.end()) != all) continue;
        ++f.full;
        if (win) ++f.fullWins;
        if (undecided) ++f.fullUndecided;
        if (lose) {
            ++f.fullLosses;
            // The order without its last pull. An empty order counts as full when the map has no
            // pins, and stepping back from its end would be undefined, so it is guarded here and
            // again below.
            std::vector<std::string> before(r.order.begin(), r.order.end() - (r.order.empty() ? 0 : 1));
            auto it = outcomeOf.find(before);
            // If a, b loses and a alone timed out, that is a trap; if a alone already lost, or was
            // not played, it is not. Any outcome but "lose" qualifies the shorter order.
            if (!r.order.empty() && it != outcomeOf.end() && it->second != "lose") ++f.traps;
        }
    }
    // Undecided and failed full orders stay in the divisor, so they pull the share down just as
    // losses do. This must be set before the score, which reads it.
    f.winShare = f.full ? static_cast<double>(f.fullWins) / static_cast<double>(f.full) : 0.0;
    f.score = difficultyScore(f);
    return f;
}

// Each part is scaled to 0..1 before weighting, and the weights add up to 1. For 3 pins, a win
// share of 0.5, a shortest win of 2 pulls and 1 trap in 6 full orders: 0.25 + 0.08 + 0.03 + 0.10 =
// 0.46, giving 4.6. A map without full orders scores 0, which also avoids dividing by zero below.
double difficultyScore(const MapFigures& f) {
    if (f.full == 0) return 0;
    const double w = f.winShare;
    const double p = std::min(std::max(f.pins - 1, 0), 5) / 5.0;
    // With no winning order the part takes its full value, rather than the low one a shortestWin
    // of 0 would give.
    const double s = f.shortestWin > 0 ? std::min(f.shortestWin - 1, 5) / 5.0 : 1.0;
    // Reaches its cap once a quarter of the full orders are traps.
    const double t = std::min(4.0 * static_cast<double>(f.traps) / static_cast<double>(f.full), 1.0);
    return 10.0 * (0.50 * (1.0 - w) + 0.20 * p + 0.15 * s + 0.15 * t);
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 2, 4, 8 gives 3.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// size must be positive, as levels are divided by it. With 25, levels 1 to 25 fall in group 0 and
// level 26 starts group 1. The map yields chapters in ascending order and leaves out those without
// maps. The grouped pointers refer into maps and do not outlive this call.
std::vector<ChapterFigures> chaptersOf(const std::vector<MapFigures>& maps, int size) {
    std::map<int, std::vector<const MapFigures*>> by;
    for (const auto& m : maps) by[(m.level - 1) / size].push_back(&m);
    std::vector<ChapterFigures> out;
    for (const auto& [c, list] : by) {
        ChapterFigures ch;
        ch.first = c * size + 1;
        // The nominal end of the chapter, even when its maps stop earlier.
        ch.last = (c + 1) * size;
        std::vector<double> shares, scores;
        for (const MapFigures* m : list) {
            shares.push_back(m->winShare);
            scores.push_back(m->score);
            ch.orders += m->orders;
            ch.wins += m->wins;
            ch.losses += m->losses;
            ch.undecided += m->undecided;
            ch.errors += m->errors;
        }
        ch.medianWinShare = median(shares);
        ch.medianScore = median(scores);
        out.push_back(ch);
    }
    return out;
}

namespace {

std::string fixed(double v, int digits) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}

// A 3 x 5 pixel font for the figures on the pictures: digits and a point.
const char* glyph(char c) {
    // Fifteen characters a glyph, read as five rows of three from the top, with '1' for an inked
    // cell.
    switch (c) {
        case '0':
            return "111101101101111";
        case '1':
            return "010110010010111";
        case '2':
            return "111001111100111";
        case '3':
            return "111001111001111";
        case '4':
            return "101101111001001";
        case '5':
            return "111100111001111";
        case '6':
            return "111100111101111";
        case '7':
            return "111001010010010";
        case '8':
            return "111101111101111";
        case '9':
            return "111101111001111";
        case '.':
            return "000000000000010";
        default:
            // Still fifteen characters long, since text() reads them all; an unknown character
            // becomes a blank of normal width.
            return "000000000000000";
    }
}

void text(Surface& s, int x, int y, const std::string& t, int scale, Pixel ink) {
    for (char c : t) {
        const char* g = glyph(c);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (g[row * 3 + col] == '1') s.fillRect({x + col * scale, y + row * scale, scale, scale}, ink);
        // Three columns and one blank column between characters.
        x += 4 * scale;
    }
}
// Drops the gap after the last character: three digits at scale 3 take 3 * 12 - 3 = 33 pixels.
int textWidth(const std::string& t, int scale) { return static_cast<int>(t.size()) * 4 * scale - scale; }

bool writePlot(const fs::path& file, const std::vector<MapFigures>& maps, const std::vector<ChapterFigures>& chapters) {
    const int W = 1000, H = 520, left = 60, right = 20, top = 20, bottom = 50;
    Surface s(W, H);
    s.fill(packPixel(250, 250, 246));
    const int pw = W - left - right, ph = H - top - bottom;
    // The axis covers at least 125 levels, so shorter runs plot at the same scale. Beyond that the
    // last map sets it, so maps must be in ascending order of level.
    const int lastLevel = maps.empty() ? 125 : std::max(125, maps.back().level);
    // Each level owns a slot and is drawn at its middle; passing level - 0.5 or level + 0.5 gives
    // the slot's edges, which is how the chapter bars span whole slots.
    auto px = [&](double level) { return left + static_cast<int>((level - 0.5) / lastLevel * pw); };
    // Pixel rows grow downwards, so the score is subtracted from the bottom: 0 lands on row 470, 5
    // on 245 and 10 on 20.
    auto py = [&](double score) { return top + ph - static_cast<int>(score / 10.0 * ph); };
    const Pixel grid = packPixel(215, 215, 210), ink = packPixel(40, 40, 40);
    for (int v = 0; v <= 10; v += 2) {
        s.fillRect({left, py(v), pw, 1}, grid);
        const std::string label = std::to_string(v);
        text(s, left - 10 - textWidth(label, 3), py(v) - 7, label, 3, ink);
    }
    for (const auto& ch : chapters) {
        s.fillRect({px(ch.last + 0.5), top, 1, ph}, grid);
        const std::string label = std::to_string(ch.first);
        text(s, px(ch.first) - textWidth(label, 3) / 2 + 3, top + ph + 12, label, 3, ink);
        // The chapter's median score as a bar across it, its median winning share (x 10) below.
        s.fillRect({px(ch.first - 0.5), py(ch.medianScore) - 2, px(ch.last + 0.5) - px(ch.first - 0.5), 4},
                   packPixel(200, 60, 40));
        s.fillRect({px(ch.first - 0.5), py(ch.medianWinShare * 10) - 1, px(ch.last + 0.5) - px(ch.first - 0.5), 3},
                   packPixel(40, 90, 200));
    }
    s.fillRect({left, top, 1, ph}, ink);
    s.fillRect({left, top + ph, pw, 1}, ink);
    // The score goes on after the smaller share mark, so where the two coincide only the score
    // shows.
    for (const auto& m : maps) {
        s.fillRect({px(m.level) - 1, py(m.winShare * 10) - 1, 3, 3}, packPixel(90, 130, 230));
        s.fillRect({px(m.level) - 3, py(m.score) - 3, 7, 7}, packPixel(170, 40, 30));
    }
    return s.writePng(file);
}

}  // namespace

// Stops at the first failure, leaving files already written in place.
bool writeReport(const fs::path& dir, const std::vector<MapFigures>& maps, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot make " + dir.string() + ": " + ec.message();
        return false;
    }
    const auto chapters = chaptersOf(maps, 25);
    {
        std::ofstream csv(dir / "levels.csv");
        csv << "level,idea,pins,sliders,orders,unpressable,wins,losses,undecided,errors,full,full_wins,"
               "full_losses,full_undecided,traps,shortest_win,win_share,score\n";
        for (const auto& m : maps)
            csv << m.level << ',' << m.idea << ',' << m.pins << ',' << m.sliders << ',' << m.orders << ','
                << m.unpressable << ',' << m.wins << ',' << m.losses << ',' << m.undecided << ',' << m.errors << ','
                << m.full << ',' << m.fullWins << ',' << m.fullLosses << ',' << m.fullUndecided << ',' << m.traps << ','
                << m.shortestWin << ',' << fixed(m.winShare, 3) << ',' << fixed(m.score, 2) << '\n';
        // A stream's error state persists, so one test here also catches a failed open.
        if (!csv) {
            error = "cannot write " + (dir / "levels.csv").string();
            return false;
        }
    }
    {
        std::ofstream md(dir / "levels.md");
        md << "# Level figures\n\n"
              "Every ordered pull of every map's pins, played headless (a sliding pin may be pulled twice).\n"
              "A *full* order pulls every pin; *win share* is the share of full orders that win. A *trap* is a\n"
              "full order lost only by its last pull (the same order without it does not lose).\n\n"
              "Difficulty score, 0 to 10:\n\n"
              "    10 x ( 0.50 (1 - w) + 0.20 min(p - 1, 5) / 5 + 0.15 min(s - 1, 5) / 5 + 0.15 min(4 t / f, 1) )\n\n"
              "w the win share, p the pins, s the pulls of the shortest winning order, t the traps among the\n"
              "f full orders. `score.png` plots each map's score (red) and win share x 10 (blue) against its\n"
              "level, with each chapter's medians as bars.\n\n"
              "## Chapters\n\n"
              "| levels | median win share | median score | orders | wins | losses | undecided | errors |\n"
              "|---|---|---|---|---|---|---|---|\n";
        for (const auto& c : chapters)
            md << "| " << c.first << "-" << c.last << " | " << fixed(c.medianWinShare, 3) << " | "
               << fixed(c.medianScore, 2) << " | " << c.orders << " | " << c.wins << " | " << c.losses << " | "
               << c.undecided << " | " << c.errors << " |\n";
        md << "\n## Maps\n\n"
              "| level | idea | pins | orders | wins | losses | undecided | errors | full | full wins | traps | "
              "shortest win | win share | score |\n"
              "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
        for (const auto& m : maps)
            md << "| " << m.level << " | " << m.idea << " | " << m.pins << " | " << m.orders << " | " << m.wins << " | "
               << m.losses << " | " << m.undecided << " | " << m.errors << " | " << m.full << " | " << m.fullWins
               << " | " << m.traps << " | " << m.shortestWin << " | " << fixed(m.winShare, 3) << " | "
               << fixed(m.score, 2) << " |\n";
        if (!md) {
            error = "cannot write " + (dir / "levels.md").string();
            return false;
        }
    }
    if (!writePlot(dir / "score.png", maps, chapters)) {
        error = "cannot write " + (dir / "score.png").string();
        return false;
    }
    return true;
}

bool writeSheet(const fs::path& file, const std::vector<std::pair<int, fs::path>>& pictures, std::string& error) {
    // An empty list would give zero columns and a division by zero in the row count.
    if (pictures.empty()) {
        error = "no pictures for the sheet";
        return false;
    }
    constexpr int kShrink = 5, kColumns = 13, kGap = 6;
    int cellW = 0, cellH = 0;
    struct Small {
        int level;
        Surface pic;
    };
    std::vector<Small> smalls;
    for (const auto& [level, path] : pictures) {
        int w = 0, h = 0, n = 0;
        // Asking for 4 channels fixes the pixel stride at four bytes whatever the PNG holds; n
        // only receives the file's own count.
        unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
        if (!data) {
            error = "cannot read " + path.string();
            return false;
        }
        // Rounding down drops up to four leftover columns and rows, so every 5 x 5 block summed
        // below lies wholly inside the source.
        Surface small(w / kShrink, h / kShrink);
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) {
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < kShrink; ++dy)
                    for (int dx = 0; dx < kShrink; ++dx) {
                        const unsigned char* p =
                            data + (static_cast<size_t>(y * kShrink + dy) * static_cast<size_t>(w) +
                                    static_cast<size_t>(x * kShrink + dx)) *
                                       4;
                        for (int c = 0; c < 3; ++c) sum[c] += p[c];
                    }
                // The average of 25 pixels for each colour; alpha is ignored.
                const int k = kShrink * kShrink;
                small.row(y)[x] =
                    packPixel(static_cast<std::uint8_t>(sum[0] / k), static_cast<std::uint8_t>(sum[1] / k),
                              static_cast<std::uint8_t>(sum[2] / k));
            }
        stbi_image_free(data);
        // Pictures may differ in size, so the largest sets the cell. Read the sizes before the
        // surface is moved away below.
        cellW = std::max(cellW, small.width());
        cellH = std::max(cellH, small.height());
        smalls.push_back({level, std::move(small)});
    }
    const int count = static_cast<int>(smalls.size());
    // Rounds up: 14 pictures make 13 columns and 2 rows, while 5 make 5 columns and 1 row.
    const int columns = std::min(kColumns, count), rows = (count + columns - 1) / columns;
    Surface sheet(kGap + columns * (cellW + kGap), kGap + rows * (cellH + kGap));
    sheet.fill(packPixel(30, 30, 36));
    for (int i = 0; i < count; ++i) {
        const int x0 = kGap + (i % columns) * (cellW + kGap), y0 = kGap + (i / columns) * (cellH + kGap);
        const Surface& pic = smalls[static_cast<size_t>(i)].pic;
        // Copied to the cell's top left corner; a smaller picture leaves background to its right
        // and below.
        for (int y = 0; y < pic.height(); ++y) std::copy(pic.row(y), pic.row(y) + pic.width(), sheet.row(y0 + y) + x0);
        const std::string label = std::to_string(smalls[static_cast<size_t>(i)].level);
        // The plate goes over the picture, and the digits over the plate. Digits at scale 4 are 20
        // pixels high, which leaves 5 on each side.
        sheet.fillRect({x0, y0, textWidth(label, 4) + 10, 30}, packPixel(20, 20, 24));
        text(sheet, x0 + 5, y0 + 5, label, 4, packPixel(255, 225, 90));
    }
    if (!sheet.writePng(file)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace levelcheck
