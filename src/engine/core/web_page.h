#pragma once
#include <functional>
#include <string>

namespace eng::webpage {

// The browser drives the frame loop: f runs once per screen refresh while the tab is visible.
// Returns at once; the page keeps running after main() has returned.
void runEveryFrame(std::function<void()> f);

// Milliseconds on the page's clock, from the page's start (fractions of a millisecond).
double nowMs();

// Lets the page's scripts ask the game for a JSON answer: Module.pinfoldQuery("what") calls
// answer("what"). Tests and tools use it; the game never depends on it.
void exposeQuery(std::function<std::string(const std::string&)> answer);

// Hands a web address to the browser (a new tab); the game's URL opener on the web.
bool openUrl(const std::string& url);

}  // namespace eng::webpage
