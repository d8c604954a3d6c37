// The baseline of the image benchmarks: a memcpy of as many bytes as the picture under test, run in the
// same program, so that the ratio of the two times can be compared between runs on a busy machine.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <vector>

// Register with BENCHMARK_CAPTURE(MemcpyBaseline, name, bytes).
inline void MemcpyBaseline(benchmark::State& state, std::size_t bytes) {
    std::vector<unsigned char> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}
