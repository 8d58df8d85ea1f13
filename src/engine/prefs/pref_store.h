#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace eng {

class PrefWriter;

// Integer and string entries kept in one JSON file. Changes stay in memory until save().
//
// save() is atomic: the new content goes to "<file>.tmp", is flushed to disk and renamed over
// the old file; the old file is kept as "<file>.bak". A main file that was damaged when it was
// loaded is never made the backup: it is kept aside as "<file>.damaged" and the last good
// backup stays.
//
// By default save() writes before it returns. With writeInBackground(true) it only hands a
// snapshot of the entries to a writer thread of the store's own, which writes it with the same
// sequence within one write's time (saves coming faster than the disk are coalesced, newest
// wins); flush() and the destructor wait for it, and so does a load of the same file in this
// process.
//
// load() never fails. A bad entry (wrong type, out of range, too long) is left out with one
// log line naming its key and value; the entries beside it are kept. A file that cannot be
// read at all (unreadable, not JSON, over kMaxFileBytes) is replaced by the newest complete
// one of the backup and the temporary file a save left behind, else by an empty store.
class PrefStore {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
    static constexpr std::size_t kMaxStringBytes = 4096;  ///< for keys and string values

    explicit PrefStore(std::filesystem::path file);
    ~PrefStore();  ///< waits for the saves handed to the writer
    PrefStore(PrefStore&&) noexcept;
    PrefStore& operator=(PrefStore&&) noexcept;

    /// Replaces the in-memory entries by what is on disk (after the saves under way to it).
    void load();
    /// False when the file could not be written; the file on disk is then as it was. The first
    /// failure of a run of failures is logged, the rest are not. Writing in the background it
    /// returns once the snapshot is handed over, true; a failure is logged the same way and
    /// reported by flush().
    bool save();
    /// Saves from now on go to the writer thread (where threads are available); false again
    /// writes at once, after what was handed over.
    void writeInBackground(bool on);
    bool writesInBackground() const { return background_; }
    /// Waits until every save handed over is on disk or has failed. False when the last
    /// write failed.
    bool flush();
    /// The number of the newest save on disk (saves are numbered 1, 2, ... as asked for).
    int writtenCount() const;
    /// Called after each save reached the disk, with its number, on the thread that wrote it.
    void onWritten(std::function<void(int)> f);

    std::int32_t getInt(const std::string& key, std::int32_t fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    /// A key holds one type at a time: setting it as one type removes it as the other.
    void setInt(const std::string& key, std::int32_t v);
    /// Refused (false, a log line) for a key or value over kMaxStringBytes.
    bool setString(const std::string& key, const std::string& v);
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();
    /// The last load left this key out as damaged, and nothing has set it since.
    bool isDamaged(const std::string& key) const { return damaged_.count(key) > 0; }
    /// The user of the store found values in the loaded file it had to repair (out of their
    /// range): the next save keeps that file aside instead of making it the backup.
    void markLoadedFileDamaged() { loadedFileDamaged_ = true; }

    const std::filesystem::path& file() const { return file_; }
    const std::map<std::string, std::int32_t>& ints() const { return ints_; }
    const std::map<std::string, std::string>& strings() const { return strings_; }
    /// Saves asked for: written, failed, or handed to the writer.
    int saveCount() const { return saves_; }
    /// The file holds a preference store with no bad entry.
    static bool isCleanFile(const std::filesystem::path& f);

    /// The user's data directory by XDG rules: $XDG_DATA_HOME/<appName> or ~/.local/share/<appName>.
    static std::filesystem::path defaultDataDir(const std::string& appName);

private:
    struct Parsed;
    static Parsed readFile(const std::filesystem::path& f);
    void adopt(Parsed& p);

    std::filesystem::path file_;
    std::map<std::string, std::int32_t> ints_;
    std::map<std::string, std::string> strings_;
    std::set<std::string> damaged_;
    bool loadedFileDamaged_ = false;  ///< see markLoadedFileDamaged
    bool background_ = false;
    int saves_ = 0;
    std::unique_ptr<PrefWriter> writer_;
};

}  // namespace eng
