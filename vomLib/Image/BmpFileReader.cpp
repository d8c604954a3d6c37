/*
 * Reads a bitmap file whole. ReadFile clears the earlier state and calls Read, which checks the
 * file header, reads a Windows or OS/2 information header and validates the pixel offset. Every
 * byte between the headers and the pixels is kept as m_palette; this takes in a longer header's
 * tail, bit-field masks and the colour table. Read then loads the pixels either raw or decoded
 * from run-length encoding. Hard errors throw a CFileException with a text in m_fault; softer ones
 * leave m_fault set and no pixels. MakeImage later turns the kept pixels into a BmpImgObject with
 * packed rows and a palette, and sends unusual bit-field layouts through the display's own
 * conversion.
 */
#include "vomLib/Image/BmpFileReader.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

#include "vomLib/Image/BmpRle.h"

namespace {

constexpr DWORD kFileHeaderBytes = sizeof(BITMAPFILEHEADER);

// Texts longer than the 255 characters the buffer holds are truncated by snprintf.
template <typename... Args> std::string Text(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// One run of bits, inside the pixel.
bool IsChannelMask(DWORD mask, WORD bits) {
    // The bits < 32 test keeps the shift defined. For example, mask 0x03E0 at 16 bits has no bits
    // above bit 15, leaves a run of 0x1F after its 5 trailing zeros, and 0x1F & 0x20 is 0, so it
    // passes. Mask 0x0F0F leaves a run of 0xF0F, and 0xF0F & 0xF10 is nonzero, so it fails.
    if (mask == 0 || (bits < 32 && mask >> bits != 0))
        return false;
    const DWORD run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

} // namespace

void BmpFileReader::ReadFile(LPCSTR path) {
    m_pixels.reset();
    m_pixelBytes = 0;
    m_palette.reset();
    m_paletteBytes = 0;
    m_fault.clear();
    try {
        Read(path);
    } catch (CFileException* e) {
        if (m_fault.empty()) {
            char text[512];
            e->GetErrorMessage(text, sizeof text);
            m_fault = text;
        }
        throw;
    }
    // A failed nothrow allocation in Read returns without a text; this supplies one.
    if (m_fault.empty() && !m_pixels)
        m_fault = "There is not enough memory for its pixels.";
}

void BmpFileReader::Read(LPCSTR path) {
    CFile file;
    CFileException opened;
    // A new exception is built from the open failure so that the catch in ReadFile handles it like
    // the others.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &opened))
        throw new CFileException(opened.m_cause, opened.m_lOsError, path);
    const ULONGLONG length = file.GetLength();
    if (length == 0)
        Fail(CFileException::endOfFile, "The file is empty.", path);
    if (file.Read(&m_fileHeader, sizeof(m_fileHeader)) != sizeof(m_fileHeader))
        Fail(CFileException::endOfFile,
             Text("It is too short (%llu bytes) to be a bitmap file.",
                  static_cast<unsigned long long>(length)),
             path);
    // MAKEWORD puts 'B' in the low byte, which matches a file whose first two bytes are "BM" when
    // read as a little-endian WORD.
    if (m_fileHeader.bfType != MAKEWORD('B', 'M'))
        Fail(CFileException::invalidFile, "It is no bitmap file: it does not begin with \"BM\".", path);
    ReadInfoHeader(file, path);
    // The pixels must start after the headers and inside the file.
    const DWORD headers = kFileHeaderBytes + (IsCoreHeader() ? kCoreHeaderBytes : sizeof(BITMAPINFOHEADER));
    const DWORD offset = m_fileHeader.bfOffBits;
    // An offset equal to the length passes here but leaves no pixel bytes, which the uncompressed
    // path then reports as cut short.
    if (offset < headers || offset > length)
        Fail(CFileException::invalidFile,
             Text("Its pixels start at byte %lu, %s (%llu bytes).", static_cast<unsigned long>(offset),
                  offset < headers ? "inside its headers" : "past the end of the file",
                  static_cast<unsigned long long>(offset < headers ? headers : length)),
             path);

    // For example, bfOffBits 1078 with a 40-byte header keeps 1078 - 54 = 1024 bytes, which is 256
    // four-byte colour entries.
    m_paletteBytes = offset - headers;
    if (m_paletteBytes) {
        m_palette.reset(new BYTE[m_paletteBytes]);
        if (file.Read(m_palette.get(), m_paletteBytes) != m_paletteBytes)
            Fail(CFileException::endOfFile, "Its colour table is cut short.", path);
    }
    // A header fault does not stop the read. It is recorded here and makes ImageBytes return 0.
    m_fault = HeaderFault();

    const ULONGLONG available = length - offset;
    const std::uint64_t needed = ImageBytes();
    if (IsRunLength()) {
        // Decoding needs a known picture size and some data, and that data must fit the DWORD the
        // reads take.
        if (needed != 0 && available != 0 && available <= 0xFFFFFFFFu)
            ReadRunLength(file, offset, static_cast<DWORD>(available), needed);
        if (m_fault.empty() && !m_pixels)
            m_fault = "Its run-length encoded pixels are damaged or cut short.";
        return;
    }
    // With needed at 0 (a header fault), any bytes present are still read. Only a known size that
    // the file cannot fill rejects them.
    if (available == 0 || available > 0xFFFFFFFFu || (needed && available < needed)) {
        // No pixels, or fewer than the image needs: the reader keeps none.
        if (m_fault.empty())
            m_fault =
                Text("Its pixels are cut short: the picture needs %llu bytes, the file holds %llu.",
                     static_cast<unsigned long long>(needed), static_cast<unsigned long long>(available));
        return;
    }
    // If this allocation fails, the return leaves m_fault as it is, and ReadFile adds the memory
    // text when none is set.
    m_pixels.reset(new (std::nothrow) BYTE[available]);
    if (!m_pixels)
        return;
    file.Seek(offset, CFile::begin);
    const UINT got = file.Read(m_pixels.get(), static_cast<UINT>(available));
    if (got != available || (needed && got < needed)) {
        m_pixels.reset();
        if (m_fault.empty())
            m_fault = "Its pixels cannot be read whole.";
        return;
    }
    m_pixelBytes = got;
}

void BmpFileReader::ReadInfoHeader(CFile& file, LPCSTR path) {
    constexpr const char* kCut = "Its information header is cut short.";
    DWORD size = 0;
    if (file.Read(&size, sizeof size) != sizeof size)
        Fail(CFileException::endOfFile, kCut, path);
    // Any size other than the core size is read as a Windows header, always 40 bytes of it. A
    // longer header's remaining bytes end up in m_palette, and a shorter size is reported by
    // HeaderFault.
    if (size != kCoreHeaderBytes) {
        m_infoHeader.biSize = size;
        const UINT rest = sizeof(BITMAPINFOHEADER) - sizeof size;
        if (file.Read(reinterpret_cast<BYTE*>(&m_infoHeader) + sizeof size, rest) != rest)
            Fail(CFileException::endOfFile, kCut, path);
        return;
    }
    // OS/2: width, height, planes and bit count in 16 bits each; bottom-up rows, never compressed.
    WORD core[4];
    if (file.Read(core, sizeof core) != sizeof core)
        Fail(CFileException::endOfFile, kCut, path);
    // The core fields are widened into a Windows header with BI_RGB, while biSize keeps the core
    // size.
    m_infoHeader = {size, core[0], core[1], core[2], core[3], BI_RGB, 0, 0, 0, 0, 0};
}

// This sets the text and then throws, so it never returns.
void BmpFileReader::Fail(int cause, std::string fault, LPCSTR path) {
    m_fault = std::move(fault);
    AfxThrowFileException(cause, -1, path);
}

void BmpFileReader::ReadRunLength(CFile& file, DWORD offset, DWORD available, std::uint64_t needed) {
    std::unique_ptr<BYTE[]> runs(new (std::nothrow) BYTE[available]);
    // The pixel buffer is value-initialised, so any bytes the decoder does not write are zero.
    std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[needed]());
    if (!runs || !pixels)
        return;
    file.Seek(offset, CFile::begin);
    const BITMAPINFOHEADER& h = m_infoHeader;
    if (file.Read(runs.get(), available) != available ||
        !DecodeBmpRle(runs.get(), available, h.biBitCount, h.biWidth, h.biHeight, pixels.get()))
        return; // cut short: the reader keeps no pixels, as for uncompressed rows
    m_pixels = std::move(pixels);
    m_pixelBytes = static_cast<DWORD>(needed);
}

// Run-length encoding counts only when the compression matches its depth. BI_RLE8 at 4 bits, for
// example, falls through to HeaderFault's compression message.
bool BmpFileReader::IsRunLength() const {
    const BITMAPINFOHEADER& h = m_infoHeader;
    return (h.biCompression == BI_RLE8 && h.biBitCount == 8) ||
           (h.biCompression == BI_RLE4 && h.biBitCount == 4);
}

// The masks are the first 12 bytes of m_palette. For a 108-byte header these are header bytes 40
// to 51.
bool BmpFileReader::BitFieldMasks(DWORD (&masks)[3]) const {
    // The red, green and blue masks follow the 40-byte header: inside a longer header, or right
    // behind a plain one. Either way they start the bytes read after it.
    const WORD bits = m_infoHeader.biBitCount;
    if (m_infoHeader.biCompression != BI_BITFIELDS || IsCoreHeader() || m_paletteBytes < 3 * sizeof(DWORD) ||
        (bits != 16 && bits != 32))
        return false;
    std::memcpy(masks, m_palette.get(), sizeof masks);
    return true;
}

bool BmpFileReader::PlainBitFields() const {
    DWORD masks[3];
    if (!BitFieldMasks(masks))
        return false;
    // Only 8-8-8 at 32 bits and 5-5-5 at 16 bits count as plain; MakeImage copies those rows as
    // they are.
    if (m_infoHeader.biBitCount == 32)
        return masks[0] == 0x00FF0000u && masks[1] == 0x0000FF00u && masks[2] == 0x000000FFu;
    return masks[0] == 0x7C00u && masks[1] == 0x03E0u && masks[2] == 0x001Fu;
}

std::string BmpFileReader::HeaderFault() const {
    const BITMAPINFOHEADER& h = m_infoHeader;
    const WORD bits = h.biBitCount;
    if (!IsCoreHeader() && h.biSize < sizeof(BITMAPINFOHEADER))
        return Text("Its information header of %lu bytes is of no form this program reads.",
                    static_cast<unsigned long>(h.biSize));
    // A negative height is allowed here because it marks top-down rows.
    if (h.biWidth <= 0 || h.biHeight == 0)
        return Text("Its picture size %ld x %ld is not valid.", static_cast<long>(h.biWidth),
                    static_cast<long>(h.biHeight));
    const bool depth = IsCoreHeader()
                           ? (bits == 1 || bits == 4 || bits == 8 || bits == 24)
                           : (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!depth)
        return Text("Its depth of %u bits per pixel is not one of a bitmap.", static_cast<unsigned>(bits));
    DWORD masks[3];
    // Valid masks end the check, so the compression test below applies only to pictures without
    // bit-fields.
    if (BitFieldMasks(masks)) {
        const bool apart =
            (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0;
        if (!apart || !IsChannelMask(masks[0], bits) || !IsChannelMask(masks[1], bits) ||
            !IsChannelMask(masks[2], bits))
            return "Its bit-field masks are not valid: red, green and blue must each be one run of bits "
                   "inside the pixel, apart from the others.";
        return std::string();
    }
    if (IsRunLength()) {
        // Runs are stored bottom-up only, and a few of them can declare a picture of any size.
        if (h.biHeight < 0)
            return "Its run-length encoded picture is stored top-down, which run-length encoding does not "
                   "allow.";
        // The side limit bounds the buffer that ReadRunLength allocates from the header alone.
        if (h.biWidth > kMaxRleSide || h.biHeight > kMaxRleSide)
            return Text("Its run-length encoded picture is larger than %ld pixels a side.",
                        static_cast<long>(kMaxRleSide));
        return std::string();
    }
    if (h.biCompression != BI_RGB)
        return Text("Its compression (type %lu at %u bits per pixel) is not one this program reads.",
                    static_cast<unsigned long>(h.biCompression), static_cast<unsigned>(bits));
    return std::string();
}

std::uint64_t BmpFileReader::ImageBytes() const {
    // Any header fault yields 0. Read then treats the size as unknown, and MakeImage refuses the
    // picture.
    if (!HeaderFault().empty())
        return 0;
    const BITMAPINFOHEADER& h = m_infoHeader;
    return DibRowBytes(h.biWidth, h.biBitCount) * IMGObject::Rows(h.biHeight);
}

BOOL BmpFileReader::MakeImage(BmpImgObject& image) const {
    const std::uint64_t bytes = ImageBytes();
    // Requiring bytes no larger than m_pixelBytes keeps the row copies below inside the buffer
    // that was read.
    if (!m_pixels || bytes == 0 || bytes > m_pixelBytes)
        return FALSE;
    DWORD masks[3];
    if (BitFieldMasks(masks) && !PlainBitFields())
        return MakeImageFromBitFields(image);
    const BITMAPINFOHEADER& h = m_infoHeader;
    const WORD bits = h.biBitCount;
    // A 32-bit picture gets 4 samples and a 24-bit one gets 3; every other depth, plain 16-bit
    // included, gets 1.
    const WORD samples = bits == 32 ? 4 : bits == 24 ? 3 : 1;
    const std::uint64_t rows = IMGObject::Rows(h.biHeight);
    const std::uint64_t padded = DibRowBytes(h.biWidth, bits);
    const std::uint64_t packed = IMGObject::PackedRowBytes(static_cast<DWORD>(h.biWidth), bits);
    std::vector<BYTE> packedRows(packed * rows);
    // Each padded file row is copied without its padding, so the image receives rows of exactly
    // packed bytes.
    for (std::uint64_t r = 0; r < rows; ++r)
        std::memcpy(packedRows.data() + r * packed, m_pixels.get() + r * padded, packed);
    if (!image.SetImage(static_cast<DWORD>(h.biWidth), h.biHeight, samples, bits, packedRows.data()))
        return FALSE;
    // An 8-bit picture without a table gets a grey palette; 1-bit and 4-bit pictures without one
    // get no palette at all.
    if (bits <= 8) {
        const std::vector<RGBQUAD> table = ColourTable();
        if (!table.empty())
            image.SetPalette(table.data(), static_cast<DWORD>(table.size()));
        else if (bits == 8)
            image.MakeGreyPalette();
    }
    return TRUE;
}

std::vector<RGBQUAD> BmpFileReader::ColourTable() const {
    const BITMAPINFOHEADER& h = m_infoHeader;
    // The table follows the information header, whatever its size; OS/2 entries are blue, green, red.
    const DWORD entry = IsCoreHeader() ? 3 : sizeof(RGBQUAD);
    // For example, a 108-byte header leaves 68 header bytes ahead of the table, and these are
    // skipped.
    const DWORD skip = IsCoreHeader() ? 0 : h.biSize - sizeof(BITMAPINFOHEADER);
    const DWORD inTable = m_paletteBytes > skip ? (m_paletteBytes - skip) / entry : 0;
    const DWORD colours = 1u << h.biBitCount;
    // A nonzero biClrUsed caps the count at the depth's colours. A table shorter than the count
    // shortens the result instead of reading past m_palette.
    const DWORD wanted = h.biClrUsed ? std::min(h.biClrUsed, colours) : colours;
    std::vector<RGBQUAD> table(std::min(inTable, wanted));
    for (DWORD i = 0; i < table.size(); ++i)
        std::memcpy(&table[i], m_palette.get() + skip + i * entry, 3);
    return table;
}

BOOL BmpFileReader::MakeImageFromBitFields(BmpImgObject& image) const {
    // The display's own conversion widens each channel by repeating its top bits; its 24-bit rows
    // become the image.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info{m_infoHeader, {}};
    BitFieldMasks(info.masks);
    // The header and masks form the BITMAPINFO layout for BI_BITFIELDS. Setting biSize to 40 makes
    // the masks follow it directly, even when the file's header was longer.
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    const LONG width = m_infoHeader.biWidth;
    const auto rows = static_cast<LONG>(IMGObject::Rows(m_infoHeader.biHeight));
    HDC screen = GetDC(nullptr);
    const auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(&info);
    HBITMAP bitmap =
        CreateDIBitmap(screen, &info.header, CBM_INIT, m_pixels.get(), bitmapInfo, DIB_RGB_COLORS);
    BITMAPINFO wide{};
    // A positive height asks GetDIBits for bottom-up rows whatever the file's order, which matches
    // the positive row count later given to SetImage.
    wide.bmiHeader = {sizeof(BITMAPINFOHEADER), width, rows, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const std::uint64_t padded = DibRowBytes(width, 24);
    std::vector<BYTE> pixels(padded * static_cast<std::uint64_t>(rows));
    // GetDIBits returns the number of rows it copied, and the read counts only when all of them
    // were copied.
    const bool read = bitmap && GetDIBits(screen, bitmap, 0, static_cast<UINT>(rows), pixels.data(), &wide,
                                          DIB_RGB_COLORS) == rows;
    // The bitmap and the screen DC are released before the result is checked, so both paths
    // release them.
    if (bitmap)
        DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    if (!read)
        return FALSE;
    const std::uint64_t packed = 3 * static_cast<std::uint64_t>(width);
    // Row 0 is already in place. The rows are packed in place from the front, where each target
    // starts no later than its source, so memmove handles the overlap and no unread row is
    // overwritten. For example, at width 5 each 16-byte row shrinks to 15 bytes.
    for (LONG r = 1; r < rows; ++r)
        std::memmove(pixels.data() + r * packed, pixels.data() + r * padded, packed);
    return image.SetImage(static_cast<DWORD>(width), rows, 3, 24, pixels.data());
}
