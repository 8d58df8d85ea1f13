// The folders' include rules: the engine and the service stand-ins know no game code, and the
// record (data/) and the service adapters (services/) are the ground floor of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {
namespace fs = std::filesystem;

// Every "folder/..." include of the files under src/<folder> whose folder is not allowed.
std::vector<std::string> strayIncludes(const std::string& folder, const std::set<std::string>& allowed) {
    const fs::path root = fs::path(PINFOLD_TEST_DATA) / ".." / "src";
    const std::regex include(R"re(^\s*#\s*include\s*"([^"/]+)/)re");
    std::vector<std::string> stray;
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (std::regex_search(line, m, include) && !allowed.count(m[1].str()))
                stray.push_back(fs::relative(e.path(), root).string() + ":" + std::to_string(n) + ": " + line);
        }
    }
    return stray;
}

TEST(Layering, EachFolderIncludesOnlyWhatItMayKnow) {
    struct Rule {
        const char* folder;
        std::set<std::string> allowed;
    };
    const Rule rules[] = {
        {"engine", {"engine"}},
        {"sdk", {"engine", "sdk"}},
        {"data", {"engine", "sdk", "data"}},
        {"services", {"engine", "sdk", "services"}},
    };
    for (const Rule& r : rules) {
        const auto stray = strayIncludes(r.folder, r.allowed);
        std::string all;
        for (const auto& s : stray) all += "\n  " + s;
        EXPECT_TRUE(stray.empty()) << r.folder << "/ includes what it may not:" << all;
    }
}

}  // namespace
