/*
 * Converts between calendar fields, text and seconds counted on a local time line, using pure day
 * arithmetic with no time zone lookup. Only the system reading consults the zone, through
 * localtime_r, before its fields go through the same fromParts that parse uses. A replaceable
 * source, guarded by a mutex, takes precedence over the system clock.
 */
#include "engine/core/clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace eng::clock {
namespace {
std::mutex g_mutex;
std::function<double()> g_source;

// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end. 1970-01-01 becomes year 1969, day 306, and the result is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}
void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0, so 10 and 11 are January and February, which the next line
    // moves into the following year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}
double systemNow() {
    auto tp = std::chrono::system_clock::now();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(tp.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(us / 1000000);
    std::tm local{};
    localtime_r(&secs, &local);
    // std::tm holds whole seconds, so the microseconds are added back separately.
    return fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec) +
           static_cast<double>(us % 1000000) / 1e6;
}
}  // namespace

double now() {
    std::function<double()> src;
    {
        std::lock_guard lock(g_mutex);
        // Copied so that the source runs without the lock; it may call setSource itself without
        // deadlocking.
        src = g_source;
    }
    return src ? src() : systemNow();
}

void setSource(std::function<double()> source) {
    std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

double fromParts(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) *
               86400.0 +
           hour * 3600.0 + minute * 60.0 + second;
}

std::string format(double localSeconds) {
    long long whole = static_cast<long long>(std::floor(localSeconds));
    // Rounds towards the earlier day so that rem stays within 0 to 86399: -0.5 floors to -1,
    // giving day -1 and rem 86399, or 1969-12-31 23:59:59.
    long long days = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
    long long rem = whole - days * 86400;
    int y, m, d;
    civilFromDays(days, y, m, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, static_cast<int>(rem / 3600),
                  static_cast<int>(rem / 60 % 60), static_cast<int>(rem % 60));
    return buf;
}

std::optional<double> parse(const std::string& text) {
    int y, mo, d, h, mi, s;
    char tail;
    if (text.size() != 19) return std::nullopt;
    // Exactly six conversions must succeed; a seventh means a character was left over after the
    // seconds.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60)
        return std::nullopt;
    return fromParts(y, mo, d, h, mi, s);
}

}  // namespace eng::clock
