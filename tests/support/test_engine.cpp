/*
 * Gives a test its own scratch folder and its own headless engine, so that tests do not share
 * saved data. TestEngine declares data before engine, so the folder is there when app::makeEngine
 * gets its path and is removed only after the engine is destroyed.
 */
#include "support/test_engine.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>

namespace testing_support {
namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("pinfold-test-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter++) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
}
TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}
fs::path TempDir::write(const std::string& rel, const std::string& text) const {
    fs::path p = path_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

fs::path testData(const std::string& rel) { return fs::path(PINFOLD_TEST_DATA) / rel; }
fs::path gameContent() { return fs::path(PINFOLD_CONTENT_DIR); }

TestEngine::TestEngine(const fs::path& contentDir, std::uint64_t seed) {
    app::Options opt;
    opt.headless = true;
    opt.contentDir = contentDir.string();
    opt.dataDir = data.path().string();
    opt.seed = seed;
    engine = app::makeEngine(opt);
}

}  // namespace testing_support
