// Hostile files: each fails with the mapped error (or opens with what it really holds), never crashes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/vfw/vfw.h"
#include "vfw/avi_test_util.h"
#include "vfw/movie_writer.h"

using namespace avitest;

namespace {

// Each test starts from a valid uncompressed file of 16 x 8 pixels and six frames, kept on disk
// and as bytes_, and damages copies of bytes_.
class Hostile : public ::testing::Test {
protected:
    void SetUp() override {
        valid_ = dir.File("valid.avi");
        ASSERT_EQ(WriteMovie({valid_, 16, 8, 6, mmioFOURCC('D', 'I', 'B', ' '), 10000, "Frame_Rate:100\n"}),
                  AVIERR_OK);
        bytes_ = ReadFile(valid_);
    }

    // Opens a variant of the valid file; returns the result and, on success, the video stream's length
    // after reading every frame through the getter, and whether the file says that it ends early.
    HRESULT OpenVariant(const std::vector<uint8_t>& bytes, LONG* length = nullptr, int* readable = nullptr,
                        bool* cutShort = nullptr) {
        const std::string path = dir.File("variant.avi");
        WriteFile(path, bytes.data(), bytes.size());
        PAVIFILE file = nullptr;
        const HRESULT hr = AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr);
        // On a failed open, file must still be null, and the error goes back unchanged for the
        // test to compare.
        if (hr != AVIERR_OK) {
            EXPECT_EQ(file, nullptr);
            return hr;
        }
        AVIFILEINFOA info{};
        if (cutShort)
            *cutShort = AVIFileInfoA(file, &info, sizeof info) == AVIERR_OK &&
                        (info.dwFlags & AVIFILEINFO_CUTSHORT) != 0;
        PAVISTREAM stream = nullptr;
        // Type 0 takes the first stream of any type.
        if (AVIFileGetStream(file, &stream, 0, 0) == AVIERR_OK) {
            if (length)
                *length = AVIStreamLength(stream);
            int good = 0;
            if (PGETFRAME getter = AVIStreamGetFrameOpen(stream, nullptr)) {
                // With a start of 0 and six frames, this asks for positions -1 through 6, so
                // readable equals the length only when both out-of-range requests give null.
                for (LONG i = AVIStreamStart(stream) - 1; i <= AVIStreamLength(stream); ++i)
                    good += AVIStreamGetFrame(getter, i) != nullptr;
                AVIStreamGetFrameClose(getter);
            }
            if (readable)
                *readable = good;
            AVIStreamRelease(stream);
        }
        AVIFileRelease(file);
        return hr;
    }

    // Finds the first match of a chunk id anywhere in the valid bytes; callers add 8 to step past
    // that chunk's id and size.
    size_t Find(const char* id, size_t from = 0) const {
        const std::string text(bytes_.begin(), bytes_.end());
        return text.find(id, from);
    }
    // Writes a 32-bit value in host byte order, and the four bytes from at must lie inside the
    // vector.
    void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

    TempDir dir;
    std::string valid_;
    std::vector<uint8_t> bytes_;
    // Width and height are left at zero; the last test uses this as a 24-bit wanted format beside
    // none.
    BITMAPINFOHEADER rgb24_{40, 0, 0, 1, 24, BI_RGB, 0, 0, 0, 0, 0}; // frames decoded to 24 bits
};

} // namespace

TEST_F(Hostile, NotRiffOrEmptyIsBadFormat) {
    EXPECT_EQ(OpenVariant({}), AVIERR_BADFORMAT);
    const std::string text = "This is a text file, not a movie at all.";
    EXPECT_EQ(OpenVariant(std::vector<uint8_t>(text.begin(), text.end())), AVIERR_BADFORMAT);
    // A RIFF whose form type reads 'WAVE' in place of 'AVI ' is refused too.
    auto wave = bytes_;
    std::memcpy(&wave[8], "WAVE", 4);
    EXPECT_EQ(OpenVariant(wave), AVIERR_BADFORMAT);
    PAVIFILE file = nullptr;
    EXPECT_EQ(AVIFileOpenA(&file, dir.File("").c_str(), OF_READ, nullptr), AVIERR_FILEOPEN) << "a folder";
}

TEST_F(Hostile, TruncatedMoviKeepsTheWholeFramesOnly) {
    // Cut in the middle of the fourth frame: the index at the end is gone, the scan finds three frames.
    const size_t movi = Find("movi");
    ASSERT_NE(movi, std::string::npos);
    // Each frame chunk is an 8-byte header plus 16 * 3 * 8 = 384 bytes of pixels, 392 bytes in
    // all.
    const size_t frame = 8 + 16 * 3 * 8;
    // movi + 4 is where the first chunk starts, so the cut falls 100 bytes into the fourth frame.
    std::vector<uint8_t> cut(bytes_.begin(),
                             bytes_.begin() + static_cast<ptrdiff_t>(movi + 4 + 3 * frame + 100));
    LONG length = -1;
    int readable = -1;
    bool cutShort = false;
    ASSERT_EQ(OpenVariant(cut, &length, &readable, &cutShort), AVIERR_OK);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(readable, 3);
    EXPECT_TRUE(cutShort);
    // A RIFF of unknown size, as a writer to a pipe leaves it: it ends with the file, which is whole.
    auto streamed = bytes_;
    // The RIFF size field is set to 0xFFFFFFFF.
    Put32(streamed, 4, 0xFFFFFFFFu);
    ASSERT_EQ(OpenVariant(streamed, &length, &readable, &cutShort), AVIERR_OK);
    EXPECT_EQ(readable, 6);
    EXPECT_FALSE(cutShort);
    // Cut inside the header list.
    std::vector<uint8_t> header(bytes_.begin(), bytes_.begin() + 100);
    EXPECT_EQ(OpenVariant(header), AVIERR_BADFORMAT);
}

TEST_F(Hostile, IndexEntriesPastTheEndEndTheStreamBeforeThem) {
    // An idx1 entry (id, flags, offset, size) whose sample would lie past the file's end: the frames
    // before it are read and the file says that it ends early.
    const size_t idx1 = Find("idx1");
    ASSERT_NE(idx1, std::string::npos);
    struct Case {
        int entry;
        size_t field;
        uint32_t value;
        LONG frames;
    };
    for (const Case c :
         {Case{5, 8, 0x7FFFFFF0u, 5}, Case{2, 8, 0x7FFFFFF0u, 2}, Case{4, 12, 0xFFFFFFF0u, 4}}) {
        SCOPED_TRACE(c.entry);
        auto bad = bytes_;
        // idx1 + 8 skips the chunk header. Entries are 16 bytes, with the offset at 8 and the size
        // at 12, so a far offset in entry 5 still leaves frames 0 to 4, a length of 5.
        Put32(bad, idx1 + 8 + 16 * c.entry + c.field, c.value);
        LONG length = -1;
        int readable = -1;
        bool cutShort = false;
        ASSERT_EQ(OpenVariant(bad, &length, &readable, &cutShort), AVIERR_OK);
        EXPECT_EQ(length, c.frames);
        EXPECT_EQ(readable, c.frames);
        EXPECT_TRUE(cutShort);
    }
}

TEST_F(Hostile, HugeFormatSizeIsBadFormat) {
    const size_t strf = Find("strf");
    ASSERT_NE(strf, std::string::npos);
    auto bad = bytes_;
    // The size field of the 'strf' chunk claims almost 2 GiB.
    Put32(bad, strf + 4, 0x7FFFFFF0u);
    EXPECT_EQ(OpenVariant(bad), AVIERR_BADFORMAT);
    // A colour table longer than 8-bit pixels can index.
    bad = bytes_;
    Put32(bad, strf + 8 + 14, 8u);          // biBitCount 8 (and biCompression BI_RGB)
    Put32(bad, strf + 8 + 32, 0x40000000u); // biClrUsed
    EXPECT_EQ(OpenVariant(bad), AVIERR_BADFORMAT);
    // A header size beyond the format.
    bad = bytes_;
    // biSize, the first field of the format, claims far more than the chunk holds.
    Put32(bad, strf + 8, 0x7FFFFFF0u);
    EXPECT_EQ(OpenVariant(bad), AVIERR_BADFORMAT);
}

TEST_F(Hostile, PalettedFormatWithoutItsTableGetsBlackEntries) {
    // 8 bits a pixel but no colour table in the format: the getter's block still holds a whole table.
    const size_t strf = Find("strf");
    auto bad = bytes_;
    // The stored pixels are 24-bit, but with the bit count set to 8 they read as 8-bit indices
    // with no table in the format.
    Put32(bad, strf + 8 + 14, 8u);
    const std::string path = dir.File("notable.avi");
    WriteFile(path, bad.data(), bad.size());
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(AVIFileGetStream(file, &stream, 0, 0), AVIERR_OK);
    PGETFRAME getter = AVIStreamGetFrameOpen(stream, nullptr);
    ASSERT_NE(getter, nullptr);
    auto* h = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(getter, 0));
    ASSERT_NE(h, nullptr);
    const auto* table = reinterpret_cast<const uint8_t*>(h + 1);
    // The table is 256 entries of 4 bytes, so its last byte sits at 1023 and is zero.
    EXPECT_EQ(table[1023], 0);
    EXPECT_EQ(table[1024], MakeFrame(16, 8, 0)[0]) << "the pixels follow the whole table";
    // Converting the tableless picture to 24 bits must still give a frame.
    BITMAPINFOHEADER wanted{40, 16, 8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    PGETFRAME decoder = AVIStreamGetFrameOpen(stream, &wanted);
    ASSERT_NE(decoder, nullptr);
    EXPECT_NE(AVIStreamGetFrame(decoder, 0), nullptr);
    AVIStreamGetFrameClose(decoder);
    AVIStreamGetFrameClose(getter);
    AVIStreamRelease(stream);
    AVIFileRelease(file);
}

TEST_F(Hostile, BillionStreamsAreBadFormat) {
    const size_t avih = Find("avih");
    ASSERT_NE(avih, std::string::npos);
    auto bad = bytes_;
    // avih + 8 + 24 is the main header's dwStreams.
    Put32(bad, avih + 8 + 24, 1000000000u);
    EXPECT_EQ(OpenVariant(bad), AVIERR_BADFORMAT);
}

TEST_F(Hostile, ZeroLengthStreamOpensAndHasNoFrames) {
    const std::string path = dir.File("empty.avi");
    PAVIFILE file = nullptr;
    // Makes a file with one video stream and its format, but writes no frames.
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.dwScale = 1;
    info.dwRate = 30;
    PAVISTREAM s = nullptr;
    ASSERT_EQ(AVIFileCreateStreamA(file, &s, &info), AVIERR_OK);
    // 8 * 8 * 3 = 192 bytes a frame.
    BITMAPINFOHEADER h{40, 8, 8, 1, 24, BI_RGB, 192, 0, 0, 0, 0};
    ASSERT_EQ(AVIStreamSetFormat(s, 0, &h, sizeof h), AVIERR_OK);
    AVIStreamRelease(s);
    AVIFileRelease(file);

    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
    ASSERT_EQ(AVIFileGetStream(file, &s, streamtypeVIDEO, 0), AVIERR_OK);
    EXPECT_EQ(AVIStreamLength(s), 0);
    LONG bytes = 0;
    // Reading one sample at position 0 of an empty stream gives AVIERR_NODATA, not success.
    EXPECT_EQ(AVIStreamRead(s, 0, 1, nullptr, 0, &bytes, nullptr), AVIERR_NODATA);
    PGETFRAME getter = AVIStreamGetFrameOpen(s, nullptr);
    ASSERT_NE(getter, nullptr);
    EXPECT_EQ(AVIStreamGetFrame(getter, 0), nullptr);
    AVIStreamGetFrameClose(getter);
    AVIStreamRelease(s);
    AVIFileRelease(file);
}

TEST_F(Hostile, RandomDamageNeverCrashes) {
    // The fixed seed damages the bytes in the same way on every run.
    std::mt19937 random(12345);
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
        auto bad = bytes_;
        // Each round makes 1 to 8 single-byte hits. About a quarter of the hits also overwrite the
        // four bytes from that point, and about a fifth of the rounds cut the file to a random
        // shorter length.
        const int hits = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < hits; ++k) {
            const size_t at = random() % bad.size();
            bad[at] = static_cast<uint8_t>(random());
            if (random() % 4 == 0 && at + 4 <= bad.size())
                Put32(bad, at, static_cast<uint32_t>(random()));
        }
        if (random() % 5 == 0)
            bad.resize(random() % bad.size());
        LONG length = 0;
        int readable = 0;
        // Only the absence of a crash is tested; the count of files that opened is printed, not
        // checked.
        opened += OpenVariant(bad, &length, &readable) == AVIERR_OK;
    }
    std::printf("damaged files that still opened: %d of 300\n", opened);
}

// Each code is pinned to its number because callers compare against these values, as AVIFilter's
// open error switch does.
TEST(AviErrors, CodesHaveTheValuesTheCallersMap) {
    EXPECT_EQ(AVIERR_OK, 0);
    EXPECT_EQ(static_cast<DWORD>(AVIERR_UNSUPPORTED), 0x80044065u);
    EXPECT_EQ(static_cast<DWORD>(AVIERR_BADFORMAT), 0x80044066u);
    EXPECT_EQ(static_cast<DWORD>(AVIERR_MEMORY), 0x80044067u);
    EXPECT_EQ(static_cast<DWORD>(AVIERR_FILEREAD), 0x8004406Du);
    EXPECT_EQ(static_cast<DWORD>(AVIERR_FILEOPEN), 0x8004406Fu);
    EXPECT_EQ(static_cast<DWORD>(AVIERR_NOCOMPRESSOR), 0x80044071u);
    EXPECT_EQ(static_cast<DWORD>(AVIERR_READONLY), 0x80044072u);
    EXPECT_EQ(static_cast<DWORD>(AVIERR_NODATA), 0x80044073u);
    EXPECT_EQ(static_cast<DWORD>(AVIERR_BUFFERTOOSMALL), 0x80044074u);
    EXPECT_EQ(static_cast<DWORD>(AVIERR_USERABORT), 0x800440C6u);
    EXPECT_EQ(static_cast<DWORD>(AVIERR_ERROR), 0x800440C7u);
    EXPECT_EQ(static_cast<DWORD>(REGDB_E_CLASSNOTREG), 0x80040154u);
}

TEST(HostileCompressed, DamagedVideo1FramesNeverCrashTheDecoder) {
    TempDir dir;
    const std::string path = dir.File("msvc.avi");
    // A 32 x 16 file of four frames compressed as 'msvc'.
    ASSERT_EQ(WriteMovie({path, 32, 16, 4, mmioFOURCC('m', 's', 'v', 'c'), 9000, "t"}), AVIERR_OK);
    const auto original = ReadFile(path);
    const std::string text(original.begin(), original.end());
    const size_t movi = text.find("movi");
    ASSERT_NE(movi, std::string::npos);
    std::mt19937 random(777);
    int decoded = 0;
    for (int round = 0; round < 200; ++round) {
        auto bad = original;
        // Damage the frames only, so the file still opens and the decoder sees the bad bytes.
        for (int k = 0; k < 6; ++k)
            bad[movi + 12 + random() % (text.find("idx1") - movi - 12)] = static_cast<uint8_t>(random());
        const std::string damaged = dir.File("bad.avi");
        WriteFile(damaged, bad.data(), bad.size());
        PAVIFILE file = nullptr;
        if (AVIFileOpenA(&file, damaged.c_str(), OF_READ, nullptr) != AVIERR_OK)
            continue;
        PAVISTREAM stream = nullptr;
        if (AVIFileGetStream(file, &stream, streamtypeVIDEO, 0) == AVIERR_OK) {
            if (PGETFRAME getter = AVIStreamGetFrameOpen(stream, nullptr)) {
                // Frames are requested from the last back to the first.
                for (LONG i = 3; i >= 0; --i)
                    decoded += AVIStreamGetFrame(getter, i) != nullptr;
                AVIStreamGetFrameClose(getter);
            }
            AVIStreamRelease(stream);
        }
        AVIFileRelease(file);
    }
    // At least one frame must decode across all 200 rounds.
    EXPECT_GT(decoded, 0);
}

TEST_F(Hostile, FormatsThatCannotBeShownAreBadFormat) {
    // Each a field of the video format ('strf': width at 4, height at 8, planes and bit count at 12) or
    // of the stream header ('strh': start at 28) set to what no picture or frame range can be.
    struct Case {
        const char* name;
        const char* chunk;
        size_t field;
        std::vector<uint32_t> values; // from the field on
    };
    const Case cases[] = {
        {"no bits a pixel", "strf", 12, {0x00000001u}}, // 1 plane, 0 bits
        {"64 bits a pixel", "strf", 12, {0x00400001u}},
        {"no width", "strf", 4, {0u}},
        {"no height", "strf", 8, {0u}},
        {"widest width", "strf", 4, {0x7FFFFFFFu}},
        {"30000 x 30000", "strf", 4, {30000u, 30000u}},
        {"32784 x 63752, 6 GB decoded", "strf", 4, {32784u, 63752u}},
        {"lowest height", "strf", 8, {0x80000000u}},
        {"4097 x 4096", "strf", 4, {4097u, 4096u}},
        {"start at the top of the range", "strh", 28, {0x7FFFFFFFu}},
        {"end one past the range", "strh", 28, {0x7FFFFFFFu - 5u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t at = Find(c.chunk);
        ASSERT_NE(at, std::string::npos);
        auto bad = bytes_;
        for (size_t k = 0; k < c.values.size(); ++k)
            Put32(bad, at + 8 + c.field + 4 * k, c.values[k]);
        EXPECT_EQ(OpenVariant(bad), AVIERR_BADFORMAT);
    }
}

TEST_F(Hostile, TheLargestPictureAndTheLastFrameNumbersOpen) {
    // 4096 x 4096 pixels, top-down: opens (its few bytes of samples are no frames of that size).
    const size_t strf = Find("strf");
    auto big = bytes_;
    Put32(big, strf + 8 + 4, 4096u);
    // A negative height marks the picture as top-down.
    Put32(big, strf + 8 + 8, static_cast<uint32_t>(-4096));
    EXPECT_EQ(OpenVariant(big), AVIERR_OK);

    // The six frames numbered up to the last frame number: each is read, the one after is none.
    auto high = bytes_;
    // 0x7FFFFFFF - 6 = 2147483641, so the frames are 2147483641 to 2147483646 and the end is
    // 2147483647.
    const LONG start = 0x7FFFFFFF - 6;
    Put32(high, Find("strh") + 8 + 28, static_cast<uint32_t>(start));
    const std::string path = dir.File("high.avi");
    WriteFile(path, high.data(), high.size());
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(AVIFileGetStream(file, &stream, 0, 0), AVIERR_OK);
    EXPECT_EQ(AVIStreamStart(stream), start);
    EXPECT_EQ(AVIStreamLength(stream), 6);
    // The checks run once with the stored format and once converting to 24 bits.
    for (PBITMAPINFOHEADER wanted : {static_cast<PBITMAPINFOHEADER>(nullptr), &rgb24_}) {
        PGETFRAME getter = AVIStreamGetFrameOpen(stream, wanted);
        ASSERT_NE(getter, nullptr);
        for (LONG i = 0; i < 6; ++i)
            EXPECT_NE(AVIStreamGetFrame(getter, start + i), nullptr) << i;
        // 0x7FFFFFFF is the stream's end, one past its last frame, so no frame comes back for it.
        EXPECT_EQ(AVIStreamGetFrame(getter, 0x7FFFFFFF), nullptr);
        EXPECT_EQ(AVIStreamGetFrame(getter, start - 1), nullptr);
        AVIStreamGetFrameClose(getter);
    }
    AVIStreamRelease(stream);
    AVIFileRelease(file);
}
