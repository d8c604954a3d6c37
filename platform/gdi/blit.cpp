// Block transfers: BitBlt, StretchBlt, StretchDIBits and PatBlt.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/gdi/gdiobjects.h"

using namespace kivic::gdi;

namespace {

// Whether the raster operation reads the source, and how it combines with the destination.
bool sourceMode(DWORD rop, QPainter::CompositionMode& mode) {
    // Only the rops that read the source are mapped. False sends callers to patternFill, which
    // handles the rops without a source and rejects any others.
    switch (rop) {
    case SRCCOPY:
        mode = QPainter::CompositionMode_Source;
        return true;
    case SRCPAINT:
        mode = QPainter::RasterOp_SourceOrDestination;
        return true;
    case SRCAND:
        mode = QPainter::RasterOp_SourceAndDestination;
        return true;
    case SRCINVERT:
        mode = QPainter::RasterOp_SourceXorDestination;
        return true;
    case SRCERASE:
        mode = QPainter::RasterOp_SourceAndNotDestination;
        return true;
    case NOTSRCCOPY:
        mode = QPainter::RasterOp_NotSource;
        return true;
    case NOTSRCERASE:
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        return true;
    case MERGEPAINT:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        return true;
    default:
        return false;
    }
}

// The operations without a source, as a fill with a binary raster op; false for unknown codes.
bool patternFill(Dc& dc, int x, int y, int width, int height, DWORD rop) {
    int rop2 = 0;
    // The colour comes from the selected brush, or 0 when none is selected.
    COLORREF color = dc.brush ? dc.brush->color : 0;
    switch (rop) {
    case PATCOPY:
        rop2 = R2_COPYPEN;
        break;
    case PATINVERT:
        rop2 = R2_XORPEN;
        break;
    case DSTINVERT:
        rop2 = R2_NOT;
        break;
    case BLACKNESS:
        rop2 = R2_BLACK;
        break;
    case WHITENESS:
        rop2 = R2_WHITE;
        break;
    default:
        return false;
    }
    // PATCOPY and PATINVERT with no brush, or a BS_NULL brush, draw nothing but still report
    // success. DSTINVERT, BLACKNESS and WHITENESS ignore the brush.
    if ((rop == PATCOPY || rop == PATINVERT) && (!dc.brush || dc.brush->style == BS_NULL))
        return true;
    // A negative extent moves the rectangle to start at the other edge: x 10 with width -4 becomes
    // x 6 with width 4.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    Canvas canvas(dc);
    // The rectangle is passed as left, top, right and bottom coordinates.
    canvas.fill(x, y, x + width, y + height, color, rop2);
    return true;
}

// For the destination pixels [from, to) along one axis, the first and one-past-last source pixel each
// takes, or -1 when it maps outside the source. COLORONCOLOR takes one pixel: floor(i * srcExtent /
// dstExtent).
struct AxisMap {
    // Entries of -1 mark destination pixels whose source range lies entirely off the source.
    std::vector<int> first, last; // indexed by i - from
    // When no pixel maps inside the source, begin >= end.
    int begin = 0, end = 0;       // the destination range that maps inside the source
    // True for an unscaled, unmirrored copy. Then each row can be a single memcpy.
    bool run = false;             // [begin, end) takes consecutive single source pixels
};

AxisMap mapAxis(int dstExtent, int srcStart, int srcExtent, bool mirror, bool average, int srcSize, int from,
                int to) {
    AxisMap m;
    // max(0, ...) keeps an inverted range from resizing to a huge unsigned size.
    m.first.resize(std::max(0, to - from));
    m.last.resize(m.first.size());
    // Starting with begin at to and end at from makes an axis where nothing maps produce begin >=
    // end.
    m.begin = to;
    m.end = from;
    for (int i = from; i < to; ++i) {
        // With a destination of 4 and a source of 8, pixel i=1 gives a = 2. Nearest mode takes
        // [2,3); average mode raises b to (2*8+3)/4 = 4, taking [2,4). The products are 64-bit so
        // that they cannot overflow.
        const std::int64_t a = std::int64_t(i) * srcExtent / dstExtent;
        std::int64_t b = a + 1;
        if (average)
            b = std::max<std::int64_t>(b, (std::int64_t(i + 1) * srcExtent + dstExtent - 1) / dstExtent);
        // Mirroring reflects the range inside the source extent. In the example above, nearest
        // mode gives [8-3, 8-2) = [5,6).
        std::int64_t lo = mirror ? srcExtent - b : a;
        std::int64_t hi = mirror ? srcExtent - a : b;
        lo += srcStart;
        hi += srcStart;
        // Source rectangles may reach past the source image, so each range is clipped to [0,
        // srcSize).
        lo = std::max<std::int64_t>(lo, 0);
        hi = std::min<std::int64_t>(hi, srcSize);
        if (lo >= hi) {
            m.first[i - from] = m.last[i - from] = -1;
            continue;
        }
        m.first[i - from] = static_cast<int>(lo);
        m.last[i - from] = static_cast<int>(hi);
        // Unmapped pixels between begin and end keep -1 and are painted black.
        m.begin = std::min(m.begin, i);
        m.end = i + 1;
    }
    // run holds only if each pixel in [begin, end) takes one source pixel, each one after the
    // previous pixel's. Mirroring or scaling breaks it.
    m.run = m.begin < m.end;
    for (int i = m.begin; m.run && i < m.end; ++i)
        m.run = m.last[i - from] - m.first[i - from] == 1 &&
                m.first[i - from] == m.first[m.begin - from] + (i - m.begin);
    return m;
}

// How the destination pixels of one stretch take their source pixels, a destination row at a time.
struct Stretch {
    // References to AxisMaps owned by the caller, which must outlive this Stretch.
    const AxisMap& cols;
    const AxisMap& rows;
    int colFrom = 0;
    int rowFrom = 0;
    bool average = false;
    // Both callers pass 32-bit RGB images, so line() can read each row as QRgb values.
    const uchar* bits = nullptr; // the source's pixels and row length
    qsizetype stride = 0;

    const QRgb* line(int r) const { return reinterpret_cast<const QRgb*>(bits + r * stride); }

    // Destination row j, columns [cols.begin, cols.end), into out.
    void row(int j, QRgb* out) const {
        const int r0 = rows.first[j - rowFrom];
        const int n = cols.end - cols.begin;
        // Destination rows that map off the source are painted black.
        if (r0 < 0) {
            std::fill(out, out + n, qRgb(0, 0, 0));
            return;
        }
        if (average) {
            averageRow(r0, rows.last[j - rowFrom], out);
            return;
        }
        const QRgb* from = line(r0);
        // At 1:1 the row is one run of source pixels.
        if (cols.run) {
            // n pixels, starting at the source column of cols.begin.
            std::memcpy(out, from + cols.first[cols.begin - colFrom],
                        static_cast<std::size_t>(n) * sizeof(QRgb));
            return;
        }
        const int* first = cols.first.data() + (cols.begin - colFrom);
        for (int i = 0; i < n; ++i)
            out[i] = first[i] < 0 ? qRgb(0, 0, 0) : from[first[i]];
    }

    // HALFTONE: each pixel the rounded mean of the source pixels it covers in rows [r0, r1).
    void averageRow(int r0, int r1, QRgb* out) const {
        for (int i = cols.begin; i < cols.end; ++i) {
            QRgb& o = out[i - cols.begin];
            const int c0 = cols.first[i - colFrom], c1 = cols.last[i - colFrom];
            if (c0 < 0) {
                o = qRgb(0, 0, 0);
                continue;
            }
            // A mapped column has c0 < c1, and a mapped row has r0 < r1, so n is at least 1 here.
            std::uint64_t r = 0, g = 0, b = 0, n = 0;
            for (int sr = r0; sr < r1; ++sr) {
                const QRgb* from = line(sr);
                for (int sc = c0; sc < c1; ++sc) {
                    r += qRed(from[sc]);
                    g += qGreen(from[sc]);
                    b += qBlue(from[sc]);
                    ++n;
                }
            }
            // Adding n/2 before dividing rounds: a sum of 5 over 2 pixels gives 3.
            o = qRgb(static_cast<int>((r + n / 2) / n), static_cast<int>((g + n / 2) / n),
                     static_cast<int>((b + n / 2) / n));
        }
    }
};

BOOL stretch(Dc& dest, int x, int y, int width, int height, const QImage& source, int sx, int sy,
             int sourceWidth, int sourceHeight, DWORD rop) {
    QPainter::CompositionMode mode;
    // Rops without a source go to patternFill at the destination rectangle; the source arguments
    // are then ignored.
    if (!sourceMode(rop, mode))
        return patternFill(dest, x, y, width, height, rop) ? TRUE : FALSE;
    // Each negative extent toggles mirroring, so negating both the destination and the source
    // width cancels out.
    bool mirrorX = false, mirrorY = false;
    if (width < 0) {
        x += width;
        width = -width;
        mirrorX = !mirrorX;
    }
    if (height < 0) {
        y += height;
        height = -height;
        mirrorY = !mirrorY;
    }
    if (sourceWidth < 0) {
        sx += sourceWidth;
        sourceWidth = -sourceWidth;
        mirrorX = !mirrorX;
    }
    if (sourceHeight < 0) {
        sy += sourceHeight;
        sourceHeight = -sourceHeight;
        mirrorY = !mirrorY;
    }
    // An extent that is zero after normalising is a successful no-op.
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0)
        return TRUE;
    // Only the part of the destination that lies on the device is computed.
    const int colFrom = static_cast<int>(std::clamp<std::int64_t>(-std::int64_t(x), 0, width));
    const int colTo =
        static_cast<int>(std::clamp<std::int64_t>(std::int64_t(dest.surfaceWidth()) - x, 0, width));
    const int rowFrom = static_cast<int>(std::clamp<std::int64_t>(-std::int64_t(y), 0, height));
    const int rowTo =
        static_cast<int>(std::clamp<std::int64_t>(std::int64_t(dest.surfaceHeight()) - y, 0, height));
    if (colFrom >= colTo || rowFrom >= rowTo)
        return TRUE;
    // Areas over kMaxPixels are refused rather than allocated.
    if (std::int64_t(colTo - colFrom) * (rowTo - rowFrom) > kMaxPixels)
        return FALSE;
    // HALFTONE averages every covered source pixel; other stretch modes take one source pixel
    // each.
    const bool average = dest.stretchMode == HALFTONE;
    const AxisMap cols = mapAxis(width, sx, sourceWidth, mirrorX, average, source.width(), colFrom, colTo);
    const AxisMap rows = mapAxis(height, sy, sourceHeight, mirrorY, average, source.height(), rowFrom, rowTo);
    // If nothing maps inside the source, nothing is drawn and the call still succeeds.
    if (cols.begin >= cols.end || rows.begin >= rows.end)
        return TRUE;

    const int outWidth = cols.end - cols.begin;
    const int outHeight = rows.end - rows.begin;
    const Stretch how{cols, rows, colFrom, rowFrom, average, source.constBits(), source.bytesPerLine()};
    // A plain copy into an image nobody else paints on goes straight into its pixels.
    QImage* surface = dest.dcKind != DcKind::Painter ? dest.surface() : nullptr;
    // Rows are written at y + j and x + cols.begin. The clipping above keeps them on the surface,
    // and a plain copy needs no compositing.
    if (mode == QPainter::CompositionMode_Source && surface && surface->format() == QImage::Format_RGB32 &&
        !surface->paintingActive()) {
        for (int j = rows.begin; j < rows.end; ++j)
            how.row(j, reinterpret_cast<QRgb*>(surface->scanLine(y + j)) + x + cols.begin);
        return TRUE;
    }
    // Otherwise the covered area is rendered into scratch and then composited with the rop's mode.
    QImage scratch(outWidth, outHeight, QImage::Format_RGB32);
    if (scratch.isNull())
        return FALSE;
    for (int j = rows.begin; j < rows.end; ++j)
        how.row(j, reinterpret_cast<QRgb*>(scratch.scanLine(j - rows.begin)));
    Canvas canvas(dest);
    if (!canvas.isActive())
        return dest.dcKind == DcKind::Screen || dest.dcKind == DcKind::Window ? TRUE : FALSE;
    canvas.painter().setCompositionMode(mode);
    canvas.painter().drawImage(x + cols.begin, y + rows.begin, scratch);
    return TRUE;
}

// The source pixels of a DC as a 32-bit image (a converted copy when the surface has alpha).
const QImage* sourceImage(Dc* dc, QImage& converted) {
    // Without a surface, or with a null one, the caller fails the blit.
    const QImage* image = dc ? dc->surface() : nullptr;
    if (!image || image->isNull())
        return nullptr;
    if (image->format() == QImage::Format_RGB32)
        return image;
    // converted belongs to the caller, so the returned pointer is valid only while that object
    // lives.
    converted = image->convertToFormat(QImage::Format_RGB32);
    return &converted;
}

} // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    // Equal source and destination extents make the copy 1:1, which takes the run path in Stretch.
    return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sourceWidth,
                int sourceHeight, DWORD rop) {
    Dc* d = FindDc(dest);
    if (!d)
        return FALSE;
    QPainter::CompositionMode mode;
    // Pattern rops are handled before the source DC is looked up, so that DC may be invalid for
    // them.
    if (!sourceMode(rop, mode))
        return patternFill(*d, x, y, width, height, rop) ? TRUE : FALSE;
    QImage converted;
    const QImage* image = sourceImage(FindDc(source), converted);
    if (!image)
        return FALSE;
    // The destination may be the source itself: work from a copy.
    const QImage copy = *image;
    return stretch(*d, x, y, width, height, copy, sx, sy, sourceWidth, sourceHeight, rop);
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int sourceWidth,
                  int sourceHeight, LPCVOID bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    Dc* d = FindDc(dc);
    if (!d || !info)
        return 0;
    QImage image;
    if (!DibToImage(info, bits, usage, image))
        return 0;
    // In a bottom-up DIB, sy counts from the bottom, so it is turned into a row from the top. For
    // an image 100 tall with sy 10 and source height 20, the result is 70. Clamping to half the
    // int range keeps the later arithmetic on sy from overflowing.
    if (info->bmiHeader.biHeight > 0) {
        const std::int64_t fromTop = std::int64_t(image.height()) - sy - sourceHeight;
        sy = static_cast<int>(std::clamp<std::int64_t>(fromTop, INT_MIN / 2, INT_MAX / 2));
    }
    if (!stretch(*d, x, y, width, height, image, sx, sy, sourceWidth, sourceHeight, rop))
        return 0;
    // On success the result is the number of source scan lines, the magnitude of sourceHeight.
    return sourceHeight < 0 ? -sourceHeight : sourceHeight;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    Dc* d = FindDc(dc);
    // Source-reading rops such as SRCCOPY are unknown to patternFill, so PatBlt returns FALSE for
    // them.
    return d && patternFill(*d, x, y, width, height, rop) ? TRUE : FALSE;
}
