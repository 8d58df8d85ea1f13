#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "engine/core/engine.h"

namespace testing_support {

// A scratch directory under the build tree's temp area, removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes a file relative to the directory (creating folders); returns its full path.
    std::filesystem::path write(const std::string& rel, const std::string& text) const;

private:
    std::filesystem::path path_;
};

// tests/<rel>: the test data folder of the source tree.
std::filesystem::path testData(const std::string& rel = "");
// The game's real content folder.
std::filesystem::path gameContent();

// An engine for a test: its own empty data directory, content from `contentDir`,
// every platform module and the game's types registered, as the game runs headless.
struct TestEngine {
    explicit TestEngine(const std::filesystem::path& contentDir = gameContent(), std::uint64_t seed = 1);
    TempDir data;
    std::unique_ptr<eng::Engine> engine;
    eng::Engine& operator*() { return *engine; }
    eng::Engine* operator->() { return engine.get(); }
};

}  // namespace testing_support
