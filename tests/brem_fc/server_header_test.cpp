// Header values, sizes and frame selection through the server's properties.
#include "brem_fc_fixture.h"

#include <cstring>

#include "fc/BREM_FC/BREMF.h"
#include "fc/WqFc/BremIc.h"
#include "tools/cm8gen/cm8_pattern.h"

// Negative memory size and gain must come back negative, which checks sign extension. The camera
// type bytes 0x41..0x44 read back little-endian as 0x44434241.
TEST_F(BremFcTest, HeaderPropertiesWithSignExtensionAndByteOrder) {
    cm8::Recording rec;
    rec.width = 640;
    rec.height = 480;
    rec.dispWidth = 600;
    rec.dispHeight = 400;
    rec.frames = 3;
    rec.begin = -1;
    rec.rate = 250;
    rec.shutter = 4000;
    rec.memorySize = -5;
    rec.recGain = -3;
    rec.cameraType = {0x41, 0x42, 0x43, 0x44};
    rec.cameraVer = 130;
    rec.cameraSN = 123456;
    rec.cameraId = 7;
    rec.segment = 2;
    rec.zoom = 3;
    rec.videoType = 4;
    rec.scene = 9;
    rec.fileVer = 5;
    rec.triggerTime = "261208194500123";
    Open(Write(rec));

    // Picture size times 3 bytes plus the 40-byte BITMAPINFOHEADER: 600*400*3+40 = 720040.
    EXPECT_EQ(GetI4(BREMFC_BITMAPSIZE), 600 * 400 * 3 + 40);
    // Width in the high 16 bits, height in the low 16 bits.
    EXPECT_EQ(GetI4(BREMFC_FRAMEPIXELS), 640 * 65536 + 480);
    EXPECT_EQ(GetI4(BREMFC_DISPPIXELS), 600 * 65536 + 400);
    EXPECT_EQ(GetI4(BREMFC_FRAMELENGTH), 640 * 480);
    EXPECT_EQ(GetI4(BREMFC_MEMORYSIZE), -5);
    EXPECT_EQ(GetI2(BREMFC_RECGAIN), -3);
    EXPECT_EQ(GetI4(BREMFC_CAMERATYPE), 0x44434241);
    EXPECT_EQ(GetI4(BREMFC_CAMERAVER), 130);
    EXPECT_EQ(GetI4(BREMFC_CAMERASN), 123456);
    EXPECT_EQ(GetI2(BREMFC_CAMERAID), 7);
    EXPECT_EQ(GetI2(BREMFC_SEGMENTNO), 2);
    EXPECT_EQ(GetI2(BREMFC_ZOOM), 3);
    EXPECT_EQ(GetI2(BREMFC_VIDEOTYPE), 4);
    EXPECT_EQ(GetI2(BREMFC_SCENENO), 9);
    EXPECT_EQ(GetI4(BREMFC_FILEVER), 5);
    EXPECT_EQ(GetI4(BREMFC_FRAMERATE), 250);
    EXPECT_EQ(GetI4(BREMFC_NUMFRAMES), 3);
    EXPECT_EQ(GetI4(BREMFC_RECORDEDBEGIN), -1);
    // Last frame = begin + frames - 1 = -1 + 3 - 1 = 1.
    EXPECT_EQ(GetI4(BREMFC_RECORDEDEND), 1);
    EXPECT_EQ(GetI4(BREMFC_IMAGELENGTH), 3 * 640 * 480);
    // Frame data starts after 512 bytes, then 3 frames of 640*480 bytes.
    EXPECT_EQ(GetI4(BREMFC_FILELENGTH), 512 + 3 * 640 * 480);
    EXPECT_EQ(GetI4(BREMFC_SHUTTERSPEED), 0); // 4000 at 250 frames per second
    CString trigger;
    m_server.GetProperty(BREMFC_TRIGGERTIME, VT_BSTR, &trigger);
    EXPECT_STREQ(static_cast<LPCTSTR>(trigger), "2026.12.08 19:45:00.123");
    // Header values are read only.
    EXPECT_NE(Failure([&] { PutI4(BREMFC_FRAMERATE, 1); }), "(no failure)");
}

TEST_F(BremFcTest, BitmapSizeOfFullFrameAndShutterSpeed) {
    cm8::Recording rec;
    rec.frames = 1;
    rec.rate = 100;
    rec.shutter = 4000;
    Open(Write(rec));
    // 737320 - 40 = 737280 bytes of pixels, 3 bytes each.
    EXPECT_EQ(GetI4(BREMFC_BITMAPSIZE), 737320);
    EXPECT_EQ(GetI4(BREMFC_SHUTTERSPEED), 4000);
}

TEST_F(BremFcTest, CurrentFrameClampsAndConvertsThatFrameLikeThePipeline) {
    cm8::Recording rec;
    rec.width = 64;
    rec.height = 48;
    rec.begin = -100;
    rec.frames = 300;
    const std::string path = Write(rec);
    Open(path);
    // Starts at frame 0 though the range begins at -100.
    EXPECT_EQ(GetI4(BREMFC_CURRENTFRAME), 0);
    PutI4(BREMFC_CURRENTFRAME, 500);
    // 500 clamps to the last frame: -100 + 300 - 1 = 199.
    EXPECT_EQ(GetI4(BREMFC_CURRENTFRAME), 199);
    const std::vector<BYTE> served = Convert();

    // Reference picture: the same file read and converted directly with BREMF and BremIc.
    BREMF reader(path.c_str(), 1);
    BremIc pipeline(&reader);
    reader.ReadFrame(199);
    pipeline.Unpack();
    std::vector<BYTE> expected(pipeline.BitmapSize());
    pipeline.ConvertBitmap(expected.data());
    EXPECT_EQ(served, expected);
    BITMAPINFOHEADER header;
    std::memcpy(&header, served.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 64);
    EXPECT_EQ(header.biHeight, 48);
    EXPECT_EQ(header.biBitCount, 24);
    // A size of 0 is allowed for uncompressed bitmaps.
    EXPECT_EQ(header.biSizeImage, 0u);

    PutI4(BREMFC_CURRENTFRAME, -200);
    // -200 clamps to the first frame, -100, whose picture differs from frame 199's.
    EXPECT_EQ(GetI4(BREMFC_CURRENTFRAME), -100);
    EXPECT_NE(Convert(), served);
}

// A picture smaller than the frames is their top left: the served picture of a 37 x 27 picture in
// frames of 64 x 48 is the picture of a recording whose frames hold only those samples.
TEST_F(BremFcTest, APictureSmallerThanTheFramesIsTheirTopLeft) {
    cm8::Recording rec;
    rec.width = 64;
    rec.height = 48;
    rec.dispWidth = 37;
    rec.dispHeight = 27;
    rec.frames = 2;
    const std::string path = Write(rec);
    Open(path);
    PutI4(BREMFC_CURRENTFRAME, 1);
    const std::vector<BYTE> served = Convert();

    BREMF reader(path.c_str(), 1);
    // Reference: deinterleave the full frame, cut its top left 37 x 27, interleave that again and
    // convert it as a recording of that size.
    std::vector<BYTE> frame(64 * 48), picture(37 * 27), raw(37 * 27);
    cm8::Deinterleave(reader.ReadFrame(1), frame.data(), 64, 48);
    for (int y = 0; y < 27; ++y)
        std::copy_n(frame.begin() + y * 64, 37, picture.begin() + y * 37);
    cm8::Interleave(picture.data(), raw.data(), 37, 27);
    BremIc pipeline(BremIcRecording::From(reader));
    std::vector<BYTE> expected(pipeline.BitmapSize());
    pipeline.FillBitmapHeader(expected.data());
    pipeline.Convert(raw.data(), expected.data() + sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(served, expected);
}
