// Every run of 1 to 5 letters over the letters that occur in keys and one letter that occurs in
// none (L), in both modes: the fast converter gives what the literal one gives. Runs are where
// the row order matters ("NNA", "KKKYA", "SSSHI", "TTTSU"), so these are compared in full.
// Each shard takes the runs that begin with one letter, so that ctest -j spreads the work.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "EqualitySupport.h"

namespace kotoami {
namespace {

using namespace testing_support;

constexpr std::string_view kLetters = "ABCDEFGHIJKMNOPRSTUWYZL";
constexpr int kLetterCount = static_cast<int>(kLetters.size());
constexpr int kMaxRun = 5;

class ExhaustiveRuns : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ExhaustiveRuns, FastEqualsLiteral) {
    const auto [nWordChk, first] = GetParam();
    // With a scale below 1 every stride-th run is compared, the offset moving with the length
    // so that all letters still occur in every position.
    const auto stride = static_cast<long>(std::lround(1.0 / EqualityScale()));
    long compared = 0;
    int failures = 0;
    std::string run;
    for (int length = 1; length <= kMaxRun; ++length) {
        long count = 1;
        for (int j = 1; j < length; ++j) count *= kLetterCount;
        for (long index = length % stride; index < count; index += stride) {
            // Both cases: word-check mode keeps a word as typed, so case shows in the result.
            const bool lower = index % 2 == 0;
            run.assign(1, kLetters[static_cast<std::size_t>(first)]);
            for (long rest = index, j = 1; j < length; ++j, rest /= kLetterCount)
                run += kLetters[static_cast<std::size_t>(rest % kLetterCount)];
            if (lower) {
                for (char& c : run) c = static_cast<char>(c - 'A' + 'a');
            }
            const std::string expected = Literal(run, nWordChk, {});
            const std::string actual = Fast(run, nWordChk, {});
            ++compared;
            if (actual != expected && ++failures <= 10) {
                ADD_FAILURE() << RulesName(nWordChk, {}) << " " << Escaped(run) << ": literal "
                              << Escaped(expected) << ", fast " << Escaped(actual);
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(compared, 0);
}

std::string ShardName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return std::string(std::get<0>(info.param) == 1 ? "WordCheck_" : "WholeText_") +
           kLetters[static_cast<std::size_t>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Runs, ExhaustiveRuns,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Range(0, kLetterCount)),
                         ShardName);

}  // namespace
}  // namespace kotoami
