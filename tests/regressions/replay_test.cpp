// Every seed and every reproducer of every fuzz target, replayed through the target's
// body. A reproducer is the input of a fault a fuzz run found: it stays here after the
// fix, so the fault cannot come back unnoticed. A broken check of a body fails the
// case; a memory fault stops the executable under the sanitizer build, after the
// line naming the input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz_targets_table.h"

namespace {

namespace fs = std::filesystem;

struct ReplayCase
{
    const FuzzBody* body;
    fs::path input;
};

std::vector<ReplayCase> AllCases()
{
    std::vector<ReplayCase> cases;
    const fs::path root(RIZUDA_SOURCE_DIR);
    for (const FuzzBody& body : kFuzzBodies)
    {
        for (const fs::path& folder : {root / "fuzz" / "corpus" / body.name, root / "tests" / "regressions" / body.name})
        {
            std::error_code error;
            if (!fs::is_directory(folder, error))
                continue;
            std::vector<fs::path> files;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files)
                cases.push_back({&body, file});
        }
    }
    return cases;
}

std::string CaseName(const testing::TestParamInfo<ReplayCase>& info)
{
    const std::string from = info.param.input.parent_path().parent_path().filename() == "corpus" ? "seed" : "repro";
    std::string name = std::string(info.param.body->name) + "_" + from + "_" + info.param.input.filename().string();
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name + "_" + std::to_string(info.index);
}

class Replay : public testing::TestWithParam<ReplayCase>
{
};

TEST_P(Replay, BodyHoldsItsChecks)
{
    const ReplayCase& replay = GetParam();
    std::ifstream in(replay.input, std::ios::binary);
    ASSERT_TRUE(in) << replay.input;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Printed before the run, so that a sanitizer report that ends the process is
    // preceded by the input that caused it.
    std::fprintf(stderr, "replaying %s\n", replay.input.c_str());
    try
    {
        replay.body->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    catch (const rizuda_fuzz::CheckFailure& failure)
    {
        ADD_FAILURE() << replay.input << ": " << failure.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Replay, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
