#pragma once
#include <functional>
#include <optional>
#include <string>

namespace eng {

// Local wall-clock time in seconds (with fractions) on a naive local time line:
// the local date and time written as if it were UTC. Differences of two values are
// elapsed seconds; the text form is "yyyy-MM-dd HH:mm:ss".
namespace clock {
double now();
// Tests replace the clock; pass an empty function to go back to the system's.
void setSource(std::function<double()> source);
std::string format(double localSeconds);
// Accepts what format() writes; nothing else.
std::optional<double> parse(const std::string& text);
// A naive local time from its calendar parts.
double fromParts(int year, int month, int day, int hour, int minute, int second);
}  // namespace clock

}  // namespace eng
