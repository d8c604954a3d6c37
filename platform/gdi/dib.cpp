// Conversions between device-independent bitmaps and the 32-bit images behind device bitmaps.
#include <bit>
#include <cstring>

#include <immintrin.h>

#include "platform/gdi/gdiobjects.h"

namespace kivic::gdi {
namespace {

// One channel of a bit-field pixel, widened to 8 bits by repeating its bits (5 bits abcde become
// abcdeabc), or cut to its top 8 bits.
struct Channel {
    // The mask 0x03E0, for example, gives shift 5 and bits 5.
    DWORD mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(DWORD m) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            bits = std::bit_width(m >> shift);
        }
    }
    int operator()(DWORD pixel) const {
        // A zero mask makes its channel always 0.
        if (!bits)
            return 0;
        const DWORD v = (pixel & mask) >> shift;
        // Channels of 8 bits or more keep their top 8 bits.
        if (bits >= 8)
            return static_cast<int>(v >> (bits - 8));
        DWORD out = 0;
        int filled = 0;
        // A 5-bit value 10110 is repeated to 15 bits, and shifting right by 7 leaves 10110101.
        while (filled < 8) {
            out = (out << bits) | v;
            filled += bits;
        }
        return static_cast<int>(out >> (filled - 8));
    }
};

// What a DIB header says about its rows, checked.
struct DibRows {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    bool bottomUp = false;
    std::uint64_t stride = 0;
    // These defaults are the 5-5-5 layout used by 16-bit BI_RGB rows.
    DWORD masks[3] = {0x7C00u, 0x03E0u, 0x001Fu};
    // Zero-filled, so indices beyond the colour table decode as black.
    QRgb palette[256] = {};
};

bool ReadDibRows(const BITMAPINFO* info, const void* bits, UINT usage, DibRows& rows) {
    // Only DIB_RGB_COLORS is supported, and bits must be present.
    if (!info || !bits || usage != DIB_RGB_COLORS)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const std::int64_t width = h.biWidth;
    const std::int64_t height = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
    // These limits are the same as validExtent's in bitmaps.cpp.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || width <= 0 || height <= 0 || width > kMaxExtent ||
        height > kMaxExtent || width * height > kMaxPixels)
        return false;
    const int bitCount = h.biBitCount;
    // The colour table, or the masks after a 40-byte header, start right after the header.
    const auto* base = reinterpret_cast<const BYTE*>(info) + h.biSize;
    if (h.biCompression == BI_BITFIELDS) {
        if (bitCount != 16 && bitCount != 32)
            return false;
        // A 40-byte header is followed by the three masks; larger headers hold them at offset 40.
        const BYTE* m =
            h.biSize == sizeof(BITMAPINFOHEADER) ? base : reinterpret_cast<const BYTE*>(info) + 40;
        std::memcpy(rows.masks, m, sizeof(rows.masks));
    } else if (h.biCompression == BI_RGB) {
        // 24 and 32-bit rows use 8-bit channels; 16-bit BI_RGB keeps the 5-5-5 defaults.
        if (bitCount == 32 || bitCount == 24) {
            rows.masks[0] = 0xFF0000u;
            rows.masks[1] = 0x00FF00u;
            rows.masks[2] = 0x0000FFu;
        } else if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16) {
            return false;
        }
    } else {
        return false;
    }
    if (bitCount <= 8) {
        const DWORD maxColors = 1u << bitCount;
        // The entry count follows the same rule as tableBytes, so at most 256 entries fit the
        // palette.
        const DWORD colors = h.biClrUsed && h.biClrUsed < maxColors ? h.biClrUsed : maxColors;
        const auto* table = reinterpret_cast<const RGBQUAD*>(base);
        for (DWORD i = 0; i < colors; ++i)
            rows.palette[i] = qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
    }
    rows.width = static_cast<int>(width);
    rows.height = static_cast<int>(height);
    rows.bitCount = bitCount;
    rows.bottomUp = h.biHeight > 0;
    rows.stride = DibRowBytes(width, bitCount);
    return true;
}

// Pixels [from, width) of one DIB row, any format: the reference of the fast rows below.
void DecodeRowPlain(const DibRows& f, const BYTE* src, QRgb* dst, int from) {
    // The channels are built once per call, not once per pixel.
    const Channel red(f.masks[0]), green(f.masks[1]), blue(f.masks[2]);
    for (int x = from; x < f.width; ++x) {
        switch (f.bitCount) {
        case 1:
            // The most significant bit holds the first pixel: x 10 reads byte 1 shifted right by
            // 5.
            dst[x] = f.palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            // The high nibble holds the even pixel.
            dst[x] = f.palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            dst[x] = f.palette[src[x]];
            break;
        case 16: {
            // The pixel's bytes are little-endian.
            DWORD p = src[2 * x] | (DWORD(src[2 * x + 1]) << 8);
            dst[x] = qRgb(red(p), green(p), blue(p));
            break;
        }
        case 24:
            // The bytes are stored in blue, green, red order.
            dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        default: {
            const BYTE* q = src + 4 * x;
            DWORD p = q[0] | (DWORD(q[1]) << 8) | (DWORD(q[2]) << 16) | (DWORD(q[3]) << 24);
            dst[x] = qRgb(red(p), green(p), blue(p));
            break;
        }
        }
    }
}

// The start of a 24-bit row, 16 pixels a step; returns how many pixels it did. Each load takes four
// bytes beyond its twelve, so it stops where that would pass the row's last pixel.
__attribute__((target("ssse3"))) int DecodeRow24Ssse3(const BYTE* src, QRgb* dst, int width) {
    // Four 12-byte loads supply the sixteen pixels of each step. The OR with opaque sets each
    // pixel's top byte.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    // The last load of a step reads up to byte 3x + 52, which must stay within the 3 * width bytes
    // of the row. For width 34 this allows two steps, returning 32, and DecodeRowPlain does the
    // last 2 pixels.
    for (; x + 18 <= width; x += 16) {
        const BYTE* p = src + 3 * x;
        for (int k = 0; k < 4; ++k) {
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12 * k));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4 * k),
                             _mm_or_si128(_mm_shuffle_epi8(in, spread), opaque));
        }
    }
    return x;
}

bool HasSsse3() {
    // The CPU check runs once, on the first call.
    static const bool available = __builtin_cpu_supports("ssse3") != 0;
    return available;
}

void DecodeRow(const DibRows& f, const BYTE* src, QRgb* dst, DibPath path) {
    // The SIMD start is taken only for 24-bit rows on the fast path; the plain decoder finishes
    // from the pixel count it returns.
    const bool fast = path == DibPath::Fast && f.bitCount == 24 && HasSsse3();
    DecodeRowPlain(f, src, dst, fast ? DecodeRow24Ssse3(src, dst, f.width) : 0);
}

// The DIB's rows into image rows firstRow.. (the image as wide as the DIB and tall enough).
void DecodeRows(const DibRows& f, const void* bits, QImage& image, int firstRow, DibPath path) {
    for (int r = 0; r < f.height; ++r) {
        // The offset is computed in 64 bits so that large strides times row counts don't overflow.
        const BYTE* src = static_cast<const BYTE*>(bits) + static_cast<std::uint64_t>(r) * f.stride;
        // Bottom-up DIB rows are reversed: r 0 goes to firstRow + height - 1.
        const int row = firstRow + (f.bottomUp ? f.height - 1 - r : r);
        DecodeRow(f, src, reinterpret_cast<QRgb*>(image.scanLine(row)), path);
    }
}

} // namespace

bool DibToImage(const BITMAPINFO* info, const void* bits, UINT usage, QImage& image, DibPath path) {
    DibRows rows;
    if (!ReadDibRows(info, bits, usage, rows))
        return false;
    // The image takes the DIB's size.
    image = QImage(rows.width, rows.height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    DecodeRows(rows, bits, image, 0, path);
    return true;
}

bool DibIntoImage(const BITMAPINFO* info, const void* bits, UINT usage, QImage& image, int firstRow) {
    DibRows rows;
    // The row check is written as a subtraction so that firstRow + height cannot overflow.
    if (!ReadDibRows(info, bits, usage, rows) || image.format() != QImage::Format_RGB32 ||
        rows.width != image.width() || firstRow < 0 || rows.height > image.height() - firstRow)
        return false;
    DecodeRows(rows, bits, image, firstRow, DibPath::Fast);
    return true;
}

// The image must be RGB32, because each row is read as QRgb.
void EncodeRow(const QImage& image, int row, int bitCount, BYTE* out) {
    const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    const int width = image.width();
    for (int x = 0; x < width; ++x) {
        const QRgb p = src[x];
        switch (bitCount) {
        case 16: {
            // Each channel keeps its top 5 bits in a 5-5-5 layout with the top bit clear; red 255
            // becomes 31.
            const unsigned v = ((qRed(p) >> 3) << 10) | ((qGreen(p) >> 3) << 5) | (qBlue(p) >> 3);
            out[2 * x] = static_cast<BYTE>(v);
            out[2 * x + 1] = static_cast<BYTE>(v >> 8);
            break;
        }
        case 24:
            out[3 * x] = static_cast<BYTE>(qBlue(p));
            out[3 * x + 1] = static_cast<BYTE>(qGreen(p));
            out[3 * x + 2] = static_cast<BYTE>(qRed(p));
            break;
        default:
            out[4 * x] = static_cast<BYTE>(qBlue(p));
            out[4 * x + 1] = static_cast<BYTE>(qGreen(p));
            out[4 * x + 2] = static_cast<BYTE>(qRed(p));
            // The fourth byte of each 32-bit pixel is written as 0.
            out[4 * x + 3] = 0;
            break;
        }
    }
    const std::uint64_t used = static_cast<std::uint64_t>(width) * (bitCount / 8);
    // The bytes from the end of the pixels to DibRowBytes are written as zero, so the row's
    // padding is defined.
    std::memset(out + used, 0, DibRowBytes(width, bitCount) - used);
}

} // namespace kivic::gdi
