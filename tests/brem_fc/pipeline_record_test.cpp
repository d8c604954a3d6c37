// The pipeline's settings record as the server hands it out, and pictures the program converts from
// it with a reader and a pipeline of its own: byte for byte the server's, whatever was tuned.
#include "brem_fc_fixture.h"

#include <functional>

#include "fc/WqFc/FrameConverter.h"
#include "fc/WqFc/PipelineSettings.h"

namespace {

// The fixture writes and opens a recording with frames of 56 x 39 and a picture of 50 x 36. It
// holds 7 frames numbered from -3.
class BremFcRecordTest : public BremFcTest {
protected:
    void SetUp() override {
        BremFcTest::SetUp();
        cm8::Recording rec;
        rec.width = 56; // frames larger than the picture, which is their top left
        rec.height = 39;
        rec.dispWidth = 50; // rows of 150 bytes: not a multiple of 4
        rec.dispHeight = 36;
        rec.frames = 7;
        // Seven frames from -3 run from -3 to 3, so the frame loops cross zero.
        rec.begin = -3;
        m_path = Write(rec);
        Open(m_path);
    }

    // As the program's wrapper asks: the size first, then the bytes.
    std::vector<BYTE> Record() {
        // First call: a null buffer of size 0 returns the size the record needs.
        static const BYTE params[] = VTS_BUFFER;
        LONG size = 0;
        m_server.InvokeHelper(BREMFC_CLONEPIPELINE, DISPATCH_METHOD, VT_I4, &size, params,
                              static_cast<void*>(nullptr), size_t{0});
        std::vector<BYTE> record(static_cast<std::size_t>(size));
        LONG written = 0;
        // Second call: a buffer of exactly that size returns the count of bytes written.
        m_server.InvokeHelper(BREMFC_CLONEPIPELINE, DISPATCH_METHOD, VT_I4, &written, params,
                              static_cast<void*>(record.data()), record.size());
        EXPECT_EQ(written, size);
        return record;
    }

    std::vector<BYTE> ProgramFrame(const std::vector<BYTE>& record, long frame) {
        FrameConverter converter;
        std::string error;
        // The converter reads the file itself with only the record, apart from the server.
        EXPECT_TRUE(converter.Open(m_path, record.data(), record.size(), &error)) << error;
        std::vector<BYTE> bitmap(converter.BitmapSize());
        EXPECT_TRUE(converter.Convert(frame, bitmap.data(), bitmap.size(), &error)) << error;
        return bitmap;
    }

    std::vector<BYTE> ServerFrame(long frame) {
        // Selects the frame on the server, then converts the server's current frame.
        PutI4(BREMFC_CURRENTFRAME, frame);
        return Convert();
    }

    void SetBayerFilter(int colour, int phase, int pos, int weight) {
        static const BYTE params[] = VTS_I4 VTS_I4 VTS_I4 VTS_I4;
        m_server.InvokeHelper(BREMFC_SETBAYERFILTER, DISPATCH_METHOD, VT_EMPTY, nullptr, params, colour,
                              phase, pos, weight);
    }
    void SetSamplePoint(SHORT x, SHORT y) {
        static const BYTE params[] = VTS_I2 VTS_I2;
        m_server.InvokeHelper(BREMFC_SETAWBSAMPLEPOS, DISPATCH_METHOD, VT_EMPTY, nullptr, params, x, y);
    }
    void PutRefI2(DISPID id, SHORT value) {
        static const BYTE params[] = VTS_I2;
        // The white balance gains are put by reference, not with a plain property put.
        m_server.InvokeHelper(id, DISPATCH_PROPERTYPUTREF, VT_EMPTY, nullptr, params, value);
    }

    std::string m_path;
};

} // namespace

TEST_F(BremFcRecordTest, ProgramPicturesEqualTheServersAfterTuning) {
    // The untuned record is kept to prove below that the tuning reaches the picture.
    const std::vector<BYTE> untuned = Record();
    PutI2(BREMFC_GAIN, 6);
    PutI2(BREMFC_GAMMA, 4);
    PutI2(BREMFC_ENHANCE, 4);
    PutI2(BREMFC_WHITEBALANCE, 0);
    PutI4(BREMFC_CURRENTFRAME, 1);
    SetSamplePoint(21, 14);
    PutI2(BREMFC_CHROMA, 140);
    PutI2(BREMFC_BRIGHTNESS, -10);
    PutI2(BREMFC_CONTRAST, 120);
    SetBayerFilter(0, 1, 3, 6);
    const std::vector<BYTE> record = Record();
    // The records must differ, or the equality checks below would prove nothing about the tuning.
    ASSERT_NE(record, untuned);

    // One converter walks the frames in order, as a conversion worker does.
    FrameConverter converter;
    std::string error;
    ASSERT_TRUE(converter.Open(m_path, record.data(), record.size(), &error)) << error;
    // The program's bitmap size must match the server's BitmapSize property.
    ASSERT_EQ(converter.BitmapSize(), static_cast<std::size_t>(GetI4(BREMFC_BITMAPSIZE)));
    // RecordedBegin to RecordedEnd inclusive, here -3 to 3.
    for (long frame = GetI4(BREMFC_RECORDEDBEGIN); frame <= GetI4(BREMFC_RECORDEDEND); ++frame) {
        SCOPED_TRACE(frame);
        std::vector<BYTE> mine(converter.BitmapSize());
        ASSERT_TRUE(converter.Convert(frame, mine.data(), mine.size(), &error)) << error;
        const std::vector<BYTE> served = ServerFrame(frame);
        EXPECT_EQ(mine, served);
        // Differs from the served picture, so the tuned settings truly came through the record.
        EXPECT_NE(ProgramFrame(untuned, frame), served); // the tuning shows
    }
}

TEST_F(BremFcRecordTest, EachChangeThroughTheServerReachesTheProgramsPicture) {
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"Gain 12", [&] { PutI2(BREMFC_GAIN, 12); }},
        {"Gamma 2", [&] { PutI2(BREMFC_GAMMA, 2); }},
        {"Enhance 6", [&] { PutI2(BREMFC_ENHANCE, 6); }},
        {"WhiteBalance 3", [&] { PutI2(BREMFC_WHITEBALANCE, 3); }},
        {"WBGainR", [&] { PutRefI2(BREMFC_WBGAINR, 180); }},
        {"WBGainB", [&] { PutRefI2(BREMFC_WBGAINB, 90); }},
        {"manual white balance", [&] { PutI2(BREMFC_WHITEBALANCE, 0); }},
        {"sample point", [&] { SetSamplePoint(30, 20); }},
        {"Chroma 60", [&] { PutI2(BREMFC_CHROMA, 60); }},
        {"Brightness 15", [&] { PutI2(BREMFC_BRIGHTNESS, 15); }},
        {"Contrast 90", [&] { PutI2(BREMFC_CONTRAST, 90); }},
        {"EnableLPF", [&] { PutI4(BREMFC_ENABLELPF, 1); }},
        {"Bayer filter", [&] { SetBayerFilter(2, 3, 4, 5); }},
        {"BayerPos 3", [&] { PutI2(BREMFC_BAYERPOS, 3); }},
    };
    // Frame 2 stays fixed, so each step differs only by its change.
    PutI4(BREMFC_CURRENTFRAME, 2);
    std::vector<BYTE> previous = Record();
    std::vector<BYTE> previousPicture = Convert();
    // Changes pile up in list order. Each one must alter both the record and the picture left by
    // the earlier ones, so reordering the list can change the outcome.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        const std::vector<BYTE> record = Record();
        EXPECT_NE(record, previous);
        const std::vector<BYTE> served = Convert();
        EXPECT_NE(served, previousPicture);
        // The program's picture from the new record matches the server's byte for byte.
        EXPECT_EQ(ProgramFrame(record, 2), served);
        previous = record;
        previousPicture = served;
    }
}

TEST_F(BremFcRecordTest, SizeQueryShortBufferAndClosedServer) {
    const std::vector<BYTE> record = Record();
    PipelineSettings settings;
    std::string error;
    ASSERT_TRUE(ReadPipelineSettings(record.data(), record.size(), &settings, &error)) << error;
    // The record carries the picture size (50 x 36), not the frame size (56 x 39).
    EXPECT_EQ(settings.width, 50);
    EXPECT_EQ(settings.height, 36);

    static const BYTE params[] = VTS_BUFFER;
    // One byte short of the record must fail with a message naming both sizes.
    std::vector<BYTE> small(record.size() - 1);
    LONG size = 0;
    EXPECT_EQ(Failure([&] {
                  m_server.InvokeHelper(BREMFC_CLONEPIPELINE, DISPATCH_METHOD, VT_I4, &size, params,
                                        static_cast<void*>(small.data()), small.size());
              }),
              "ClonePipeline: the buffer holds " + std::to_string(small.size()) +
                  " bytes, the settings record needs " + std::to_string(record.size()));

    static const BYTE none[] = VTS_NONE;
    // After Close even the size query fails, so Record() reports "not initialized".
    m_server.InvokeHelper(BREMFC_CLOSE, DISPATCH_METHOD, VT_EMPTY, nullptr, none);
    EXPECT_EQ(Failure([&] { Record(); }), "not initialized");
}
