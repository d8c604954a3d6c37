// Device bitmaps: creation, and the transfer of their pixels to and from device-independent bitmaps.
#include <cstring>
#include <vector>

#include "platform/gdi/gdiobjects.h"

using namespace kivic::gdi;

namespace {

// The arguments are 64-bit so that width * height of two int extents cannot overflow before it is
// compared with kMaxPixels; zero or negative extents are rejected.
bool validExtent(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxExtent && height <= kMaxExtent &&
           width * height <= kMaxPixels;
}

// A null image, from a failed allocation, yields a null handle. Otherwise a new Bitmap takes the
// image, and Register takes ownership of that Bitmap; its result is cast to the handle type.
HBITMAP registerBitmap(QImage image) {
    if (image.isNull())
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->image = std::move(image);
    return static_cast<HBITMAP>(Register(std::move(bitmap)));
}

// Bytes of the colour table or bit-field masks that follow a DIB header.
std::size_t tableBytes(const BITMAPINFOHEADER& h) {
    // Palettes hold biClrUsed entries when that is nonzero and below 2^biBitCount, else the full
    // 2^biBitCount. For example, 4 bits with biClrUsed 0 gives 16 entries, or 64 bytes.
    if (h.biBitCount <= 8) {
        const DWORD maxColors = 1u << h.biBitCount;
        return (h.biClrUsed && h.biClrUsed < maxColors ? h.biClrUsed : maxColors) * sizeof(RGBQUAD);
    }
    // The three masks follow only a 40-byte header; larger headers hold them inside themselves, so
    // no bytes are added. This matches where ReadDibRows looks for them.
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER))
        return 3 * sizeof(DWORD);
    return 0;
}

} // namespace

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    // The DC must be known, but its format is not consulted: the bitmap is always 32-bit RGB and
    // starts black.
    if (!FindDc(dc) || !validExtent(width, height))
        return nullptr;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return nullptr;
    image.fill(Qt::black);
    return registerBitmap(std::move(image));
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, LPCVOID bits,
                       const BITMAPINFO* info, UINT usage) {
    // A null DC is accepted, but an unknown non-null one is not.
    if ((dc && !FindDc(dc)) || !header)
        return nullptr;
    const std::int64_t width = header->biWidth;
    // A negative biHeight marks top-down rows, so only its magnitude is the size. Widening to 64
    // bits first keeps the negation of the most negative LONG from overflowing.
    const std::int64_t height = header->biHeight < 0 ? -std::int64_t(header->biHeight) : header->biHeight;
    if (!validExtent(width, height))
        return nullptr;
    // Without CBM_INIT, bits and info are ignored and the bitmap is black at the header's size. If
    // allocation fails, registerBitmap returns null.
    if (!(init & CBM_INIT)) {
        QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
        if (!image.isNull())
            image.fill(Qt::black);
        return registerBitmap(std::move(image));
    }
    QImage image;
    // With CBM_INIT the pixels and their size come from info; header is used only for the checks
    // above.
    if (!DibToImage(info, bits, usage, image))
        return nullptr;
    return registerBitmap(std::move(image));
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
    Bitmap* b = FindBitmap(bitmap);
    // Only DIB_RGB_COLORS is supported; palette-index usages fail with 0.
    if (!FindDc(dc) || !b || !info || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    const QImage& image = b->image;
    // A zero biBitCount is a query. It fills the header for a 32-bit bottom-up copy of the whole
    // bitmap and returns the height when bits is null, or 0 when bits is given, because no pixels
    // are copied.
    if (h.biBitCount == 0) {
        h.biWidth = image.width();
        h.biHeight = image.height();
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(DibRowBytes(image.width(), 32) * image.height());
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return bits ? 0 : image.height();
    }
    // Only uncompressed 16, 24 or 32-bit rows exactly as wide as the bitmap are produced.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB ||
        (h.biBitCount != 16 && h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth != image.width())
        return 0;
    h.biPlanes = 1;
    // biSizeImage covers every row of the bitmap, not only the requested lines.
    h.biSizeImage = static_cast<DWORD>(DibRowBytes(image.width(), h.biBitCount) * image.height());
    if (!bits)
        return image.height();
    const UINT total = static_cast<UINT>(image.height());
    if (start >= total)
        return 0;
    if (lines > total - start)
        lines = total - start;
    const bool bottomUp = h.biHeight > 0;
    const std::uint64_t stride = DibRowBytes(image.width(), h.biBitCount);
    for (UINT k = 0; k < lines; ++k) {
        const UINT scan = start + k;
        const int row = static_cast<int>(bottomUp ? total - 1 - scan : scan);
        // Line k goes to offset k * stride, so the buffer holds only the requested lines and not
        // the whole bitmap.
        EncodeRow(image, row, h.biBitCount, static_cast<BYTE*>(bits) + k * stride);
    }
    return static_cast<int>(lines);
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPCVOID bits, const BITMAPINFO* info,
              UINT usage) {
    Bitmap* b = FindBitmap(bitmap);
    // A null DC is accepted. Zero lines or missing bits write nothing and return 0.
    if ((dc && !FindDc(dc)) || !b || !info || !bits || lines == 0)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    const UINT total = static_cast<UINT>(b->image.height());
    if (start >= total)
        return 0;
    if (lines > total - start)
        lines = total - start;
    // Decode just the given scan lines as a DIB of their own height.
    std::vector<BYTE> header(h.biSize + tableBytes(h));
    std::memcpy(header.data(), info, header.size());
    auto* part = reinterpret_cast<BITMAPINFO*>(header.data());
    const bool bottomUp = h.biHeight > 0;
    part->bmiHeader.biHeight = bottomUp ? static_cast<LONG>(lines) : -static_cast<LONG>(lines);
    const int firstRow = static_cast<int>(bottomUp ? total - start - lines : start);
    // Rows as wide as the bitmap go straight into its pixels.
    if (DibIntoImage(part, bits, usage, b->image, firstRow))
        return static_cast<int>(lines);
    QImage decoded;
    // DibIntoImage declines when the width, format or row range doesn't fit. The lines are then
    // decoded on their own and painted over the bitmap.
    if (!DibToImage(part, bits, usage, decoded))
        return 0;
    QPainter painter(&b->image);
    // Source mode replaces the pixels instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Drawn at column 0: a wider DIB is clipped, and a narrower one leaves the rest of each row
    // unchanged.
    painter.drawImage(0, firstRow, decoded);
    return static_cast<int>(lines);
}

const QImage* GetBitmapImage(HBITMAP bitmap) {
    Bitmap* b = FindBitmap(bitmap);
    // The pointer refers to the image held by the registered Bitmap, not to a copy.
    return b ? &b->image : nullptr;
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
    if (image.isNull() || !validExtent(image.width(), image.height()))
        return nullptr;
    // Converting to RGB32 gives every bitmap the format that the direct write paths in stretch and
    // DibIntoImage require.
    return registerBitmap(image.convertToFormat(QImage::Format_RGB32));
}
