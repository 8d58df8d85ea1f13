/*
 * Keeps integer and string preferences in two maps and moves them to and from a JSON file. load()
 * has readFile() check every entry, falls back to the .tmp or .bak file beside the main one when
 * needed, and adopts one result whole. Getters and setters touch memory only; save() makes a
 * numbered snapshot and gives it to the PrefWriter, directly or through its background queue. A
 * key lives in at most one of the two maps, and damaged_ names keys whose stored entry was left
 * out and which have not been set or deleted since.
 */
#include "engine/prefs/pref_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/threads.h"
#include "engine/prefs/pref_writer.h"

namespace eng {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {
// A value as a log line shows it: short, on one line. Arrays and objects are only described,
// since writing out one nested deep enough would take more stack than there is.
std::string shown(const Json& v) {
    if (v.is_array()) return "an array of " + std::to_string(v.size()) + " elements";
    if (v.is_object()) return "an object of " + std::to_string(v.size()) + " entries";
    // The cut at 40 bytes can split a UTF-8 character, and a plain dump() throws on invalid UTF-8;
    // the replace handler prevents that. A string of 100 bytes shows its first 40 and "... (100
    // bytes)".
    if (v.is_string() && v.get_ref<const std::string&>().size() > 60)
        return Json(v.get_ref<const std::string&>().substr(0, 40))
                   .dump(-1, ' ', false, Json::error_handler_t::replace) +
               "... (" + std::to_string(v.get_ref<const std::string&>().size()) + " bytes)";
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}
std::string shownKey(const std::string& k) {
    return k.size() > 60 ? "\"" + k.substr(0, 40) + "...\" (" + std::to_string(k.size()) + " characters)"
                         : "\"" + k + "\"";
}
std::optional<fs::file_time_type> modified(const fs::path& p) {
    std::error_code ec;
    auto t = fs::last_write_time(p, ec);
    if (ec) return std::nullopt;
    return t;
}
}  // namespace

// What reading one file gave. There are three outcomes: missing (exists is false), unusable with
// the reason in `why`, or usable with perhaps some entries left out. Only a usable file without
// problems is clean.
struct PrefStore::Parsed {
    bool exists = false;
    bool usable = false;                // read, and the top level is a preference file
    std::string why;                    // why it is not usable
    std::vector<std::string> problems;  // one per entry left out
    // Can hold fewer keys than there are problems: a section that is not an object, or a key found
    // in both sections, adds a problem but no key here.
    std::set<std::string> damaged;      // keys left out
    std::map<std::string, std::int32_t> ints;
    std::map<std::string, std::string> strings;
    bool clean() const { return usable && problems.empty(); }
};

// writer_ is built from file_, so file_ has to stay declared before it in the class.
PrefStore::PrefStore(fs::path file) : file_(std::move(file)), writer_(std::make_unique<PrefWriter>(file_)) {}
PrefStore::~PrefStore() = default;
PrefStore::PrefStore(PrefStore&&) noexcept = default;
PrefStore& PrefStore::operator=(PrefStore&&) noexcept = default;

// A missing file counts as not clean.
bool PrefStore::isCleanFile(const fs::path& f) { return readFile(f).clean(); }

fs::path PrefStore::defaultDataDir(const std::string& appName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty or relative XDG_DATA_HOME is ignored. With HOME=/h and the name "game" the result
    // is then /h/.local/share/game; without HOME it is .game-data in the current directory.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / appName;
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / appName;
    return fs::current_path() / ("." + appName + "-data");
}

// Logs nothing itself; whatever is wrong goes into the result, so load() can decide which file's
// problems are worth reporting.
PrefStore::Parsed PrefStore::readFile(const fs::path& f) {
    Parsed p;
    std::error_code ec;
    // An error while looking, such as a folder that may not be searched, also counts as missing.
    if (!fs::exists(f, ec)) return p;
    p.exists = true;
    if (fs::is_directory(f, ec)) {
        p.why = "is a directory, not a file";
        return p;
    }
    const auto size = fs::file_size(f, ec);
    if (ec) {
        p.why = "cannot read its size";
        return p;
    }
    // Checked before reading, so a huge file costs nothing but this.
    if (size > kMaxFileBytes) {
        p.why = "over " + std::to_string(kMaxFileBytes / 1024) + " KB (" + std::to_string(size) + " bytes), refused";
        return p;
    }
    std::ifstream in(f, std::ios::binary);
    if (!in) {
        p.why = "cannot open";
        return p;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With `false` the parser returns a discarded value instead of throwing. An empty file ends up
    // here too.
    Json j = Json::parse(ss.str(), nullptr, false);
    if (j.is_discarded()) {
        p.why = "not valid JSON (truncated or corrupt)";
        return p;
    }
    // One of the two sections is enough. A bare {} is valid JSON but has neither, so it is
    // unusable and load() looks at the other files.
    const bool hasInts = j.is_object() && j.contains("ints");
    const bool hasStrings = j.is_object() && j.contains("strings");
    if (!hasInts && !hasStrings) {
        p.why = "not a preference file";
        return p;
    }
    p.usable = true;
    auto leaveOut = [&](const std::string& key, const std::string& what) {
        p.problems.push_back("entry " + shownKey(key) + " " + what + "; left out");
        p.damaged.insert(key);
    };
    for (const char* section : {"ints", "strings"}) {
        // A section of the wrong type costs only itself: {"ints": 5, "strings": {}} is usable but
        // not clean.
        if (j.contains(section) && !j[section].is_object())
            p.problems.push_back(std::string("section \"") + section + "\" = " + shown(j[section]) +
                                 " is not an object; left out");
    }
    if (hasInts && j["ints"].is_object()) {
        for (auto it = j["ints"].begin(); it != j["ints"].end(); ++it) {
            const Json& v = it.value();
            if (it.key().size() > kMaxStringBytes) {
                leaveOut(it.key(), "has a key over " + std::to_string(kMaxStringBytes) + " bytes");
            } else if (!v.is_number_integer()) {
                leaveOut(it.key(), "= " + shown(v) + " is not an integer");
            } else if (v.is_number_unsigned()
                           ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)
                           : (v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX)) {
                // Unsigned and signed numbers are each compared in their own type. Read as a
                // signed 64-bit value, 18446744073709551615 would be -1 and pass. 2147483648 is
                // refused here, while -2147483648 is kept.
                leaveOut(it.key(), "= " + shown(v) + " is out of the 32-bit range");
            } else {
                p.ints[it.key()] = static_cast<std::int32_t>(v.get<std::int64_t>());
            }
        }
    }
    // Has to come after the integers, because the check for a key in both sections looks in
    // p.ints.
    if (hasStrings && j["strings"].is_object()) {
        for (auto it = j["strings"].begin(); it != j["strings"].end(); ++it) {
            const Json& v = it.value();
            if (it.key().size() > kMaxStringBytes) {
                leaveOut(it.key(), "has a key over " + std::to_string(kMaxStringBytes) + " bytes");
            } else if (!v.is_string()) {
                leaveOut(it.key(), "= " + shown(v) + " is not a string");
            } else if (v.get_ref<const std::string&>().size() > kMaxStringBytes) {
                leaveOut(it.key(), "= " + shown(v) + " is over " + std::to_string(kMaxStringBytes) + " bytes");
            } else if (p.ints.count(it.key())) {
                // One key, one type: the integer is kept.
                p.problems.push_back("entry " + shownKey(it.key()) + " is both an integer and a string; the string " +
                                     shown(v) + " is left out");
            } else {
                p.strings[it.key()] = v.get<std::string>();
            }
        }
    }
    // An entry left out of one section may still be good in the other.
    for (auto& [k, v] : p.ints) p.damaged.erase(k);
    // With "vol" as 1.5 under ints and "high" under strings, the string is kept and "vol" is no
    // longer damaged. The problem line stays, so the file still does not count as clean.
    for (auto& [k, v] : p.strings) p.damaged.erase(k);
    return p;
}

// Moves the contents out, so `p` is spent afterwards. All three members are replaced together.
void PrefStore::adopt(Parsed& p) {
    ints_ = std::move(p.ints);
    strings_ = std::move(p.strings);
    damaged_ = std::move(p.damaged);
}

// Tries in order: a clean main file, a clean and newer .tmp, a main file with damaged entries,
// then the better of backup and .tmp. If none will do, the store stays empty as cleared here.
void PrefStore::load() {
    // Comes before any reading, so that a write still under way for this path does not change the
    // files between the checks below.
    PrefWriter::waitForWrites(file_);
    loadedFileDamaged_ = false;
    ints_.clear();
    strings_.clear();
    damaged_.clear();
    const fs::path tmpPath = file_.string() + ".tmp";
    const fs::path bakPath = file_.string() + ".bak";
    Parsed main = readFile(file_);
    if (main.clean()) {
        adopt(main);
        return;
    }
    const std::string mainWhy = !main.exists  ? std::string("missing")
                                : main.usable ? std::string("has damaged entries")
                                              : main.why;
    auto useInstead = [&](Parsed& p, const fs::path& from, const std::string& what) {
        for (auto& line : p.problems) log::warn("preferences: " + from.string() + ": " + line);
        log::warn("preferences: " + file_.string() + ": " + mainWhy + "; using " + what + " " + from.string());
        adopt(p);
    };
    Parsed tmp = readFile(tmpPath);
    // A save that died between its renames left its complete content here; it is newer than
    // whatever the main file holds.
    const auto mainTime = modified(file_), tmpTime = modified(tmpPath);
    // Asks for a clean .tmp, since it displaces a main file that may still have good entries. A
    // missing main file is not handled here but by the comparison of times further down.
    if (main.exists && tmp.clean() && mainTime && tmpTime && *tmpTime > *mainTime) {
        useInstead(tmp, tmpPath, "the last complete save");
        return;
    }
    // A main file with some bad entries still beats the backup, which is read only when main gives
    // nothing.
    if (main.usable) {
        for (auto& line : main.problems) log::warn("preferences: " + file_.string() + ": " + line);
        adopt(main);
        return;
    }
    Parsed bak = readFile(bakPath);
    struct Candidate {
        Parsed* p;
        const fs::path* path;
        const char* what;
        std::optional<fs::file_time_type> time;
    };
    // Newest first. A file whose time cannot be read sorts as the oldest, and on equal times the
    // stable sort keeps the backup ahead of .tmp.
    std::vector<Candidate> others = {{&bak, &bakPath, "the backup", modified(bakPath)},
                                     {&tmp, &tmpPath, "the last complete save", tmpTime}};
    std::stable_sort(others.begin(), others.end(), [](const Candidate& a, const Candidate& b) {
        return a.time.value_or(fs::file_time_type::min()) > b.time.value_or(fs::file_time_type::min());
    });
    // Clean beats newer: a clean backup from 10:00 wins over a .tmp from 10:05 with one bad entry.
    // Only when neither is clean does the second pass accept damaged entries.
    for (bool needClean : {true, false}) {
        for (auto& c : others) {
            if (needClean ? c.p->clean() : c.p->usable) {
                useInstead(*c.p, *c.path, c.what);
                return;
            }
        }
    }
    // A first start, with no main file and no backup, gives no warning.
    if (main.exists || bak.exists)
        log::warn("preferences: " + file_.string() + ": " + mainWhy +
                  "; no usable backup, starting with an empty store");
}

bool PrefStore::save() {
    PrefSnapshot s{ints_, strings_, loadedFileDamaged_, ++saves_};
    // The writer keeps a damaged file's fate until a write succeeds.
    loadedFileDamaged_ = false;
    if (!background_) return writer_->write(std::move(s));
    // In background mode the caller gets true as soon as the snapshot is handed over, so it says
    // nothing about whether the write succeeded.
    writer_->post(std::move(s));
    return true;
}

void PrefStore::writeInBackground(bool on) {
    // Without thread support the request has no effect and save() goes on writing directly.
    // Switching off flushes the writer, since later saves bypass its queue.
    background_ = on && kThreadsAvailable;
    if (background_)
        writer_->start();
    else
        writer_->flush();
}

bool PrefStore::flush() { return writer_->flush(); }
int PrefStore::writtenCount() const { return writer_->written(); }
void PrefStore::onWritten(std::function<void(int)> f) { writer_->onWritten(std::move(f)); }

std::int32_t PrefStore::getInt(const std::string& key, std::int32_t fallback) const {
    auto it = ints_.find(key);
    // A key that holds a string also gives the fallback; nothing is converted.
    return it == ints_.end() ? fallback : it->second;
}
std::string PrefStore::getString(const std::string& key, const std::string& fallback) const {
    auto it = strings_.find(key);
    return it == strings_.end() ? fallback : it->second;
}
void PrefStore::setInt(const std::string& key, std::int32_t v) {
    // Removing the key from the other map keeps it to one type, so the last setter wins.
    strings_.erase(key);
    damaged_.erase(key);
    ints_[key] = v;
}
bool PrefStore::setString(const std::string& key, const std::string& v) {
    // Checked before anything changes, so a refused call leaves the old value in place. readFile()
    // applies the same limit.
    if (key.size() > kMaxStringBytes || v.size() > kMaxStringBytes) {
        log::warn("preferences: entry " + shownKey(key) + ": a value of " + std::to_string(v.size()) +
                  " bytes is over the limit of " + std::to_string(kMaxStringBytes) + "; not set");
        return false;
    }
    ints_.erase(key);
    damaged_.erase(key);
    strings_[key] = v;
    return true;
}
// A damaged key counts as absent until it is set again.
bool PrefStore::hasKey(const std::string& key) const { return ints_.count(key) || strings_.count(key); }
void PrefStore::deleteKey(const std::string& key) {
    ints_.erase(key);
    strings_.erase(key);
    // Deleting also drops the damaged mark, so the key is gone from all three containers.
    damaged_.erase(key);
}
void PrefStore::deleteAll() {
    ints_.clear();
    strings_.clear();
    damaged_.clear();
}

}  // namespace eng
