/*
 * Turns the text of an input script into a list of timed events, all or nothing. load checks and
 * opens a file, parse wraps a string in a stream, and both hand over to read, which splits the
 * lines, has parseLine fill one event from each and sorts the result by time. Errors travel back
 * as text: parseLine says what is wrong, and read puts the file name and line number in front.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace eng {

namespace {

// Accepts the word only if strtod consumes all of it: "1.5" passes, while "1.5s" stops at the s
// and fails. Overflow such as 1e999 sets errno; "inf" and "nan", which strtod reads without an
// error, are caught by isfinite. out may have been written even when the result is false.
bool parseNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    // strtod reports a range error through errno but does not clear it on success, so an old value
    // would fail a good number.
    errno = 0;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return errno == 0 && end == word.c_str() + word.size() && std::isfinite(out);
}

struct VerbName {
    const char* word;
    ScriptEvent::Verb verb;
};
constexpr VerbName kVerbs[] = {
    {"down", ScriptEvent::Verb::Down},     {"move", ScriptEvent::Verb::Move}, {"up", ScriptEvent::Verb::Up},
    {"key", ScriptEvent::Verb::Key},       {"tap", ScriptEvent::Verb::Tap},   {"pause", ScriptEvent::Verb::Pause},
    {"resume", ScriptEvent::Verb::Resume}, {"blur", ScriptEvent::Verb::Blur}, {"focus", ScriptEvent::Verb::Focus},
    {"quit", ScriptEvent::Verb::Quit},
};

// Parses one non-blank, non-comment line; an empty return means success.
std::string parseLine(const std::string& line, ScriptEvent& ev) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    if (w.size() < 2) return "expected '<seconds> <event> ...'";
    if (!parseNumber(w[0], ev.time) || ev.time < 0) return "'" + w[0] + "' is not a time in seconds";
    const VerbName* vn = nullptr;
    for (const auto& v : kVerbs)
        if (w[1] == v.word) vn = &v;
    if (!vn) return "unknown event '" + w[1] + "'";
    ev.verb = vn->verb;
    switch (ev.verb) {
        case ScriptEvent::Verb::Down:
        case ScriptEvent::Verb::Move:
        case ScriptEvent::Verb::Up: {
            // Index of the x word: "1 down 5 6" has four words and at = 2, "1 down world 5 6" has
            // five and at = 3, so the count must be at + 2 in both forms.
            size_t at = 2;
            if (w.size() > 2 && w[2] == "world") {
                ev.world = true;
                at = 3;
            }
            if (w.size() != at + 2) return "'" + w[1] + "' takes " + (ev.world ? "world " : "") + "<x> <y>";
            double x = 0, y = 0;
            if (!parseNumber(w[at], x) || !parseNumber(w[at + 1], y))
                return "'" + w[at] + " " + w[at + 1] + "' is not a pair of numbers";
            // Points are floats from here on; a larger value would become infinity.
            for (double c : {x, y})
                if (std::fabs(c) > std::numeric_limits<float>::max())
                    return "'" + w[at] + " " + w[at + 1] + "' is outside the range of a point";
            ev.pos = {static_cast<float>(x), static_cast<float>(y)};
            return {};
        }
        case ScriptEvent::Verb::Key:
            if (w.size() != 3) return "'key' takes one key name";
            ev.name = w[2];
            return {};
        case ScriptEvent::Verb::Tap: {
            if (w.size() < 3) return "'tap' takes an object name";
            // Object names may hold spaces: the rest of the line is the name.
            auto p = line.find("tap", line.find(w[0]) + w[0].size());
            // p is the first "tap" after the time word, so "2 tap Big tap" leaves " Big tap" and
            // the name "Big tap". Cutting the name from the line instead of joining the words
            // keeps runs of spaces inside it. The check for a third word ensures that b and e are
            // found.
            std::string rest = line.substr(p + 3);
            auto b = rest.find_first_not_of(" \t");
            auto e = rest.find_last_not_of(" \t\r");
            ev.name = rest.substr(b, e - b + 1);
            return {};
        }
        default:
            if (w.size() != 2) return "'" + w[1] + "' takes nothing after it";
            return {};
    }
}

}  // namespace

std::optional<InputScript> InputScript::parse(const std::string& text, const std::string& fileName,
                                              std::string& error) {
    std::istringstream in(text);
    return read(in, fileName, error);
}

std::optional<InputScript> InputScript::read(std::istream& in, const std::string& fileName, std::string& error) {
    InputScript script;
    script.file_ = fileName;
    std::string line;
    int number = 0;
    std::uintmax_t bytes = 0;
    while (std::getline(in, line)) {
        ++number;
        // The file may grow while it is read (or not be a file at all, from a test).
        bytes += line.size() + 1;
        // Every line is charged one byte for its newline, even a last line that has none; the
        // extra 1 in the limit keeps a file of exactly kMaxBytes from being refused for that.
        if (bytes > kMaxBytes + 1) {
            error = fileName + ":" + std::to_string(number) + ": the input script is larger than " +
                    std::to_string(kMaxBytes >> 20) + " MB";
            return std::nullopt;
        }
        // A carriage return counts as blank, so an empty line with a Windows ending is skipped
        // too.
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        ScriptEvent ev;
        ev.line = number;
        std::string what = parseLine(line, ev);
        if (!what.empty()) {
            error = fileName + ":" + std::to_string(number) + ": " + what;
            return std::nullopt;
        }
        script.events_.push_back(std::move(ev));
    }
    // getline ends the loop at the end of the input and on a failure alike; badbit marks the
    // failure, which struck after the last counted line.
    if (in.bad()) {
        error = fileName + ":" + std::to_string(number + 1) + ": read error";
        return std::nullopt;
    }
    // Lines out of time order still play in time order; equal times keep the file's order.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return script;
}

std::optional<InputScript> InputScript::load(const std::filesystem::path& file, std::string& error) {
    // Only a plain file of a sane size: a directory, a pipe or a device is a mistake, and a
    // huge file would only be read to be refused line by line.
    std::error_code ec;
    auto st = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(st)) {
        error = file.string() + ": cannot read the input script (no such file)";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(st)) {
        error = file.string() + ": the input script is not a regular file" +
                (std::filesystem::is_directory(st) ? std::string(" (it is a directory)") : std::string());
        return std::nullopt;
    }
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxBytes) {
        error = file.string() + ": the input script is larger than " + std::to_string(kMaxBytes >> 20) + " MB";
        return std::nullopt;
    }
    // Binary mode keeps line endings untranslated, so the bytes counted in read match the size on
    // disk.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot read the input script";
        return std::nullopt;
    }
    return read(in, file.string(), error);
}

}  // namespace eng
