// The fuzzer's committed corpus (tests/fuzz/corpus: seeds and inputs it found worth keeping),
// replayed through the same checks in the builds that carry the texts in code page 1251 and in
// the Windows build, which the fuzzer cannot reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/rewrite_check.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// Found from this source file, so that the test needs no path from the build.
fs::path CorpusFolder() { return fs::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus"; }

std::string Bytes(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

TEST(FuzzCorpus, EveryInputIsRewrittenAsTheFuzzerRequires) {
    const Testing::TempTree tree;
    int inputs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(CorpusFolder())) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(Testing::CheckRewrite(tree, "S", Bytes(entry.path())), "");
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no corpus in " << CorpusFolder().string();
}

}  // namespace
