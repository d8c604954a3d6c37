// Speed of showing one 2048 x 2048 frame of a raw recording: the packed 24-bit frame the raw camera
// server hands out becomes the document's frame bitmap, and the view's painter draws it into the
// window's surface at 100 %, 25 % and 300 %. Beside it a memcpy of the same frame at 32 bits in the
// same run: the ratio of the two is what to compare between runs on a busy machine.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "KivIc/Documents/FrameBlock.h"
#include "bench/memcpy_baseline.h"
#include "platform/gdi/gdiqt.h"
#include "vomLib/Control/PosInPainter.h"

namespace {

constexpr int kSide = 2048;

// A packed frame: the information header, then bottom-up rows of 3 x width bytes of noise.
std::vector<BYTE> PackedFrame() {
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + static_cast<std::size_t>(kSide) * kSide * 3);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kSide;
    h.biHeight = kSide;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    std::memcpy(block.data(), &h, sizeof h);
    std::mt19937 rng(5);
    for (std::size_t i = sizeof h; i < block.size(); ++i)
        block[i] = static_cast<BYTE>(rng());
    return block;
}

// args: zoom numerator, zoom denominator
void BM_ShowFrame(benchmark::State& state) {
    const std::vector<BYTE> block = PackedFrame();
    QImage surface(kSide, kSide, QImage::Format_RGB32);
    surface.fill(Qt::white);
    HDC dc = CreateDCOnImage(&surface);
    CPosInPainter painter;
    painter.m_nClientWidth = kSide;
    painter.m_nClientHeight = kSide;
    painter.m_dwZoom = MakeZoom(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    HBITMAP bitmap = nullptr;
    for (auto _ : state) {
        // What the document does with each frame, then what the view's paint does.
        HBITMAP next = CreateFrameBitmap(block.data(), block.size(), bitmap);
        if (bitmap != nullptr && bitmap != next)
            DeleteObject(bitmap);
        bitmap = next;
        painter.m_hBitmap = bitmap;
        painter.Draw(dc);
        benchmark::DoNotOptimize(surface.constBits());
        benchmark::ClobberMemory();
    }
    if (bitmap == nullptr)
        state.SkipWithError("the frame was not taken");
    DeleteObject(bitmap);
    DeleteDC(dc);
}

BENCHMARK_CAPTURE(MemcpyBaseline, frame32, static_cast<std::size_t>(kSide) * kSide * 4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowFrame)
    ->ArgNames({"n", "d"})
    ->Args({1, 1})
    ->Args({1, 4})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
