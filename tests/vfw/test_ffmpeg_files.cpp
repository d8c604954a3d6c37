// Files made by ffmpeg (uncompressed video of several depths beside an audio stream) read through the
// AVIFile layer and the frame getter, compared with ffmpeg's own decode.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/vfw/vfw.h"
#include "vfw/avi_test_util.h"

using namespace avitest;

namespace {

// 62 pixels give rows of 186 bytes at 24 bits and 62 bytes at 8 bits, which pad to multiples of
// four as 188 and 64.
constexpr int kWidth = 62, kHeight = 30; // rows of every depth need padding

// One case: the pixel format ffmpeg is told to store, and the bit count the stored format must
// then report.
struct FfmpegFile {
    std::string pixelFormat;
    int bits;
};

// Each case writes into its own TempDir, and SetUp skips the case when ffmpeg cannot be run.
class FfmpegFiles : public ::testing::TestWithParam<FfmpegFile> {
protected:
    void SetUp() override {
        if (!HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg missing";
    }
    TempDir dir;
};

} // namespace

TEST_P(FfmpegFiles, FramesMatchFfmpegsDecode) {
    const auto& param = GetParam();
    const std::string path = dir.File(param.pixelFormat + ".avi");
    int status = 0;
    // 0.4 s at 30 frames a second gives the 12 frames checked below, and at 8000 Hz it gives the
    // 3200 sound samples.
    avitest::Run(
        "ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(kWidth) + "x" +
            std::to_string(kHeight) +
            ":rate=30 -f lavfi -i sine=frequency=440:sample_rate=8000 -t 0.4 -c:v rawvideo -pix_fmt " +
            param.pixelFormat + " -c:a pcm_s16le '" + path + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    // ffmpeg's own decode of the same file is the reference that each frame is compared with.
    const auto reference = FfmpegDecode(path, dir.File("ref.raw"));
    // The reference uses three bytes a pixel with no row padding, so 62 * 3 * 30 = 5580 bytes a
    // frame, and its size must be a whole multiple of that.
    const size_t frameBytes = static_cast<size_t>(kWidth) * 3 * kHeight;
    ASSERT_EQ(reference.size() % frameBytes, 0u);
    const LONG frames = static_cast<LONG>(reference.size() / frameBytes);
    ASSERT_EQ(frames, 12);

    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_READ | OF_SHARE_DENY_WRITE, &CLSID_AVIFile), AVIERR_OK);
    AVIFILEINFOA info{};
    ASSERT_EQ(AVIFileInfoA(file, &info, sizeof info), AVIERR_OK);
    EXPECT_EQ(info.dwStreams, 2u);
    EXPECT_EQ(info.dwWidth, static_cast<DWORD>(kWidth));
    EXPECT_EQ(info.dwHeight, static_cast<DWORD>(kHeight));
    // This is integer division, so any rate from 30 up to just under 31 frames a second passes.
    EXPECT_EQ(info.dwRate / info.dwScale, 30u);

    PAVISTREAM video = nullptr;
    ASSERT_EQ(AVIFileGetStream(file, &video, streamtypeVIDEO, 0), AVIERR_OK);
    EXPECT_EQ(AVIStreamLength(video), frames);
    // Asking for 24-bit BI_RGB makes the getter turn every stored depth into one layout.
    BITMAPINFOHEADER wanted{40, kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    PGETFRAME getter = AVIStreamGetFrameOpen(video, &wanted);
    ASSERT_NE(getter, nullptr);
    for (LONG i = 0; i < frames; ++i) {
        auto* h = static_cast<BITMAPINFOHEADER*>(AVIStreamGetFrame(getter, i));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->biHeight, kHeight);
        // The getter's rows are padded to 188 bytes and Unpad drops the padding; FlipRows puts
        // ffmpeg's top-down rows into the bottom-up order that the positive height means.
        const auto ours = Unpad(reinterpret_cast<uint8_t*>(h + 1), kWidth, kHeight, DibRowBytes(kWidth, 24));
        EXPECT_EQ(ours, FlipRows(reference.data() + frameBytes * i, kWidth, kHeight)) << "frame " << i;
    }
    AVIStreamGetFrameClose(getter);

    // Without a wanted format the stored sample comes back behind the stored format.
    getter = AVIStreamGetFrameOpen(video, nullptr);
    ASSERT_NE(getter, nullptr);
    auto* stored = static_cast<BITMAPINFOHEADER*>(AVIStreamGetFrame(getter, 0));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->biBitCount, param.bits);
    EXPECT_EQ(stored->biHeight, -kHeight) << "ffmpeg stores rows top-down";
    // For example, 64 * 30 = 1920 bytes at 8 bits and 188 * 30 = 5640 bytes at 24 bits.
    EXPECT_EQ(stored->biSizeImage, DibRowBytes(kWidth, param.bits) * kHeight);
    AVIStreamGetFrameClose(getter);
    AVIStreamRelease(video);

    // The audio stream beside it: fixed-size samples read across chunks.
    PAVISTREAM audio = nullptr;
    ASSERT_EQ(AVIFileGetStream(file, &audio, streamtypeAUDIO, 0), AVIERR_OK);
    AVISTREAMINFOA a{};
    ASSERT_EQ(AVIStreamInfoA(audio, &a, sizeof a), AVIERR_OK);
    EXPECT_EQ(a.dwSampleSize, 2u);
    EXPECT_EQ(AVIStreamLength(audio), 3200);
    std::vector<uint8_t> pcm(4000);
    LONG bytes = 0, samples = 0;
    // Samples 1000 to 2499 are 1500 samples of 2 bytes, so 3000 bytes, which fits in the 4000-byte
    // buffer.
    ASSERT_EQ(AVIStreamRead(audio, 1000, 1500, pcm.data(), static_cast<LONG>(pcm.size()), &bytes, &samples),
              AVIERR_OK);
    EXPECT_EQ(samples, 1500);
    EXPECT_EQ(bytes, 3000);
    AVIStreamRelease(audio);
    EXPECT_EQ(AVIFileRelease(file), 0u);

    // Sound numbered past the positions a 32-bit value names: only the frames shown need such numbers.
    auto damaged = ReadFile(path);
    const std::string text(damaged.begin(), damaged.end());
    const uint32_t start = INT32_MAX - 1000;
    // The second 'strh' is the sound's header. Adding 8 skips its id and size, and adding 28 more
    // reaches dwStart, so the sound starts at 2147482647 and its 3200 samples run past 2^31 - 1.
    std::memcpy(&damaged[text.find("strh", text.find("strh") + 4) + 8 + 28], &start, 4); // the sound's
    WriteFile(path, damaged.data(), damaged.size());
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
    ASSERT_EQ(AVIFileGetStream(file, &video, streamtypeVIDEO, 0), AVIERR_OK);
    // The video stream's length must not change because of the sound's range.
    EXPECT_EQ(AVIStreamLength(video), frames);
    AVIStreamRelease(video);
    AVIFileRelease(file);
}

INSTANTIATE_TEST_SUITE_P(Depths, FfmpegFiles,
                         ::testing::Values(FfmpegFile{"bgr24", 24}, FfmpegFile{"pal8", 8},
                                           FfmpegFile{"rgb555le", 16}),
                         [](const auto& info) { return info.param.pixelFormat; });
