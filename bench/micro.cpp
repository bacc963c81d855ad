// Per-file costs of a search that lists many files: the class lookup and the risk score.

#include "DeletionRisk.h"
#include "SortList.h"
#include "TypeExtensions.h"

#include <benchmark/benchmark.h>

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

// Sorting a million found files, as the Sort menu does after a large search.
static void SortListMillion(benchmark::State& state) {
    FileList files;
    std::uint64_t x = 88172645463325252ULL;
    for (int i = 0; i < 1000000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        files.emplace_back(
            "/data/dir/file-" + std::to_string(i) + ".bin", "file-" + std::to_string(i) + ".bin",
            static_cast<std::int64_t>(x % (1ULL << 40)), static_cast<std::uint8_t>(x % 18), -1, 255,
            static_cast<double>(x % 50000), static_cast<double>((x >> 8) % 50000),
            static_cast<double>((x >> 16) % 50000));
    }
    int round = 0;
    for (auto _ : state) {
        // A different key and direction each round, so no round sorts a sorted list.
        const int code = round % 5 + (round % 2 != 0 ? SortAscending : 0);
        ++round;
        benchmark::DoNotOptimize(SortList(files, code, false));
    }
}
BENCHMARK(SortListMillion)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
