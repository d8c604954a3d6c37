// Reads a .bmp file: its file and information headers, the bytes between them and the pixels (the
// palette), and the pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/bitmap.h"
#include "vomLib/Image/BmpImgObject.h"

class CFile;

class BmpFileReader {
public:
    BmpFileReader() = default;
    virtual ~BmpFileReader() = default;
    BmpFileReader(const BmpFileReader&) = delete;
    BmpFileReader& operator=(const BmpFileReader&) = delete;

    // Reads the file. A file that cannot be opened, is not "BM", has a short header or palette, or a
    // pixel offset outside the file or inside its headers throws the framework's file exception
    // (CFileException*). When the file holds fewer pixel bytes than its header's uncompressed image
    // needs, the reader keeps no pixels (GetPixels() is null) and does not throw. Run-length encoded
    // pixels (8 and 4 bits) are kept decoded, as the uncompressed rows; runs cut short leave no pixels
    // either. The information header is a Windows one (40 bytes or more) or an OS/2 core header (12
    // bytes, colour entries of 3 bytes), which GetInfoHeader gives in the Windows form with its size 12.
    virtual void ReadFile(LPCSTR path);

    const BITMAPFILEHEADER& GetFileHeader() const { return m_fileHeader; }
    const BITMAPINFOHEADER& GetInfoHeader() const { return m_infoHeader; }
    const BYTE* GetPixels() const { return m_pixels.get(); }
    DWORD GetPixelBytes() const { return m_pixelBytes; }
    // The bytes between the information header as read (12 or 40 bytes) and the pixels.
    const BYTE* GetPalette() const { return m_palette.get(); }
    DWORD GetPaletteBytes() const { return m_paletteBytes; }
    // Why the file read last gives no picture, in words for the user; empty when it gives one.
    const std::string& GetFault() const { return m_fault; }

    // Bytes of the uncompressed pixel rows the header describes (rows padded to 4 bytes); 0 when the
    // header is not an uncompressed bitmap of 1, 4, 8, 16, 24 or 32 bits with a valid size, 16 or 32-bit
    // bit fields of valid masks, or run-length encoded at 8 or 4 bits, bottom-up and at most kMaxRleSide
    // pixels wide and high.
    std::uint64_t ImageBytes() const;
    // Fills image with the pixels as packed rows (samples: 4 at 32 bits, 3 at 24, else 1) and, up to
    // 8 bits, the file's colour table as palette; bit fields other than the plain layout (x8r8g8b8 at
    // 32 bits, x1r5g5b5 at 16) become 24-bit bottom-up rows. FALSE when there are no pixels or the
    // format is not one of ImageBytes().
    BOOL MakeImage(BmpImgObject& image) const;

private:
    void Read(LPCSTR path);
    // The information header: 12 bytes of OS/2, or 40 of Windows (the rest of a longer one is read
    // with the colour table). Throws when the file ends inside it.
    void ReadInfoHeader(CFile& file, LPCSTR path);
    // Keeps fault as the reason and throws the file exception of cause.
    [[noreturn]] void Fail(int cause, std::string fault, LPCSTR path);
    // Why the header describes no picture this reader makes; empty when it describes one.
    std::string HeaderFault() const;
    bool IsCoreHeader() const { return m_infoHeader.biSize == kCoreHeaderBytes; }
    // BI_RLE8 at 8 bits or BI_RLE4 at 4 bits.
    bool IsRunLength() const;
    // Reads the runs that start at offset and keeps them decoded into needed bytes of rows.
    void ReadRunLength(CFile& file, DWORD offset, DWORD available, std::uint64_t needed);
    // The header's red, green and blue masks; false when the pixels are not 16 or 32-bit bit fields.
    bool BitFieldMasks(DWORD (&masks)[3]) const;
    // The header's bit-field masks describe the same pixels as BI_RGB at its depth.
    bool PlainBitFields() const;
    // Bit fields of other masks, through the display's conversion (each channel widened by repeating
    // its top bits) into 24-bit rows.
    BOOL MakeImageFromBitFields(BmpImgObject& image) const;
    // The colour table as the image keeps it.
    std::vector<RGBQUAD> ColourTable() const;

    static constexpr DWORD kCoreHeaderBytes = 12;

    BITMAPFILEHEADER m_fileHeader{};
    BITMAPINFOHEADER m_infoHeader{};
    std::unique_ptr<BYTE[]> m_pixels;
    DWORD m_pixelBytes = 0;
    std::unique_ptr<BYTE[]> m_palette;
    DWORD m_paletteBytes = 0;
    std::string m_fault;
};
