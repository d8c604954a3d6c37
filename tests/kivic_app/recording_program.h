// What the program tests of the recording windows share: the program's settings and the real servers,
// the recordings, movies and pictures they open, the pixels a window shows, and a click as the user's
// mouse gives it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QPoint>
#include <QTest>
#include <QWidget>

#include "KivIc/Playback/VesloDoc.h"
#include "afx_core/temp_dir.h"
#include "platform/com/objects.h"
#include "tools/cm8gen/cm8_writer.h"

namespace rectest {

// The document's display bitmap as 32-bit pixels, top row first; empty when it has none.
inline std::vector<BYTE> DisplayPixels(CVesloDoc* doc, BITMAP& info) {
    HBITMAP bitmap = doc->GetFrameBitmap();
    info = BITMAP{};
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof info, &info) != static_cast<int>(sizeof info))
        return {};
    BITMAPINFO header{};
    header.bmiHeader = {sizeof(BITMAPINFOHEADER), info.bmWidth, -info.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> pixels(4 * static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC dc = GetDC(nullptr);
    const int lines =
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return lines == info.bmHeight ? pixels : std::vector<BYTE>();
}

// A left click at a place of the widget, through the window system as the user's mouse gives it.
inline void Click(QWidget* widget, QPoint at) {
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// A BMP of 37 x 21 in one colour with a white square whose place moves with n: 24 bits, or 16 bits
// in 5-6-5 bit fields as ImageMagick and other programs write them.
inline void WriteBmp(const std::string& path, int n, bool rgb565 = false) {
    const int width = 37, height = 21, bytes = rgb565 ? 2 : 3, stride = (width * bytes + 3) & ~3;
    const DWORD offset = rgb565 ? 66 : 54, masks[3] = {0xF800, 0x07E0, 0x001F};
    std::string file(offset + static_cast<size_t>(stride) * height, '\0');
    BITMAPFILEHEADER fh{MAKEWORD('B', 'M'), static_cast<DWORD>(file.size()), 0, 0, offset};
    BITMAPINFOHEADER ih{40, width, height, 1, static_cast<WORD>(8 * bytes), rgb565 ? BI_BITFIELDS : BI_RGB, 0,
                        0,  0,     0,      0};
    std::memcpy(file.data(), &fh, sizeof fh);
    std::memcpy(file.data() + 14, &ih, sizeof ih);
    std::memcpy(file.data() + 54, masks, rgb565 ? sizeof masks : 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            char* p = file.data() + offset + static_cast<size_t>(y) * stride + bytes * x;
            const bool square = x >= 3 * n && x < 3 * n + 6 && y >= 8 && y < 14;
            if (rgb565) {
                const WORD v = square ? 0xFFFF : (0x20 >> 3) << 11 | (0x60 >> 2) << 5 | 0xC0 >> 3;
                std::memcpy(p, &v, 2);
                continue;
            }
            p[0] = square ? '\xFF' : '\xC0';
            p[1] = square ? '\xFF' : '\x60';
            p[2] = square ? '\xFF' : '\x20';
        }
    }
    TempDir::WriteAll(path, file);
}

// The program's settings in the test's folder, and the real servers registered.
inline bool SetUpProgram(const TempDir& dir, std::string* error) {
    setenv("KIVIC_INI", dir.Path("KivIc.ini").c_str(), 1);
    setenv("KIVIC_AFX_PROFILE", dir.Path("profile.ini").c_str(), 1);
    setenv("KIVIC_REGISTRY", dir.Path("test.reg").c_str(), 1);
    setenv("KIVIC_BREMFC_PARAM", dir.Path("absent.zop").c_str(), 1);
    return ComRegisterModule(BREM_FC_MODULE_PATH, false, error) == S_OK &&
           ComRegisterModule(OVISK_MODULE_PATH, false, error) == S_OK;
}

// An uncompressed movie of ffmpeg's test picture at 25 frames per second; size is "<width>x<height>".
// With sound: a 16-bit sine beside it.
inline bool WriteTestMovie(const std::string& path, const char* size, int frames, bool sound = false) {
    return std::system(
               ("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=" + std::string(size) + ":rate=25 " +
                (sound ? "-f lavfi -i sine=sample_rate=8000 -shortest -c:a pcm_s16le " : "") + "-frames:v " +
                std::to_string(frames) + " -c:v rawvideo -pix_fmt bgr24 '" + path + "'")
                   .c_str()) == 0;
}

// A raw recording of 160 x 120 frames.
inline bool WriteTestRecording(const std::string& path, int frames, std::int32_t begin, std::string& error,
                               std::int32_t rate = 500, std::uint8_t recChroma = 5) {
    cm8::Recording rec;
    rec.recChroma = recChroma;
    rec.width = 160;
    rec.height = 120;
    rec.frames = frames;
    rec.begin = begin;
    rec.rate = rate;
    return cm8::WriteRecording(path, rec, error);
}

} // namespace rectest
