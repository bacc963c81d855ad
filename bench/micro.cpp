// Per-file costs of a search that lists many files: the class lookup, the risk score, the sort
// and the export.

#include "DeletionRisk.h"
#include "ExportWriters.h"
#include "SortList.h"
#include "TypeExtensions.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <numeric>
#include <unistd.h>

static void TypeClassOfMixed(benchmark::State& state) {
    const std::string_view exts[] = {".mkv",     ".MP4", ".gzi", ".cpp",
                                     ".unknown", ".eta", ".dll", ""};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TypeClassOf(exts[i++ % std::size(exts)]));
    }
}
BENCHMARK(TypeClassOfMixed);

static void DeletionRiskScoreMixed(benchmark::State& state) {
    const std::string_view paths[] = {
        "/usr/lib/x86_64-linux-gnu/libLLVM.so.1", "/home/u/Videos/film.mkv",
        "C:\\Windows\\System32\\kernel32.dll", "/var/lib/flatpak/app/x.db", "/boot/initrd.img"};
    const FileAttributes none;
    const std::vector<std::string> swaps = {"/swapfile"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeletionRiskScoreOf(paths[i++ % std::size(paths)], none, swaps));
    }
}
BENCHMARK(DeletionRiskScoreMixed);

// A million found files as a large search leaves them: a hundred files per folder, sizes up to
// a TiB, dates spread over a century and a half with their times of day.
static const FoundFiles& MillionFiles() {
    static const FoundFiles* const files = [] {
        auto* made = new FoundFiles;
        FoundBatch batch;
        std::uint64_t x = 88172645463325252ULL;
        for (int i = 0; i < 1000000; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            if (i % 100 == 0) {
                batch.beginFolder("/data/dir-" + std::to_string(i / 100));
            }
            FoundRow r;
            r.size = static_cast<std::int64_t>(x % (1ULL << 40));
            r.typeClass = static_cast<std::uint8_t>(x % 18);
            r.created = static_cast<double>(x % 50000) + static_cast<double>(x % 86400) / 86400;
            r.accessed = static_cast<double>((x >> 8) % 50000);
            r.modified = static_cast<double>((x >> 16) % 50000);
            batch.add(r, "file-" + std::to_string(i) + ".bin");
            if (batch.size() == 4096) {
                (void)made->append(batch);
                batch.clear();
            }
        }
        (void)made->append(batch);
        return made;
    }();
    return *files;
}

// Sorting a million found files, as the Sort menu does after a large search; and what the
// compact list holds per file.
static void SortListMillion(benchmark::State& state) {
    const FoundFiles& files = MillionFiles();
    std::vector<std::uint32_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    int round = 0;
    for (auto _ : state) {
        // A different key and direction each round, so no round sorts a sorted list.
        const int code = round % 5 + (round % 2 != 0 ? SortAscending : 0);
        ++round;
        benchmark::DoNotOptimize(SortOrder(files, order, code, false));
    }
    state.counters["bytes_per_file"] =
        static_cast<double>(files.bytesHeld()) / static_cast<double>(files.size());
}
BENCHMARK(SortListMillion)->Unit(benchmark::kMillisecond)->Iterations(5);

// Exporting a million found files in each format and encoding, to a file in /dev/shm (a
// temporary folder where there is none), so that the disk does not count.
static void ExportMillion(benchmark::State& state) {
    const auto format = static_cast<ExportFormat>(state.range(0));
    const auto encoding = static_cast<ExportEncoding>(state.range(1));
    ExportInput in;
    in.files = &MillionFiles();
    in.searchRoot = "/data";
    in.today = 46000;
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") +
                             "/brontelix-bench-" + std::to_string(::getpid()) + "-export";
    for (auto _ : state) {
        if (!WriteExport(path, format, encoding, in)) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    for (const char* ext : {".txt", ".htm", ".csv"}) {
        std::remove((path + ext).c_str());
    }
}
BENCHMARK(ExportMillion)
    ->ArgNames({"format", "utf16"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
