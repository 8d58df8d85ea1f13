#include "engine/prefs/pref_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/threads.h"
#include "engine/core/worker_wakes.h"
#include "engine/prefs/pref_store.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
// errno of the failed step, 0 when everything was written and flushed.
int writeAllAndSync(const fs::path& p, const std::string& data) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    const char* d = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, d, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return err;
        }
        d += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    return ::close(fd) == 0 ? 0 : errno;
}
void syncDir(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
// Replaces `to` by a hard link to `from` (the rename makes it atomic), or a copy where links fail.
void keepCopy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::path staging = to.string() + ".tmp";
    fs::remove(staging, ec);
    if (::link(from.c_str(), staging.c_str()) == 0) {
        fs::rename(staging, to, ec);
        if (!ec) return;
        fs::remove(staging, ec);
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

fs::path keyOf(const fs::path& file) {
    std::error_code ec;
    fs::path abs = fs::absolute(file, ec);
    return (ec ? file : abs).lexically_normal();
}

// Every writer alive in this process, so that a load can wait for the writes to its file.
struct Registry {
    std::mutex mutex;
    std::vector<PrefWriter*> writers;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

PrefWriter::PrefWriter(fs::path file) : file_(std::move(file)), key_(keyOf(file_)) {
    std::lock_guard lock(registry().mutex);
    registry().writers.push_back(this);
}

PrefWriter::~PrefWriter() {
    {
        // Out of the registry first: a load waiting on this writer finishes, since the
        // thread still runs.
        std::lock_guard lock(registry().mutex);
        auto& w = registry().writers;
        w.erase(std::remove(w.begin(), w.end(), this), w.end());
    }
    WorkerWakes::release(this);
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;  // the thread writes what is pending before it ends
    }
    wake_.notify_all();
    thread_.join();
}

void PrefWriter::waitForWrites(const fs::path& file) {
    const fs::path key = keyOf(file);
    std::lock_guard lock(registry().mutex);
    for (PrefWriter* w : registry().writers)
        if (w->key_ == key) w->flush();
}

bool PrefWriter::write(PrefSnapshot s) {
    WorkerWakes::release(this);
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !pending_ && !busy_; });
    const bool ok = writeUnlocked(lock, s);
    idle_.notify_all();
    return ok;
}

bool PrefWriter::writeUnlocked(std::unique_lock<std::mutex>& lock, const PrefSnapshot& s) {
    busy_ = true;
    lock.unlock();
    const bool ok = writeNow(s);
    lock.lock();
    lastOk_ = ok;
    if (ok) {
        written_ = s.number;
        if (auto told = onWritten_) {
            lock.unlock();
            told(s.number);
            lock.lock();
        }
    }
    busy_ = false;
    return ok;
}

void PrefWriter::post(PrefSnapshot s) {
    if (!kThreadsAvailable) {
        write(std::move(s));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // The one still waiting is replaced; if it was to keep a damaged file aside, the
        // newer one must do it.
        if (pending_ && pending_->oldFileDamaged) s.oldFileDamaged = true;
        pending_ = std::move(s);
        if (!counted_) {
            counted_ = true;
            ++backgroundWork();
        }
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    WorkerWakes::wake(this, [this] {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        wake_.notify_one();
    });
}

void PrefWriter::start() {
    if (!kThreadsAvailable) return;
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

bool PrefWriter::flush() {
    WorkerWakes::release(this);
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !pending_ && !busy_; });
    return lastOk_;
}

int PrefWriter::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

void PrefWriter::onWritten(std::function<void(int)> f) {
    std::lock_guard lock(mutex_);
    onWritten_ = std::move(f);
}

void PrefWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return (pending_ && woken_) || stop_; });
        if (!pending_) return;  // stopped with nothing left
        woken_ = false;
        PrefSnapshot s = std::move(*pending_);
        pending_.reset();
        writeUnlocked(lock, s);
        if (!pending_) {
            if (counted_) {
                counted_ = false;
                --backgroundWork();
            }
            idle_.notify_all();
        }
    }
}

bool PrefWriter::writeNow(const PrefSnapshot& s) {
    using Json = nlohmann::json;
    std::lock_guard disk(diskMutex_);
    if (s.oldFileDamaged) keepOldAside_ = true;
    Json j;
    j["ints"] = Json::object();
    j["strings"] = Json::object();
    for (auto& [k, v] : s.ints) j["ints"][k] = v;
    for (auto& [k, v] : s.strings) j["strings"][k] = v;
    const std::string data = j.dump(1, ' ', false, Json::error_handler_t::replace);
    auto fail = [&](const std::string& what) {
        if (!failing_)
            log::error("preferences: " + what + "; the file on disk is left as it was (further failures not logged)");
        failing_ = true;
        return false;
    };
    // Never write what load would refuse.
    if (data.size() > PrefStore::kMaxFileBytes)
        return fail("the store would be over 1 MB (" + std::to_string(data.size()) + " bytes)");
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    const fs::path tmp = file_.string() + ".tmp";
    if (int err = writeAllAndSync(tmp, data)) {
        fs::remove(tmp, ec);
        return fail("cannot write " + tmp.string() + ": " + std::strerror(err));
    }
    // The old file stays in place until the new one replaces it. A good one becomes the backup;
    // a damaged one is kept aside, so that it never pushes the last good backup out.
    if (fs::exists(file_, ec)) {
        const bool good = !keepOldAside_ && PrefStore::isCleanFile(file_);
        keepCopy(file_, file_.string() + (good ? ".bak" : ".damaged"));
    }
    fs::rename(tmp, file_, ec);
    if (ec) return fail("cannot replace " + file_.string() + ": " + ec.message());
    syncDir(file_.has_parent_path() ? file_.parent_path() : fs::path("."));
    keepOldAside_ = false;
    if (failing_) log::info("preferences: saving " + file_.string() + " works again");
    failing_ = false;
    return true;
}

}  // namespace eng
