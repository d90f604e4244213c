// The one failure reporter: whole lines on stderr, whichever thread writes them.
#include "common/report.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vantor {
namespace {

// Lines written at once from many threads arrive whole, one per line, none lost: the reporter
// may not write a line in pieces another thread's line can fall between.
TEST(Report, LinesFromManyThreadsDoNotInterleave) {
    test::TempDir dir;
    const std::string path = dir / "stderr";
    std::fflush(stderr);
    int saved = ::dup(2);
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);

    constexpr int threads = 8, lines = 200;
    const std::string padding(300, 'x');
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < lines; ++i)
                fail("writer " + std::to_string(t), std::to_string(i) + " " + padding);
        });
    for (auto& writer : writers) writer.join();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);

    std::set<std::string> expected;
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < lines; ++i)
            expected.insert("writer " + std::to_string(t) + ": " + std::to_string(i) + " " +
                            padding);
    std::istringstream written(test::read_text(path));
    std::size_t whole = 0;
    for (std::string line; std::getline(written, line);) {
        if (expected.erase(line)) {
            ++whole;
            continue;
        }
        ADD_FAILURE() << "torn line: " << line.substr(0, 60);
        break;
    }
    EXPECT_EQ(whole, std::size_t{threads * lines});
}

} // namespace
} // namespace vantor
