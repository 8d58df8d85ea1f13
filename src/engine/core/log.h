#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

// Process-wide diagnostic log. Lines go to stderr at or above the threshold;
// a sink (tests) sees every line regardless of the threshold.
namespace log {
void setLevel(LogLevel level);
LogLevel level();
void write(LogLevel level, const std::string& msg);
inline void debug(const std::string& m) { write(LogLevel::Debug, m); }
inline void info(const std::string& m) { write(LogLevel::Info, m); }
inline void warn(const std::string& m) { write(LogLevel::Warning, m); }
inline void error(const std::string& m) { write(LogLevel::Error, m); }
using Sink = std::function<void(LogLevel, const std::string&)>;
// Returns an id for removeSink.
int addSink(Sink sink);
void removeSink(int id);
// Masks a secret for the log: only its last four characters stay readable.
std::string mask(const std::string& secret);
}  // namespace log

// Collects log lines while alive (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& needle) const;
    int count(const std::string& needle) const;
    void clear() { lines_.clear(); }

private:
    int id_;
    std::vector<std::string> lines_;
};

}  // namespace eng
