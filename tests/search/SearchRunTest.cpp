#include "SearchRun.h"
#include "../GateWatchdog.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SearchRunTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("brontelix-run-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        for (int i = 0; i < 40; ++i) {
            const fs::path d = root / std::to_string(i % 7) / std::to_string(i);
            fs::create_directories(d);
            std::ofstream(d / "f").close();
            fs::resize_file(d / "f", static_cast<std::uintmax_t>(1000 + i));
        }
    }
    void TearDown() override { fs::remove_all(root); }

    ScanOptions options() const {
        ScanOptions o;
        o.root = root.string();
        o.minSizeBytes = 0;
        return o;
    }

    fs::path root;
};

// Set when the options holding it are destroyed, that is, when the run is gone.
struct Sentinel {
    std::promise<void> gone;
    ~Sentinel() { gone.set_value(); }
};

} // namespace

TEST_F(SearchRunTree, countsWhatItHandsOverAndEndsOnce) {
    std::atomic<int> finishedCalls{0};
    ScanOptions o = options();
    o.jobs = 3;
    o.finished = [&] { ++finishedCalls; };
    SearchRun run(o);
    ASSERT_TRUE(run.start());
    std::int64_t count = 0;
    std::int64_t total = 0;
    while (!run.ended()) {
        for (const FileInfo& f : run.take(std::chrono::milliseconds(50)).files()) {
            ++count;
            total += f.FileSize;
        }
        EXPECT_EQ(run.foundCount(), count);
        EXPECT_EQ(run.foundTotalSize(), total);
    }
    EXPECT_EQ(count, 40);
    EXPECT_EQ(total, 40 * 1000 + 39 * 40 / 2);
    EXPECT_TRUE(run.take(std::chrono::milliseconds(0)).empty());
    EXPECT_EQ(run.foundCount(), 40);
    run.wait();
    EXPECT_EQ(finishedCalls.load(), 1);
}

TEST_F(SearchRunTree, aStuckRunEndsInTheBackgroundWithoutCallingItsOwner) {
    std::atomic<bool> open{false};
    std::atomic<bool> held{false};
    std::atomic<int> finishedCalls{0};
    auto sentinel = std::make_shared<Sentinel>();
    std::future<void> gone = sentinel->gone.get_future();
    ScanOptions o = options();
    o.jobs = 2;
    o.beforeFolder = [&open, &held, sentinel](const std::string&) {
        held = true;
        while (!open) { // as a walker waiting on a dead network mount
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    o.finished = [&] { ++finishedCalls; };
    sentinel.reset();
    auto run = std::make_unique<SearchRun>(o);
    o = ScanOptions{}; // the run holds the only copy of the sentinel
    ASSERT_TRUE(run->start());
    while (!held) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A watchdog so that a joiner on this thread shows as a failure, not a hang.
    GateWatchdog watchdog(open);
    FinishInBackground(std::move(run));
    const bool returnedWhileHeld = !open;
    open = true;
    watchdog.join();
    EXPECT_TRUE(returnedWhileHeld);
    EXPECT_FALSE(watchdog.opened());
    ASSERT_EQ(gone.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(finishedCalls.load(), 0);
}

// A walker thread the system refuses: with none made the search does not start (the error is
// the reason) and nothing is left running; with some made, those walk the whole tree.
TEST_F(SearchRunTree, aWalkerThatCannotBeMadeLeavesNoSearchRunning) {
    struct Case {
        const char* what;
        int madeBeforeTheFailure;
        bool starts;
    } cases[] = {
        {"the first of three fails", 0, false},
        {"the third of three fails", 2, true},
    };
    for (const Case& c : cases) {
        std::atomic<int> finishedCalls{0};
        int made = 0;
        ScanOptions o = options();
        o.jobs = 3;
        o.finished = [&] { ++finishedCalls; };
        o.makeThread = [&](std::function<void()> work) {
            if (made == c.madeBeforeTheFailure) {
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            ++made;
            return std::thread(std::move(work));
        };
        auto run = std::make_unique<SearchRun>(o);
        bool started = !c.starts;
        EXPECT_NO_THROW(started = run->start()) << c.what;
        EXPECT_EQ(started, c.starts) << c.what;
        std::int64_t count = 0;
        // Bounded, so that a run that never ends fails here instead of stalling the suite.
        for (int i = 0; i < 400 && !run->ended(); ++i) {
            count += static_cast<std::int64_t>(run->take(std::chrono::milliseconds(50)).size());
        }
        EXPECT_TRUE(run->ended()) << c.what;
        run->wait(); // the last worker calls `finished` after handing over the rest
        if (c.starts) {
            EXPECT_EQ(count, 40) << c.what;
            EXPECT_EQ(finishedCalls.load(), 1) << c.what;
        } else {
            EXPECT_EQ(run->rootError(), EAGAIN) << c.what;
            EXPECT_EQ(count, 0) << c.what;
            EXPECT_EQ(finishedCalls.load(), 0) << c.what;
        }
        run->stop();
        run.reset();
    }
}
