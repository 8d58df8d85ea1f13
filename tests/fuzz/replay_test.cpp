// Every saved input goes through its reader again, so a crash found once never comes back:
// corpus/<reader>/ holds real files (each must still be accepted), regressions/<reader>/ the
// inputs that once crashed, hung or ate memory (each must now end, accepted or refused).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/readers.h"

namespace {
namespace fs = std::filesystem;

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fuzz::Outcome replay(const fuzz::Target& t, const fs::path& file) {
    const std::string bytes = bytesOf(file);
    return t.read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

class Replay : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(Replay, RealFilesAreAcceptedAndEveryFoundInputEnds) {
    const fuzz::Target& t = GetParam();
    const fs::path root = PINFOLD_FUZZ_DIR;
    const auto seeds = filesIn(root / "corpus" / t.name);
    ASSERT_FALSE(seeds.empty()) << "no seed corpus for " << t.name;
    for (const fs::path& f : seeds) {
        fuzz::Outcome o = replay(t, f);
        EXPECT_TRUE(o.accepted) << f << ": " << o.error;
    }
    for (const fs::path& f : filesIn(root / "regressions" / t.name)) {
        SCOPED_TRACE(f.string());
        replay(t, f);  // a crash, a sanitizer report or a hang fails the test run
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, Replay, ::testing::ValuesIn(fuzz::targets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
