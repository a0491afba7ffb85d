// Many analyses at once: Analyse shares nothing between calls, so cases analysed on several threads at
// the same time come out bit for bit as on one thread, while the windows' RunAnalysis goes on beside
// them in the module arrays.
#include "FanalTestSupport.h"
#include "WorkedCase.h"

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace fanaltest;

namespace {

// Cases of every size and every ending: successful ones, a singular matrix, an all-zero product.
std::vector<std::unique_ptr<korva::responce>> MixedCases() {
    std::vector<std::unique_ptr<korva::responce>> cases;
    cases.push_back(std::make_unique<korva::responce>(korva::test::WorkedCase()));
    cases.push_back(MakeCase({{0, 50, 0, 50}, {100, 0, 50, 0}, {0, 50, 0, 50}})); // singular
    cases.push_back(MakeCase({{20, 50, 70}, {20, 50, 70}, {20, 50, 70}}));        // zero product
    std::mt19937 rng(2024u);
    for (int k = 0; k < 9; ++k) {
        const int n = 2 + static_cast<int>(rng() % 39);
        const int m = 3 + static_cast<int>(rng() % 38);
        std::vector<std::vector<int>> rows(static_cast<std::size_t>(n), std::vector<int>(static_cast<std::size_t>(m)));
        for (auto& row : rows) {
            const int level = static_cast<int>(rng() % 101);
            for (int& rating : row) {
                rating = (level + static_cast<int>(rng() % 41)) % 101; // scales share the concept's level
            }
        }
        cases.push_back(MakeCase(rows));
    }
    return cases;
}

} // namespace

TEST(FanalThreads, CasesAnalysedAtOnceComeOutAsOnOneThread) {
    const auto cases = MixedCases();
    const int count = static_cast<int>(cases.size());
    // The observer belongs to its call alone: it counts that analysis's iterations.
    auto counting = [](long& iterations) {
        Fanal::AnalysisOptions options;
        options.observer = [&iterations](int, long, double, const Fanal::Workspace&) { ++iterations; };
        return options;
    };
    std::vector<std::unique_ptr<Fanal::AnalysisResult>> expected;
    std::vector<long> expectedIterations;
    for (const auto& record : cases) {
        long iterations = 0;
        expected.push_back(std::make_unique<Fanal::AnalysisResult>(Fanal::Analyse(*record, counting(iterations))));
        expectedIterations.push_back(iterations);
    }
    ASSERT_EQ(expected[0]->status, Fanal::AnalysisStatus::Successful);
    ASSERT_EQ(expected[1]->status, Fanal::AnalysisStatus::Singular);
    ASSERT_EQ(expected[2]->status, Fanal::AnalysisStatus::ZeroProduct);
    ASSERT_GT(expectedIterations[0], 0);

    constexpr int Threads = 4;
    constexpr int Rounds = 3;
    std::atomic<int> mismatches{0};
    std::atomic<int> observedWrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < Rounds; ++round) {
                for (int k = 0; k < count; ++k) {
                    // Each thread takes the cases in its own order, so that different cases meet.
                    const int which = (k * (t + 1) + round) % count;
                    const auto w = static_cast<std::size_t>(which);
                    long iterations = 0;
                    const auto result =
                        std::make_unique<Fanal::AnalysisResult>(Fanal::Analyse(*cases[w], counting(iterations)));
                    if (!SameBits(*result, *expected[w])) {
                        ++mismatches;
                    }
                    if (iterations != expectedIterations[w]) {
                        ++observedWrong;
                    }
                }
            }
        });
    }
    // Meanwhile this thread analyses into the module arrays, as the windows do.
    for (int round = 0; round < Rounds; ++round) {
        Fanal::CreateState();
        EXPECT_TRUE(Fanal::RunAnalysis(*cases[0]));
        const auto stored = std::make_unique<Fanal::AnalysisResult>(Fanal::StoredResult());
        EXPECT_TRUE(SameBits(*stored, *expected[0], cases[0]->ScaleCount, cases[0]->ConceptCount));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(observedWrong.load(), 0);
    Fanal::ResetState();
}
