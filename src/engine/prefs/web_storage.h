#pragma once
#include <filesystem>
#include <string>

namespace eng::webstore {

// The browser keeps the preference store's files in its local storage (kept across reloads and
// restarts, written at once, so nothing waits on the page's close). The files themselves live
// in the page's memory file system, where the store reads and writes them as on a desktop.

// Writes every file kept for that folder back into it (before the store first loads).
// Returns how many files were restored.
int restore(const std::filesystem::path& dir);

// Keeps the file as it is now; a file that is gone is dropped from the browser's storage.
// False (with a log line) when the browser refuses it (storage full or switched off).
bool persist(const std::filesystem::path& file);

}  // namespace eng::webstore
