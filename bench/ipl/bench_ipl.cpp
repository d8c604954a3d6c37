// Speed of the colour-to-gray conversion that tracking runs on every frame (1024 x 1024, 8-bit
// blue-green-red to 8-bit gray), beside a memcpy of the same colour frame in the same run: the ratio of
// the two is what to compare between runs on a busy machine.
#include "platform/ipl/ipl.h"

#include <benchmark/benchmark.h>

#include <random>

#include "bench/memcpy_baseline.h"

namespace {

constexpr int kSide = 1024;

IplImage* Make(int channels, const char* model, const char* seq) {
    IplImage* image =
        iplCreateImageHeader(channels, 0, IPL_DEPTH_8U, model, seq, IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_BL, 1,
                             kSide, kSide, nullptr, nullptr, nullptr, nullptr);
    iplAllocateImage(image, 0, 0);
    return image;
}

void BM_ColorToGray(benchmark::State& state) {
    IplImage* colour = Make(3, "RGB", "BGR");
    IplImage* gray = Make(1, "GRAY", "GRAY");
    std::mt19937 rng(3);
    auto* bytes = reinterpret_cast<unsigned char*>(colour->imageData);
    for (int i = 0; i < colour->imageSize; ++i)
        bytes[i] = static_cast<unsigned char>(rng());
    for (auto _ : state) {
        iplColorToGray(colour, gray);
        benchmark::DoNotOptimize(gray->imageData);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * colour->imageSize);
    iplDeallocate(colour, IPL_IMAGE_ALL);
    iplDeallocate(gray, IPL_IMAGE_ALL);
}

BENCHMARK_CAPTURE(MemcpyBaseline, colourFrame, static_cast<std::size_t>(kSide) * kSide * 3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColorToGray)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
