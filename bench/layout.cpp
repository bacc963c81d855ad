// The map of where the space goes, laid out for a million found files in a window-sized
// rectangle; and what the layout holds besides the list.

#include "TreemapLayout.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>

// Every allocation counted, to give the peak that laying out adds to the list.
namespace {
std::size_t g_live = 0;
std::size_t g_peak = 0;
} // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    g_live += malloc_usable_size(p);
    g_peak = std::max(g_peak, g_live);
    return p;
}
// GCC sees free() here as a mismatch for new; this operator is the one that pairs with it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (p != nullptr) {
        g_live -= malloc_usable_size(p);
    }
    std::free(p);
}
#pragma GCC diagnostic pop
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

// A million files in 10,000 folders two levels deep, sizes spread as on a real disk (many
// small, a few huge).
void FillMillion(FoundFiles& files) {
    FoundBatch batch;
    std::uint64_t x = 88172645463325252ULL;
    for (int i = 0; i < 1000000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const double u = static_cast<double>(x % 1000000 + 1) / 1000001.0;
        if (i % 100 == 0) {
            batch.beginFolder("/home/u/d" + std::to_string(i / 10000) + "/s" +
                              std::to_string(i / 100 % 100));
        }
        FoundRow r;
        r.size = static_cast<std::int64_t>(1e6 / std::pow(u, 0.8));
        batch.add(r, "file" + std::to_string(i));
    }
    files.append(batch);
}

} // namespace

static void TreemapMillion(benchmark::State& state) {
    FoundFiles files;
    FillMillion(files);
    TreemapInput in;
    in.files = &files;
    std::size_t tiles = 0;
    std::size_t held = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = g_live;
        g_peak = g_live;
        const TreemapLayout map = LayOutTreemap(in, {0, 0, 1200, 800});
        tiles = map.tiles.size();
        held = map.tiles.capacity() * sizeof(TreemapTile) +
               map.folders.capacity() * sizeof(TreemapFolder);
        benchmark::DoNotOptimize(map.tiles.data());
        peak = g_peak - before;
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    state.counters["resultMiB"] = static_cast<double>(held) / (1 << 20);
    // The most that laying out held at once beside the list (working memory and result).
    state.counters["peakMiB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["listMiB"] = static_cast<double>(files.bytesHeld()) / (1 << 20);
}
BENCHMARK(TreemapMillion)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
