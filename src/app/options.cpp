/*
 * Turns the command line into an Options value, or into an error message when a word is wrong.
 * parseOptions walks the words once, from left to right; its need helper fetches a flag's value,
 * and parseInRange, built on parseNumber, checks the numeric ones. The first mistake ends the
 * parse with nullopt and the message in error. Whether a name, folder or file given here exists is
 * not checked.
 */
#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace app {
namespace {
// Strict: the whole word is the number, and a float is finite ("nan", "inf" and "1e999" are
// refused, or a run would never reach its end).
template <class T>
bool parseNumber(const std::string& s, T& out) {
    T v{};
    if constexpr (std::is_floating_point_v<T>) {
        // strtod, not from_chars: the browser build's standard library has no floating from_chars.
        if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return false;
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        // The end pointer must sit at the end of the word, which refuses "5s" and, since nothing
        // is consumed, "abc".
        if (end != s.c_str() + s.size() || !std::isfinite(d)) return false;
        v = static_cast<T>(d);
        // Checked again after the cast, because a finite double such as 1e300 does not fit a
        // float.
        if (!std::isfinite(v)) return false;
    } else {
        // from_chars skips no blanks and takes no plus sign; for an unsigned type it refuses a
        // minus as well, so "-1" cannot wrap round to a huge seed.
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    }
    // Written only on success; a refused word leaves the caller's value as it was.
    out = v;
    return true;
}

// Every numeric flag has a stated range; the message names the flag, the range and the word.
template <class T>
bool parseInRange(const std::string& flag, const std::string& word, T lo, T hi, const char* what, T& out,
                  std::string& error) {
    T v{};
    // Both ends of the range are allowed. The parse comes first, so a word that is no number gets
    // the same message as one out of range.
    if (!parseNumber(word, v) || v < lo || v > hi) {
        std::ostringstream msg;
        // With the stream's usual six digits the limit of 1000000 seconds would print as 1e+06.
        msg << std::setprecision(10) << flag << ": expected " << what << " from " << lo << " to " << hi << ", got '"
            << word << "'";
        error = msg.str();
        return false;
    }
    out = v;
    return true;
}
}  // namespace

// The ranges and defaults in this text are typed by hand; a change to the constants or to the
// defaults in Options has to be repeated here.
std::string usage() {
    return "Usage: pinfold [flags]\n"
           "  --headless            run without a window, with a fixed frame time\n"
           "  --frames N            stop after N frames (0 to 100000000)\n"
           "  --seconds S           stop after S seconds of game time (0 to 1000000)\n"
           "  --scene NAME          first scene (MainMenu or PlayGame; default MainMenu)\n"
           "  --data-dir DIR        where the preference store, events and captures go\n"
           "  --content-dir DIR     content folder (default: the installed content)\n"
           "  --seed S              seed of the random generator\n"
           "  --input FILE          scripted input, one event per line\n"
           "  --ads none|always|random   availability of the simulated ad network\n"
           "  --events              print each analytics event's name as it is sent\n"
           "  --capture FILE.png    save the last frame as a PNG\n"
           "  --capture-every S DIR save a frame every S seconds into DIR (0.001 to 1000000)\n"
           "  --demo [N]            play levels 1..N (default 5) with their stored solutions\n"
           "  --fps N               target frame rate of the window (1 to 1000)\n"
           "  --stats               print frame-time figures when the run ends\n"
           "  --help                this text\n";
}

// A flag given twice keeps its last value.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // Steps i onto the value, so the loop does not read it as a flag. The next word is taken
    // whatever it looks like: "--scene --stats" asks for a scene named "--stats", and "--seconds
    // -1" gets as far as the range check.
    auto need = [&](size_t& i, const std::string& flag) -> const std::string* {
        if (i + 1 >= args.size()) {
            error = flag + " needs a value";
            return nullptr;
        }
        return &args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        // A reference to the word itself, not to the position, so it still names the flag in
        // messages after need has moved i.
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
            o.headlessForced = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad flag later in the line is still reported as an
            // error instead of the help.
            o.help = true;
        } else if (a == "--frames") {
            auto v = need(i, a);
            long long n = 0;
            // When the value is absent, need has already set the message and the test stops before
            // v is followed.
            if (!v || !parseInRange(a, *v, 0LL, kMaxFrames, "a frame count", n, error)) return std::nullopt;
            o.frames = n;
        } else if (a == "--seconds") {
            auto v = need(i, a);
            double s = 0;
            if (!v || !parseInRange(a, *v, 0.0, kMaxSeconds, "seconds", s, error)) return std::nullopt;
            o.seconds = s;
        } else if (a == "--scene") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            o.scene = *v;
        } else if (a == "--data-dir") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--content-dir") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            o.contentDir = *v;
        } else if (a == "--seed") {
            auto v = need(i, a);
            // The range spans the whole type, so only a word that fails to parse is refused.
            if (!v || !parseInRange(a, *v, std::uint64_t{0}, UINT64_MAX, "a whole number", o.seed, error))
                return std::nullopt;
        } else if (a == "--input") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            o.inputFile = *v;
        } else if (a == "--ads") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            if (*v != "none" && *v != "always" && *v != "random") {
                error = "--ads: expected none, always or random, got " + *v;
                return std::nullopt;
            }
            o.ads = *v;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--events") {
            o.events = true;
        } else if (a == "--capture") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            o.capture = *v;
        } else if (a == "--capture-every") {
            auto v = need(i, a);
            if (!v || !parseInRange(a, *v, kMinCaptureEvery, kMaxSeconds, "seconds", o.captureEvery, error))
                return std::nullopt;
            // This flag takes two words: in "--capture-every 0.5 shots" the second need call picks
            // up the folder.
            auto d = need(i, a);
            if (!d) return std::nullopt;
            o.captureDir = *d;
        } else if (a == "--demo") {
            o.demo = true;
            // The count is optional, so need is not used. "--demo 3" plays three levels and
            // "--demo --stats" keeps the default of 5, while "--demo abc" is refused because any
            // word without a leading dash is read as the count.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
                int n = 0;
                if (!parseInRange(a, args[i + 1], 1, 125, "a level count", n, error)) return std::nullopt;
                o.demoLevels = n;
                // Moved on by hand, or the count would come round again as an unknown flag.
                ++i;
            }
        } else if (a == "--fps") {
            auto v = need(i, a);
            if (!v || !parseInRange(a, *v, 1, kMaxFps, "frames per second", o.fps, error)) return std::nullopt;
        } else {
            // Stray words without a dash end here too, as no positional arguments are accepted.
            error = "unknown flag: " + a;
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace app
