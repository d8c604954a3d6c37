// The sequence writers of the conversion: BMP rows padded to 4 bytes with header sizes that say so,
// JPEG at the chosen quality, TIFF as 24-bit RGB, checked by ImageMagick and the TIFF tools; names
// base + "%08d" + extension; stale frames of an earlier, longer sequence removed by exact name only; a
// cancelled run leaves exactly the committed frames.
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "KivIc/Conversion/FrameFiles.h"
#include "KivIc/Conversion/SequenceOutput.h"
#include "vomLib/Image/TiffFile.h"
#include "kivic_conversion/conversion_test_util.h"
#include "platform/win32/bitmap.h"
#include "platform/win32/write_fault.h"

namespace {

using convtest::FilesIn;

// True when the shell command's exit status is zero; when it is false, the tests skip or leave out
// their tool checks.
bool HaveTools() {
    int status = 0;
    avitest::Run("convert -version >/dev/null 2>&1 && identify -version >/dev/null 2>&1 && "
                 "tiffinfo >/dev/null 2>&1; convert -version >/dev/null 2>&1",
                 &status);
    return status == 0;
}

// ImageMagick's decode of an image file as top-down RGB bytes.
std::vector<uint8_t> MagickRgb(const std::string& file) {
    int status = 0;
    // The name goes in single quotes for the shell, and rgb:- writes raw 8-bit RGB to standard
    // output; a failed run gives an empty vector, so any comparison with expected pixels fails.
    const std::string out = avitest::Run("convert '" + file + "' -depth 8 rgb:- 2>/dev/null", &status);
    return status == 0 ? std::vector<uint8_t>(out.begin(), out.end()) : std::vector<uint8_t>{};
}

// The packed frame's pixels as top-down RGB bytes.
std::vector<uint8_t> TopDownRgb(const std::vector<BYTE>& frame, int width, int height) {
    // Offset 40 skips the info header at the front of the packed frame, whose pixel rows are
    // unpadded: the bitmap test reads them at 111 bytes per row for width 37.
    auto rows = avitest::FlipRows(frame.data() + 40, width, height);
    // Each pixel's first and third bytes swap, turning the frame's BGR order into RGB; the i + 2
    // bound never reads a partial triple.
    for (std::size_t i = 0; i + 2 < rows.size(); i += 3)
        std::swap(rows[i], rows[i + 2]);
    return rows;
}

class SequenceOutputTest : public ::testing::Test {
protected:
    std::string Folder() const { return dir.File(""); }
    avitest::TempDir dir;
};

// The number is zero-padded to eight digits and the extension keeps its case; FramePath joins
// folder, base, number and extension, and the extension argument decides the name, not the kind: a
// Bmp output here names .tif files.
TEST_F(SequenceOutputTest, FrameNamesAreBasePlusEightDigitsPlusTheExtension) {
    EXPECT_EQ(CSequenceOutput::FrameFileName("run", 0, ".bmp"), "run00000000.bmp");
    EXPECT_EQ(CSequenceOutput::FrameFileName("Clip", 12, ".BMP"), "Clip00000012.BMP");
    CSequenceOutput output(SequenceKind::Bmp, "/data/x/", "shot", ".tif", 0);
    EXPECT_EQ(output.FramePath(7), "/data/x/shot00000007.tif");
}

TEST_F(SequenceOutputTest, BitmapRowsArePaddedAndTheHeadersSaySo) {
    const int width = 37, height = 5; // 111 bytes of pixels, 112 per row in the file
    const auto frame = convtest::MakePackedFrame(3, width, height);
    const std::string path = dir.File("odd.bmp");
    std::string error;
    ASSERT_TRUE(WriteBmpFrame(path, frame.data(), frame.size(), &error)) << error;
    const auto file = avitest::ReadFile(path);
    // A 14-byte file header, a 40-byte info header and 5 padded rows: 14 + 40 + 560 = 614 bytes.
    ASSERT_EQ(file.size(), 14u + 40u + 112u * height);
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    std::memcpy(&fh, file.data(), sizeof fh);
    std::memcpy(&ih, file.data() + 14, sizeof ih);
    // Copies: the packed header's fields are not aligned for a reference.
    const WORD type = fh.bfType;
    const DWORD size = fh.bfSize, offset = fh.bfOffBits;
    EXPECT_EQ(type, 0x4D42);
    // bfSize counts the whole file, and bfOffBits is 14 + 40, so the pixels start right after the
    // two headers.
    EXPECT_EQ(size, file.size());
    EXPECT_EQ(offset, 54u);
    EXPECT_EQ(ih.biWidth, width);
    EXPECT_EQ(ih.biHeight, height);
    EXPECT_EQ(ih.biBitCount, 24);
    // biSizeImage counts the padded rows, 112 × 5 = 560, not the 555 bytes of pixels.
    EXPECT_EQ(ih.biSizeImage, 112u * height);
    for (int y = 0; y < height; ++y) {
        // Rows keep the packed frame's order; each file row is the frame row's 111 bytes followed
        // by one zero pad byte.
        EXPECT_EQ(std::memcmp(file.data() + 54 + 112 * y, frame.data() + 40 + 111 * y, 111), 0) << y;
        EXPECT_EQ(file[54 + 112 * y + 111], 0) << y;
    }
    if (HaveTools()) {
        // Only the first five characters, width and height, are compared; the channel text after
        // them is not.
        EXPECT_EQ(avitest::Run("identify -format '%w %h %[channels]' '" + path + "'").substr(0, 5), "37 5 ");
        // A byte-exact decode shows that readers skip the pad byte and that row and colour order
        // are right.
        EXPECT_EQ(MagickRgb(path), TopDownRgb(frame, width, height));
    }
}

TEST_F(SequenceOutputTest, JpegFilesTakeTheQualityOnTheOptionsScale) {
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick is not installed";
    const int width = 64, height = 48;
    const auto frame = convtest::MakePackedFrame(2, width, height, false);
    std::string error;
    // The options scale is hundredths of a JPEG quality, so by integer division 7500 must be
    // reported as 75 and 3000 as 30.
    for (DWORD quality : {7500u, 3000u}) {
        const std::string path = dir.File("q" + std::to_string(quality) + ".jpg");
        ASSERT_TRUE(WriteJpegFrame(path, frame.data(), frame.size(), quality, &error)) << error;
        EXPECT_EQ(avitest::Run("identify -format '%m %w %h %Q' '" + path + "'"),
                  "JPEG 64 48 " + std::to_string(quality / 100));
        // JPEG is lossy, so the pixels are only checked for closeness, and only at the higher
        // quality, where a PSNR of at least 30 dB is required.
        if (quality == 7500) {
            const auto rgb = MagickRgb(path);
            const auto expected = TopDownRgb(frame, width, height);
            ASSERT_EQ(rgb.size(), expected.size());
            EXPECT_GE(avitest::Psnr(rgb.data(), expected.data(), rgb.size()), 30.0);
        }
    }
}

TEST_F(SequenceOutputTest, TiffFilesAreTwentyFourBitRgbThatToolsReadExactly) {
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick or the TIFF tools are not installed";
    const int width = 37, height = 9;
    const auto frame = convtest::MakePackedFrame(4, width, height);
    const std::string path = dir.File("frame.tif");
    TiffFile tiff;
    std::string error;
    ASSERT_TRUE(WriteTiffFrame(path, frame.data(), frame.size(), tiff, &error)) << error;
    const std::string info = avitest::Run("tiffinfo '" + path + "' 2>&1");
    EXPECT_NE(info.find("Image Width: 37 Image Length: 9"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("RGB color"), std::string::npos) << info;
    const std::string dump = avitest::Run("tiffdump '" + path + "' 2>&1");
    // A single strip at byte 640; the worker test relies on this when it blanks the first 640
    // bytes as header.
    EXPECT_NE(dump.find("StripOffsets (273) LONG (4) 1<640>"), std::string::npos) << dump;
    // Unlike the JPEG, the TIFF must decode to exactly the frame's pixels.
    EXPECT_EQ(MagickRgb(path), TopDownRgb(frame, width, height));
}

TEST_F(SequenceOutputTest, AFrameThatDoesNotMatchItsHeaderIsRefused) {
    auto frame = convtest::MakePackedFrame(0, 16, 8);
    std::string error;
    // One byte short of what the frame's header describes, so the writer must refuse with a
    // message and create no file at all.
    EXPECT_FALSE(WriteBmpFrame(dir.File("short.bmp"), frame.data(), frame.size() - 1, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(FilesIn(Folder()).empty());
}

// Frames -4 to 7 are 12 frames, written as files numbered 0 to 11; every worker count must give
// files byte-identical to the single-worker run, which comes first in the list and fills first.
TEST_F(SequenceOutputTest, EveryKindWritesTheSameFilesForAnyNumberOfWorkers) {
    const SequenceKind kinds[] = {SequenceKind::Bmp, SequenceKind::Jpeg, SequenceKind::Tiff};
    const char* exts[] = {".bmp", ".jpg", ".tif"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(exts[k]);
        std::vector<std::vector<uint8_t>> first;
        for (int workers : {1, 2, CFramePool::DefaultWorkers()}) {
            SCOPED_TRACE(workers);
            convtest::ConverterScript script;
            script.width = 37;
            script.height = 11;
            script.jitter = true;
            CSequenceOutput output(kinds[k], Folder(), "seq", exts[k], 7500);
            ASSERT_EQ(convtest::RunPool(output, script, -4, 7, workers), CFramePool::State::Done);
            // Runs of one kind overwrite the same names, so the count stays 12 from one worker
            // count to the next.
            ASSERT_EQ(FilesIn(Folder()).size(), 12u);
            for (long i = 0; i < 12; ++i) {
                auto bytes = avitest::ReadFile(output.FramePath(i));
                if (kinds[k] == SequenceKind::Tiff)
                    std::fill(bytes.begin(), bytes.begin() + 640, 0); // the header holds the time of writing
                if (workers == 1)
                    first.push_back(bytes);
                else
                    EXPECT_TRUE(bytes == first[static_cast<std::size_t>(i)]) << i;
            }
        }
        // The files are removed before the next kind, so its count of 12 holds only its own files.
        for (const auto& name : FilesIn(Folder()))
            std::filesystem::remove(dir.File(name));
    }
}

// The run is cancelled partway through 500 frames; for either worker count the folder must hold
// exactly frames 0 to committed - 1, with no gap and no frame beyond them.
TEST_F(SequenceOutputTest, CancelLeavesExactlyTheCommittedFrames) {
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        convtest::ConverterScript script;
        script.width = 16;
        script.height = 8;
        script.jitter = true;
        CSequenceOutput output(SequenceKind::Bmp, Folder(), "cut", ".bmp", 0);
        long committed = 0;
        ASSERT_EQ(convtest::RunPool(output, script, 0, 499, workers, nullptr, &committed, 3),
                  CFramePool::State::Cancelled);
        ASSERT_GE(committed, 3);
        std::vector<std::string> expected;
        for (long i = 0; i < committed; ++i)
            expected.push_back(CSequenceOutput::FrameFileName("cut", i, ".bmp"));
        // FilesIn lists names in sorted order, and the eight-digit padding makes that order
        // numeric, so the expected list is built ascending.
        EXPECT_EQ(FilesIn(Folder()), expected);
        for (const auto& name : FilesIn(Folder()))
            std::filesystem::remove(dir.File(name));
    }
}

// A write fault is injected only for frame 6's file; with three workers the run must fail, name
// that file and the disk in its error, and leave frames 0 to 5 and nothing else.
TEST_F(SequenceOutputTest, AFullDiskFailsNamingTheFrameFileAndLeavesNoPartOfIt) {
    const SequenceKind kinds[] = {SequenceKind::Bmp, SequenceKind::Jpeg, SequenceKind::Tiff};
    const char* exts[] = {".bmp", ".jpg", ".tif"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(exts[k]);
        const std::string full = CSequenceOutput::FrameFileName("full", 6, exts[k]);
        kivic::win32::SetWriteFaultHook([&](const std::string& path, std::size_t) {
            // Matches paths that end in frame 6's name; checking the size first keeps compare from
            // starting before the path's first character.
            return path.size() >= full.size() &&
                   path.compare(path.size() - full.size(), full.size(), full) == 0;
        });
        convtest::ConverterScript script;
        script.width = 16;
        script.height = 8;
        CSequenceOutput output(kinds[k], Folder(), "full", exts[k], 7500);
        std::string error;
        long committed = 0;
        EXPECT_EQ(convtest::RunPool(output, script, 0, 40, 3, &error, &committed), CFramePool::State::Failed);
        // Cleared at once because the hook captures full by reference, which ends with this
        // iteration, and the next kind must write normally.
        kivic::win32::SetWriteFaultHook({});
        EXPECT_NE(error.find(full), std::string::npos) << error;
        EXPECT_NE(error.find("disk"), std::string::npos) << error;
        EXPECT_EQ(committed, 6);
        std::vector<std::string> expected;
        for (long i = 0; i < committed; ++i)
            expected.push_back(CSequenceOutput::FrameFileName("full", i, exts[k]));
        EXPECT_EQ(FilesIn(Folder()), expected);
        for (const auto& name : FilesIn(Folder()))
            std::filesystem::remove(dir.File(name));
    }
}

// The files a finished conversion of 5 frames removes: every other file that the sequence, opened from
// its frame files, would take in.
TEST_F(SequenceOutputTest, StaleFramesAreTheOtherFilesOfTheSequenceOpenedFromTheFrames) {
    // Five of these twelve are removed: run00000009.bmp and run00000005.bmp, numbered past the new
    // 5 frames; run0000000012.bmp, read as frame 12; and run+2.bmp and run.bmp, which the sequence
    // reads as frames though they are not its exact frame names. Names that differ in case,
    // prefix, suffix or digits stay, and so does run00000004.bmp, one of the new frames.
    const char* names[] = {"run00000009.bmp",  "run00000004.bmp",     "run0000000012.bmp", "run00000009.BMP",
                           "xrun00000009.bmp", "run00000009.bmp.bak", "run.txt",           "run0000001a.bmp",
                           "run00000005.bmp",  "run+2.bmp",           "run.bmp",           "runner5.bmp"};
    for (const char* name : names)
        avitest::WriteFile(dir.File(name), "x", 1);
    CSequenceOutput output(SequenceKind::Bmp, Folder(), "run", ".bmp", 0);
    EXPECT_EQ(output.RemoveStaleFrames(5), 5);
    EXPECT_EQ(FilesIn(Folder()), (std::vector<std::string>{"run.txt", "run00000004.bmp", "run00000009.BMP",
                                                           "run00000009.bmp.bak", "run0000001a.bmp",
                                                           "runner5.bmp", "xrun00000009.bmp"}));
}

} // namespace
