/*
 * Runs one recording's colour pipeline. Init or Apply sizes the zeroed work planes and sets the
 * gains, curves, kernels and enhance level. Unpack turns a raw frame into the padded raw plane and
 * demosaics it, optionally through the low-pass filter. Convert reads only those demosaiced
 * planes, so a frame must be unpacked first; it runs curves and the YC matrix per row, enhance on
 * the luminance, and YUV to BGR into bottom-up rows. Setters of gamma, gain or white-balance gains
 * rebuild the curves, and demosaic setters rerun the demosaic on the held frame; failures throw
 * vomException with codes 1 to 6.
 */
#include "fc/WqFc/BremIc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "fc/BREM_FC/BREMF.h"
#include "fc/WqFc/LowPass.h"
#include "fc/WqFc/YuvToBgr.h"
#include "platform/win32/bitmap.h"
#include "vomLib/avilib/MovieBitmapInfo.h"
#include "platform/win32/system.h"
#include "vomLib/Utility/vomException.h"

namespace {

// Every failure leaves through here, carrying the caller's line and code with a sub-code of 0, so
// the error names the check that failed.
[[noreturn]] void Fail(int line, int code, const std::string& message) {
    throw vomException(__FILE__, line, code, 0, message);
}

// Maps the gamma setting to a curve mode: 2 gives mode 2, 4 gives mode 3, and anything else, 0
// included, gives mode 1, which RebuildCurves builds as a straight curve.
int GammaToMode(int gamma) {
    return gamma == 2 ? 2 : gamma == 4 ? 3 : 1;
}

// Enhance settings 2, 4 and 6 select levels 1 to 3; every other value, odd ones included, falls
// back to level 0.
int EnhanceToLevel(int enhance) {
    switch (enhance) {
    case 2:
        return 1;
    case 4:
        return 2;
    case 6:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// Copies only the header fields the pipeline uses. The frame size is not copied; Init(BREMF*)
// checks it separately.
BremIcRecording BremIcRecording::From(const BREMF& reader) {
    BremIcRecording rec;
    rec.width = reader.GetDispWidth();
    rec.height = reader.GetDispHeight();
    rec.cameraVer = reader.GetCameraVer();
    rec.recWhiteBalance = reader.GetRecWhiteBalance();
    rec.recGamma = reader.GetRecGamma();
    rec.recEnhance = reader.GetRecEnhance();
    rec.recChroma = reader.GetRecChroma();
    return rec;
}

BremIc::BremIc(BREMF* reader) {
    Init(reader);
}

BremIc::BremIc(const BremIcRecording& recording, const std::string& parameterFile) {
    Init(recording, parameterFile);
}

BremIc::BremIc(const PipelineSettings& settings) {
    Apply(settings);
}

void BremIc::Init(BREMF* reader) {
    if (reader == nullptr || !reader->IsValid())
        Fail(__LINE__, 1, "WqFC: no recording to convert");
    const BremIcRecording rec = BremIcRecording::From(*reader);
    if (reader->GetFrameWidth() < rec.width || reader->GetFrameHeight() < rec.height)
        Fail(__LINE__, 2, "WqFC: the recording's frames are smaller than its picture");
    // This Init clears m_reader.reader, so the reader can only be attached after it returns.
    Init(rec, DspParams::DefaultPath());
    m_reader.reader = reader;
}

void BremIc::Init(const BremIcRecording& recording, const std::string& parameterFile) {
    const DWORD start = GetTickCount();
    m_reader.reader = nullptr;
    // The product is formed in 64 bits so that a huge width times height cannot wrap past the
    // limit. For example, 8192 x 8192 is exactly kMaxPixels (2^26) and passes, but 8193 x 8192 is
    // refused.
    if (recording.width <= 0 || recording.height <= 0 ||
        static_cast<std::int64_t>(recording.width) * recording.height > kMaxPixels)
        Fail(__LINE__, 2,
             "WqFC: unusable picture size " + std::to_string(recording.width) + " x " +
                 std::to_string(recording.height));
    m_width = recording.width;
    m_height = recording.height;
    // Allocate comes before any setting is read, so a failed allocation throws before the curves
    // or kernels are touched.
    Allocate();

    OutputDebugStringA(("wqFC parameter file:" + parameterFile + "\n").c_str());
    m_params = DspParams{};
    m_params.Read(parameterFile);

    m_window.Reset();
    m_useAwbGains = false;
    m_autoWhiteBalance = false;
    m_gain = 0;
    m_dbValue = m_params.DbGain0;
    m_dbDivisor = m_params.DbGainD;
    m_offset = {m_params.OffsetR, m_params.OffsetG, m_params.OffsetB};
    m_wbGain = {128, 128, 128};

    // Recorded gamma codes 2 and 3 become settings 2 and 4. Any other code becomes 0, the straight
    // curve.
    m_gamma = recording.recGamma == 2 ? 2 : recording.recGamma == 3 ? 4 : 0;
    ResetCurves();

    // Recorded enhance codes 2, 3 and 4 become settings 2, 4 and 6, which are levels 1, 2 and 3.
    switch (recording.recEnhance) {
    case 2:
        SetEnhance(2);
        break;
    case 3:
        SetEnhance(4);
        break;
    case 4:
        SetEnhance(6);
        break;
    default:
        SetEnhance(0);
        break;
    }

    switch (recording.recChroma) {
    case 2:
        m_chroma = 25;
        break;
    case 3:
        m_chroma = 50;
        break;
    case 4:
        m_chroma = 75;
        break;
    case 5:
        m_chroma = 100;
        break;
    default:
        m_chroma = 0;
        break;
    }
    m_brightness = 0;
    m_contrast = 100;
    m_enableLpf = false;

    // Recorded modes 1 to 3 pick the fixed gains, and 4 switches to manual mode 0. Any other code
    // sets mode 0 without calling SetWhiteBalance, so the gains stay at the neutral 128 set above.
    switch (recording.recWhiteBalance) {
    case 1:
    case 2:
    case 3:
        SetWhiteBalance(recording.recWhiteBalance);
        break;
    case 4:
        SetWhiteBalance(0);
        break;
    default:
        m_whiteBalance = 0;
        break;
    }

    m_bayer = BayerFc{};
    m_bayer.SetSize(m_width, m_height);
    // Older cameras start their rows with a green sample.
    m_bayer.SetFilterPos(recording.cameraVer < 120 ? 1 : 0, 0);

    // The AWB starts from the gains the white-balance choice just left, and it measures the whole
    // picture.
    m_awb = Awb{};
    m_awb.gainR = m_wbGain[0];
    m_awb.gainG = m_wbGain[1];
    m_awb.gainB = m_wbGain[2];
    m_awb.SetWindow(0, m_width - 1, 0, m_height - 1);
    m_haveFrame = false;

    char line[64];
    std::snprintf(line, sizeof line, "  WqFC init() expire time = %d\n",
                  static_cast<int>(GetTickCount() - start));
    OutputDebugStringA(line);
}

// A plain-data snapshot; Apply on it rebuilds the curves from these inputs, so the curve tables
// themselves are not carried.
PipelineSettings BremIc::Settings() const {
    PipelineSettings s;
    s.width = m_width;
    s.height = m_height;
    s.gain = m_gain;
    s.enhance = m_enhance;
    s.gamma = m_gamma;
    s.whiteBalance = m_whiteBalance;
    s.chroma = m_chroma;
    s.colourLevel = m_colourLevel;
    s.brightness = m_brightness;
    s.contrast = m_contrast;
    s.enableLpf = m_enableLpf;
    s.autoWhiteBalance = m_autoWhiteBalance;
    s.useAwbGains = m_useAwbGains;
    s.dbValue = m_dbValue;
    s.dbDivisor = m_dbDivisor;
    s.wbGain = m_wbGain;
    s.offset = m_offset;
    s.params = m_params;
    s.filterPosX = m_bayer.FilterPosX();
    s.filterPosY = m_bayer.FilterPosY();
    s.kernels = m_bayer.AllFilters();
    s.matrix = m_matrix.coef;
    s.window = m_window;
    s.awb = m_awb;
    return s;
}

void BremIc::Apply(const PipelineSettings& s) {
    std::string error;
    // The check runs before any member is written, so rejected settings leave this pipeline
    // unchanged.
    if (!CheckPipelineSettings(s, &error))
        Fail(__LINE__, 6, "WqFC: " + error);
    m_reader.reader = nullptr;
    m_width = s.width;
    m_height = s.height;
    // If allocation fails here, the size is zeroed and this throws, after the reader has already
    // been dropped.
    Allocate();
    m_haveFrame = false;

    m_params = s.params;
    m_gain = static_cast<std::int16_t>(s.gain);
    m_gamma = static_cast<std::int16_t>(s.gamma);
    m_whiteBalance = s.whiteBalance;
    m_chroma = static_cast<std::int16_t>(s.chroma);
    m_colourLevel = static_cast<std::int16_t>(s.colourLevel);
    m_brightness = static_cast<std::int16_t>(s.brightness);
    m_contrast = static_cast<std::int16_t>(s.contrast);
    m_enableLpf = s.enableLpf;
    m_autoWhiteBalance = s.autoWhiteBalance;
    m_useAwbGains = s.useAwbGains;
    m_dbValue = s.dbValue;
    m_dbDivisor = s.dbDivisor;
    m_wbGain = s.wbGain;
    m_offset = s.offset;
    // The enhance state is reset before SetEnhance, so nothing from the previous level carries
    // over.
    m_enhanceCorrect = EnhanceCorrect{};
    SetEnhance(s.enhance);

    m_bayer = BayerFc{};
    m_bayer.SetSize(m_width, m_height);
    m_bayer.SetFilterPos(s.filterPosX, s.filterPosY);
    m_bayer.SetAllFilters(s.kernels);
    m_matrix.coef = s.matrix;
    m_window = s.window;
    m_awb = s.awb;
    m_awb.Begin();
    // Curves are rebuilt last, once every gain, offset and dB value above is in place.
    ResetCurves();
}

void BremIc::ResetCurves() {
    for (GammaCorrect& curve : m_curves) {
        curve = GammaCorrect{};
        // Restores each curve's upper end before RebuildCurves builds its shape.
        curve.SetUpper(1023, 1023, 1.0);
    }
    RebuildCurves();
}

void BremIc::Allocate() {
    const std::size_t w = static_cast<std::size_t>(m_width);
    const std::size_t h = static_cast<std::size_t>(m_height);
    try {
        // Every plane starts zeroed, so no stage ever reads a value that was not written.
        m_raw.assign((h + 2) * w + 2 * kGuard, 0);
        m_demosaic.assign(3 * w * h, 0);
        m_lowPass.assign(3 * w * h, 0);
        // Luminance holds the picture with two zero rows above and below, which the enhance reads
        // as neighbours at the top and bottom edges.
        m_luma.assign((h + 4) * w, 0);
        m_chromaU.assign(3 * w, 0);
        m_chromaV.assign(3 * w, 0);
        m_curveRows.assign(3 * w, 0);
    } catch (const std::bad_alloc&) {
        // With the size zeroed, the planes cannot be read at the old size after the throw.
        m_width = m_height = 0;
        Fail(__LINE__, 3,
             "WqFC: out of memory for the work planes of " + std::to_string(w) + " x " + std::to_string(h));
    }
}

void BremIc::Unpack() {
    if (m_reader.reader == nullptr)
        Fail(__LINE__, 4, "WqFC: no reader attached; hand the raw frame over");
    const BREMF& reader = *m_reader.reader;
    Unpack(reader.FrameBuffer(), {reader.GetFrameWidth(), reader.GetFrameHeight()});
}

void BremIc::Unpack(const BYTE* raw, BayerFc::FrameSize frame) {
    if (raw == nullptr)
        Fail(__LINE__, 5, "WqFC: no raw frame");
    if (frame.width < m_width || frame.height < m_height)
        Fail(__LINE__, 2,
             "WqFC: a raw frame of " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                 " holds no picture of " + std::to_string(m_width) + " x " + std::to_string(m_height));
    // The processor is asked once per frame, before the unpack and demosaic.
    const WqFcPath path = WqFcActivePath();
    // Only the top left Width() x Height() of a larger frame is taken; the checks above ensure the
    // frame is at least that large.
    m_bayer.Unpack(raw, frame, m_raw.data() + kGuard, path);
    m_haveFrame = true;
    Demosaic(path);
}

void BremIc::Demosaic(WqFcPath path) {
    std::int16_t* r = m_demosaic.data();
    m_bayer.Demosaic(m_raw.data() + kGuard, r, r + PlaneSize(), r + 2 * PlaneSize(), path);
    // The filtered planes are only refreshed while the filter is on. That is why turning it on
    // must demosaic again.
    if (m_enableLpf) {
        for (int c = 0; c < 3; ++c)
            LowPass::FilterPlane(r + c * PlaneSize(), m_width, m_height, m_bayer.NonNegative(),
                                 m_lowPass.data() + c * PlaneSize(), path);
    }
}

void BremIc::Convert(const BYTE* raw, BYTE* pixels) {
    Unpack(raw);
    Convert(pixels);
}

void BremIc::ConvertBitmap(BYTE* block) {
    FillBitmapHeader(block);
    Convert(block + sizeof(BITMAPINFOHEADER));
}

void BremIc::FillBitmapHeader(BYTE* block) const {
    // The server's frames leave the image size 0; readers take width x 3 x height then.
    const CMovieBitmapInfo header(m_width, m_height, 0, 1, 24, BI_RGB, 0, 0, 0, 0);
    // The bitmap header part is copied out of CMovieBitmapInfo, so exactly 40 bytes are written
    // before the pixels.
    std::memcpy(block, static_cast<const BITMAPINFOHEADER*>(&header), sizeof(BITMAPINFOHEADER));
}

void BremIc::Convert(BYTE* pixels) {
    if (pixels == nullptr)
        Fail(__LINE__, 5, "WqFC: no destination");
    const int w = m_width, h = m_height;
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(w) * 3;
    const std::int16_t* planeR = PlaneR();
    const std::int16_t* planeG = PlaneG();
    const std::int16_t* planeB = PlaneB();
    std::int16_t* r1 = m_curveRows.data();
    std::int16_t* g1 = r1 + w;
    std::int16_t* b1 = g1 + w;
    // Points past the two leading zero rows, so lumaRow indexes picture rows and rows -2 and h+1
    // land in padding.
    std::int32_t* luma = m_luma.data() + 2 * static_cast<std::ptrdiff_t>(w);
    YuvToBgr::Params params = YuvToBgr::MakeParams(m_contrast, m_brightness, m_chroma, m_params);
    params.chromaBound = m_matrix.ChromaBound();
    // The level-0 enhance only clears the last bit, so the matrix bound holds for the luminance too.
    params.lumaBound = m_enhanceCorrect.Level() == 0 ? m_matrix.LumaBound() : -1;
    const WqFcPath path = WqFcActivePath();

    // With neighbours in the enhance, rows run two behind the matrix so that enhance finds the two
    // unfiltered rows below it, and the luminance plane holds the whole picture. Without them each row
    // goes straight through the plane's first row. The colour differences of the rows in flight live
    // in a ring.
    const bool rowByRow = m_enhanceCorrect.CentreOnly();
    const int lag = rowByRow ? 0 : 2;
    // Three slots are enough: with a lag of 2, only rows done through done + 2 are in flight. Row
    // r and row r - 2 always fall in different slots, since they differ by 2 mod 3.
    auto ring = [w](int row) { return static_cast<std::ptrdiff_t>(row % 3) * w; };
    auto lumaRow = [&](int row) { return rowByRow ? 0 : row; };
    // The last two passes, when lag is 2, only drain: no new row is made, and rows h-2 and h-1 are
    // enhanced and written.
    for (int row = 0; row < h + lag; ++row) {
        if (row < h) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(row) * w;
            std::int16_t* u = m_chromaU.data() + ring(row);
            std::int16_t* v = m_chromaV.data() + ring(row);
            std::int32_t* y = luma + static_cast<std::ptrdiff_t>(lumaRow(row)) * w;
            // The plain path uses the curves' own tables and a row buffer. The vector paths apply
            // the widened tables and the matrix in one pass.
            if (path == WqFcPath::Plain) {
                YcMatrix::CurveRow(planeR + at, planeG + at, planeB + at, w, m_curves[0], m_curves[1],
                                   m_curves[2], r1, g1, b1);
                m_matrix.MatrixRow(r1, g1, b1, w, y, u, v, path);
            } else {
                m_matrix.CurveMatrixRow(planeR + at, planeG + at, planeB + at, w, m_curveTables.data(), y, u,
                                        v, path);
            }
        }
        const int done = row - lag;
        if (done >= 0) {
            m_enhanceCorrect.FilterRow(luma, w, lumaRow(done), path);
            // Output row done goes to buffer row h-1-done, so picture row 0 is stored last,
            // bottom-up. For h = 480, row 0 lands at byte offset 479 x stride.
            YuvToBgr::Row(luma + static_cast<std::ptrdiff_t>(lumaRow(done)) * w,
                          m_chromaU.data() + ring(done), m_chromaV.data() + ring(done), w, params,
                          pixels + (h - 1 - done) * stride, path);
        }
    }
    if (m_autoWhiteBalance)
        MeasureAutoWhiteBalance();
}

void BremIc::MeasureAutoWhiteBalance() {
    const DWORD start = GetTickCount();
    const std::ptrdiff_t n = PlaneSize();
    std::vector<std::int16_t> balanced(static_cast<std::size_t>(3 * n));
    const std::int32_t setup[3] = {m_params.SetupR, m_params.SetupG, m_params.SetupB};
    for (int c = 0; c < 3; ++c) {
        // Measures whichever planes Convert read, the filtered ones when the low-pass filter is
        // on.
        const std::int16_t* in = ReadPlanes() + c * n;
        for (std::ptrdiff_t i = 0; i < n; ++i)
            balanced[static_cast<std::size_t>(c * n + i)] =
                Clamp16(static_cast<int>(((std::int64_t{in[i]} + setup[c]) * m_wbGain[c]) >> 7));
    }
    m_awb.Measure(balanced.data(), balanced.data() + n, balanced.data() + 2 * n, m_width, m_height);
    m_awb.Finish(m_width, m_height);
    char line[64];
    std::snprintf(line, sizeof line, "AUTO WB Calculate time = %d.\n",
                  static_cast<int>(GetTickCount() - start));
    OutputDebugStringA(line);
}

void BremIc::SetGain(int gain) {
    m_gain = Clamp16(gain);
    // Only the four known settings bring a dB value and the file's offsets; any other setting is
    // stored but leaves the picture as it was.
    if (const std::optional<std::int32_t> dbValue = m_params.DbValueFor(m_gain)) {
        m_dbValue = *dbValue;
        m_offset = {m_params.OffsetR, m_params.OffsetG, m_params.OffsetB};
    }
    // The divisor is reloaded from the parameters on every call, whether or not the gain was
    // recognised.
    m_dbDivisor = m_params.DbGainD;
    RebuildCurves();
}

void BremIc::SetEnhance(int enhance) {
    m_enhance = Clamp16(enhance);
    // The level is mapped from the unclamped argument, while the stored setting is clamped to 16
    // bits.
    m_enhanceCorrect.SetLevel(EnhanceToLevel(enhance));
}

void BremIc::SetGamma(int gamma) {
    m_gamma = Clamp16(gamma);
    RebuildCurves();
}

void BremIc::SetEnableLPF(bool enable) {
    // Returning early skips a needless demosaic when nothing changes.
    if (enable == m_enableLpf)
        return;
    m_enableLpf = enable;
    // Without a frame there is nothing to demosaic; the next Unpack fills the planes under the new
    // choice.
    if (m_haveFrame)
        Demosaic();
}

void BremIc::SetWhiteBalance(int mode) {
    m_whiteBalance = mode;
    switch (mode) {
    case 1:
        m_wbGain = {136, 128, 173};
        break;
    case 2:
        m_wbGain = {165, 128, 140};
        break;
    case 3:
        m_wbGain = {193, 128, 122};
        break;
    case 4:
        m_wbGain = {128, 128, 128};
        break;
    case 0:
        // Manual mode prefers clamped AWB gains, then the sample window's gains if the window lies
        // inside the picture. Failing both, it uses mode 2's gains.
        if (m_useAwbGains)
            m_wbGain = {ClampGain(m_awb.gainR), ClampGain(m_awb.gainG), ClampGain(m_awb.gainB)};
        else if (m_window.Inside(m_width, m_height))
            m_wbGain = {m_window.gainR, m_window.gainG, m_window.gainB};
        else
            m_wbGain = {165, 128, 140};
        break;
    default:
        break; // unknown modes keep the gains
    }
    // The curves are rebuilt even for unknown modes, which keep the old gains but store the new
    // mode number.
    RebuildCurves();
}

void BremIc::SetWBGainR(int gain) {
    // Gains are in 1/128, so 128 is unity and the 4095 ceiling is about 32x.
    m_wbGain[0] = ClampGain(gain);
    RebuildCurves();
}

void BremIc::SetWBGainG(int gain) {
    m_wbGain[1] = ClampGain(gain);
    RebuildCurves();
}

void BremIc::SetWBGainB(int gain) {
    m_wbGain[2] = ClampGain(gain);
    RebuildCurves();
}

void BremIc::SetAwbSamplePos(int x, int y) {
    m_window.x = x;
    m_window.y = y;
    m_useAwbGains = false;
    // The measurement uses the planes currently read, so it samples the last demosaiced frame, or
    // the zeroed planes if none has been unpacked.
    m_window.Measure(PlaneR(), PlaneG(), PlaneB(), m_width, m_height, m_params.SetupG, m_wbGain[1]);
    // The measured gains replace the current ones only in manual mode; in other modes they wait in
    // the window for SetWhiteBalance(0).
    if (m_whiteBalance == 0) {
        m_wbGain = {m_window.gainR, m_window.gainG, m_window.gainB};
        RebuildCurves();
    }
}

bool BremIc::SetBayerFilter(int colour, int phase, int pos, std::int16_t weight) {
    // An index out of range changes nothing and triggers no demosaic.
    if (!m_bayer.SetFilter(colour, phase, pos, weight))
        return false;
    if (m_haveFrame)
        Demosaic();
    return true;
}

void BremIc::SetFilterPos(int posX, int posY) {
    m_bayer.SetFilterPos(posX, posY);
    if (m_haveFrame)
        Demosaic();
}

void BremIc::RebuildCurves() {
    double exponent = 1.0;
    int knee = 0;
    switch (GammaToMode(m_gamma)) {
    case 2:
        exponent = 0.8;
        knee = 50;
        break;
    case 3:
        exponent = 0.6;
        knee = 80;
        break;
    default:
        break;
    }
    const std::int32_t setup[3] = {m_params.SetupR, m_params.SetupG, m_params.SetupB};
    // Gains are in 1/128, so the divisor carries that 128. For example, with dbValue equal to
    // dbDivisor and a gain of 128, the scale is exactly 1.
    const std::int64_t divisor = std::int64_t{m_dbDivisor} * 128;
    for (int c = 0; c < 3; ++c) {
        GammaCorrect& curve = m_curves[static_cast<std::size_t>(c)];
        curve.Build(860, 0, 1023, exponent, knee);
        const std::int64_t scale = std::int64_t{m_dbValue} * m_wbGain[static_cast<std::size_t>(c)];
        // Setup times the scale can pass 64 bits with a hostile parameter file.
        const __int128 shift = static_cast<__int128>(setup[c]) * scale / divisor;
        // The shift is clamped to plus or minus 4096 before narrowing, so an extreme parameter
        // file cannot push the curve further.
        curve.Shift(shift > 4096 ? 4096 : shift < -4096 ? -4096 : static_cast<std::int64_t>(shift));
        curve.Scale(scale, divisor);
        // The per-channel offset is added after scaling, so gain does not scale it.
        curve.Shift(m_offset[static_cast<std::size_t>(c)]);
        // Channel c fills its own block of the widened table, which the vector paths read in place
        // of the curves.
        std::copy(curve.Table(), curve.Table() + GammaCorrect::kSize,
                  m_curveTables.begin() + c * GammaCorrect::kSize);
    }
}
