#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace eng {

// Integer and string entries kept in one JSON file. Changes stay in memory until save().
// save() is atomic: the new content goes to a temporary file that is flushed to disk and
// renamed over the old one; the old one is kept as "<file>.bak". A file that cannot be read
// falls back to the backup, then to an empty store, with one log line.
class PrefStore {
public:
    explicit PrefStore(std::filesystem::path file);

    // Replaces the in-memory entries by what is on disk.
    void load();
    // False (and a log line) when the file could not be written.
    bool save();

    std::int32_t getInt(const std::string& key, std::int32_t fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setInt(const std::string& key, std::int32_t v);
    void setString(const std::string& key, const std::string& v);
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    const std::filesystem::path& file() const { return file_; }
    const std::map<std::string, std::int32_t>& ints() const { return ints_; }
    const std::map<std::string, std::string>& strings() const { return strings_; }
    int saveCount() const { return saves_; }

    // The user's data directory by XDG rules: $XDG_DATA_HOME/<appName> or ~/.local/share/<appName>.
    static std::filesystem::path defaultDataDir(const std::string& appName);

private:
    bool readFile(const std::filesystem::path& f, std::string& why);

    std::filesystem::path file_;
    std::map<std::string, std::int32_t> ints_;
    std::map<std::string, std::string> strings_;
    int saves_ = 0;
};

}  // namespace eng
