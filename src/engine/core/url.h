#pragma once
#include <functional>
#include <string>

namespace eng::url {

// Hands a web address to something that shows it. Returns false when it could not be handed on.
using Opener = std::function<bool(const std::string& url)>;

// An http or https address with a host and no spaces or control characters.
bool isWebUrl(const std::string& url);

// Opens a web address through the installed opener; anything but a web address is refused
// with a log line and never reaches the opener.
bool open(const std::string& url);

// Replaces the opener (tests install a recorder). An empty function restores the default.
void setOpener(Opener opener);

// The default: only writes the address to the log, so headless runs never start a browser.
bool logOnly(const std::string& url);

// The desktop's URL opener (xdg-open), started directly with the address as its one argument;
// no shell sees the address. The desktop runner installs it.
bool desktopOpen(const std::string& url);

}  // namespace eng::url
