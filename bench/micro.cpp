// Per-file costs of a search that lists many files: the class lookup and the risk score.

#include "DeletionRisk.h"
#include "TypeExtensions.h"

#include <benchmark/benchmark.h>

static void TypeClassOfMixed(benchmark::State& state) {
    const std::string_view exts[] = {".mkv", ".MP4", ".gzi", ".cpp", ".unknown", ".eta", ".dll", ""};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TypeClassOf(exts[i++ % std::size(exts)]));
    }
}
BENCHMARK(TypeClassOfMixed);

static void DeletionRiskScoreMixed(benchmark::State& state) {
    const std::string_view paths[] = {"/usr/lib/x86_64-linux-gnu/libLLVM.so.1", "/home/u/Videos/film.mkv",
                                      "C:\\Windows\\System32\\kernel32.dll", "/var/lib/flatpak/app/x.db",
                                      "/boot/initrd.img"};
    const FileAttributes none;
    const std::vector<std::string> swaps = {"/swapfile"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeletionRiskScoreOf(paths[i++ % std::size(paths)], none, swaps));
    }
}
BENCHMARK(DeletionRiskScoreMixed);

BENCHMARK_MAIN();
