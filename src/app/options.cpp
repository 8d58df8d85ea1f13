#include "app/options.h"

#include <charconv>

namespace app {
namespace {
template <class T>
bool parseNumber(const std::string& s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            size_t pos = 0;
            out = static_cast<T>(std::stod(s, &pos));
            return pos == s.size();
        } catch (...) {
            return false;
        }
    } else {
        auto r = std::from_chars(s.data(), s.data() + s.size(), out);
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    }
}
}  // namespace

std::string usage() {
    return "Usage: pinfold [flags]\n"
           "  --headless            run without a window, with a fixed frame time\n"
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --scene NAME          first scene (MainMenu or PlayGame; default MainMenu)\n"
           "  --data-dir DIR        where the preference store, events and captures go\n"
           "  --content-dir DIR     content folder (default: the installed content)\n"
           "  --seed S              seed of the random generator\n"
           "  --input FILE          scripted input, one event per line\n"
           "  --ads none|always|random   availability of the simulated ad network\n"
           "  --events              print each analytics event's name as it is sent\n"
           "  --capture FILE.png    save the last frame as a PNG\n"
           "  --capture-every S DIR save a frame every S seconds into DIR\n"
           "  --demo [N]            play levels 1..N (default 5) with their stored solutions\n"
           "  --fps N               target frame rate of the window\n"
           "  --stats               print frame-time figures when the run ends\n"
           "  --help                this text\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    auto need = [&](size_t& i, const std::string& flag) -> const std::string* {
        if (i + 1 >= args.size()) {
            error = flag + " needs a value";
            return nullptr;
        }
        return &args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
            o.headlessForced = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            auto v = need(i, a);
            long long n = 0;
            if (!v || !parseNumber(*v, n) || n < 0) { if (v) error = "--frames: not a count: " + *v; return std::nullopt; }
            o.frames = n;
        } else if (a == "--seconds") {
            auto v = need(i, a);
            double s = 0;
            if (!v || !parseNumber(*v, s) || s < 0) { if (v) error = "--seconds: not a duration: " + *v; return std::nullopt; }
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
            if (!v || !parseNumber(*v, o.seed)) { if (v) error = "--seed: not a number: " + *v; return std::nullopt; }
        } else if (a == "--input") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            o.inputFile = *v;
        } else if (a == "--ads") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            if (*v != "none" && *v != "always" && *v != "random") { error = "--ads: expected none, always or random, got " + *v; return std::nullopt; }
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
            if (!v || !parseNumber(*v, o.captureEvery) || o.captureEvery <= 0) { if (v) error = "--capture-every: not a duration: " + *v; return std::nullopt; }
            auto d = need(i, a);
            if (!d) return std::nullopt;
            o.captureDir = *d;
        } else if (a == "--demo") {
            o.demo = true;
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
                int n = 0;
                if (!parseNumber(args[i + 1], n) || n < 1 || n > 125) { error = "--demo: expected 1..125, got " + args[i + 1]; return std::nullopt; }
                o.demoLevels = n;
                ++i;
            }
        } else if (a == "--fps") {
            auto v = need(i, a);
            if (!v || !parseNumber(*v, o.fps) || o.fps < 1) { if (v) error = "--fps: not a frame rate: " + *v; return std::nullopt; }
        } else {
            error = "unknown flag: " + a;
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace app
