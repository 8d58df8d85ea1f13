#include "engine/prefs/pref_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace eng {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {
bool writeAllAndSync(const fs::path& p, const std::string& data) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* d = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, d, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        d += n;
        left -= static_cast<size_t>(n);
    }
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}
void syncDir(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}  // namespace

PrefStore::PrefStore(fs::path file) : file_(std::move(file)) {}

fs::path PrefStore::defaultDataDir(const std::string& appName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / appName;
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / appName;
    return fs::current_path() / ("." + appName + "-data");
}

bool PrefStore::readFile(const fs::path& f, std::string& why) {
    std::ifstream in(f, std::ios::binary);
    if (!in) { why = "cannot open"; return false; }
    std::stringstream ss;
    ss << in.rdbuf();
    Json j = Json::parse(ss.str(), nullptr, false);
    if (j.is_discarded()) { why = "not valid JSON (truncated or corrupt)"; return false; }
    if (!j.is_object() || !j.contains("ints") || !j.contains("strings") || !j["ints"].is_object() ||
        !j["strings"].is_object()) {
        why = "not a preference file";
        return false;
    }
    std::map<std::string, std::int32_t> ints;
    std::map<std::string, std::string> strs;
    for (auto it = j["ints"].begin(); it != j["ints"].end(); ++it) {
        if (!it.value().is_number_integer()) { why = "entry '" + it.key() + "' is not an integer"; return false; }
        long long v = it.value().get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) { why = "entry '" + it.key() + "' is out of range"; return false; }
        ints[it.key()] = static_cast<std::int32_t>(v);
    }
    for (auto it = j["strings"].begin(); it != j["strings"].end(); ++it) {
        if (!it.value().is_string()) { why = "entry '" + it.key() + "' is not a string"; return false; }
        strs[it.key()] = it.value().get<std::string>();
    }
    ints_ = std::move(ints);
    strings_ = std::move(strs);
    return true;
}

void PrefStore::load() {
    ints_.clear();
    strings_.clear();
    std::error_code ec;
    fs::path bak = file_.string() + ".bak";
    bool mainExists = fs::exists(file_, ec);
    std::string why;
    if (mainExists && readFile(file_, why)) return;
    std::string whyBak;
    if (fs::exists(bak, ec) && readFile(bak, whyBak)) {
        log::warn("preferences: " + file_.string() + (mainExists ? ": " + why : std::string(": missing")) +
                  "; using the backup " + bak.string());
        return;
    }
    if (mainExists)
        log::warn("preferences: " + file_.string() + ": " + why + "; no usable backup, starting with an empty store");
}

bool PrefStore::save() {
    Json j;
    j["ints"] = Json::object();
    j["strings"] = Json::object();
    for (auto& [k, v] : ints_) j["ints"][k] = v;
    for (auto& [k, v] : strings_) j["strings"][k] = v;
    std::string data = j.dump(1);
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    fs::path tmp = file_.string() + ".tmp";
    fs::path bak = file_.string() + ".bak";
    fs::path bakTmp = file_.string() + ".bak.tmp";
    if (!writeAllAndSync(tmp, data)) {
        log::error("preferences: cannot write " + tmp.string() + ": " + std::strerror(errno));
        return false;
    }
    // The old file stays in place until the new one replaces it; its hard link becomes the backup.
    if (fs::exists(file_, ec)) {
        fs::remove(bakTmp, ec);
        if (::link(file_.c_str(), bakTmp.c_str()) == 0) fs::rename(bakTmp, bak, ec);
        else fs::copy_file(file_, bak, fs::copy_options::overwrite_existing, ec);
    }
    fs::rename(tmp, file_, ec);
    if (ec) {
        log::error("preferences: cannot replace " + file_.string() + ": " + ec.message());
        return false;
    }
    syncDir(file_.has_parent_path() ? file_.parent_path() : fs::path("."));
    ++saves_;
    return true;
}

std::int32_t PrefStore::getInt(const std::string& key, std::int32_t fallback) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? fallback : it->second;
}
std::string PrefStore::getString(const std::string& key, const std::string& fallback) const {
    auto it = strings_.find(key);
    return it == strings_.end() ? fallback : it->second;
}
void PrefStore::setInt(const std::string& key, std::int32_t v) {
    strings_.erase(key);
    ints_[key] = v;
}
void PrefStore::setString(const std::string& key, const std::string& v) {
    ints_.erase(key);
    strings_[key] = v;
}
bool PrefStore::hasKey(const std::string& key) const { return ints_.count(key) || strings_.count(key); }
void PrefStore::deleteKey(const std::string& key) {
    ints_.erase(key);
    strings_.erase(key);
}
void PrefStore::deleteAll() {
    ints_.clear();
    strings_.clear();
}

}  // namespace eng
